// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own error: its message is exactly the text the user sees.
#pragma once

#include <exception>
#include <string>

namespace tarnwick {

class TarnwickError : public std::exception {
public:
    explicit TarnwickError(std::string message) : message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }
    bool operator==(const TarnwickError& other) const { return message == other.message; }

    std::string message;
};

// A stored record that does not decode; the text says which key or value was wrong.
class DecodeError : public std::exception {
public:
    explicit DecodeError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace tarnwick
