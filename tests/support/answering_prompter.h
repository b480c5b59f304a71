// SPDX-License-Identifier: GPL-3.0-or-later
// A prompter that tests answer: it keeps every prompt open until the test presses one of its buttons,
// or answers each at once when told which button to press.
#pragma once

#include "ui/prompter.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace tarnwick::test {

class AnsweringPrompter : public Prompter {
public:
    struct Asked {
        QWidget* parent;
        Prompt prompt;
        std::function<void(int)> done;
    };

    void ask(QWidget* parent, const Prompt& prompt, std::function<void(int)> done) override {
        seen.push_back(prompt);
        if (answerAtOnce) {
            done(*answerAtOnce);
            return;
        }
        asked.push_back({parent, prompt, std::move(done)});
    }

    // Answers the oldest open prompt with a button index (its escapeButton for Escape).
    void answer(int button) {
        ASSERT_FALSE(asked.empty());
        Asked open = std::move(asked.front());
        asked.pop_front();
        open.done(button);
    }
    // Presses the button with this title on the oldest open prompt.
    void press(const QString& button) {
        ASSERT_FALSE(asked.empty());
        const auto index = asked.front().prompt.buttons.indexOf(button);
        ASSERT_GE(index, 0) << button.toStdString();
        answer(static_cast<int>(index));
    }

    std::deque<Asked> asked;          // the prompts still open, oldest first
    std::vector<Prompt> seen;         // every prompt asked, answered or not
    std::optional<int> answerAtOnce;  // when set, every prompt is answered with this button at once
};

}  // namespace tarnwick::test
