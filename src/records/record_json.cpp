// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_json.h"

#include "records/entry_list_reader.h"
#include "records/exact_json.h"
#include "records/json_fields.h"
#include "records/tarnwick_error.h"

#include <boost/json/value.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

namespace tarnwick {

namespace json = boost::json;

namespace {

using jsonFields::fail;

const json::object& asObject(const json::value& value, std::string_view what) {
    const json::object* object = value.if_object();
    if (!object)
        throw DecodeError("The saved record is damaged: " + std::string(what) + " is not a JSON object.");
    return *object;
}

const json::value& required(const json::object& object, std::string_view key) {
    const json::value* value = object.if_contains(key);
    if (!value) fail("it has no", key);
    return *value;
}

template <typename Int>
Int integer(const json::object& object, std::string_view key) {
    return jsonFields::integer<Int>(required(object, key), key);
}

double number(const json::object& object, std::string_view key) {
    return jsonFields::number(required(object, key), key);
}

const json::string& string(const json::object& object, std::string_view key) {
    const json::string* s = required(object, key).if_string();
    if (!s) fail("a non-text value for", key);
    return *s;
}

FileUrl url(const json::object& object, std::string_view key) {
    return jsonFields::url(std::string_view(string(object, key)), key);
}

json::value parseText(std::string_view text, json::storage_ptr storage = {}) {
    return parseExactJson(text, std::move(storage));
}

// How each byte stands in a JSON string: 0 as itself, else the letter of its short escape ('u' for
// the \u00XX form).
constexpr std::array<char, 256> jsonEscapes = [] {
    std::array<char, 256> escapes{};
    for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    return escapes;
}();

// Makes the whole pages of a large, freshly allocated buffer resident in one call, in huge pages where
// the kernel offers them: touched page by page, a folder's list of hundreds of megabytes costs a page
// fault every 4 KiB, which on a virtual machine is most of the time it takes to write the list. A
// kernel that declines either request only leaves the faults to happen as the buffer is written.
void makeResident(char* data, std::size_t bytes) {
    constexpr std::size_t worthIt = std::size_t{1} << 20;
    if (bytes < worthIt) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (last <= first) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// Writes compact JSON text straight into one buffer: the folder cache holds every entry of a folder
// and is rewritten after each scan, so building a tree of values first would double the work. Each
// write first makes room for the longest text it can give, then writes through a plain pointer;
// the buffer grows rarely, by a quarter, when the caller's estimate of the whole was short.
class JsonWriter {
public:
    explicit JsonWriter(std::size_t expected = 256) { grow(std::max<std::size_t>(expected, 64)); }

    std::string take() {
        text_.resize(used_);
        return std::move(text_);
    }
    std::string_view text() const { return std::string_view(text_.data(), used_); }
    // Empty again, keeping its buffer.
    void clear() {
        used_ = 0;
        first_ = true;
    }

    void key(std::string_view name) {
        char* out = room(name.size() * 6 + 4);
        out = separate(out);
        out = quoted(out, name);
        *out++ = ':';
        first_ = true;  // the value that follows needs no comma
        done(out);
    }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void string(std::string_view s) {
        char* out = room(s.size() * 6 + 3);
        done(quoted(separate(out), s));
    }
    void url(const FileUrl& url) {
        char* out = separate(room(FileUrl::textBound(url.path.size()) + 3));
        *out++ = '"';
        out = url.writeText(out);
        *out++ = '"';
        done(out);
    }
    template <typename Int>
    void integer(Int value) {
        char* out = separate(room(24));
        done(std::to_chars(out, out + 22, value).ptr);
    }
    void number(double value) {
        // Shortest text that reads back as the very same double.
        if (!std::isfinite(value)) throw std::invalid_argument("A date to be saved is not a finite number.");
        char* out = separate(room(34));
        done(std::to_chars(out, out + 32, value).ptr);
    }
    void boolean(bool value) {
        const std::string_view text = value ? "true" : "false";
        char* out = separate(room(text.size() + 1));
        std::memcpy(out, text.data(), text.size());
        done(out + text.size());
    }

private:
    char* room(std::size_t bytes) {
        if (text_.size() - used_ < bytes) grow(std::max(text_.size() + text_.size() / 4, used_ + bytes));
        return text_.data() + used_;
    }
    void grow(std::size_t size) {
        text_.reserve(size);
        makeResident(text_.data() + text_.size(), text_.capacity() - text_.size());
        text_.resize(size);
    }
    void done(char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }

    // Runs of bytes that stand for themselves are copied whole.
    static char* quoted(char* out, std::string_view s) {
        static constexpr char hex[] = "0123456789abcdef";
        *out++ = '"';
        const char* at = s.data();
        const char* const end = at + s.size();
        while (at != end) {
            const char* run = at;
            while (at != end && jsonEscapes[static_cast<unsigned char>(*at)] == 0) ++at;
            std::memcpy(out, run, static_cast<std::size_t>(at - run));
            out += at - run;
            if (at == end) break;
            const auto c = static_cast<unsigned char>(*at++);
            const char escape = jsonEscapes[c];
            *out++ = '\\';
            *out++ = escape;
            if (escape == 'u') {
                out[0] = '0';
                out[1] = '0';
                out[2] = hex[c >> 4];
                out[3] = hex[c & 0x0f];
                out += 4;
            }
        }
        *out++ = '"';
        return out;
    }
    char* separate(char* out) {
        if (!first_) *out++ = ',';
        first_ = false;
        return out;
    }
    void open(char c) {
        char* out = separate(room(2));
        *out++ = c;
        first_ = true;
        done(out);
    }
    void close(char c) {
        *room(1) = c;
        ++used_;
        first_ = false;
    }

    std::string text_;  // its first used_ bytes are written
    std::size_t used_ = 0;
    bool first_ = true;
};

void write(JsonWriter& out, const Stamp& stamp) {
    out.beginObject();
    out.key("device"), out.integer(stamp.device);
    out.key("inode"), out.integer(stamp.inode);
    out.key("bytes"), out.integer(stamp.bytes);
    out.key("seconds"), out.integer(stamp.seconds);
    out.key("nanos"), out.integer(stamp.nanos);
    out.key("changeSeconds"), out.integer(stamp.changeSeconds);
    out.key("changeNanos"), out.integer(stamp.changeNanos);
    out.key("links"), out.integer(stamp.links);
    out.endObject();
}

void write(JsonWriter& out, const Entry& entry) {
    out.beginObject();
    out.key("url"), out.url(entry.url);
    out.key("stamp"), write(out, entry.stamp);
    out.key("arrived"), out.number(entry.arrived.sinceReference);
    out.key("kind"), out.string(rawValue(entry.kind));
    out.key("origins"), out.beginArray();
    for (std::string_view origin : entry.origins) out.string(origin);
    out.endArray();
    if (entry.digest) out.key("digest"), out.string(*entry.digest);
    out.endObject();
}

void write(JsonWriter& out, const MoveRecord& record) {
    out.beginObject();
    out.key("id"), out.string(record.id.text());
    out.key("item"), write(out, record.item);
    out.key("destination"), out.url(record.destination);
    out.key("date"), out.number(record.date.sinceReference);
    out.key("state"), out.string(record.state);
    // The application marks Trash moves only; a stored false read back is written as it would have
    // been written in the first place.
    if (record.isTrashMove()) out.key("isTrash"), out.boolean(true);
    if (record.action) out.key("action"), out.string(record.action->text());
    if (record.restoredAs) out.key("restoredAs"), out.string(record.restoredAs->toString());
    if (record.rule) out.key("rule"), out.string(*record.rule);
    out.endObject();
}

template <typename Record>
std::string encoded(const Record& record) {
    JsonWriter out;
    write(out, record);
    return out.take();
}

}  // namespace

json::value toJson(const Stamp& stamp) {
    return parseExactJson(encoded(stamp));
}
json::value toJson(const Entry& entry) {
    return parseExactJson(encoded(entry));
}
json::value toJson(const MoveRecord& record) {
    return parseExactJson(encoded(record));
}

Stamp stampFromJson(const json::value& value) {
    const json::object& object = asObject(value, "a stamp");
    // Read in the stored order, so that the first missing or damaged field is the one named.
    Stamp stamp;
    stamp.device = integer<std::int32_t>(object, "device");
    stamp.inode = integer<std::uint64_t>(object, "inode");
    stamp.bytes = integer<std::int64_t>(object, "bytes");
    stamp.seconds = integer<std::int64_t>(object, "seconds");
    stamp.nanos = integer<std::int64_t>(object, "nanos");
    stamp.changeSeconds = integer<std::int64_t>(object, "changeSeconds");
    stamp.changeNanos = integer<std::int64_t>(object, "changeNanos");
    stamp.links = integer<std::uint16_t>(object, "links");
    return stamp;
}

Entry entryFromJson(const json::value& value) {
    const json::object& object = asObject(value, "an entry");
    Entry entry;
    entry.url = url(object, "url");
    entry.stamp = stampFromJson(required(object, "stamp"));
    entry.arrived = Instant{number(object, "arrived")};
    entry.kind = jsonFields::kind(std::string_view(string(object, "kind")));
    const json::array* origins = required(object, "origins").if_array();
    if (!origins) fail("a non-list value for", "origins");
    std::vector<std::string> texts;
    texts.reserve(origins->size());
    for (const json::value& origin : *origins) {
        const json::string* text = origin.if_string();
        if (!text) fail("a non-text address in", "origins");
        texts.emplace_back(*text);
    }
    entry.origins = texts;
    if (const json::value* digest = object.if_contains("digest"); digest && !digest->is_null()) {
        const json::string* text = digest->if_string();
        if (!text) fail("a non-text value for", "digest");
        entry.digest = std::string_view(*text);
    }
    return entry;
}

MoveRecord moveRecordFromJson(const json::value& value) {
    const json::object& object = asObject(value, "a move record");
    MoveRecord record;
    auto id = RecordId::parse(std::string_view(string(object, "id")));
    if (!id) fail("an unreadable identifier in", "id");
    record.id = *id;
    record.item = entryFromJson(required(object, "item"));
    record.destination = url(object, "destination");
    record.date = Instant{number(object, "date")};
    record.state = std::string(string(object, "state"));
    if (const json::value* isTrash = object.if_contains("isTrash"); isTrash && !isTrash->is_null()) {
        const bool* flag = isTrash->if_bool();
        if (!flag) fail("a non-Boolean value for", "isTrash");
        record.isTrash = *flag;
    }
    // These are newer than the first journals, so a record without them is whole; one that has them
    // must have them readable, like every other key.
    if (const json::value* action = object.if_contains("action"); action && !action->is_null()) {
        const json::string* text = action->if_string();
        auto parsed = text ? RecordId::parse(std::string_view(*text)) : std::nullopt;
        if (!parsed) fail("an unreadable identifier in", "action");
        record.action = *parsed;
    }
    if (const json::value* place = object.if_contains("restoredAs"); place && !place->is_null())
        record.restoredAs = url(object, "restoredAs");
    if (const json::value* rule = object.if_contains("rule"); rule && !rule->is_null())
        record.rule = std::string(string(object, "rule"));
    return record;
}

namespace {

std::size_t unsignedLength(std::uint64_t value) {
    std::size_t length = 1;
    for (; value >= 10; value /= 10) ++length;
    return length;
}

template <typename Int>
std::size_t integerLength(Int value) {
    if constexpr (std::is_signed_v<Int>)
        if (value < 0) return 1 + unsignedLength(0 - static_cast<std::uint64_t>(value));
    return unsignedLength(static_cast<std::uint64_t>(value));
}

// A string's length written as JSON, quotes included.
std::size_t quotedLength(std::string_view s) {
    std::size_t length = 2 + s.size();
    for (const char c : s) {
        const char escape = jsonEscapes[static_cast<unsigned char>(c)];
        if (escape != 0) length += escape == 'u' ? 5 : 1;
    }
    return length;
}

// The most room one write of the entry asks for, which the buffer keeps free beyond the text.
std::size_t largestWrite(const Entry& entry) {
    std::size_t largest = FileUrl::textBound(entry.url.path.size()) + 4;
    for (std::string_view origin : entry.origins) largest = std::max(largest, origin.size() * 6 + 4);
    if (entry.digest) largest = std::max(largest, (*entry.digest).size() * 6 + 4);
    return std::max<std::size_t>(largest, 128);
}

}  // namespace

std::size_t encodedEntryLength(const Entry& entry) {
    // The keys and punctuation: {"url":,"stamp":{"device":,"inode":,"bytes":,"seconds":,"nanos":,
    // "changeSeconds":,"changeNanos":,"links":},"arrived":,"kind":,"origins":[]}
    std::size_t length = 139 + 2 + entry.url.textLength() + quotedLength(rawValue(entry.kind));
    const Stamp& stamp = entry.stamp;
    length += integerLength(stamp.device) + integerLength(stamp.inode) + integerLength(stamp.bytes) +
              integerLength(stamp.seconds) + integerLength(stamp.nanos) + integerLength(stamp.changeSeconds) +
              integerLength(stamp.changeNanos) + integerLength(stamp.links);
    char date[32];
    length += static_cast<std::size_t>(std::to_chars(date, date + sizeof date, entry.arrived.sinceReference).ptr - date);
    if (!entry.origins.empty()) length += entry.origins.size() - 1;  // the commas between them
    for (std::string_view origin : entry.origins) length += quotedLength(origin);
    if (entry.digest) length += 10 + quotedLength(*entry.digest);  // ,"digest":
    return length;
}

namespace {

// Entries written one after another, commas between them, into a buffer sized once: their text's
// length is counted ahead, so the buffer holds little more than the text (a million entries' text
// is hundreds of megabytes, all of it made resident).
void writeRun(JsonWriter& out, std::span<const Entry> entries) {
    for (const Entry& entry : entries) write(out, entry);
}

std::size_t runRoom(std::span<const Entry> entries) {
    std::size_t length = 0, slack = 128;
    for (const Entry& entry : entries) {
        length += encodedEntryLength(entry) + 1;
        slack = std::max(slack, largestWrite(entry));
    }
    return length + slack;
}

}  // namespace

std::string encodeEntries(const std::vector<Entry>& entries) {
    JsonWriter out(2 + runRoom(entries));
    out.beginArray();
    writeRun(out, entries);
    out.endArray();
    return out.take();
}

std::string encodeEntryRun(std::span<const Entry> entries) {
    JsonWriter out(runRoom(entries));
    writeRun(out, entries);
    return out.take();
}

bool encodeEntryRun(std::span<const Entry> entries, char* out, std::size_t counted) {
    // Each entry is written into a small buffer of its own and copied along: the text's end has no
    // room for the slack the writer keeps.
    JsonWriter one(4096);
    std::size_t at = 0;
    for (const Entry& entry : entries) {
        one.clear();
        write(one, entry);
        const std::string_view text = one.text();
        if (at > 0) {
            if (at == counted) return false;
            out[at++] = ',';
        }
        if (text.size() > counted - at) return false;
        std::memcpy(out + at, text.data(), text.size());
        at += text.size();
    }
    return at == counted;
}

std::vector<Entry> decodeEntries(std::string_view text) {
    return readEntryList(text);
}

std::string encodeEntry(const Entry& entry) {
    return encoded(entry);
}

Entry decodeEntry(std::string_view text) {
    return entryFromJson(parseText(text));
}

std::string encodeMoveRecord(const MoveRecord& record) {
    return encoded(record);
}

MoveRecord decodeMoveRecord(std::string_view text) {
    return moveRecordFromJson(parseText(text));
}

}  // namespace tarnwick
