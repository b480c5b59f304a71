#include "records/entry_list_reader.h"

#include "records/exact_json.h"
#include "records/json_fields.h"

#include <boost/json/basic_parser_impl.hpp>
#include <simdjson.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace tarnwick {

namespace json = boost::json;
using jsonFields::fail;

namespace {

enum class Field { none, url, stamp, arrived, kind, origins, digest, unknown };

constexpr std::array<std::string_view, 8> stampFields{"device", "inode",         "bytes",       "seconds",
                                                      "nanos",  "changeSeconds", "changeNanos", "links"};

Field fieldNamed(std::string_view key) {
    if (key == "url") return Field::url;
    if (key == "stamp") return Field::stamp;
    if (key == "arrived") return Field::arrived;
    if (key == "kind") return Field::kind;
    if (key == "origins") return Field::origins;
    if (key == "digest") return Field::digest;
    return Field::unknown;
}

int stampFieldNamed(std::string_view key) {
    for (std::size_t i = 0; i < stampFields.size(); ++i)
        if (key == stampFields[i]) return static_cast<int>(i);
    return -1;
}

// Every entry names all its required keys and the eight stamp fields, so none is shorter than this.
constexpr std::size_t shortestEntryText = 128;

[[noreturn]] void notAnEntryList() {
    throw DecodeError("The saved record is damaged: the entry list is not a JSON array.");
}
[[noreturn]] void notAnEntry() {
    throw DecodeError("The saved record is damaged: an entry is not a JSON object.");
}

// The last value given for one key of an object (a repeated key counts with its last value, as in a
// JSON object tree) and whether it had the wrong shape; its checks run when the object ends, in the
// same order as the reader of single entries, so both readers accept and refuse the same texts.
struct Slot {
    enum class Shape : std::uint8_t {
        unseen,
        text,
        signedNumber,
        unsignedNumber,
        number,
        boolean,
        null,
        container,
        other
    };
    Shape shape = Shape::unseen;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    bool b = false;
    std::string text;  // kept between entries, so its room is reused

    void reset() { shape = Shape::unseen; }
    bool seen() const { return shape != Shape::unseen; }
    // The plain value as a JSON value, for the checks shared with the reader of single entries.
    json::value scalar() const {
        switch (shape) {
            case Shape::signedNumber:
                return json::value(i);
            case Shape::unsignedNumber:
                return json::value(u);
            case Shape::number:
                return json::value(d);
            case Shape::boolean:
                return json::value(b);
            default:
                return json::value(nullptr);
        }
    }
};

// One plain value as the parser reports it.
struct Scalar {
    Slot::Shape shape;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    bool b = false;
};

// The parser's events, read as: [ { "url": ..., "stamp": { ... }, ..., "origins": [ ... ] }, ... ].
// Values of unknown keys are skipped whatever their shape. Failures throw out of the parser.
class Handler {
public:
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    std::vector<Entry> entries;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

    bool on_array_begin(json::error_code&) {
        if (enterSkipped()) return true;
        if (depth_ == 0) {
            depth_ = 1;
        } else if (depth_ == 1) {
            notAnEntry();
        } else if (depth_ == 2 && field_ == Field::origins) {
            origins_.shape = Slot::Shape::container;
            originList_.clear();
            originsHoldOther_ = false;
            depth_ = 3;
        } else {
            markWrongShape();
        }
        return true;
    }
    bool on_array_end(std::size_t, json::error_code&) {
        if (leaveSkipped()) return true;
        if (depth_ == 3) field_ = Field::none;
        --depth_;
        return true;
    }
    bool on_object_begin(json::error_code&) {
        if (enterSkipped()) return true;
        if (depth_ == 0) notAnEntryList();
        if (depth_ == 1) {
            startEntry();
            depth_ = 2;
        } else if (depth_ == 2 && field_ == Field::stamp) {
            stamp_.shape = Slot::Shape::container;
            for (Slot& slot : stampSlots_) slot.reset();
            depth_ = 3;
        } else {
            markWrongShape();
        }
        return true;
    }
    bool on_object_end(std::size_t, json::error_code&) {
        if (leaveSkipped()) return true;
        if (depth_ == 3)
            field_ = Field::none;
        else
            entries.push_back(finishEntry());
        --depth_;
        return true;
    }

    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        text_.append(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        text_.append(s);
        if (skipDepth_ == 0) {
            if (depth_ == 2)
                field_ = fieldNamed(text_);
            else
                stampField_ = stampFieldNamed(text_);
        }
        text_.clear();
        return true;
    }

    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        text_.append(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code&) {
        text_.append(s);
        if (skipDepth_ == 0) {
            if (Slot* slot = valueSlot()) {
                slot->shape = Slot::Shape::text;
                slot->text.assign(text_);
            } else if (inOrigins()) {
                originList_.push_back(text_);
            }
        }
        text_.clear();
        return true;
    }

    bool on_number_part(json::string_view s, json::error_code&) {
        number_.append(s);
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
        number_.clear();
        takeScalar(Scalar{Slot::Shape::signedNumber, i});
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
        number_.clear();
        takeScalar(Scalar{Slot::Shape::unsignedNumber, 0, u});
        return true;
    }
    bool on_double(double d, json::string_view s, json::error_code&) {
        takeScalar(Scalar{Slot::Shape::number, 0, 0, exactDouble(number_, s, d)});
        return true;
    }
    bool on_bool(bool b, json::error_code&) {
        takeScalar(Scalar{Slot::Shape::boolean, 0, 0, 0, b});
        return true;
    }
    bool on_null(json::error_code&) {
        takeScalar(Scalar{Slot::Shape::null});
        return true;
    }

private:
    bool inOrigins() const { return depth_ == 3 && field_ == Field::origins; }

    // Where a plain value goes: a field of the entry or of its stamp; nothing for unknown keys and
    // list elements. A plain value outside any entry is an error at once.
    Slot* valueSlot() {
        if (depth_ == 0) notAnEntryList();
        if (depth_ == 1) notAnEntry();
        if (depth_ == 3) {
            if (field_ == Field::stamp && stampField_ >= 0) return &stampSlots_[stampField_];
            return nullptr;
        }
        switch (field_) {
            case Field::url:
                return &url_;
            case Field::arrived:
                return &arrived_;
            case Field::kind:
                return &kind_;
            case Field::digest:
                return &digest_;
            case Field::stamp:
                return &stamp_;
            case Field::origins:
                return &origins_;
            default:
                return nullptr;
        }
    }

    void takeScalar(const Scalar& value) {
        if (skipDepth_ > 0) return;
        if (Slot* slot = valueSlot()) {
            slot->shape = value.shape;
            slot->i = value.i;
            slot->u = value.u;
            slot->d = value.d;
            slot->b = value.b;
        } else if (inOrigins()) {
            originsHoldOther_ = true;
        }
    }

    // A container where a plain value belongs: remembered as such, and its contents skipped.
    void markWrongShape() {
        if (Slot* slot = valueSlot()) {
            slot->shape = Slot::Shape::other;
        } else if (inOrigins()) {
            originsHoldOther_ = true;
        }
        skipDepth_ = 1;
    }

    // Inside a skipped container, containers are only counted.
    bool enterSkipped() {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        const bool unknownValue = (depth_ == 2 && field_ == Field::unknown) ||
                                  (depth_ == 3 && field_ == Field::stamp && stampField_ < 0);
        if (!unknownValue) return false;
        skipDepth_ = 1;
        return true;
    }
    bool leaveSkipped() {
        if (skipDepth_ == 0) return false;
        --skipDepth_;
        return true;
    }

    void startEntry() {
        for (Slot* slot : {&url_, &stamp_, &arrived_, &kind_, &origins_, &digest_}) slot->reset();
        for (Slot& slot : stampSlots_) slot.reset();
        originList_.clear();
    }

    static const Slot& present(const Slot& slot, std::string_view key) {
        if (!slot.seen()) fail("it has no", key);
        return slot;
    }
    static const std::string& text(const Slot& slot, std::string_view key) {
        if (slot.shape != Slot::Shape::text) fail("a non-text value for", key);
        return slot.text;
    }
    template <typename Int>
    Int stampInteger(int field) {
        const std::string_view key = stampFields[field];
        const Slot& slot = present(stampSlots_[field], key);
        return jsonFields::integer<Int>(slot.scalar(), key);
    }

    Entry finishEntry() {
        Entry entry;
        entry.url = jsonFields::url(text(present(url_, "url"), "url"), "url");
        if (present(stamp_, "stamp").shape != Slot::Shape::container)
            throw DecodeError("The saved record is damaged: a stamp is not a JSON object.");
        entry.stamp = Stamp{stampInteger<std::int32_t>(0), stampInteger<std::uint64_t>(1),
                            stampInteger<std::int64_t>(2), stampInteger<std::int64_t>(3),
                            stampInteger<std::int64_t>(4), stampInteger<std::int64_t>(5),
                            stampInteger<std::int64_t>(6), stampInteger<std::uint16_t>(7)};
        const Slot& arrived = present(arrived_, "arrived");
        entry.arrived = Instant{jsonFields::number(arrived.scalar(), "arrived")};
        entry.kind = jsonFields::kind(text(present(kind_, "kind"), "kind"));
        const Slot& origins = present(origins_, "origins");
        if (origins.shape != Slot::Shape::container) fail("a non-list value for", "origins");
        if (originsHoldOther_) fail("a non-text address in", "origins");
        entry.origins = std::move(originList_);
        originList_.clear();
        if (digest_.seen() && digest_.shape != Slot::Shape::null) entry.digest = text(digest_, "digest");
        return entry;
    }

    int depth_ = 0;  // 1: in the list, 2: in an entry, 3: in its stamp or origins
    int skipDepth_ = 0;
    Field field_ = Field::none;
    int stampField_ = -1;
    Slot url_, stamp_, arrived_, kind_, origins_, digest_;
    std::array<Slot, 8> stampSlots_;
    std::vector<std::string> originList_;
    bool originsHoldOther_ = false;
    std::string text_;
    std::string number_;
};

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
void reserveRoom(std::vector<Entry>& entries, std::string_view text) {
    const std::size_t braces = countOf(text, '{');
    entries.reserve(std::min(braces / 2 + 1, text.size() / shortestEntryText + 1));
    if (entries.capacity() == 0) return;
    // Whole pages inside the reserved room only; a kernel without MADV_POPULATE_WRITE just declines.
    const auto begin = reinterpret_cast<std::uintptr_t>(entries.data());
    const auto end = begin + entries.capacity() * sizeof(Entry);
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// The quickest reader: the list byte for byte as the encoder lays it out (no spaces, the keys in the
// encoder's order, no escapes in any string, a digest left out rather than null), read in one pass
// straight from the text, with no index built first. Almost every cached list is in this form. It
// gives up on anything else, and the readers below decide about the text; what it accepts, they read
// to the same entries.
namespace written {

class Cursor {
public:
    explicit Cursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool done() const { return at_ == end_; }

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

    // A string that needs no unescaping: up to the closing quote, with no backslash and no control
    // character before it (the UTF-8 of the whole text is checked beforehand).
    bool text(std::string_view& out) {
        if (!next('"')) return false;
        const char* begin = at_;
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
                return close(begin, out);
            }
            at_ += 16;
        }
#endif
        while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20) ++at_;
        return close(begin, out);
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
            out.origins.emplace_back(t);
        } while (in.next(','));
        if (!in.next(']')) return false;
    }
    if (in.literal(R"(,"digest":)")) {
        if (!in.text(t)) return false;
        out.digest.emplace(t);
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

}  // namespace written

// The quick reader: the list exactly in the form the encoder writes it (every entry an object of the
// six known keys, each at most once, with values of their own types, no escapes that could stand
// for half a character), read in one pass with simdjson, strings taken straight from the text.
// Anything else makes it give up, and the complete reader above decides about the text, so both
// together accept and refuse exactly what the complete reader alone does.
namespace plain {

namespace od = simdjson::ondemand;

// Text without escapes is taken as it stands in the document (simdjson has checked its UTF-8 and that
// it holds no raw control characters); escapes go through simdjson's unescaping, except \u escapes of
// surrogates, whose handling differs between the two readers.
bool text(od::value value, std::string_view& out) {
    std::string_view raw = value.raw_json_token();
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return false;
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    if (inner.find('\\') == std::string_view::npos) {
        // The value must still be consumed: simdjson skips a value left unread without checking what
        // follows it.
        od::raw_json_string consumed;
        if (value.get_raw_json_string().get(consumed)) return false;
        out = inner;
        return true;
    }
    for (std::size_t at = inner.find("\\u"); at != std::string_view::npos; at = inner.find("\\u", at + 1))
        if (at + 2 < inner.size() && (inner[at + 2] == 'd' || inner[at + 2] == 'D')) return false;
    return !value.get_string().get(out);
}

// Integers only ("1.0" and "1e3" are numbers, not integers, to both readers), in the field's width.
template <typename Int>
bool integer(od::value value, Int& out) {
    if constexpr (std::is_signed_v<Int>) {
        std::int64_t i;
        if (value.get_int64().get(i)) return false;
        if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) return false;
        out = static_cast<Int>(i);
    } else {
        std::uint64_t u;
        if (value.get_uint64().get(u)) return false;
        if (u > std::numeric_limits<Int>::max()) return false;
        out = static_cast<Int>(u);
    }
    return true;
}

// Correctly rounded, as the complete reader reads numbers; an integer's text gives the same double
// as its integer value would. A zero may be written "-0" or "-0.0", which the two readers need not
// sign alike: every zero goes to the complete reader.
bool number(od::value value, double& out) {
    if (value.get_double().get(out)) return false;
    return out != 0 && std::isfinite(out);
}

bool stamp(od::value value, Stamp& out) {
    od::object object;
    if (value.get_object().get(object)) return false;
    unsigned seen = 0;
    for (auto field : object) {
        od::raw_json_string key;
        if (field.key().get(key)) return false;
        int index = -1;
        for (std::size_t i = 0; i < stampFields.size(); ++i)
            if (key.unsafe_is_equal(stampFields[i])) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0 || (seen & (1u << index))) return false;
        seen |= 1u << index;
        od::value v = field.value();
        bool ok = false;
        switch (index) {
            case 0: ok = integer(v, out.device); break;
            case 1: ok = integer(v, out.inode); break;
            case 2: ok = integer(v, out.bytes); break;
            case 3: ok = integer(v, out.seconds); break;
            case 4: ok = integer(v, out.nanos); break;
            case 5: ok = integer(v, out.changeSeconds); break;
            case 6: ok = integer(v, out.changeNanos); break;
            default: ok = integer(v, out.links); break;
        }
        if (!ok) return false;
    }
    return seen == 0xff;
}

bool origins(od::value value, std::vector<std::string>& out) {
    od::array array;
    if (value.get_array().get(array)) return false;
    for (auto element : array) {
        od::value v;
        std::string_view t;
        if (element.get(v) || !text(v, t)) return false;
        out.emplace_back(t);
    }
    return true;
}

enum Key : unsigned { url = 1, stampKey = 2, arrived = 4, kind = 8, originsKey = 16, digest = 32 };

Key keyOf(const od::raw_json_string& key) {
    if (key.unsafe_is_equal("url")) return url;
    if (key.unsafe_is_equal("stamp")) return stampKey;
    if (key.unsafe_is_equal("arrived")) return arrived;
    if (key.unsafe_is_equal("kind")) return kind;
    if (key.unsafe_is_equal("origins")) return originsKey;
    if (key.unsafe_is_equal("digest")) return digest;
    return Key{0};
}

bool entry(od::value value, Entry& out) {
    od::object object;
    if (value.get_object().get(object)) return false;
    unsigned seen = 0;
    for (auto field : object) {
        od::raw_json_string rawKey;
        if (field.key().get(rawKey)) return false;
        const Key key = keyOf(rawKey);
        if (key == 0 || (seen & key)) return false;
        seen |= key;
        od::value v = field.value();
        std::string_view t;
        switch (key) {
            case url: {
                if (!text(v, t)) return false;
                std::optional<FileUrl> parsed = FileUrl::parse(t);
                if (!parsed) return false;
                out.url = std::move(*parsed);
                break;
            }
            case stampKey:
                if (!stamp(v, out.stamp)) return false;
                break;
            case arrived:
                if (!number(v, out.arrived.sinceReference)) return false;
                break;
            case kind: {
                if (!text(v, t)) return false;
                std::optional<Kind> k = kindFromRaw(t);
                if (!k) return false;
                out.kind = *k;
                break;
            }
            case originsKey:
                if (!origins(v, out.origins)) return false;
                break;
            case digest: {
                bool null = false;
                if (v.is_null().get(null)) return false;
                if (null) break;
                if (!text(v, t)) return false;
                out.digest.emplace(t);
                break;
            }
        }
    }
    return (seen | digest) == (url | stampKey | arrived | kind | originsKey | digest);
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Entries of one slice of the list's text (whole entries separated by commas) appended to `out`.
bool readSlice(od::parser& parser, std::string_view slice, std::vector<char>& buffer, std::vector<Entry>& out) {
    buffer.resize(slice.size() + 2 + simdjson::SIMDJSON_PADDING);
    buffer[0] = '[';
    std::memcpy(buffer.data() + 1, slice.data(), slice.size());
    buffer[slice.size() + 1] = ']';
    od::document document;
    if (parser.iterate(buffer.data(), slice.size() + 2, buffer.size()).get(document)) return false;
    od::array list;
    if (document.get_array().get(list)) return false;
    const std::size_t before = out.size();
    for (auto element : list) {
        od::value value;
        if (element.get(value) || !entry(value, out.emplace_back())) return false;
    }
    // An empty slice would stand for two commas in a row, or one after the last entry.
    if (out.size() == before) return false;
    // Nothing may follow the slice's entries: its last token must have been read.
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// The list is read in slices of about a megabyte, cut before entries that begin as the encoder
// begins them: simdjson wants the whole document in padded memory and an index of four bytes per
// byte, and for a whole list of 30 MB that fresh memory alone costs more than reading it. A cut can
// only fall between two entries of the list: `,{"url":"` cannot occur inside a JSON string, and a
// cut inside a nested value leaves two slices that do not parse, which sends the whole text to the
// complete reader.
std::optional<std::vector<Entry>> read(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    std::string_view body = text.substr(1, text.size() - 2);
    std::vector<Entry> entries;
    if (std::all_of(body.begin(), body.end(), isSpace)) return entries;

    constexpr std::size_t sliceBytes = 1 << 20;
    constexpr std::string_view cut = ",{\"url\":\"";
    reserveRoom(entries, text);
    od::parser parser;
    std::vector<char> buffer;
    buffer.reserve(2 * sliceBytes);
    while (true) {
        std::size_t end = body.size() > sliceBytes ? body.find(cut, sliceBytes) : std::string_view::npos;
        if (end == std::string_view::npos) end = body.size();
        if (!readSlice(parser, body.substr(0, end), buffer, entries)) return std::nullopt;
        if (end == body.size()) return entries;
        body.remove_prefix(end + 1);
    }
}

}  // namespace plain

}  // namespace

std::vector<Entry> readEntryList(std::string_view text) {
    if (std::optional<std::vector<Entry>> entries = written::read(text)) return std::move(*entries);
    if (std::optional<std::vector<Entry>> entries = plain::read(text)) return std::move(*entries);
    json::basic_parser<Handler> parser(json::parse_options{});
    reserveRoom(parser.handler().entries, text);
    json::error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = json::error::extra_data;
    if (ec) throw DecodeError("The saved record is damaged: it is not valid JSON (" + ec.message() + ").");
    return std::move(parser.handler().entries);
}

}  // namespace tarnwick
