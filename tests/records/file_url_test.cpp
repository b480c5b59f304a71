// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/file_url.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each name goes through fromPath, toString and parse. The find_first_of check shows that a space,
// a newline, a tab, '#', '?' and the byte 0xFF never appear raw in the text, so each must be
// percent-encoded. fileName must then give back the exact bytes, '%41' included, which shows an
// escape is decoded only once.
TEST(FileUrl, EveryNameByteSurvivesTheUrlText) {
    const std::string names[] = {
        "plain.txt",       "annual report.pdf", "100% sure.txt", "issue #4.md",           "what?.txt",
        "line\nbreak.txt", "tab\there",         "\xff\xfe.bin",  "caf\xc3\xa9.pdf",       "a;b=c&d+e,f@g:h",
        "[brackets]{x}",   "back\\slash",       "quote\"'`",     "%41 not decoded twice",
    };
    for (const std::string& name : names) {
        FileUrl url = FileUrl::fromPath("/home/me/Downloads/" + name);
        std::string text = url.toString();
        SCOPED_TRACE(text);
        // rfind with position 0 is a prefix test: it gives 0 only when the text starts with the
        // folder's URL.
        EXPECT_EQ(text.rfind("file:///home/me/Downloads/", 0), 0u);
        EXPECT_EQ(text.find_first_of(" \n\t#?\xff"), std::string::npos);
        auto back = FileUrl::parse(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, url);
        EXPECT_EQ(back->fileName(), name);
    }
    // A fixed example beside the loop: the space in "a b" becomes %20.
    EXPECT_EQ(FileUrl::fromPath("/a b/c").toString(), "file:///a%20b/c");
    // Paths are kept as given, also where a URL writer would be tempted to rewrite them.
    for (const char* path : {"//server-like/x", "/./x", "/a/../b", "/"})
        EXPECT_EQ(FileUrl::parse(FileUrl::fromPath(path).toString())->path, path) << path;
}

// parse takes the scheme in any case and an empty or "localhost" authority. It keeps doubled
// slashes and dot steps, and drops queries and fragments.
TEST(FileUrl, ParseAcceptsOnlyLocalFileUrls) {
    // The %20 escape is decoded back into a space in the stored path.
    EXPECT_EQ(FileUrl::parse("file:///tmp/x%20y")->path, "/tmp/x y");
    EXPECT_EQ(FileUrl::parse("FILE://localhost/tmp/x")->path, "/tmp/x");
    EXPECT_EQ(FileUrl::parse("file:///tmp/folder/")->path, "/tmp/folder");
    // Escapes, doubled slashes, queries and fragments, as the URL parser reads them.
    const std::pair<const char*, const char*> read[] = {
        {"file:///a%3Fb", "/a?b"},     {"file:///tmp/a%25", "/tmp/a%"}, {"file:///a?q#f", "/a"},
        {"file:////x", "//x"},         {"file:///", "/"},               {"file:///a/.//b/", "/a/.//b"},
        {"file:///a%5Bb%5D", "/a[b]"}, {"file:///~x!$&'()*+,;=:@", "/~x!$&'()*+,;=:@"},
    };
    for (const auto& [text, path] : read) {
        auto parsed = FileUrl::parse(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->path, path) << text;
    }
    for (const char* bad :
         {"", "not a url", "/tmp/x", "https://example.com/x", "file://server/share/x", "file:relative/path",
          "file://user@/tmp/x", "file:///tmp/%zz", "file:///tmp/a%00b", "file:///%00", "file:///a b",
          "file:///caf\xc3\xa9", "file:///tmp/%4", "file:///tmp/%", "file:///a[b]", "file:///a|b", "file:///a\\b",
          // An encoded slash would make one name into a path through another folder.
          "file:///tmp/..%2F..%2Fetc%2Fpasswd", "file:///tmp/a%2fb", "file:///%2F"}) {
        // Refused: other schemes and hosts, relative forms, a user part, bad or short escapes,
        // %00, a raw space or non-ASCII byte, brackets, '|', a backslash, and %2F in either case.
        EXPECT_FALSE(FileUrl::parse(bad).has_value()) << bad;
    }
}

// The extension is the text after the last dot. It is empty when that dot opens the name, as in
// ".hidden", or ends it. Its case is kept ("PDF"). The parent of a top-level file is "/".
TEST(FileUrl, PathPieces) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* parent;
    };
    const Case cases[] = {
        {"/d/archive.tar.gz", "archive.tar.gz", "gz", "/d"},
        {"/d/Report.PDF", "Report.PDF", "PDF", "/d"},
        {"/d/noext", "noext", "", "/d"},
        {"/d/.hidden", ".hidden", "", "/d"},
        {"/d/trailing.", "trailing.", "", "/d"},
        {"/file", "file", "", "/"},
    };
    for (const Case& c : cases) {
        FileUrl url = FileUrl::fromPath(c.path);
        EXPECT_EQ(url.fileName(), c.name) << c.path;
        EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
        EXPECT_EQ(url.parent().path, c.parent) << c.path;
    }
    // The trailing slash of "/d/" does not lead to a doubled slash once names are appended.
    EXPECT_EQ(FileUrl::fromPath("/d/").appending("Filed").appending("Images").path, "/d/Filed/Images");
}

// ".." above the root stays at the root, so "/.." gives "/".
TEST(FileUrl, StandardizedPathRemovesDotSteps) {
    EXPECT_EQ(FileUrl::fromPath("/a/./b/../c").standardizedPath(), "/a/c");
    EXPECT_EQ(FileUrl::fromPath("/a//b/").standardizedPath(), "/a/b");
    EXPECT_EQ(FileUrl::fromPath("/..").standardizedPath(), "/");
    // Unstandardised forms stay distinct as values: they are different cache keys.
    EXPECT_NE(FileUrl::fromPath("/a/x/../b"), FileUrl::fromPath("/a/b"));
}

}  // namespace
}  // namespace tarnwick
