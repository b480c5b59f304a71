// SPDX-License-Identifier: GPL-3.0-or-later
// How names are written for the user: decoded, on one line, with hidden and reordering characters shown.
#include "workspace/display_name.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The cases pin the escaping rule: visible letters from any script pass through, while each
// hidden, control or reordering character is shown as a backslash, u and four upper-case hex
// digits, or as a backslash, U and eight digits beyond the first plane.
TEST(DisplayName, ShowsControlAndBidirectionalCharactersAsEscapes) {
    struct Case {
        const char* what;
        // Raw bytes rather than text, so a case can hold a sequence that is not valid UTF-8.
        std::string name;  // bytes of the file name
        const char16_t* shown;
    };
    const Case cases[] = {
        {"plain name unchanged", "report 2024.pdf", u"report 2024.pdf"},
        {"other scripts and emoji unchanged",
         "r\xC3\xA9sum\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x93\x84.txt",
         u"r\u00E9sum\u00E9 \u05E9\u05DC\u05D5\u05DD \U0001F4C4.txt"},
        {"right-to-left override",
         "invoice_\xE2\x80\xAE"
         "fdp.sh",
         u"invoice_\\u202Efdp.sh"},
        {"line break, tab and carriage return", "a\nb\tc\rd", u"a\\u000Ab\\u0009c\\u000Dd"},
        {"delete and a C1 control", "x\x7Fy\xC2\x85z", u"x\\u007Fy\\u0085z"},
        {"line and paragraph separators", "p\xE2\x80\xA8q\xE2\x80\xA9r", u"p\\u2028q\\u2029r"},
        {"marks, embeddings and isolates",
         "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2"
         "\x81\xA7"
         "\xE2\x81\xA8\xE2\x81\xA9",
         u"\\u200E\\u200F\\u061C\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069"},
        {"zero-width space, soft hyphen, word joiner and byte order mark",
         "re\xE2\x80\x8Bpo\xC2\xADrt\xE2\x81\xA0.p\xEF\xBB\xBF"
         "df",
         u"re\\u200Bpo\\u00ADrt\\u2060.p\\uFEFF"
         u"df"},
        {"joiners, a Mongolian separator and a Hangul filler",
         "a\xE2\x80\x8C\xE2\x80\x8D"
         "b\xE1\xA0\x8E\xE3\x85\xA4",
         u"a\\u200C\\u200Db\\u180E\\u3164"},
        {"a tag character beyond the first plane", "x\xF3\xA0\x81\x81y", u"x\\U000E0041y"},
        {"bytes that are not UTF-8 become the replacement mark", "bad\xFF.bin", u"bad\uFFFD.bin"},
    };
    for (const Case& c : cases) {
        // Without the trace, a failure would print only the escaped strings and not say which case
        // broke.
        SCOPED_TRACE(c.what);
        // Every case sits under the same parent folder, so only the last component is under test
        // here.
        EXPECT_EQ(displayName(FileUrl::fromPath("/home/u/Downloads/" + c.name)), QString::fromUtf16(c.shown));
    }
    // displayPath escapes the whole path as well, so a line break in any component is shown as an
    // escape rather than splitting the path across lines.
    EXPECT_EQ(displayPath(FileUrl::fromPath("/home/u/new\nline")), QStringLiteral("/home/u/new\\u000Aline"));
    // Two names that differ only by an invisible character never look alike.
    EXPECT_NE(displayName(FileUrl::fromPath("/d/report.pdf")),
              displayName(FileUrl::fromPath("/d/re\xE2\x81\xA2port.pdf")));
}

}  // namespace
}  // namespace tarnwick
