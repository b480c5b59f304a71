#include "records/entry_list_reader.h"

#include "records/exact_json.h"
#include "records/json_fields.h"

#include <boost/json/basic_parser_impl.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

// Room for the entries, reserved at once and made resident in one call: growing the list by doubling
// would copy it again and again, and touching its fresh pages one by one costs a fault each. The
// count is the number of entries the encoder would have written for this text (each begins with
// its url); for any other text it is only a guess, which does no harm.
void reserveRoom(std::vector<Entry>& entries, std::string_view text) {
    constexpr std::string_view opening = "{\"url\":";
    std::size_t count = 0;
    for (std::size_t at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at + 1))
        ++count;
    entries.reserve(std::min(count, text.size() / shortestEntryText + 1));
    if (entries.capacity() == 0) return;
    // Whole pages inside the reserved room only; a kernel without MADV_POPULATE_WRITE just declines.
    const auto begin = reinterpret_cast<std::uintptr_t>(entries.data());
    const auto end = begin + entries.capacity() * sizeof(Entry);
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

}  // namespace

std::vector<Entry> readEntryList(std::string_view text) {
    json::basic_parser<Handler> parser(json::parse_options{});
    reserveRoom(parser.handler().entries, text);
    json::error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = json::error::extra_data;
    if (ec) throw DecodeError("The saved record is damaged: it is not valid JSON (" + ec.message() + ").");
    return std::move(parser.handler().entries);
}

}  // namespace tarnwick
