// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/sample_keys.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace tarnwick {

namespace {

// Names the stored form; a table of another layout reads as none.
constexpr std::string_view storedMagic = "TWSK0001";

SampleKey fromHash(XXH128_hash_t hash) {
    return SampleKey{hash.low64, hash.high64};
}

SampleKey fileKeyOf(const Entry& entry) {
    const Stamp& s = entry.stamp;
    // Every stamp field at a fixed place, then the path: no two (path, stamp) pairs give one text.
    unsigned char fixed[8 * 8];
    // Each field is widened to 64 bits so that the 64-byte block has one fixed layout; the device
    // keeps only its low 32 bits.
    const std::uint64_t fields[8] = {
        static_cast<std::uint32_t>(s.device),      s.inode,
        static_cast<std::uint64_t>(s.bytes),       static_cast<std::uint64_t>(s.seconds),
        static_cast<std::uint64_t>(s.nanos),       static_cast<std::uint64_t>(s.changeSeconds),
        static_cast<std::uint64_t>(s.changeNanos), s.links};
    // The words are copied in host byte order, so the same file gives a different key on a machine
    // of the other byte order.
    std::memcpy(fixed, fields, sizeof fixed);
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    XXH3_128bits_update(&state, fixed, sizeof fixed);
    XXH3_128bits_update(&state, entry.url.path.data(), entry.url.path.size());
    return fromHash(XXH3_128bits_digest(&state));
}

}  // namespace

SampleKey sampleKeyOf(const unsigned char* bytes, std::size_t size) {
    return fromHash(XXH3_128bits(bytes, size));
}

void SampleKeys::add(const Entry& entry, SampleKey key) {
    records_.push_back(Record{fileKeyOf(entry), key});
}

void SampleKeys::index() const {
    // The capacity is the smallest power of two, at least 16, that is not below twice the record
    // count, so the table is at most half full and masking can replace modulo: 20 records give 64
    // slots.
    std::size_t capacity = 16;
    while (capacity < 2 * records_.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // Linear probing starts from the file key's low word; a repeated file key takes its own
        // slot, and a lookup returns the first one it reaches.
        std::size_t at = records_[i].file.low & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = static_cast<std::uint32_t>(i + 1);
    }
}

std::optional<SampleKey> SampleKeys::find(const Entry& entry) const {
    return findFile(fileKeyOf(entry));
}

std::optional<SampleKey> SampleKeys::findFile(const SampleKey& file) const {
    if (records_.empty()) return std::nullopt;
    // Indexes when there is no table yet or it has fewer than two slots per record.
    if (slots_.size() < 2 * records_.size()) index();
    const std::size_t mask = slots_.size() - 1;
    // Probing ends at the first empty slot, which the half-full table ensures exists.
    for (std::size_t at = file.low & mask; slots_[at] != 0; at = (at + 1) & mask) {
        const Record& record = records_[slots_[at] - 1];
        if (record.file == file) return record.sample;
    }
    return std::nullopt;
}

std::string SampleKeys::serialized() const {
    std::string text(storedMagic);
    const std::size_t header = text.size();
    // Each record is four 64-bit words copied as raw bytes, so the text follows the host's byte
    // order.
    text.resize(header + records_.size() * sizeof(Record));
    if (!records_.empty())
        std::memcpy(text.data() + header, records_.data(), records_.size() * sizeof(Record));
    return text;
}

SampleKeys SampleKeys::parse(std::string_view stored) {
    SampleKeys keys;
    if (stored.substr(0, storedMagic.size()) != storedMagic) return keys;
    stored.remove_prefix(storedMagic.size());
    // Rejects a body that is not a whole number of records, or one too large for the 32-bit slot
    // values.
    if (stored.size() % sizeof(Record) != 0 || stored.size() / sizeof(Record) >= UINT32_MAX / 2) return keys;
    keys.records_.resize(stored.size() / sizeof(Record));
    if (!stored.empty()) std::memcpy(keys.records_.data(), stored.data(), stored.size());
    return keys;
}

bool SampleKeys::operator==(const SampleKeys& other) const {
    if (records_.size() != other.records_.size()) return false;
    for (const Record& record : records_)
        if (other.findFile(record.file) != std::optional<SampleKey>(record.sample)) return false;
    return true;
}

}  // namespace tarnwick
