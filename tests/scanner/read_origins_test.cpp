// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_origins.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Strings = std::vector<std::string>;
using test::setXattr;
using test::TempDir;
using test::writeFile;

// A temporary folder on tmpfs, whatever file system holds the usual one.
std::unique_ptr<TempDir> tmpfsDir() {
    return std::make_unique<TempDir>("/dev/shm");
}

TEST(CleanOrigins, KeepsWebAddressesWithAHostAndStripsCredentialsQueryAndFragment) {
    struct Case {
        const char* what;
        Strings raw;
        Strings cleaned;
    };
    const Case cases[] = {
        {"query and fragment differ only",
         {"https://example.com/file.zip?token=1#top", "https://example.com/file.zip?token=2#end"},
         {"https://example.com/file.zip"}},
        {"file address first",
         {"file:///Users/me/file.zip", "https://example.com/a"},
         {"https://example.com/a"}},
        {"only non-web addresses",
         {"ftp://example.com/a", "data:text/plain,hi", "blob:https://example.com/1", "about:blank",
          "mailto:a@b.c"},
         {}},
        {"user and password", {"https://user:secret@example.com:8443/a/b"}, {"https://example.com:8443/a/b"}},
        {"scheme in capitals is kept as written", {"HTTP://Example.com/x"}, {"HTTP://Example.com/x"}},
        {"no host", {"https:///path", "http:relative", "http://user@/x"}, {}},
        {"no scheme or not an address",
         {"//example.com/a", "example.com/a", "not an address", "", "http://a b/"},
         {}},
        {"not valid after the host", {"https://u:p@a.example@b.example/", "https://a.example:80:90/"}, {}},
        {"address literal host", {"http://[::1]:8080/a?q"}, {"http://[::1]:8080/a"}},
        {"characters a strict parser refuses, only in the query and fragment",
         {"https://example.com/file.zip?a=[1]|b^c d#x y", "https://example.com/f?q=1#[top]"},
         {"https://example.com/file.zip", "https://example.com/f"}},
        {"characters a strict parser refuses in the path and user information are encoded",
         {"https://u:p w@example.com/a b/c|d^e[1].zip", "http://[::1]:8080/a[1]", "https://example.com/100%",
          "https://example.com/%41%zz"},
         {"https://example.com/a%20b/c%7Cd%5Ee%5B1%5D.zip", "http://[::1]:8080/a%5B1%5D",
          "https://example.com/100%25", "https://example.com/%41%25zz"}},
        {"a host with such characters is still no host", {"https://exa mple.com/", "https://a|b/"}, {}},
        {"a percent-encoded host is no host",
         {"https://github.com%0Aevil.example/z", "https://github.com%20%20%20%20%20.evil.example/",
          "https://%3Cb%3Eexample.com%3C/b%3E/", "https://github.com%2Eevil.example/",
          "https://example.com/a%0Ab"},
         {"https://example.com/a%0Ab"}},
        {"order kept, first occurrence wins",
         {"https://b.example/", "https://a.example/", "https://b.example/?again", "https://a.example/"},
         {"https://b.example/", "https://a.example/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cleanOrigins(c.raw), c.cleaned);
    }
}

// A crafted or careless list may hold hundreds of addresses, or addresses of tens of kilobytes; only
// what a user can use is kept, and the rest goes the way of unusable addresses.
TEST(CleanOrigins, KeepsTheFirstFewAddressesOfASaneLength) {
    const std::string prefix = "https://example.com/";
    const std::string longest = prefix + std::string(maxOriginBytes - prefix.size(), 'a');
    const std::string tooLong = longest + "a";
    Strings many;
    for (int i = 0; i < 1000; ++i) many.push_back(prefix + std::to_string(i));
    Strings first(many.begin(), many.begin() + maxOrigins);

    struct Case {
        const char* what;
        Strings raw;
        Strings cleaned;
    };
    const Case cases[] = {
        {"a thousand distinct addresses", many, first},
        {"unusable and repeated ones do not count",
         {"file:///a", many[0], many[0] + "?again", "ftp://x/", many[1], many[2], many[3], many[4]},
         {many[0], many[1], many[2], many[3]}},
        {"the longest accepted, one byte more dropped", {tooLong, longest, many[0]}, {longest, many[0]}},
        {"length counted after cleaning",
         {"https://user:" + std::string(maxOriginBytes, 'p') + "@example.com/a?" + std::string(70000, 'q')},
         {"https://example.com/a"}},
        {"percent-encoding makes an address too long",
         {prefix + std::string((maxOriginBytes - prefix.size()) / 3 + 1, ' ')},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cleanOrigins(c.raw), c.cleaned);
    }
}

// A binary property list of any shape, written with the library directly.
std::string binaryPlist(plist_t root) {
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    std::string bytes(data, length);
    plist_to_bin_free(data);
    plist_free(root);
    return bytes;
}

TEST(ParseWhereFroms, ReadsArraysOfStringsInBothFormats) {
    const Strings addresses{"https://example.com/a?x=1", "https://münchen.example/ß", ""};
    const std::string binary = encodeWhereFroms(addresses);
    EXPECT_EQ(binary.substr(0, 8), "bplist00");
    EXPECT_EQ(parseWhereFroms(binary), addresses);
    EXPECT_EQ(parseWhereFroms(encodeWhereFroms({})), Strings{});

    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<string>https://example.com/a?x=1&amp;y=2</string>
	<!-- a comment -->
	<string></string>
	<string/>
</array>
</plist>
)";
    EXPECT_EQ(parseWhereFroms(xml), (Strings{"https://example.com/a?x=1&y=2", "", ""}));
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

TEST(ParseWhereFroms, RejectsEveryOtherShapeAndDamagedBytes) {
    plist_t dictionary = plist_new_dict();
    plist_dict_set_item(dictionary, "a", plist_new_string("https://example.com/"));
    plist_t withNumber = plist_new_array();
    plist_array_append_item(withNumber, plist_new_string("https://example.com/"));
    plist_array_append_item(withNumber, plist_new_uint(7));
    plist_t nested = plist_new_array();
    plist_t inner = plist_new_array();
    plist_array_append_item(inner, plist_new_string("https://example.com/"));
    plist_array_append_item(nested, inner);
    const std::string good = encodeWhereFroms({"https://example.com/a", "https://example.com/b"});

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"binary dictionary", binaryPlist(dictionary)},
        {"binary array holding a number", binaryPlist(withNumber)},
        {"binary array holding an array", binaryPlist(nested)},
        {"binary string root", binaryPlist(plist_new_string("https://example.com/"))},
        {"truncated binary", good.substr(0, good.size() - 5)},
        {"magic only", "bplist00"},
        {"plain text", "https://example.com/"},
        {"XML dictionary", "<plist><dict><key>a</key><string>b</string></dict></plist>"},
        {"XML array holding a number",
         "<plist><array><string>a</string><integer>1</integer></array></plist>"},
        {"XML string with markup inside", "<plist><array><string>a<b/></string></array></plist>"},
        {"XML two arrays", "<plist><array/><array/></plist>"},
        {"XML not a plist", "<html><array><string>a</string></array></html>"},
        {"XML not closed", "<plist><array><string>a</string></array>"},
        {"XML trailing element", "<plist><array/></plist><plist/>"},
        {"XML undeclared entity", "<plist><array><string>&nope;</string></array></plist>"},
        // Each reference would expand to 4,000 characters: 80 MB of text from 64 KB.
        {"XML declaring an entity", "<!DOCTYPE plist [<!ENTITY a \"" + std::string(4000, 'x') +
                                        "\">]><plist><array><string>" + repeated("&a;", 20000) +
                                        "</string></array></plist>"},
        {"XML with more elements than a list may hold",
         "<plist><array>" + repeated("<string/>", maxWhereFromElements + 1) + "</array></plist>"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(parseWhereFroms(bytes), std::nullopt);
    }
}

// A binary property list laid out by hand: objects as given (references of `referenceSize` bytes
// inside them), offsets of two bytes, the trailer naming object `root` as the root.
std::string handMadePlist(const std::vector<std::string>& objects, std::uint64_t root, int referenceSize) {
    auto bigEndian = [](std::uint64_t value, int width) {
        std::string bytes;
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xFF));
        return bytes;
    };
    std::string out = "bplist00";
    std::string offsets;
    for (const std::string& object : objects) {
        offsets += bigEndian(out.size(), 2);
        out += object;
    }
    const std::uint64_t tableStart = out.size();
    out += offsets;
    out += std::string(6, '\0') + static_cast<char>(2) + static_cast<char>(referenceSize);
    out += bigEndian(objects.size(), 8) + bigEndian(root, 8) + bigEndian(tableStart, 8);
    return out;
}

// An array marker for `count` elements followed by the references.
std::string arrayObject(const std::vector<std::uint64_t>& references, int referenceSize) {
    std::string object;
    if (references.size() < 15) {
        object.push_back(static_cast<char>(0xA0 | references.size()));
    } else {
        object += "\xAF\x11";
        object.push_back(static_cast<char>(references.size() >> 8));
        object.push_back(static_cast<char>(references.size() & 0xFF));
    }
    for (std::uint64_t reference : references)
        for (int shift = (referenceSize - 1) * 8; shift >= 0; shift -= 8)
            object.push_back(static_cast<char>(reference >> shift & 0xFF));
    return object;
}

// An ASCII string object whose length follows its marker in a two-byte integer.
std::string longStringObject(const std::string& text) {
    return std::string("\x5F\x11") + static_cast<char>(text.size() >> 8) +
           static_cast<char>(text.size() & 0xFF) + text;
}

// Lists built to make a reader slow: each must read correctly, and quickly (the fuzz target carries
// them as seeds under a per-input time limit).
TEST(ParseWhereFroms, ReadsLargeArraysAndRefusesDeepOrOverBudgetOnesUnparsed) {
    const std::string address = "https://a";
    const std::string stringObject = static_cast<char>(0x50 | address.size()) + address;

    // A thousand references to one string, naming as much text as an attribute holds.
    const std::string fullAddress =
        "https://a/" + std::string(maxWhereFromBytes / maxWhereFromElements - 10, 'a');
    const auto many = parseWhereFroms(handMadePlist(
        {arrayObject(std::vector<std::uint64_t>(maxWhereFromElements, 1), 2), longStringObject(fullAddress)},
        0, 2));
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(*many, Strings(maxWhereFromElements, fullAddress));
    EXPECT_EQ(cleanOrigins(*many), Strings{fullAddress});

    // Several hundred distinct strings: references and offsets of two bytes, as the writer makes them.
    Strings distinct;
    for (int i = 0; i < 400; ++i) distinct.push_back("https://example.com/" + std::to_string(i));
    EXPECT_EQ(parseWhereFroms(encodeWhereFroms(distinct)), distinct);

    // Arrays nested thousands deep, and other tables that are not an array of strings.
    std::vector<std::string> deep;
    for (std::uint64_t level = 0; level < 10000; ++level)
        deep.push_back(level + 1 < 10000 ? arrayObject({level + 1}, 2) : arrayObject({}, 2));
    const std::pair<const char*, std::string> refused[] = {
        {"one more byte of text than the budget",
         handMadePlist({arrayObject(std::vector<std::uint64_t>(maxWhereFromElements, 1), 2),
                        longStringObject(fullAddress + "a")},
                       0, 2)},
        {"one more element than the budget, each an empty string",
         handMadePlist({arrayObject(std::vector<std::uint64_t>(maxWhereFromElements + 1, 1), 2), "\x50"}, 0,
                       2)},
        // A where-from bomb: a reader that copies the string per reference makes 33 MB of this
        // (the fuzz target carries the full-size one, 1 GB).
        {"a thousand references to a 33,000-byte string",
         handMadePlist({arrayObject(std::vector<std::uint64_t>(1000, 1), 2),
                        longStringObject("https://a/" + std::string(33000 - 10, 'a'))},
                       0, 2)},
        {"string longer than the object area",
         handMadePlist({arrayObject({1}, 1), longStringObject(std::string(33000, 'a')).substr(0, 6)}, 0, 1)},
        {"nested ten thousand deep", handMadePlist(deep, 0, 2)},
        {"string, then an array", handMadePlist({arrayObject({1, 0}, 1), stringObject}, 0, 1)},
        {"string, then a number", handMadePlist({arrayObject({1, 2}, 1), stringObject, "\x10\x07"}, 0, 1)},
        {"reference past the last object", handMadePlist({arrayObject({1, 2}, 1), stringObject}, 0, 1)},
        {"root past the last object", handMadePlist({arrayObject({1}, 1), stringObject}, 2, 1)},
        {"more elements than references", handMadePlist({"\xA3\x01", stringObject}, 0, 1)},
        {"references of no bytes", handMadePlist({arrayObject({}, 1), stringObject}, 0, 0)},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(parseWhereFroms(bytes), std::nullopt);
    }
    // The same hand-made layout is read when it is right.
    EXPECT_EQ(parseWhereFroms(handMadePlist({arrayObject({1, 1}, 1), stringObject}, 0, 1)),
              (Strings{address, address}));
}

TEST(ReadOrigins, ReadsTheWhereFromListOrTheDownloadToolsAddresses) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> attributes;
        Strings origins;
    };
    const std::string whereFroms =
        encodeWhereFroms({"https://cdn.example/file.zip?sig=1#x", "https://cdn.example/file.zip?sig=2",
                          "https://example.com/page"});
    const Case cases[] = {
        {"nothing recorded", {}, {}},
        {"where-from list",
         {{whereFromsAttribute, whereFroms}},
         {"https://cdn.example/file.zip", "https://example.com/page"}},
        {"where-from list wins over the download tools",
         {{whereFromsAttribute, whereFroms}, {originAttribute, "https://other.example/"}},
         {"https://cdn.example/file.zip", "https://example.com/page"}},
        {"where-from list of only non-web addresses does not fall back",
         {{whereFromsAttribute, encodeWhereFroms({"file:///a"})},
          {originAttribute, "https://other.example/"}},
         {}},
        {"download tools, origin before referrer",
         {{referrerAttribute, "https://example.com/downloads"},
          {originAttribute, "https://u:p@cdn.example/f.iso?t=9"}},
         {"https://cdn.example/f.iso", "https://example.com/downloads"}},
        {"referrer alone", {{referrerAttribute, "https://example.com/"}}, {"https://example.com/"}},
        {"empty where-from list falls back",
         {{whereFromsAttribute, encodeWhereFroms({})}, {originAttribute, "https://cdn.example/f"}},
         {"https://cdn.example/f"}},
        {"where-from dictionary falls back",
         {{whereFromsAttribute, "<plist><dict/></plist>"}, {originAttribute, "https://cdn.example/f"}},
         {"https://cdn.example/f"}},
        {"empty values", {{whereFromsAttribute, ""}, {originAttribute, ""}, {referrerAttribute, ""}}, {}},
        {"XML where-from list",
         {{whereFromsAttribute, "<plist><array><string>https://example.com/x?y</string></array></plist>"}},
         {"https://example.com/x"}},
    };
    TempDir dir;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / ("file" + std::to_string(index++));
        writeFile(path, "content");
        for (const auto& [name, value] : c.attributes) setXattr(path, name, value);
        EXPECT_EQ(readOrigins(FileUrl::fromPath(path)), c.origins);
    }
}

TEST(ReadOrigins, NeverFollowsASymbolicLinkOrFailsOnAMissingFile) {
    TempDir dir;
    writeFile(dir / "target", "content");
    setXattr(dir / "target", whereFromsAttribute, encodeWhereFroms({"https://example.com/"}));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(readOrigins(FileUrl::fromPath(dir / "target")), Strings{"https://example.com/"});
    EXPECT_EQ(readOrigins(FileUrl::fromPath(dir / "link")), Strings{});
    EXPECT_EQ(readOrigins(FileUrl::fromPath(dir / "missing")), Strings{});
}

// ext4 keeps values up to about 4 KB; tmpfs takes the largest value Linux allows, which is also the
// largest a reader accepts.
TEST(ReadOrigins, AcceptsAValueOfTheLargestSize) {
    const auto tmpfs = tmpfsDir();
    const TempDir& dir = *tmpfs;
    const std::string address = "https://example.com/a";
    writeFile(dir / "big", "content");
    setXattr(dir / "big", originAttribute,
             address + "?" + std::string(maxAttributeBytes - address.size() - 1, 'q'));
    EXPECT_EQ(readOrigins(FileUrl::fromPath(dir / "big")), Strings{address});
}

}  // namespace
}  // namespace tarnwick
