// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/packed_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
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

        // A copy shares the block but changes alone: changing it leaves the original as it was, and
        // either outlives the other.
        PackedTexts copy = fromVector;
        {
            PackedTexts outliving = PackedTexts(fromVector);
            PackedTexts dropped = outliving;
            dropped.clear();
            EXPECT_EQ(outliving, texts);
        }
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
    // Copies made and dropped on many threads at once leave the list whole (the sanitizers watch the
    // count of holders).
    {
        const PackedTexts shared{"https://files.example/a", "https://files.example/b"};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 10000; ++i) {
                    PackedTexts copy = shared;
                    PackedTexts another = copy;
                    copy.clear();
                    if (another.size() != 2) std::abort();
                }
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(shared, (Strings{"https://files.example/a", "https://files.example/b"}));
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
