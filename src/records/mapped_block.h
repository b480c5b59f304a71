// SPDX-License-Identifier: GPL-3.0-or-later
// Memory of its own for a large text that is made and dropped while a list is read or written. It is
// mapped for itself rather than taken from malloc: blocks of megabytes made by malloc and freed would
// raise its threshold for mapping large blocks for the rest of the process, and later allocations of
// that size would then stay in its heaps.
#pragma once

#include <cstddef>

namespace tarnwick {

class MappedBlock {
public:
    // `madeNow`: every page made at once, in one call (page by page, the faults of a few megabytes are
    // a good part of the time writing them takes); else each on first use.
    enum class Pages { onFirstUse, madeNow };

    MappedBlock() = default;
    // At least `bytes` long; throws std::bad_alloc when it cannot be mapped.
    explicit MappedBlock(std::size_t bytes, Pages pages = Pages::onFirstUse);
    MappedBlock(MappedBlock&& other) noexcept;
    MappedBlock& operator=(MappedBlock&& other) noexcept;
    ~MappedBlock();

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tarnwick
