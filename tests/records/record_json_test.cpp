// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_json.h"
#include "records/entry_list_reader.h"
#include "records/exact_json.h"
#include "records/tarnwick_error.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>

namespace tarnwick {
namespace {

namespace json = boost::json;

// The stamp sits at the ends of its ranges: inode at the uint64 maximum, bytes at the int64
// maximum, device negative. Encoders must therefore keep integers exact instead of passing them
// through double.
Entry sampleEntry() {
    Entry e;
    // The space in the name makes every url check also check percent-encoding.
    e.url = FileUrl::fromPath("/home/me/Downloads/annual report.pdf");
    e.stamp = Stamp{.inode = 18446744073709551615ull,
                    .bytes = 9223372036854775807ll,
                    .seconds = 1700000000,
                    .nanos = 123456789,
                    .changeSeconds = 1700000001,
                    .changeNanos = 5,
                    .device = -2,
                    .links = 1};
    // Adding 250000000 nanoseconds gives arrived 721692800.25 in the stored text, since 1700000000
    // − 978307200 = 721692800.
    e.arrived = Instant::fromUnix(1700000000, 250000000);
    e.kind = Kind::documents;
    e.origins = {"https://files.example/report", "https://mirror.example/report"};
    e.digest = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
    return e;
}

// One full entry and one with no digest and no origins. Its arrived value 0.1 has no exact binary
// form, so the round trip checks that every bit of the double comes back.
TEST(EntryJson, RoundTripsExactly) {
    Entry withDigest = sampleEntry();
    Entry bare = sampleEntry();
    bare.digest.reset();
    bare.origins.clear();
    bare.arrived = Instant{0.1};
    for (const Entry& entry : {withDigest, bare}) {
        std::string text = encodeEntry(entry);
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeEntry(text), entry);
        // A list of the same entry twice must decode as two equal entries, not merge or drop one.
        EXPECT_EQ(decodeEntries(encodeEntries({entry, entry})), (std::vector<Entry>{entry, entry}));
    }
    // The stored shape: an absent digest leaves out its key entirely, while no origins still
    // writes an empty array.
    json::object bareJson = toJson(bare).as_object();
    EXPECT_FALSE(bareJson.contains("digest"));
    EXPECT_TRUE(bareJson.at("origins").as_array().empty());
    EXPECT_EQ(bareJson.at("url").as_string(), "file:///home/me/Downloads/annual%20report.pdf");
    EXPECT_EQ(bareJson.at("kind").as_string(), "Documents");
    // inode is read back as uint64 without rounding at its maximum.
    EXPECT_EQ(bareJson.at("stamp").at("inode").to_number<std::uint64_t>(), 18446744073709551615ull);
}

// sinceReference counts seconds from Unix second 978307200. That instant gives 0 and the Unix
// epoch gives −978307200.
TEST(EntryJson, ArrivedCountsFromTheReferenceDate) {
    EXPECT_EQ(Instant::fromUnix(978307200).sinceReference, 0.0);
    EXPECT_EQ(Instant::fromUnix(0).sinceReference, -978307200.0);
    Entry e = sampleEntry();
    e.arrived = Instant::fromUnix(0);
    // The stored "arrived" number is sinceReference itself.
    EXPECT_EQ(toJson(e).at("arrived").to_number<double>(), -978307200.0);
}

// Subtracting 978307200 from int64's lowest, or lowest + 5, would leave int64's range. Both are
// expected to land on lowest rather than wrap. highest is far from that edge and shifts normally.
TEST(EntryJson, ArrivalFromAFileTimeAtTheLimitsSaturates) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(Instant::fromUnix(lowest).sinceReference, static_cast<double>(lowest));
    EXPECT_EQ(Instant::fromUnix(lowest + 5).sinceReference, static_cast<double>(lowest));
    EXPECT_EQ(Instant::fromUnix(highest).sinceReference, static_cast<double>(highest - 978307200));
    Entry e = sampleEntry();
    e.arrived = Instant::fromUnix(lowest, 999999999);
    // Adding almost a second of nanoseconds to the saturated value must still round-trip.
    EXPECT_EQ(decodeEntry(encodeEntry(e)), e);
}

TEST(EntryJson, DatesSurviveEncodingBitForBit) {
    // Arrival times carry nanoseconds; every one must come back as the very same double.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    // A xorshift step with a fixed seed, so every run draws the same 20000 instants.
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    Entry e = sampleEntry();
    for (int i = 0; i < 20000; ++i) {
        // Seconds from −1e9 to 3e9 Unix put arrivals on both sides of the reference instant, each
        // with its own nanoseconds.
        e.arrived = Instant::fromUnix(static_cast<std::int64_t>(next() % 4000000000ull) - 1000000000,
                                      static_cast<std::int64_t>(next() % 1000000000ull));
        // ASSERT stops at the first instant that does not come back as the same double and prints
        // its text.
        ASSERT_EQ(decodeEntry(encodeEntry(e)).arrived.sinceReference, e.arrived.sinceReference)
            << encodeEntry(e);
    }
    // Spellings the encoder never writes: upper-case E, an explicit '+', and more digits than a
    // double holds. The decoder must round each one as strtod does.
    for (const char* number : {"1e+5", "-9.783E69", "1.0000000000000001E88", "4.2843938153497845E8"}) {
        json::object object = toJson(e).as_object();
        std::string text = json::serialize(object);
        std::string arrived = "\"arrived\":" + json::serialize(object.at("arrived"));
        // Only the arrived pair is replaced, found by its exact serialized text.
        text.replace(text.find(arrived), arrived.size(), std::string("\"arrived\":") + number);
        EXPECT_EQ(decodeEntry(text).arrived.sinceReference, std::strtod(number, nullptr)) << number;
    }
}

// Unknown keys are skipped whole, whatever their value: nested objects and arrays, null or text.
// Their contents may even reuse known key names such as url, kind or origins.
TEST(EntryJson, UnknownKeysOfAnyShapeAreSkipped) {
    const std::string entry = encodeEntry(sampleEntry());
    const char* extras[] = {
        R"("extra":{"url":"x","stamp":[1,{"a":[]}],"origins":5})",
        R"("extra":[[["url"]],{"kind":"Images"}])",
        R"("extra":null)",
        R"("extra":"text")",
    };
    for (const char* extra : extras) {
        std::string text = entry;
        // Position 1 is just after the entry's opening brace, so the unknown key comes first.
        text.insert(1, std::string(extra) + ",");  // before every known key
        std::string stampExtra = text;
        // 9 is the length of "\"stamp\":{", so the extra key becomes the first inside the stamp
        // object.
        stampExtra.insert(stampExtra.find("\"stamp\":{") + 9, std::string(extra) + ",");
        for (const std::string& t : {text, stampExtra}) {
            EXPECT_EQ(decodeEntry(t), sampleEntry()) << t;
            EXPECT_EQ(decodeEntries("[" + t + "," + t + "]"),
                      (std::vector<Entry>{sampleEntry(), sampleEntry()}))
                << t;
        }
    }
}

// Leniency: a null digest reads as absent, unknown keys are ignored, an integer serves for
// arrived, and %20 in url decodes to a space.
TEST(EntryJson, ReaderIsLenientWhereAllowed) {
    json::object object = toJson(sampleEntry()).as_object();
    object["digest"] = nullptr;
    object["unknownKey"] = "ignored";
    object["arrived"] = 0;  // an integer is a number too
    object["url"] = "file:///home/me/Downloads/a%20b";
    Entry e = entryFromJson(object);
    EXPECT_FALSE(e.digest.has_value());
    EXPECT_EQ(e.arrived.sinceReference, 0.0);
    EXPECT_EQ(e.url.fileName(), "a b");
}

// Each case breaks one field of a valid entry. The error text must name that field, so a damaged
// cache can be traced to it.
TEST(EntryJson, DamagedRecordsFailWithAReason) {
    struct Case {
        const char* name;
        std::function<void(json::object&)> damage;
        const char* mentions;
    };
    const Case cases[] = {
        {"lower-case kind", [](json::object& o) { o["kind"] = "documents"; }, "kind"},
        {"missing stamp", [](json::object& o) { o.erase("stamp"); }, "stamp"},
        {"missing origins", [](json::object& o) { o.erase("origins"); }, "origins"},
        {"url not a url", [](json::object& o) { o["url"] = "::::"; }, "url"},
        {"web url", [](json::object& o) { o["url"] = "https://example.com/x"; }, "url"},
        {"url with a NUL byte", [](json::object& o) { o["url"] = "file:///tmp/a%00b.pdf"; }, "url"},
        {"origin not text", [](json::object& o) { o["origins"] = json::array{1}; }, "origins"},
        {"digest not text", [](json::object& o) { o["digest"] = 5; }, "digest"},
        {"negative inode", [](json::object& o) { o["stamp"].as_object()["inode"] = -1; }, "inode"},
        {"links too wide", [](json::object& o) { o["stamp"].as_object()["links"] = 70000; }, "links"},
        {"device too wide", [](json::object& o) { o["stamp"].as_object()["device"] = 1ll << 40; }, "device"},
        {"fractional bytes", [](json::object& o) { o["stamp"].as_object()["bytes"] = 1.5; }, "bytes"},
        {"stamp not object", [](json::object& o) { o["stamp"] = "x"; }, "stamp"},
        {"stamp null", [](json::object& o) { o["stamp"] = nullptr; }, "stamp"},
        {"origins null", [](json::object& o) { o["origins"] = nullptr; }, "origins"},
        {"origin a list", [](json::object& o) { o["origins"] = json::array{json::array{}}; }, "origins"},
        {"nanos a list", [](json::object& o) { o["stamp"].as_object()["nanos"] = json::array{}; }, "nanos"},
        {"arrived as text", [](json::object& o) { o["arrived"] = "now"; }, "arrived"},
    };
    for (const Case& c : cases) {
        json::object object = toJson(sampleEntry()).as_object();
        c.damage(object);
        const std::string text = json::serialize(object);
        // A single entry and the folder's list are read by different readers: both must refuse.
        for (bool asList : {false, true}) {
            try {
                // The damaged entry follows a good one, so the list reader must refuse even after
                // reading part of the list.
                asList ? (void)decodeEntries("[" + encodeEntry(sampleEntry()) + "," + text + "]")
                       : (void)decodeEntry(text);
                // Reaching this line means the damaged text was accepted.
                ADD_FAILURE() << c.name << " decoded" << (asList ? " in a list" : "");
            } catch (const DecodeError& e) {
                EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                    << c.name << ": " << e.what();
            }
        }
    }
    // Texts that are not one complete entry object all throw: empty, cut off, null, an array, a
    // string, or an object without the required keys.
    for (const char* text : {"", "{", "[1,2", "{\"url\":", "null", "[]", "\"text\"", "{}"})
        EXPECT_THROW(decodeEntry(text), DecodeError) << text;
    std::string huge = encodeEntry(sampleEntry());
    std::size_t at = huge.find("\"arrived\":") + 10;
    // An exponent far past double's range is refused instead of being read as infinity.
    huge.replace(at, huge.find(',', at) - at, "7.5E978307200");
    EXPECT_THROW(decodeEntry(huge), DecodeError);
    // decodeEntries needs an array, and each element must be a whole entry. An empty array gives
    // an empty list.
    EXPECT_THROW(decodeEntries("{}"), DecodeError);
    EXPECT_THROW(decodeEntries("[{}]"), DecodeError);
    EXPECT_TRUE(decodeEntries("[]").empty());
}

// A folder's worth of entries with everything a real cache holds and more: names with every kind of
// byte, origins with escapes and non-ASCII text, present and absent digests, stamps at the limits,
// arrival times with nanoseconds and on both sides of the reference date.
std::vector<Entry> variedEntries(std::size_t count) {
    // Another xorshift variant, with a multiplier, on a fixed seed, so the entries are the same in
    // every run.
    std::uint64_t state = 0x2545f4914f6cdd1dull;
    auto next = [&state] {
        state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
        return state * 0x2545f4914f6cdd1dull;
    };
    const std::string nameBytes[] = {"a",    "Z",           "0",  " ",  "%", "#", "?", "\n",
                                     "\xff", "caf\xc3\xa9", "\"", "\\", "/", ".", "{", ",{\"url\":\""};
    // Origins with multi-byte UTF-8, quotes, backslashes and control bytes make the encoder write
    // JSON escapes.
    const std::string originTexts[] = {"https://files.example/a?x=1",
                                       "https://\xc3\xbc"
                                       "ber.example/\xe2\x82\xac",
                                       "https://q.example/\"quoted\"\\", "line\nbreak\x01",
                                       "https://e.example/\xf0\x9f\x98\x80"};
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        Entry e;
        std::string name = "file-" + std::to_string(i) + "-";
        // Zero to five pieces per name. The "file-i-" prefix keeps each name different.
        for (std::uint64_t n = next() % 6; n > 0; --n) name += nameBytes[next() % std::size(nameBytes)];
        e.url = FileUrl::fromPath("/home/me/Down loads/" + name);
        Stamp& s = e.stamp;  // the fields drawn in the stored order
        s.device = static_cast<std::int32_t>(next());
        s.inode = next();
        // Shifting right by 0 to 63 bits spreads bytes over every magnitude, down to 0.
        s.bytes = static_cast<std::int64_t>(next() >> (next() % 64));
        // Shifting a signed value keeps its sign, so seconds come out both positive and negative.
        s.seconds = static_cast<std::int64_t>(next()) >> 30;
        s.nanos = static_cast<std::int64_t>(next() % 1000000000);
        // changeSeconds is drawn as zero or negative only.
        s.changeSeconds = -static_cast<std::int64_t>(next() >> 40);
        s.links = static_cast<std::uint16_t>(next());
        // Every 97th entry, starting with the first, puts inode and bytes at their maxima.
        if (i % 97 == 0) e.stamp.inode = 18446744073709551615ull, e.stamp.bytes = 9223372036854775807ll;
        e.arrived = Instant::fromUnix(static_cast<std::int64_t>(next() % 4000000000ull) - 1000000000,
                                      static_cast<std::int64_t>(next() % 1000000000ull));
        e.kind = allKinds[next() % allKinds.size()];
        for (std::uint64_t n = next() % 4; n > 0; --n)
            e.origins.append(originTexts[next() % std::size(originTexts)]);
        // About one entry in three gets a digest.
        if (next() % 3 == 0) e.digest = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
        entries.push_back(std::move(e));
    }
    return entries;
}

TEST(EntryListJson, ListsDecodeAsTheirEntriesDecodeOneByOne) {
    // Several thousand entries make a list of some megabytes, which the list reader takes in pieces.
    const std::vector<Entry> entries = variedEntries(12000);
    // Each decoded entry must equal the original and also what decodeEntry gives for that entry's
    // own text. Encoding the decoded list must then reproduce the text byte for byte.
    const std::string text = encodeEntries(entries);
    // 3u << 20 is 3 MiB.
    ASSERT_GT(text.size(), 3u << 20);
    const std::vector<Entry> decoded = decodeEntries(text);
    ASSERT_EQ(decoded.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(decoded[i], entries[i]) << encodeEntry(entries[i]);
        // The reader of single records is the reference for what a stored entry means.
        ASSERT_EQ(decoded[i], decodeEntry(encodeEntry(entries[i]))) << i;
    }
    EXPECT_EQ(encodeEntries(decoded), text);

    // The same list in other valid spellings: spaces between entries, an unknown key near the end,
    // escapes where none were needed.
    std::string spaced = text;
    // Each ",{" between entries becomes " ,\n {". The search restarts four bytes on, past the text
    // just inserted.
    for (std::size_t at = spaced.find(",{"); at != std::string::npos; at = spaced.find(",{", at + 4))
        spaced.replace(at, 2, " ,\n {");
    std::string extraKey = text;
    // size() − 2 is just before the last entry's closing brace and the list's bracket. The unknown
    // key is added to the last entry, and its value holds objects with url keys.
    extraKey.insert(extraKey.size() - 2, R"(,"later":[{"url":"x"},{"url":"y"}])");
    std::string escaped = text;
    for (std::size_t at = escaped.find("\"kind\":\"Images\""); at != std::string::npos;
         at = escaped.find("\"kind\":\"Images\"", at + 1))
        escaped.replace(at + 8, 6, "\\u0049mages");
    for (const std::string* other : {&spaced, &extraKey, &escaped}) EXPECT_EQ(decodeEntries(*other), entries);
}

TEST(EntryListJson, ListsInTheEncodersOwnLayoutReadAsTheSingleReaderReadsThem) {
    // Without escapes a list is exactly as the encoder lays it out, the form almost every cache has.
    std::vector<Entry> entries;
    // Only entries whose text needs no backslash are kept, so the list is in the encoder's plain
    // layout.
    for (Entry& e : variedEntries(6000))
        if (encodeEntry(e).find('\\') == std::string::npos) entries.push_back(std::move(e));
    ASSERT_GT(entries.size(), 1000u);
    const std::string text = encodeEntries(entries);
    const std::vector<Entry> decoded = decodeEntries(text);
    ASSERT_EQ(decoded.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(decoded[i], decodeEntry(encodeEntry(entries[i]))) << encodeEntry(entries[i]);
    EXPECT_EQ(encodeEntries(decoded), text);

    // One value at a time changed in that layout: the list reader agrees with the single reader,
    // on the value or on refusing it.
    const std::string entry = encodeEntry(sampleEntry());
    // with replaces the first match of from in the sample entry. The EXPECT reports a case whose
    // from text is not there.
    auto with = [&entry](std::string_view from, std::string_view to) {
        std::string changed = entry;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    };
    // at points just past "\"key\":" (the key plus two quotes and a colon), and end at the next
    // comma or brace. The whole pair is rewritten with the new value.
    auto number = [&entry, &with](const std::string& key, std::string_view value) {
        const std::size_t at = entry.find("\"" + key + "\":") + key.size() + 3;
        const std::size_t end = entry.find_first_of(",}", at);
        return with(entry.substr(at - key.size() - 3, end - at + key.size() + 3),
                    "\"" + key + "\":" + std::string(value));
    };
    // The cases cover integers one past each type's edge, number spellings JSON does not allow,
    // fractions and exponents in integer fields, doubles at the extremes, a null or missing
    // digest, empty and broken origin lists, a wrong-case kind, raw control and broken UTF-8 bytes
    // in the url, and valid and broken string escapes.
    const std::string cases[] = {
        number("seconds", "-9223372036854775808"),
        number("seconds", "-9223372036854775809"),
        number("seconds", "9223372036854775808"),
        number("inode", "18446744073709551616"),
        number("inode", "99999999999999999999"),
        number("inode", "-1"),
        number("device", "-2147483648"),
        number("device", "2147483648"),
        number("links", "65535"),
        number("links", "65536"),
        number("nanos", "007"),
        number("nanos", "-0"),
        number("nanos", "1.0"),
        number("nanos", "1e3"),
        number("nanos", "12345678901234567"),
        number("nanos", "-"),
        number("arrived", "1E5"),
        number("arrived", "1e+5"),
        number("arrived", "-2.5e-3"),
        number("arrived", "1."),
        number("arrived", ".5"),
        number("arrived", "1e400"),
        number("arrived", "4.9e-324"),
        number("arrived", "0.1000000000000000055511151231257827"),
        with(R"("digest":"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=")", R"("digest":null)"),
        with(R"(,"digest":"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=")", ""),
        with(R"("origins":["https://files.example/report","https://mirror.example/report"])",
             R"("origins":[])"),
        with(R"("origins":["https://files.example/report",)",
             R"("origins":["https://files.example/report",,)"),
        with(R"("origins":["https://files.example/report",)", R"("origins":[)"),
        with("\"Documents\"", "\"documents\""),
        with("annual%20report", "annual\x01report"),
        with("annual%20report", "annual\xc3report"),
        with("annual%20report", "r\xc3\xa9sum\xc3\xa9"),
        // Escapes in an address: each one the only escape of its list.
        with("files.example/report", "files.example/caf\\u00e9"),
        with("files.example/report", "files.example/\\\"q\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u20AC"),
        with("files.example/report", "files.example/\\ud83d\\ude00"),
        with("files.example/report", "files.example/\\ud83d"),
        with("files.example/report", "files.example/\\u00"),
        with("files.example/report", "files.example/\\u00g0"),
        with("files.example/report", "files.example/\\x"),
        with("annual%20report", "annual\\u0025report"),
        with("\"Documents\"", "\"Docu\\u006dents\""),
    };
    for (const std::string& text : cases) {
        // The single reader is the reference: an empty optional means it refused the text.
        std::optional<Entry> single;
        try {
            single = decodeEntry(text);
        } catch (const DecodeError&) {
        }
        // The case is tried alone and between two good entries. size()/2 picks the changed entry
        // in both lists (index 0 of 1, index 1 of 3).
        for (const std::string& list : {"[" + text + "]", "[" + entry + "," + text + "," + entry + "]"}) {
            if (!single) {
                EXPECT_THROW(decodeEntries(list), DecodeError) << text;
                continue;
            }
            const std::vector<Entry> listed = decodeEntries(list);
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(listed[listed.size() / 2], *single) << text;
            // signbit tells −0.0 from 0.0, which == treats as equal.
            EXPECT_EQ(std::signbit(listed[listed.size() / 2].arrived.sinceReference),
                      std::signbit(single->arrived.sinceReference))
                << text;
        }
    }
}

// The stored text, byte for byte: JSON's escapes for the quote, the backslash and control characters
// (the five short ones, else \u00xx in lower case), every other byte as it is; in the URL, every byte
// outside the path characters as %XX in upper case. Spelled out here byte by byte, apart from the
// encoder, over every byte value in a name and in an address.
TEST(EntryListJson, TheStoredTextIsExactlyTheEncodersLayout) {
    // Key order is fixed: url, stamp (device first, links last), arrived, kind, origins, digest.
    // arrived is the shortest decimal that gives the double back.
    Entry e = sampleEntry();
    EXPECT_EQ(encodeEntry(e),
              R"({"url":"file:///home/me/Downloads/annual%20report.pdf","stamp":{"device":-2,)"
              R"("inode":18446744073709551615,"bytes":9223372036854775807,"seconds":1700000000,)"
              R"("nanos":123456789,"changeSeconds":1700000001,"changeNanos":5,"links":1},)"
              R"("arrived":721692800.25,"kind":"Documents","origins":["https://files.example/report",)"
              R"("https://mirror.example/report"],"digest":"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="})");

    auto jsonText = [](std::string_view s) {
        static constexpr char hex[] = "0123456789abcdef";
        std::string out = "\"";
        for (unsigned char c : s) {
            const char* shortForm = c == '"'    ? "\\\""
                                    : c == '\\' ? "\\\\"
                                    : c == '\n' ? "\\n"
                                    : c == '\r' ? "\\r"
                                    : c == '\t' ? "\\t"
                                    : c == '\b' ? "\\b"
                                    : c == '\f' ? "\\f"
                                                : nullptr;
            if (shortForm)
                out += shortForm;
            else if (c < 0x20)
                out += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
            else
                out += static_cast<char>(c);
        }
        return out + "\"";
    };
    // urlText keeps ASCII letters, digits and the listed characters, and writes every other byte
    // as % plus two upper-case hex digits.
    auto urlText = [](std::string_view path) {
        static constexpr char hex[] = "0123456789ABCDEF";
        const std::string_view plain = "-._~!$&'()*+,;=:@/";
        std::string out = "file://";
        for (unsigned char c : path) {
            // The c < 0x80 test makes bytes from 0x80 up always escaped, whatever isalnum answers
            // for them.
            if (std::isalnum(c) && c < 0x80)
                out += static_cast<char>(c);
            else if (plain.find(static_cast<char>(c)) != std::string_view::npos)
                out += static_cast<char>(c);
            else
                out += std::string("%") + hex[c >> 4] + hex[c & 15];
        }
        return out;
    };
    std::string everyByte;
    // Bytes 1 to 255 only. NUL is left out, since a url holding %00 is refused.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    std::vector<Entry> entries;
    for (const std::string& text :
         {everyByte, std::string("plain"), everyByte + everyByte + "tail", std::string()}) {
        Entry one = sampleEntry();
        std::string name = text;
        // Slashes are removed so each text stays a single name. The appended "x" gives even the
        // empty text a name.
        std::erase(name, '/');
        one.url = FileUrl::fromPath("/home/me/" + name + "x");
        one.origins = {text, "https://e.example/" + text};
        entries.push_back(one);
        const std::string written = encodeEntry(one);
        // The url and origins are built by the helpers. The stamp through kind is copied from the
        // written text, from ":{\"device\"" up to ",\"origins\"", since the sample above already
        // pins those down.
        const std::string expected =
            R"({"url":")" + urlText(one.url.path) + R"(","stamp")" +
            written.substr(written.find(R"(:{"device")"),
                           written.find(R"(,"origins")") - written.find(R"(:{"device")")) +
            R"(,"origins":[)" + jsonText(one.origins[0]) + "," + jsonText(one.origins[1]) +
            R"(],"digest":"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="})";
        EXPECT_EQ(written, expected);
    }
    // A list is its entries' texts joined, whatever the buffer's first guess at its length.
    std::string joined = "[";
    // joined starts as "[", so size() > 1 means an entry is already there and a comma is due.
    for (const Entry& one : entries) joined += (joined.size() > 1 ? "," : "") + encodeEntry(one);
    EXPECT_EQ(encodeEntries(entries), joined + "]");
    EXPECT_EQ(encodeEntries({}), "[]");
}

// The quick reader unescapes what it meets: a long list whose only escape is one non-ASCII letter in
// one address is read by it, not handed on, and reads as the tree reads it.
TEST(EntryListJson, AListWhoseOnlyEscapeIsALetterInAnAddressIsReadQuickly) {
    std::vector<Entry> entries;
    for (Entry& e : variedEntries(3000))
        if (encodeEntry(e).find('\\') == std::string::npos) entries.push_back(std::move(e));
    ASSERT_GT(entries.size(), 500u);
    entries[entries.size() / 2].origins = {"https://files.example/caf\xc3\xa9"};
    std::string text = encodeEntries(entries);
    const std::size_t at = text.find("caf\xc3\xa9");
    ASSERT_NE(at, std::string::npos);
    // 5 bytes: "caf" and the two bytes of é.
    text.replace(at, 5, "caf\\u00e9");
    ASSERT_EQ(std::count(text.begin(), text.end(), '\\'), 1);
    const std::optional<std::vector<Entry>> quick = readEntryListQuickly(text);
    ASSERT_TRUE(quick);
    EXPECT_EQ(*quick, entries);
    EXPECT_EQ(decodeEntries(text), entries);
    // A third reader, the exact JSON tree passed through entryFromJson, must agree entry for
    // entry.
    json::array tree = parseExactJson(text).as_array();
    for (std::size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entryFromJson(tree[i]), entries[i]) << i;
}

// A list read a piece at a time gives what the quick reader gives for the whole text, wherever the
// pieces end (inside a string, an escape, a number or a letter of several bytes), and several lists
// read one after another give their entries in order; a text the quick reader would not read gives
// nothing.
TEST(EntryListJson, AListReadInPiecesIsReadAsTheWholeText) {
    // Entry 7's origin needs escapes for a quote and a newline and holds a two-byte letter. Piece
    // boundaries can therefore fall inside an escape or a letter.
    std::vector<Entry> entries = variedEntries(40);
    entries[7].origins = {"https://files.example/caf\xc3\xa9 \"quoted\"\n"};
    const std::string text = encodeEntries(entries);
    const std::string firstHalf = encodeEntries({entries.begin(), entries.begin() + 20});
    const std::string secondHalf = encodeEntries({entries.begin() + 20, entries.end()});
    // + 4 lands past "caf" and the first byte of é.
    const std::size_t middle = text.find("caf\xc3\xa9") + 4;  // between the two bytes of the letter
    struct Case {
        std::vector<std::string> texts;
        bool read;
    };
    // Read: a whole list, an empty list, and three lists in a row. Refused: a trailing space, a
    // missing bracket, a space after the opening bracket, a letter with one byte removed, and a
    // second list cut off. Some refused texts are valid JSON, but they leave the encoder's exact
    // layout.
    const Case cases[] = {
        {{text}, true},
        {{"[]"}, true},
        {{firstHalf, "[]", secondHalf}, true},
        {{text + " "}, false},
        {{text.substr(0, text.size() - 1)}, false},
        {{"[ " + text.substr(1)}, false},
        {{text.substr(0, middle) + text.substr(middle + 1)}, false},  // a letter cut in half
        {{firstHalf, secondHalf.substr(0, secondHalf.size() / 2)}, false},
    };
    for (const Case& c : cases) {
        std::vector<Entry> whole;
        // whole is what the quick reader gives for each text in turn. It is the expected result
        // for every way of cutting the texts into pieces.
        for (const std::string& t : c.texts)
            if (const auto quick = readEntryListQuickly(t)) whole.insert(whole.end(), quick->begin(), quick->end());
        for (const std::size_t piece : {1, 2, 3, 7, 64, 100000}) {
            // Stretches of one entry each, of a few, and of the whole list.
            for (const std::size_t stretch : {1, 700, 1000000}) {
                std::vector<ListPieces> lists;
                for (const std::string& t : c.texts)
                    lists.push_back(ListPieces{t.size(), [&t, piece](std::size_t offset, char* into, std::size_t room) {
                                                   const std::size_t n = std::min({room, piece, t.size() - offset});
                                                   std::memcpy(into, t.data() + offset, n);
                                                   return n;
                                               }});
                const std::optional<std::vector<Entry>> read = readEntryListsInPieces(lists, stretch);
                // One refused list gives no result at all, even when an earlier list was good, as
                // in the last case.
                ASSERT_EQ(read.has_value(), c.read)
                    << c.texts.front().substr(0, 40) << " in pieces of " << piece << ", stretches of " << stretch;
                if (read) {
                    EXPECT_EQ(*read, whole) << "pieces of " << piece << ", stretches of " << stretch;
                }
            }
        }
    }
    EXPECT_EQ(readEntryListQuickly(text), entries);
}

TEST(EntryListJson, DamageAnywhereInALongListFailsTheWholeList) {
    // Damage placed after 8000 good entries must still fail the whole call. The error names "kind"
    // for a bad value and "JSON" for broken syntax.
    const std::string text = encodeEntries(variedEntries(8000));
    const std::string last = encodeEntry(sampleEntry());
    // The sample entry with "Documents" made lower case, which is refused as a kind.
    const std::string lowerKind =
        last.substr(0, last.find("Documents")) + "documents" + last.substr(last.find("Documents") + 9);
    struct Case {
        std::string text;
        const char* mentions;
    };
    const Case cases[] = {
        {text.substr(0, text.size() - 1) + "," + lowerKind + "]", "kind"},
        {text.substr(0, text.size() - 1) + ",]", "JSON"},
        {text.substr(0, text.size() - 1) + ",," + last + "]", "JSON"},
        {text + " x", "JSON"},
        {text.substr(0, text.size() - 1), "JSON"},
        // Text after a string where only a comma or a bracket may follow.
        {text.substr(0, text.size() - 1) + "," + last.substr(0, last.find("\"origins\":")) +
             R"("origins":["https://a.example/":"x"]})" + "]",
         "JSON"},
        // A cut-like text inside an entry's list of origins, with the rest of that entry damaged.
        {text.substr(0, text.size() - 1) + "," + last.substr(0, last.find("\"origins\":")) +
             R"("origins":[1,{"url":"file:///b"}]})" + "]",
         "origins"},
    };
    for (const Case& c : cases) {
        try {
            decodeEntries(c.text);
            // Only the last 120 characters are printed, since the text runs to megabytes.
            ADD_FAILURE() << c.text.substr(c.text.size() - 120) << " decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.text.substr(c.text.size() - 120) << ": " << e.what();
        }
    }
    // decodeEntries accepts whitespace around and inside an empty list.
    EXPECT_EQ(decodeEntries(" \n[ \t]\r\n").size(), 0u);
    EXPECT_EQ(decodeEntries(" [" + last + "]\n"), std::vector<Entry>{sampleEntry()});
}

// Each spelling replaces the arrived value. Zeros with a sign, integers past uint64, and a plain
// fraction must give the same double, sign bit included, from both readers.
TEST(EntryListJson, ZerosAndIntegersAsArrivalReadAsTheSingleReaderReadsThem) {
    const std::string entry = encodeEntry(sampleEntry());
    const std::size_t at = entry.find("\"arrived\":") + 10;
    const std::size_t end = entry.find(',', at);
    for (const char* number : {"0", "-0", "0.0", "-0.0", "0e5", "-0E-3", "12", "-12", "18446744073709551615",
                               "123456789012345678901234567890", "1.5"}) {
        const std::string text = entry.substr(0, at) + number + entry.substr(end);
        const double single = decodeEntry(text).arrived.sinceReference;
        const double listed = decodeEntries("[" + text + "]").front().arrived.sinceReference;
        EXPECT_EQ(std::signbit(listed), std::signbit(single)) << number;
        EXPECT_EQ(listed, single) << number;
    }
}

// Only the first origin counts: if it has no host, the result is empty even when a later origin
// has one. IPv6 brackets are dropped, and a host holding percent escapes gives no host at all.
TEST(Entry, SourceHostIsTheFirstOriginsHost) {
    struct Case {
        std::vector<std::string> origins;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {{"https://first.example/a", "https://second.example/b"}, "first.example"},
        {{}, std::nullopt},
        {{"not a url", "https://second.example/"}, std::nullopt},
        {{"mailto:someone@example.com"}, std::nullopt},
        {{"http://[::1]:8080/x"}, "::1"},
        // A percent-encoded host is never decoded into a line break, spaces or markup.
        {{"https://github.com%0Aevil.example/z"}, std::nullopt},
        {{"https://github.com%20%20%20%20.evil.example/"}, std::nullopt},
        {{"https://%3Cb%3Eexample.com/"}, std::nullopt},
    };
    for (const Case& c : cases) {
        Entry e = sampleEntry();
        e.origins = c.origins;
        EXPECT_EQ(e.sourceHost(), c.host) << (c.origins.empty() ? "(none)" : c.origins.front());
    }
}

// Each change alters one field, and reordering the origins counts as a change. Each changed entry
// must differ from the base and hash differently from it and from the others.
TEST(Entry, EqualityAndHashCoverEveryField) {
    const std::function<void(Entry&)> changes[] = {
        [](Entry& e) { e.url = FileUrl::fromPath("/other"); },
        [](Entry& e) { e.stamp.changeNanos += 1; },
        [](Entry& e) { e.stamp.links = 2; },
        [](Entry& e) { e.arrived.sinceReference += 0.5; },
        [](Entry& e) { e.kind = Kind::images; },
        [](Entry& e) { e.origins = {e.origins[1], e.origins[0]}; },
        [](Entry& e) { e.digest.reset(); },
    };
    const Entry base = sampleEntry();
    std::unordered_set<std::size_t> hashes{std::hash<Entry>{}(base)};
    // Two separately built equal entries hash the same.
    EXPECT_EQ(std::hash<Entry>{}(base), std::hash<Entry>{}(sampleEntry()));
    for (const auto& change : changes) {
        Entry changed = base;
        change(changed);
        EXPECT_NE(changed, base);
        hashes.insert(std::hash<Entry>{}(changed));
    }
    // Base plus seven changes gives 8 distinct hashes, so none of these values collide.
    EXPECT_EQ(hashes.size(), std::size(changes) + 1);
}

// Changing changeSeconds and links breaks == but keeps identityMatches. Changing nanos breaks
// both.
TEST(Stamp, IdentityMatchIgnoresChangeTimeAndLinks) {
    Stamp a = sampleEntry().stamp, b = a;
    b.changeSeconds += 1;
    b.links = 3;
    EXPECT_TRUE(a.identityMatches(b));
    EXPECT_NE(a, b);
    b.nanos += 1;
    EXPECT_FALSE(a.identityMatches(b));
}

TEST(Kind, RawValuesAreExactAndCaseSensitive) {
    const char* raws[] = {"Documents", "Images", "Archives", "Installers", "Media", "Other"};
    // raws lines up with allKinds index by index. kindFromRaw matches exactly, with no case
    // folding and no trimming.
    for (std::size_t i = 0; i < allKinds.size(); ++i) {
        EXPECT_EQ(rawValue(allKinds[i]), raws[i]);
        EXPECT_EQ(kindFromRaw(raws[i]), allKinds[i]);
    }
    EXPECT_FALSE(kindFromRaw("documents"));
    EXPECT_FALSE(kindFromRaw("Documents "));
}

TEST(Filing, RawValues) {
    EXPECT_EQ(rawValue(Filing::file), "File by type");
    EXPECT_EQ(rawValue(Filing::archive), "Archive");
    EXPECT_EQ(rawValue(Filing::trash), "Move to Trash");
    // Every filing survives rawValue then filingFromRaw. The lower-case spelling is refused.
    for (Filing f : allFilings) EXPECT_EQ(filingFromRaw(rawValue(f)), f);
    EXPECT_FALSE(filingFromRaw("archive"));
}

// Each call to make gives a new id. A Trash record's destination is the item's own url. The
// isTrash key is written only for a Trash move.
TEST(MoveRecordJson, RoundTripsAndLeavesOutAbsentTrashFlag) {
    MoveRecord filing = MoveRecord::make(
        sampleEntry(), FileUrl::fromPath("/home/me/Downloads/Filed/Documents/a b.pdf"), moveState::pending);
    MoveRecord trash = MoveRecord::make(sampleEntry(), sampleEntry().url, moveState::pending, true);
    EXPECT_NE(filing.id, trash.id);
    for (const MoveRecord& record : {filing, trash})
        EXPECT_EQ(decodeMoveRecord(encodeMoveRecord(record)), record);

    json::object filingJson = toJson(filing).as_object();
    EXPECT_FALSE(filingJson.contains("isTrash"));
    EXPECT_EQ(filingJson.at("destination").as_string(),
              "file:///home/me/Downloads/Filed/Documents/a%20b.pdf");
    json::object trashJson = toJson(trash).as_object();
    EXPECT_EQ(trashJson.at("isTrash"), true);
    EXPECT_EQ(trashJson.at("destination"), trashJson.at("item").at("url"));
}

TEST(MoveRecordJson, IdsStatesAndFlagsAsStored) {
    // A state the code does not know is kept as text.
    MoveRecord record = MoveRecord::make(sampleEntry(), sampleEntry().url, "some future state");
    json::object object = toJson(record).as_object();
    std::string upper = record.id.text();
    // The id text is 36 upper-case characters. parse also accepts lower case, and the ids compare
    // equal.
    ASSERT_EQ(upper.size(), 36u);
    EXPECT_EQ(upper, std::string(object.at("id").as_string()));
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower, upper);
    object["id"] = lower;
    object["isTrash"] = false;
    MoveRecord read = moveRecordFromJson(object);
    EXPECT_EQ(read.id, record.id);
    EXPECT_EQ(read.state, "some future state");
    // A record in an unknown state is not restorable.
    EXPECT_FALSE(read.isRestorable());
    EXPECT_FALSE(read.isTrashMove());  // a stored false counts as "not a Trash move"
    object["isTrash"] = nullptr;
    // A null isTrash reads as absent, unlike false.
    EXPECT_FALSE(moveRecordFromJson(object).isTrash.has_value());
    EXPECT_EQ(RecordId::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301")->text(),
              "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // Refused: empty, one character short, a wrong separator, braces, and a letter outside hex.
    for (const char* bad : {"", "3F2504E0-4F89-11D3-9A0C-0305E82C330", "3F2504E0x4F89-11D3-9A0C-0305E82C3301",
                            "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "GF2504E0-4F89-11D3-9A0C-0305E82C3301"})
        EXPECT_FALSE(RecordId::parse(bad)) << bad;
}

TEST(MoveRecordJson, AStoredFalseTrashFlagIsNotWrittenBack) {
    MoveRecord record = MoveRecord::make(sampleEntry(), sampleEntry().url, moveState::skipped, false);
    // false is not written, so only true reaches the text.
    EXPECT_EQ(encodeMoveRecord(record).find("isTrash"), std::string::npos);
    record.isTrash = true;
    EXPECT_NE(encodeMoveRecord(record).find("\"isTrash\":true"), std::string::npos);
}

// action, restoredAs and rule are written only when set. restoredPlace falls back to the item's
// url when restoredAs is absent.
TEST(MoveRecordJson, ActionRestoredPlaceAndRuleAreOptionalKeys) {
    MoveRecord record = MoveRecord::make(sampleEntry(), sampleEntry().url, moveState::filed);
    // A journal written before actions were recorded stays readable, and is written back as it was.
    const std::string old = encodeMoveRecord(record);
    EXPECT_EQ(old.find("action"), std::string::npos);
    EXPECT_EQ(old.find("restoredAs"), std::string::npos);
    EXPECT_EQ(old.find("rule"), std::string::npos);
    EXPECT_EQ(decodeMoveRecord(old), record);
    EXPECT_EQ(record.restoredPlace(), record.item.url);

    record.action = RecordId::random();
    record.restoredAs = FileUrl::fromPath("/home/me/Downloads/cv (2).docx");
    // The rule holds a non-ASCII arrow and quotes, and must come back as the same text.
    record.rule = "Installers older than a month \u2192 Trash \"x\"";
    json::object object = toJson(record).as_object();
    EXPECT_EQ(object.at("rule").as_string(), *record.rule);
    EXPECT_EQ(object.at("action").as_string(), record.action->text());
    EXPECT_EQ(object.at("restoredAs").as_string(), "file:///home/me/Downloads/cv%20(2).docx");
    EXPECT_EQ(decodeMoveRecord(encodeMoveRecord(record)), record);
    EXPECT_EQ(record.restoredPlace(), *record.restoredAs);

    // A wrong type or an unparsable value for action or restoredAs throws. rule must be text.
    for (const char* key : {"action", "restoredAs"}) {
        json::object bad = object;
        bad[key] = json::array{};
        EXPECT_THROW(moveRecordFromJson(bad), DecodeError) << key;
        bad[key] = "not an id or a URL";
        EXPECT_THROW(moveRecordFromJson(bad), DecodeError) << key;
    }
    object["rule"] = 7;
    EXPECT_THROW(moveRecordFromJson(object), DecodeError);
}

TEST(MoveRecordJson, TextsNeedingEscapesRoundTrip) {
    Entry item = sampleEntry();
    // Quotes, backslashes, every short control escape, raw control bytes and a two-byte letter in
    // the origins, and escapes in the state, must survive encoding.
    item.origins = {"https://x.example/a\"b\\c", "ctl\x01\x1f\b\f\n\r\t/\xc3\xa9"};
    MoveRecord record = MoveRecord::make(item, item.url, "state \"quoted\" \\ with\ttab");
    const std::string text = encodeMoveRecord(record);
    // A general JSON parser reads the same state, so the escapes are standard JSON.
    EXPECT_EQ(json::parse(text).at("state").as_string(), record.state);
    EXPECT_EQ(decodeMoveRecord(text), record);
}

TEST(MoveRecordJson, MissingOrIllTypedKeysFail) {
    const json::object good =
        toJson(MoveRecord::make(sampleEntry(), sampleEntry().url, moveState::filed)).as_object();
    // Each of the five required keys fails when missing or when it holds an array.
    for (const char* key : {"id", "item", "destination", "date", "state"}) {
        json::object missing = good;
        missing.erase(key);
        EXPECT_THROW(moveRecordFromJson(missing), DecodeError) << key;
        json::object wrong = good;
        wrong[key] = json::array{};
        EXPECT_THROW(moveRecordFromJson(wrong), DecodeError) << key;
    }
    json::object badFlag = good;
    // isTrash must be a bool or null. Text throws even when it reads like a yes.
    badFlag["isTrash"] = "yes";
    EXPECT_THROW(moveRecordFromJson(badFlag), DecodeError);
}

TEST(TarnwickError, DescriptionIsTheMessage) {
    // what() returns the message given, unchanged.
    TarnwickError error("Reconnect the inbox folder.");
    EXPECT_STREQ(error.what(), "Reconnect the inbox folder.");
}

}  // namespace
}  // namespace tarnwick
