// SPDX-License-Identifier: GPL-3.0-or-later
// What the sample stage of a scan learned about each size candidate, kept so that the next scan
// need not open an unchanged file again only to read its sample.
#pragma once

#include "records/entry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A 128-bit hash (XXH3) of a file's sample, the bytes DigestMode::sampleDigest names. Equal samples
// give equal keys. Two different samples giving the same key would only send both files on to the
// full digest, which tells them apart: a key narrows the candidates, it never proves two files equal.
struct SampleKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    bool operator==(const SampleKey&) const = default;
    auto operator<=>(const SampleKey&) const = default;
};

SampleKey sampleKeyOf(const unsigned char* bytes, std::size_t size);

// Sample keys by file: by its path and all eight fields of its stamp, the condition under which a scan
// takes over a file's full digest too. Held as a 128-bit hash of the path and stamp, so a table for a
// million files is 32 MB and one value in the library.
class SampleKeys {
public:
    SampleKeys() = default;

    void add(const Entry& entry, SampleKey key);
    void reserve(std::size_t files) { records_.reserve(files); }
    // The key the entry's file had when it carried the same path and stamp; nothing otherwise. The
    // first lookup builds an index: not for use from two threads at once until then.
    std::optional<SampleKey> find(const Entry& entry) const;

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    // The stored form: a short header, then the records as they are held. Nothing comes of a text
    // that is not one (damaged, or written by another version): the next scan reads every sample.
    std::string serialized() const;
    static SampleKeys parse(std::string_view stored);

    // The same files with the same keys, in any order. Not for use from two threads at once (the
    // first lookup builds an index).
    bool operator==(const SampleKeys& other) const;

private:
    struct Record {
        SampleKey file;  // of the path and stamp
        SampleKey sample;
    };
    void index() const;
    std::optional<SampleKey> findFile(const SampleKey& file) const;

    std::vector<Record> records_;
    // Open addressing over records_, built on the first lookup: a position plus one, 0 for empty.
    mutable std::vector<std::uint32_t> slots_;
};

}  // namespace tarnwick
