// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Strings = std::vector<std::string>;

// Lists built every way the code builds them read back as the texts given, in order, empty texts and
// NUL bytes included, and compare by their texts alone.
TEST(PackedTexts, HoldTheTextsGivenInOrder) {
    const std::string withNul("a\0b", 3);
    const std::vector<Strings> cases = {
        {},
        {""},
        {"", ""},
        {"https://files.example/report"},
        {"https://a.example/", "", withNul, std::string(70000, 'x'), "caf\xc3\xa9"},
    };
    for (const Strings& texts : cases) {
        PackedTexts fromVector = texts;
        PackedTexts appended;
        for (const std::string& text : texts) appended.append(text);
        EXPECT_EQ(fromVector, texts);
        EXPECT_EQ(appended, fromVector);
        EXPECT_EQ(fromVector.size(), texts.size());
        EXPECT_EQ(fromVector.empty(), texts.empty());
        EXPECT_EQ(fromVector.toVector(), texts);
        EXPECT_EQ(Strings(fromVector.begin(), fromVector.end()), texts);
        for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(fromVector[i], texts[i]);

        // A copy owns its own block: changing it leaves the original as it was.
        PackedTexts copy = fromVector;
        copy.append("more");
        EXPECT_EQ(fromVector, texts);
        EXPECT_NE(copy, fromVector);
        EXPECT_EQ(copy.back(), "more");
        copy = fromVector;
        EXPECT_EQ(copy, fromVector);

        PackedTexts moved = std::move(copy);
        EXPECT_EQ(moved, texts);
        EXPECT_TRUE(copy.empty());  // a moved-from list is empty
        moved.clear();
        EXPECT_EQ(moved, PackedTexts{});
    }
    // The same bytes cut in other places are other lists.
    EXPECT_NE((PackedTexts{"ab", "c"}), (PackedTexts{"a", "bc"}));
    EXPECT_NE((PackedTexts{""}), PackedTexts{});
}

TEST(OptionalText, AnEmptyTextIsAValue) {
    OptionalText none, empty = "", text = std::string("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_FALSE(none);
    EXPECT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_NE(none, empty);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(text.toOptional(), std::optional<std::string>("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));
    EXPECT_EQ(OptionalText(std::optional<std::string>()), none);
    text.reset();
    EXPECT_EQ(text, none);
}

}  // namespace
}  // namespace tarnwick
