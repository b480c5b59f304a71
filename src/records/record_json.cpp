#include "records/record_json.h"

#include "records/entry_list_reader.h"
#include "records/exact_json.h"
#include "records/json_fields.h"
#include "records/tarnwick_error.h"

#include <boost/json/value.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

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

// Writes compact JSON text straight into one string: the folder cache holds every entry of a folder
// and is rewritten after each scan, so building a tree of values first would double the work.
class JsonWriter {
public:
    std::string text;

    void raw(std::string_view s) { text.append(s); }
    void key(std::string_view name) {
        separate();
        quoted(name);
        text.push_back(':');
        first_ = true;  // the value that follows needs no comma
    }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void string(std::string_view s) {
        separate();
        quoted(s);
    }
    template <typename Int>
    void integer(Int value) {
        separate();
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        text.append(buffer, end);
    }
    void number(double value) {
        // Shortest text that reads back as the very same double.
        if (!std::isfinite(value)) throw std::invalid_argument("A date to be saved is not a finite number.");
        separate();
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        text.append(buffer, end);
    }
    void boolean(bool value) {
        separate();
        text.append(value ? "true" : "false");
    }

private:
    void quoted(std::string_view s) {
        static constexpr char hex[] = "0123456789abcdef";
        text.push_back('"');
        for (char c : s) {
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
                case '"':
                    text.append("\\\"");
                    break;
                case '\\':
                    text.append("\\\\");
                    break;
                case '\n':
                    text.append("\\n");
                    break;
                case '\r':
                    text.append("\\r");
                    break;
                case '\t':
                    text.append("\\t");
                    break;
                case '\b':
                    text.append("\\b");
                    break;
                case '\f':
                    text.append("\\f");
                    break;
                default:
                    if (u < 0x20) {
                        text.append("\\u00");
                        text.push_back(hex[u >> 4]);
                        text.push_back(hex[u & 0x0f]);
                    } else {
                        text.push_back(c);
                    }
            }
        }
        text.push_back('"');
    }
    void separate() {
        if (!first_) text.push_back(',');
        first_ = false;
    }
    void open(char c) {
        separate();
        text.push_back(c);
        first_ = true;
    }
    void close(char c) {
        text.push_back(c);
        first_ = false;
    }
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
    out.key("url"), out.string(entry.url.toString());
    out.key("stamp"), write(out, entry.stamp);
    out.key("arrived"), out.number(entry.arrived.sinceReference);
    out.key("kind"), out.string(rawValue(entry.kind));
    out.key("origins"), out.beginArray();
    for (const std::string& origin : entry.origins) out.string(origin);
    out.endArray();
    if (entry.digest) out.key("digest"), out.string(*entry.digest);
    out.endObject();
}

void write(JsonWriter& out, const MoveRecord& record) {
    out.beginObject();
    out.key("id"), out.string(record.id.text());
    out.key("item"), write(out, record.item);
    out.key("destination"), out.string(record.destination.toString());
    out.key("date"), out.number(record.date.sinceReference);
    out.key("state"), out.string(record.state);
    // The application marks Trash moves only; a stored false read back is written as it would have
    // been written in the first place.
    if (record.isTrashMove()) out.key("isTrash"), out.boolean(true);
    if (record.action) out.key("action"), out.string(record.action->text());
    if (record.restoredAs) out.key("restoredAs"), out.string(record.restoredAs->toString());
    out.endObject();
}

template <typename Record>
std::string encoded(const Record& record) {
    JsonWriter out;
    write(out, record);
    return std::move(out.text);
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
    return Stamp{
        integer<std::int32_t>(object, "device"),      integer<std::uint64_t>(object, "inode"),
        integer<std::int64_t>(object, "bytes"),       integer<std::int64_t>(object, "seconds"),
        integer<std::int64_t>(object, "nanos"),       integer<std::int64_t>(object, "changeSeconds"),
        integer<std::int64_t>(object, "changeNanos"), integer<std::uint16_t>(object, "links"),
    };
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
    entry.origins.reserve(origins->size());
    for (const json::value& origin : *origins) {
        const json::string* text = origin.if_string();
        if (!text) fail("a non-text address in", "origins");
        entry.origins.emplace_back(*text);
    }
    if (const json::value* digest = object.if_contains("digest"); digest && !digest->is_null()) {
        const json::string* text = digest->if_string();
        if (!text) fail("a non-text value for", "digest");
        entry.digest = std::string(*text);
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
    // Both are newer than the first journals, so a record without them is whole; one that has them
    // must have them readable, like every other key.
    if (const json::value* action = object.if_contains("action"); action && !action->is_null()) {
        const json::string* text = action->if_string();
        auto parsed = text ? RecordId::parse(std::string_view(*text)) : std::nullopt;
        if (!parsed) fail("an unreadable identifier in", "action");
        record.action = *parsed;
    }
    if (const json::value* place = object.if_contains("restoredAs"); place && !place->is_null())
        record.restoredAs = url(object, "restoredAs");
    return record;
}

std::string encodeEntries(const std::vector<Entry>& entries) {
    JsonWriter out;
    out.text.reserve(entries.size() * 320);
    out.beginArray();
    for (const Entry& entry : entries) write(out, entry);
    out.endArray();
    return std::move(out.text);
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
