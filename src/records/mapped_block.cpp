// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/mapped_block.h"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace tarnwick {

// Rounds up to whole units: 3 MiB asked becomes 4 MiB in 2 MiB units, 5000 bytes becomes 8192, and
// 0 becomes one 4096-byte page, so a mapping is never empty.
MappedBlock::MappedBlock(std::size_t bytes, Pages pages) {
    // Whole huge pages from two megabytes on, where the kernel gives them: far fewer faults.
    const std::size_t unit = bytes >= (std::size_t{2} << 20) ? std::size_t{2} << 20 : 4096;
    size_ = (std::max<std::size_t>(bytes, 1) + unit - 1) / unit * unit;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (pages == Pages::madeNow ? MAP_POPULATE : 0);
    void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    // Huge pages are asked for only when pages are made lazily. The result is not checked, as this
    // is only advice.
    if (pages == Pages::onFirstUse) ::madvise(memory, size_, MADV_HUGEPAGE);
    data_ = static_cast<char*>(memory);
}

MappedBlock::MappedBlock(MappedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// Swapping hands this block's old mapping to `other`, which unmaps it when it is destroyed.
MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

MappedBlock::~MappedBlock() {
    if (data_) ::munmap(data_, size_);
}

}  // namespace tarnwick
