// SPDX-License-Identifier: GPL-3.0-or-later
// The content passes over many files, in contentReads lanes (never more files open for reading at a
// time). Each lane hashes and compares what it read itself, while the bytes are in its processor's
// cache: a hand-over to other threads would cost a copy into colder memory and a wake-up for every
// file, and the system calls that read small files cost more than hashing them.
#pragma once

#include "records/entry.h"
#include "scanner/sample_keys.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tarnwick {

// A candidate whose size and sample both match another candidate's.
struct SampleMatch {
    std::size_t index;  // into the entries
    // The full digest too, when the sample read held the whole content.
    std::optional<std::string> full;
};

struct FullDigest {
    std::size_t index;  // into the entries
    std::string digest;
};

// The sample stage over entries[candidates]: the candidates whose sample matches that of another
// candidate of the same size, in no defined order. Equal samples are equal bytes, so the samples of
// a size group are compared as bytes when they fit in memory together, and hashed (SHA-256, compared
// by digest) only when they do not; a file whose sample has no equal is never hashed. A file that
// cannot be read or does not keep its stamp drops out; the only exception is ScanCancelled.
//
// With `known`, a candidate whose path and whole stamp it holds is not read: its key stands for its
// sample. With `learned`, every candidate's key (read or known) is given back there, for the next
// scan.
std::vector<SampleMatch> sampleMatchesOf(const std::vector<Entry>& entries,
                                         const std::vector<std::size_t>& candidates, std::stop_token stop,
                                         const SampleKeys* known = nullptr,
                                         SampleKeys* learned = nullptr);

// The full digests of entries[indices], in no defined order, each file read in chunks of
// fullChunkBytes and hashed by the lane that reads it; the largest files are started first. Same
// failures as sampleMatchesOf.
std::vector<FullDigest> fullDigestsOf(const std::vector<Entry>& entries, std::vector<std::size_t> indices,
                                      std::stop_token stop);

}  // namespace tarnwick
