// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packed_texts.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace tarnwick {

namespace {

// Counts the count word plus one end offset per text, all 32-bit: 3 texts take a 16-byte header.
constexpr std::size_t headerBytes(std::size_t count) {
    return (1 + count) * sizeof(std::uint32_t);
}

// A block is shared by every copy of its list, and counts them in the word before it: copying an
// entry (a rescan taking over what it already knew, the rows and the scan each holding one) costs
// no allocation, and a million entries' addresses are held once. A block is never changed once
// filled; a list that changes gets a block of its own.
std::atomic_ref<std::uint32_t> holders(std::uint32_t* block) {
    return std::atomic_ref<std::uint32_t>(block[-1]);
}

// Allocates one extra word in front of block[0] for the holder count, which starts at 1, and
// returns the pointer past it. Counts and byte totals must fit the 32-bit words, or length_error
// is thrown.
std::uint32_t* allocateBlock(std::size_t count, std::size_t textBytes) {
    if (count > std::numeric_limits<std::uint32_t>::max() - 1 ||
        textBytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("texts too long to pack");
    auto* block = static_cast<std::uint32_t*>(::operator new(headerBytes(count + 1) + textBytes)) + 1;
    block[-1] = 1;
    block[0] = static_cast<std::uint32_t>(count);
    return block;
}

// Fills a new block with the texts of a range of string-like values.
template <typename Range>
std::uint32_t* packedBlock(const Range& texts) {
    // Makes two passes, one to size the block and one to copy into it. For {"ab", "", "c"} the
    // block holds 3, then the ends 2, 2 and 3, then "abc". With no texts there is no block, so
    // empty() can test the pointer.
    std::size_t count = 0, total = 0;
    for (const auto& text : texts) ++count, total += std::string_view(text).size();
    if (count == 0) return nullptr;
    std::uint32_t* block = allocateBlock(count, total);
    char* out = reinterpret_cast<char*>(block) + headerBytes(count);
    std::size_t i = 0, end = 0;
    for (const auto& text : texts) {
        const std::string_view view(text);
        // An empty view's data may be null, so it is not handed to memcpy.
        if (!view.empty()) std::memcpy(out + end, view.data(), view.size());
        end += view.size();
        block[++i] = static_cast<std::uint32_t>(end);
    }
    return block;
}

}  // namespace

PackedTexts::PackedTexts(std::initializer_list<std::string_view> texts) : block_(packedBlock(texts)) {}

PackedTexts::PackedTexts(const std::vector<std::string>& texts) : block_(packedBlock(texts)) {}

PackedTexts::PackedTexts(const PackedTexts& other) : block_(other.block_) {
    // Relaxed order is enough to take a hold, since the copied list already keeps the block alive.
    if (block_) holders(block_).fetch_add(1, std::memory_order_relaxed);
}

// Copying into a temporary first takes the new hold before the old one is released.
PackedTexts& PackedTexts::operator=(const PackedTexts& other) {
    if (this != &other) *this = PackedTexts(other);
    return *this;
}

PackedTexts& PackedTexts::operator=(PackedTexts&& other) noexcept {
    if (this != &other) {
        clear();
        block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
}

PackedTexts::~PackedTexts() {
    clear();
}

void PackedTexts::clear() noexcept {
    // Only the holder whose decrement sees 1 frees the block. It frees from the holder word, where
    // the allocation begins. Acq_rel orders every holder's reads before the delete.
    if (block_ && holders(block_).fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(block_ - 1);
    block_ = nullptr;
}

std::size_t PackedTexts::blockBytes() const {
    const std::size_t count = size();
    return headerBytes(count) + (count ? block_[count] : 0);
}

const char* PackedTexts::bytes() const {
    return reinterpret_cast<const char*>(block_) + headerBytes(size());
}

// Text i runs from the end of text i-1 to block_[i + 1]. Because block_[0] is the count, text 0
// starts at 0. In the example above, text 1 runs from 2 to 2 and is empty.
std::string_view PackedTexts::operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : block_[i];
    return {bytes() + begin, block_[i + 1] - begin};
}

void PackedTexts::append(std::string_view text) {
    const std::size_t count = size();
    const std::size_t had = count ? block_[count] : 0;
    // Builds the new block whole before dropping the old hold. A throw then leaves the list
    // unchanged, and `text` may view this list's own bytes.
    std::uint32_t* block = allocateBlock(count + 1, had + text.size());
    char* out = reinterpret_cast<char*>(block) + headerBytes(count + 1);
    if (count) {
        // Copies the old end offsets; allocateBlock has already set the count word to count + 1.
        std::memcpy(block + 1, block_ + 1, count * sizeof(std::uint32_t));
        std::memcpy(out, bytes(), had);
    }
    if (!text.empty()) std::memcpy(out + had, text.data(), text.size());
    block[count + 1] = static_cast<std::uint32_t>(had + text.size());
    clear();
    block_ = block;
}

std::vector<std::string> PackedTexts::toVector() const {
    return {begin(), end()};
}

bool PackedTexts::operator==(const PackedTexts& other) const {
    // Shared or both-null blocks are equal. Otherwise one memcmp compares the count, the offsets
    // and the bytes, leaving the holder word out.
    if (block_ == other.block_) return true;
    if (!block_ || !other.block_) return false;
    const std::size_t bytes = blockBytes();
    return bytes == other.blockBytes() && std::memcmp(block_, other.block_, bytes) == 0;
}

bool PackedTexts::operator==(const std::vector<std::string>& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < other.size(); ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}

std::optional<std::string> OptionalText::toOptional() const {
    if (!has_value()) return std::nullopt;
    return std::string(**this);
}

std::ostream& operator<<(std::ostream& out, const PackedTexts& texts) {
    out << '{';
    for (std::size_t i = 0; i < texts.size(); ++i) out << (i ? ", \"" : "\"") << texts[i] << '"';
    return out << '}';
}

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
    if (!text) return out << "(nothing)";
    return out << '"' << *text << '"';
}

}  // namespace tarnwick
