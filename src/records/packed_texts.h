// SPDX-License-Identifier: GPL-3.0-or-later
// Short lists of texts held in one heap block each, for records kept by the million: an entry's
// addresses and its digest cost one pointer when absent and one allocation when present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// A list of texts in one block: the count, each text's end offset, then the bytes end to end.
// The empty list holds no block. Copies share the block (it is never changed; a list that changes
// gets a new one), and it goes with its last holder; moves move the pointer.
class PackedTexts {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*list_)[index_]; }
        std::string_view operator[](difference_type n) const { return (*list_)[index_ + n]; }
        const_iterator& operator++() { return ++index_, *this; }
        const_iterator operator++(int) { return {list_, index_++}; }
        const_iterator& operator--() { return --index_, *this; }
        const_iterator operator--(int) { return {list_, index_--}; }
        const_iterator& operator+=(difference_type n) { return index_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return index_ -= n, *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return a.index_ - b.index_;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

    private:
        friend class PackedTexts;
        const_iterator(const PackedTexts* list, difference_type index) : list_(list), index_(index) {}
        const PackedTexts* list_ = nullptr;
        difference_type index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    PackedTexts() noexcept = default;
    PackedTexts(std::initializer_list<std::string_view> texts);
    PackedTexts(const std::vector<std::string>& texts);
    PackedTexts(const PackedTexts& other);
    PackedTexts(PackedTexts&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    PackedTexts& operator=(const PackedTexts& other);
    PackedTexts& operator=(PackedTexts&& other) noexcept;
    ~PackedTexts();

    std::size_t size() const { return block_ ? block_[0] : 0; }
    bool empty() const { return block_ == nullptr; }
    std::string_view operator[](std::size_t i) const;
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, static_cast<std::ptrdiff_t>(size())}; }

    // Adds one text at the end; the block is made anew, so build a long list from a vector instead.
    void append(std::string_view text);
    void clear() noexcept;

    std::vector<std::string> toVector() const;

    bool operator==(const PackedTexts& other) const;
    bool operator==(const std::vector<std::string>& other) const;

private:
    std::size_t blockBytes() const;
    const char* bytes() const;
    // [count, end of text 0, ..., end of text count-1] then the bytes; null when there is no text.
    std::uint32_t* block_ = nullptr;
};

// A text that may be absent, held out of line: a null pointer when absent.
class OptionalText {
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(std::string_view text) { texts_.append(text); }
    OptionalText(const std::string& text) : OptionalText(std::string_view(text)) {}
    OptionalText(const char* text) : OptionalText(std::string_view(text)) {}
    OptionalText(const std::optional<std::string>& text) {
        if (text) texts_.append(*text);
    }

    bool has_value() const { return !texts_.empty(); }
    explicit operator bool() const { return has_value(); }
    // Only when there is a value.
    std::string_view operator*() const { return texts_.front(); }
    void reset() noexcept { texts_.clear(); }
    std::optional<std::string> toOptional() const;

    bool operator==(const OptionalText&) const = default;
    bool operator==(std::nullopt_t) const { return !has_value(); }

private:
    PackedTexts texts_;  // none or one
};

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const PackedTexts& texts);
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace tarnwick
