// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/entry_list_reader.h"

#include "records/exact_json.h"
#include "records/mapped_block.h"
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <simdjson.h>
#include <boost/json/value.hpp>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace tarnwick {

namespace json = boost::json;

namespace {

// Every entry names all its required keys and the eight stamp fields, so none is shorter than this.
constexpr std::size_t shortestEntryText = 128;

// How often `byte` occurs in `text`, sixteen bytes a step where the processor allows it: this runs
// over every byte of a large cached list before it is read.
std::size_t countOf(std::string_view text, char byte) {
    std::size_t count = 0, at = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(byte);
    while (text.size() - at >= 16) {
        // Each byte lane counts down by one per match; 255 steps at most before the lanes are summed.
        __m128i lanes = _mm_setzero_si128();
        const std::size_t steps = std::min<std::size_t>((text.size() - at) / 16, 255);
        for (std::size_t i = 0; i < steps; ++i, at += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; at < text.size(); ++at) count += text[at] == byte;
    return count;
}

// Room for the entries, reserved at once and made resident in one call: growing the list by doubling
// would copy it again and again, and touching its fresh pages one by one costs a fault each. Every
// entry the encoder writes opens two objects (the entry and its stamp), and a brace inside a string
// is rare, so half the opening braces is close to the count; for any other text it is only a guess,
// which does no harm.
std::size_t likelyEntries(std::size_t braces, std::size_t bytes) {
    return std::min(braces / 2 + 1, bytes / shortestEntryText + 1);
}

void reserveRoom(std::vector<Entry>& entries, std::size_t count) {
    entries.reserve(count);
    if (entries.capacity() == 0) return;
    // Whole pages inside the reserved room only; a kernel without MADV_POPULATE_WRITE just declines.
    const auto begin = reinterpret_cast<std::uintptr_t>(entries.data());
    const auto end = begin + entries.capacity() * sizeof(Entry);
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void reserveRoom(std::vector<Entry>& entries, std::string_view text) {
    reserveRoom(entries, likelyEntries(countOf(text, '{'), text.size()));
}

// The quick reader: the list byte for byte as the encoder lays it out (no spaces, the keys in the
// encoder's order, a digest left out rather than null), read in one pass straight from the text, with
// no index built first. Every cached list this application writes is in this form. It gives up on
// anything else, and the tree reader decides about the text; what it accepts, the tree reads to the
// same entries.
namespace written {

class Cursor {
public:
    explicit Cursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool done() const { return at_ == end_; }
    const char* position() const { return at_; }

    // A fixed text; its length is known where it is called, so the comparison is a few instructions.
    template <std::size_t N>
    bool literal(const char (&s)[N]) {
        constexpr std::size_t size = N - 1;
        if (static_cast<std::size_t>(end_ - at_) < size || std::memcmp(at_, s, size) != 0) return false;
        at_ += size;
        return true;
    }

    bool next(char c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // A string up to its closing quote. Without escapes it is a view of the text (the UTF-8 of the
    // whole text is checked beforehand); with them it is unescaped into the cursor's own buffer, and
    // the view holds until the next string. A raw control character, a malformed escape or an escaped
    // surrogate (whose handling is the tree reader's to decide) gives up.
    bool text(std::string_view& out) {
        if (!next('"')) return false;
        const char* begin = at_;
        skipPlain();
        if (at_ == end_ || *at_ != '\\') return close(begin, out);
        unescaped_.assign(begin, static_cast<std::size_t>(at_ - begin));
        while (at_ != end_ && *at_ == '\\') {
            if (!unescapeOne()) return false;
            const char* run = at_;
            skipPlain();
            unescaped_.append(run, static_cast<std::size_t>(at_ - run));
        }
        if (at_ == end_ || *at_ != '"') return false;
        ++at_;
        out = unescaped_;
        return true;
    }

    // An integer in the field's width, written as JSON writes integers (no "-0", no leading zeros).
    template <typename Int>
    bool integer(Int& out) {
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) {
            if constexpr (!std::is_signed_v<Int>) return false;
            ++at_;
        }
        const char* const begin = at_;
        const char* const end = end_;
        const char* p = begin;
        // Nineteen digits cannot overflow; a twentieth is checked.
        std::uint64_t value = 0, eight = 0;
        while (end - p >= 8 && p - begin <= 11 && eightDigits(p, eight))
            value = value * 100000000 + eight, p += 8;
        for (unsigned digit;
             p != end && (digit = static_cast<unsigned char>(*p - '0')) < 10 && p - begin < 19; ++p)
            value = value * 10 + digit;
        if (p != end && static_cast<unsigned char>(*p - '0') < 10) {
            if (__builtin_mul_overflow(value, 10u, &value) ||
                __builtin_add_overflow(value, static_cast<unsigned char>(*p - '0'), &value))
                return false;
            ++p;
            if (p != end && static_cast<unsigned char>(*p - '0') < 10) return false;
        }
        at_ = p;
        const std::ptrdiff_t digits = p - begin;
        if (digits == 0 || (digits > 1 && *begin == '0') || (negative && value == 0)) return false;
        if constexpr (std::is_signed_v<Int>) {
            const auto highest = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
            if (value > highest + (negative ? 1 : 0)) return false;
            out = static_cast<Int>(negative ? 0 - value : value);
        } else {
            if (value > std::numeric_limits<Int>::max()) return false;
            out = static_cast<Int>(value);
        }
        return true;
    }

    // A number by JSON's grammar, correctly rounded as both other readers round it; zeros, whose sign
    // the readers may treat differently, and numbers out of range are left to them.
    bool number(double& out) {
        const char* begin = at_;
        next('-');
        if (!next('0') && !digits()) return false;
        if (next('.') && !digits()) return false;
        if (next('e') || next('E')) {
            if (!next('+')) next('-');
            if (!digits()) return false;
        }
        const auto [stop, error] = std::from_chars(begin, at_, out);
        return error == std::errc() && stop == at_ && out != 0 && std::isfinite(out);
    }

private:
    // Eight digits at once, as one little-endian word (the check and the folding are the well-known
    // word-at-a-time forms).
    static bool eightDigits(const char* p, std::uint64_t& out) {
        if constexpr (std::endian::native != std::endian::little) return false;
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) !=
            0x3333333333333333)
            return false;
        v -= 0x3030303030303030;
        v = v * 10 + (v >> 8);
        out = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
               (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
              32;
        return true;
    }

    // Up to the next quote, backslash or control character.
    void skipPlain() {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                      lastControl = _mm_set1_epi8(0x1f);
        while (end_ - at_ >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk);
            const __m128i stop = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
            if (const int mask = _mm_movemask_epi8(stop)) {
                at_ += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            at_ += 16;
        }
#endif
        while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20) ++at_;
    }

    // One escape at the cursor, appended to unescaped_ as UTF-8.
    bool unescapeOne() {
        if (end_ - at_ < 2) return false;
        const char kind = at_[1];
        at_ += 2;
        if (kind != 'u') {
            constexpr std::string_view escaped = "\"\\/bfnrt", stands = "\"\\/\b\f\n\r\t";
            const std::size_t which = escaped.find(kind);
            if (which == std::string_view::npos) return false;
            unescaped_.push_back(stands[which]);
            return true;
        }
        if (end_ - at_ < 4) return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = at_[i];
            const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                                   : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                          : 16u;
            if (digit == 16) return false;
            code = code * 16 + digit;
        }
        at_ += 4;
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        if (code < 0x80) {
            unescaped_.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            unescaped_.push_back(static_cast<char>(0xC0 | (code >> 6)));
            unescaped_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            unescaped_.push_back(static_cast<char>(0xE0 | (code >> 12)));
            unescaped_.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            unescaped_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        return true;
    }

    bool close(const char* begin, std::string_view& out) {
        if (at_ == end_ || *at_ != '"') return false;
        out = std::string_view(begin, static_cast<std::size_t>(at_ - begin));
        ++at_;
        return true;
    }
    bool digits() {
        const char* begin = at_;
        while (at_ != end_ && static_cast<unsigned char>(*at_ - '0') < 10) ++at_;
        return at_ != begin;
    }

    const char* at_;
    const char* end_;
    std::string unescaped_;
};

bool entry(Cursor& in, Entry& out) {
    std::string_view t;
    if (!in.literal(R"({"url":)") || !in.text(t)) return false;
    std::optional<FileUrl> url = FileUrl::parse(t);
    if (!url) return false;
    out.url = std::move(*url);
    Stamp& s = out.stamp;
    if (!in.literal(R"(,"stamp":{"device":)") || !in.integer(s.device) || !in.literal(R"(,"inode":)") ||
        !in.integer(s.inode) || !in.literal(R"(,"bytes":)") || !in.integer(s.bytes) ||
        !in.literal(R"(,"seconds":)") || !in.integer(s.seconds) || !in.literal(R"(,"nanos":)") ||
        !in.integer(s.nanos) || !in.literal(R"(,"changeSeconds":)") || !in.integer(s.changeSeconds) ||
        !in.literal(R"(,"changeNanos":)") || !in.integer(s.changeNanos) || !in.literal(R"(,"links":)") ||
        !in.integer(s.links) || !in.literal(R"(},"arrived":)") || !in.number(out.arrived.sinceReference) ||
        !in.literal(R"(,"kind":)") || !in.text(t))
        return false;
    const std::optional<Kind> kind = kindFromRaw(t);
    if (!kind) return false;
    out.kind = *kind;
    if (!in.literal(R"(,"origins":[)")) return false;
    if (!in.next(']')) {
        do {
            if (!in.text(t)) return false;
            out.origins.append(t);
        } while (in.next(','));
        if (!in.next(']')) return false;
    }
    if (in.literal(R"(,"digest":)")) {
        if (!in.text(t)) return false;
        out.digest = t;
    }
    return in.next('}');
}

std::optional<std::vector<Entry>> read(std::string_view text) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
    Cursor in(text);
    if (!in.next('[')) return std::nullopt;
    std::vector<Entry> entries;
    reserveRoom(entries, text);
    if (!in.next(']')) {
        do {
            if (!entry(in, entries.emplace_back())) return std::nullopt;
        } while (in.next(','));
        if (!in.next(']')) return std::nullopt;
    }
    if (!in.done()) return std::nullopt;
    return entries;
}

// One stretch of a list that begins with an entry (or with the list itself) and holds `count` whole
// entries, each followed by its comma or, at the list's end, by the closing bracket.
bool readStretch(std::string_view text, bool opens, bool closes, std::size_t count, Entry* out) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return false;
    Cursor in(text);
    if (opens && !in.next('[')) return false;
    if (count == 0) return opens && closes && in.next(']') && in.done();
    for (std::size_t k = 0; k < count; ++k) {
        if (!entry(in, out[k])) return false;
        if (k + 1 < count && !in.next(',')) return false;
    }
    return (closes ? in.next(']') : in.next(',')) && in.done();
}

}  // namespace written

}  // namespace

std::optional<std::vector<Entry>> readEntryListsInPieces(std::span<const ListPieces> lists,
                                                         std::size_t stretchBytes) {
    // Every entry the encoder writes begins with this, and nothing else in its text can: a quote
    // inside a string is escaped. So the list can be cut there into stretches of whole entries, which
    // are read side by side while the rest of the text is still being fetched; a cut in the wrong
    // place fails its stretch, and the whole list with it.
    static constexpr std::string_view opening = R"({"url":")";
    std::size_t bytes = 0;
    for (const ListPieces& list : lists) bytes += list.size;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (stretchBytes == 0) stretchBytes = std::clamp<std::size_t>(bytes / (4 * workers), 256 << 10, 4 << 20);

    // The list is made as the text comes, in place: room for as many entries as the text could
    // hold is reserved (address space only), and each stretch's entries are added when it is
    // fetched, for a thread to fill. Nothing is moved or copied once read.
    std::vector<Entry> entries;
    entries.reserve(bytes / shortestEntryText + 1);
    Entry* const slots = entries.data();

    struct Stretch {
        std::string_view text;
        MappedBlock owned;  // the text's bytes, when they were fetched
        bool opens = false, closes = false;
        std::size_t first = 0, count = 0;
    };
    // The stretches in list order. A deque, so that those being read stay where they are while the
    // fetching thread adds more.
    std::deque<Stretch> stretches;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t taken = 0, unread = 0;  // stretches handed to a thread; added ones not yet read
    bool fetched = false, failed = false;
    // Fetched text waiting to be read is bounded: a stretch per thread; the blocks read are reused.
    const std::size_t waitingAtMost = workers;
    std::vector<MappedBlock> spare;

    // Reads stretches as they come, until every one is read (`untilFetched`) or none is waiting.
    const auto work = [&](bool untilFetched) {
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return failed || taken < stretches.size() || fetched || !untilFetched; });
            if (failed || taken == stretches.size()) {
                if (failed || fetched || !untilFetched) return;
                continue;
            }
            Stretch& s = stretches[taken++];
            held.unlock();
            bool ok = false;
            try {
                ok = written::readStretch(s.text, s.opens, s.closes, s.count, slots + s.first);
            } catch (const std::exception&) {
            }
            held.lock();
            if (s.owned.data()) spare.push_back(std::move(s.owned));
            s.text = {};
            --unread;
            if (!ok) failed = true;
            changed.notify_all();
        }
    };
    const bool alone = workers == 1;
    const auto add = [&](std::string_view text, MappedBlock owned, bool opens, bool closes,
                         std::size_t count) {
        if (entries.capacity() - entries.size() < count) return false;
        const std::size_t first = entries.size();
        // Made here, before any thread fills them; the list never moves, so the others' slots stay.
        entries.resize(first + count);
        std::unique_lock held(lock);
        changed.wait(held, [&] { return failed || unread < waitingAtMost; });
        if (failed) return false;
        stretches.push_back(Stretch{text, std::move(owned), opens, closes, first, count});
        ++unread;
        changed.notify_all();
        held.unlock();
        // With no other thread, each stretch is read as soon as it is there.
        if (alone) work(false);
        return true;
    };
    // A block of at least `size` bytes: a spare one if it is large enough.
    const auto block = [&](std::size_t size) {
        {
            const std::lock_guard held(lock);
            for (MappedBlock& b : spare)
                if (b.size() >= size) {
                    MappedBlock taken = std::move(b);
                    std::swap(b, spare.back());
                    spare.pop_back();
                    return taken;
                }
        }
        return MappedBlock(size);
    };
    // The openings in `text` before `end`, and the last one's place (npos when none).
    const auto openings = [](std::string_view text, std::size_t end) {
        std::pair<std::size_t, std::size_t> found{0, std::string_view::npos};
        for (std::size_t at = text.find(opening); at < end; at = text.find(opening, at + 1)) {
            ++found.first;
            found.second = at;
        }
        return found;
    };
    // The text of every list, cut before an opening every `stretchBytes` or so: where it lies when it
    // is in memory, else fetched in order by this one thread (a store that serialises its reads is
    // then read once, straight through).
    const auto fetch = [&] {
        for (const ListPieces& list : lists) {
            if (list.size == 0) return false;
            if (list.text) {
                const std::string_view text(list.text, list.size);
                for (std::size_t at = 0; at < text.size();) {
                    std::size_t end = text.size() - at > stretchBytes ? text.find(opening, at + stretchBytes) : text.npos;
                    if (end == text.npos) end = text.size();
                    const std::string_view stretch = text.substr(at, end - at);
                    if (!add(stretch, MappedBlock(), at == 0, end == text.size(), openings(stretch, stretch.size()).first))
                        return false;
                    at = end;
                }
                continue;
            }
            std::string carried;  // the text from the last cut on, not yet added
            std::size_t at = 0;
            bool opens = true;
            while (at < list.size) {
                // A stretch more at least; more still when one entry is longer than that.
                const std::size_t room = std::min(std::max(stretchBytes, carried.size()), list.size - at);
                MappedBlock buffer = block(carried.size() + room);
                std::memcpy(buffer.data(), carried.data(), carried.size());
                for (std::size_t got = 0; got < room;) {
                    const std::size_t n = list.read(at + got, buffer.data() + carried.size() + got, room - got);
                    if (n == 0) return false;
                    got += n;
                }
                at += room;
                const std::string_view text(buffer.data(), carried.size() + room);
                if (at == list.size) {
                    if (!add(text, std::move(buffer), opens, true, openings(text, text.size()).first)) return false;
                    break;
                }
                // Cut before the last opening, if an entry lies before it; else read on.
                const auto [count, last] = openings(text, text.size());
                if (count < 2) {
                    carried.assign(text);
                    const std::lock_guard held(lock);
                    spare.push_back(std::move(buffer));
                    continue;
                }
                carried.assign(text.substr(last));
                if (!add(text.substr(0, last), std::move(buffer), opens, false, count - 1)) return false;
                opens = false;
            }
        }
        return true;
    };

    {
        std::vector<std::jthread> helpers;
        for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work, true);
        bool ok = false;
        try {
            ok = fetch();
        } catch (const std::exception&) {
        }
        {
            const std::lock_guard held(lock);
            fetched = true;
            if (!ok) failed = true;
            changed.notify_all();
        }
        // This thread reads what is left too.
        work(true);
    }
    if (failed) return std::nullopt;
    return entries;
}

std::optional<std::vector<Entry>> readEntryListQuickly(std::string_view text) {
    // A long list is read in stretches side by side; a short one is not worth the threads.
    if (text.size() < (std::size_t{1} << 20)) return written::read(text);
    const ListPieces whole{text.size(), {}, text.data()};
    return readEntryListsInPieces(std::span(&whole, 1));
}

std::vector<Entry> readEntryList(std::string_view text) {
    if (std::optional<std::vector<Entry>> entries = readEntryListQuickly(text)) return std::move(*entries);
    // Any other spelling (spaces, another order of keys, unknown keys, escapes the encoder never
    // writes): read as a tree, each entry by the reader of single entries, so both accept the same.
    const json::value list = parseExactJson(text);
    const json::array* array = list.if_array();
    if (!array) throw DecodeError("The saved record is damaged: the entry list is not a JSON array.");
    std::vector<Entry> entries;
    entries.reserve(array->size());
    for (const json::value& entry : *array) entries.push_back(entryFromJson(entry));
    return entries;
}

}  // namespace tarnwick
