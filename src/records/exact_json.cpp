// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/exact_json.h"

#include "records/tarnwick_error.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>

#include <charconv>
#include <string>

namespace tarnwick {

namespace json = boost::json;

namespace {

// Builds the value like Boost's own parser, but reads every fractional number from its text with
// std::from_chars, which is correctly rounded.
class ExactHandler {
public:
    // Each limit is the largest size_t, so the parser refuses no object, array, key or string for
    // its size; basic_parser reads these static members from its handler.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    // The value stack takes the caller's storage before any event arrives, so every value it
    // builds lives in that memory resource.
    explicit ExactHandler(json::storage_ptr storage) { stack.reset(std::move(storage)); }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code&) { return true; }
    // `n` is how many pairs the parser counted; push_object takes that many from the top of the
    // stack, so events must come in document order.
    bool on_object_end(std::size_t n, json::error_code&) {
        stack.push_object(n);
        return true;
    }
    bool on_array_begin(json::error_code&) { return true; }
    bool on_array_end(std::size_t n, json::error_code&) {
        stack.push_array(n);
        return true;
    }
    // A key or string split across reads arrives in parts; push_chars keeps each one until on_key
    // or on_string adds the last and pushes the whole.
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        stack.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code&) {
        stack.push_string(s);
        return true;
    }
    // A number split across reads is gathered here, so on_double can hand the whole text to
    // exactDouble.
    bool on_number_part(json::string_view s, json::error_code&) {
        number.append(s.data(), s.size());
        return true;
    }
    // Integers keep the parser's own value, so any gathered text is dropped for the next number.
    bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
        number.clear();
        stack.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
        number.clear();
        stack.push_uint64(u);
        return true;
    }
    // `d` is the parser's reading, used only when the joined text does not read whole, as for
    // "1e999", which from_chars finds out of range.
    bool on_double(double d, json::string_view s, json::error_code&) {
        stack.push_double(exactDouble(number, s, d));
        return true;
    }
    bool on_bool(bool b, json::error_code&) {
        stack.push_bool(b);
        return true;
    }
    bool on_null(json::error_code&) {
        stack.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

    json::value_stack stack;
    std::string number;
};

}  // namespace

// Parts "0.1" and last "5" join to "0.15", read whole; `parts` is emptied either way, so the next
// number starts clean.
double exactDouble(std::string& parts, std::string_view last, double fallback) {
    parts.append(last);
    double exact = 0;
    auto [end, error] = std::from_chars(parts.data(), parts.data() + parts.size(), exact);
    const bool whole = error == std::errc() && end == parts.data() + parts.size();
    parts.clear();
    return whole ? exact : fallback;
}

json::value parseExactJson(std::string_view text, json::storage_ptr storage) {
    json::basic_parser<ExactHandler> parser(json::parse_options{}, std::move(storage));
    json::error_code ec;
    // With `more` false the text must be one complete document; the parser stops after the first
    // value, so any text after it leaves `used` short and is reported as extra_data.
    std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = json::error::extra_data;
    if (ec) throw DecodeError("The saved record is damaged: it is not valid JSON (" + ec.message() + ").");
    return parser.handler().stack.release();
}

}  // namespace tarnwick
