// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/extra_copies.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips a run of digits from the end of `text`; how many there were.
std::size_t trailingDigits(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[text.size() - 1 - n])) ++n;
    text.remove_suffix(n);
    return n;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    const std::string_view end = text.substr(text.size() - tail.size());
    // The suffixes are ASCII: no other byte can match one of their letters in any case.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(end.begin(), end.end(), tail.begin(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

// " copy", " Copy", " copy 2"
bool endsInCopyWord(std::string_view stem) {
    if (trailingDigits(stem) > 0) {
        if (!stem.ends_with(' ')) return false;
        stem.remove_suffix(1);
    }
    return stem.size() > 5 && endsWithIgnoringCase(stem, " copy");
}

// " (1)", "(1)", " (copy)", " (another copy)", " (3rd copy)"
bool endsInParentheses(std::string_view stem) {
    if (!stem.ends_with(')')) return false;
    std::string_view inner = stem.substr(0, stem.size() - 1);
    const std::size_t open = inner.rfind('(');
    if (open == std::string_view::npos) return false;
    const std::string_view before = inner.substr(0, open);
    inner.remove_prefix(open + 1);
    if (before.find_first_not_of(' ') == std::string_view::npos || inner.empty()) return false;
    std::string_view number = inner;
    if (trailingDigits(number) > 0 && number.empty()) return inner.front() != '0';
    if (!before.ends_with(' ')) return false;
    if (inner == "copy" || inner == "another copy") return true;
    // "3rd copy", "11th copy"
    if (!inner.ends_with(" copy")) return false;
    inner.remove_suffix(5);
    if (inner.size() < 3) return false;
    const std::string_view ending = inner.substr(inner.size() - 2);
    inner.remove_suffix(2);
    const bool ordinal = ending == "st" || ending == "nd" || ending == "rd" || ending == "th";
    return ordinal && trailingDigits(inner) > 0 && inner.empty();
}

// "-1" up to "-99"
bool endsInDashNumber(std::string_view stem) {
    std::string_view rest = stem;
    const std::size_t digits = trailingDigits(rest);
    if (digits == 0 || digits > 2 || stem[rest.size()] == '0') return false;
    return rest.size() > 1 && rest.ends_with('-');
}

// The last component of an absolute path.
std::string_view fileName(const std::string& path) {
    const void* slash = memrchr(path.data(), '/', path.size());
    return slash ? std::string_view(path).substr(static_cast<const char*>(slash) - path.data() + 1) : path;
}

// Whether `stem` (a name without its extension) ends in a copy suffix with something before it.
bool stemHasSuffix(std::string_view stem) {
    // Every suffix ends in a digit, ")" or "copy": most names are ruled out by their last character.
    if (stem.empty()) return false;
    const char last = stem.back();
    if (!isDigit(last) && last != ')' && last != 'y' && last != 'Y') return false;
    return endsInCopyWord(stem) || endsInParentheses(stem) || endsInDashNumber(stem);
}

}  // namespace

bool hasCopySuffix(std::string_view name) {
    // Before the extension, or before a double one ("archive (1).tar.gz").
    const std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || last == 0) return stemHasSuffix(name);
    if (stemHasSuffix(name.substr(0, last))) return true;
    const std::size_t second = name.rfind('.', last - 1);
    return second != std::string_view::npos && second > 0 && stemHasSuffix(name.substr(0, second));
}

std::size_t keeperIndex(const std::vector<const Entry*>& members) {
    std::size_t plain = members.size();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (hasCopySuffix(fileName(members[i]->url.path))) continue;
        if (plain != members.size()) {
            plain = members.size();  // a second plain name: the names do not decide
            break;
        }
        plain = i;
    }
    if (plain != members.size()) return plain;
    std::size_t earliest = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
        if (members[i]->arrived < members[earliest]->arrived) earliest = i;
    }
    return earliest;
}

ExtraCopies extraCopies(const EntryList& rows, const std::vector<RowList>& shownGroups) {
    ExtraCopies made;
    std::size_t files = 0;
    for (const RowList& group : shownGroups) files += group.size();
    made.selection.reserve(files);
    made.keepers.reserve(shownGroups.size());
    std::vector<const Entry*> members;
    for (const RowList& group : shownGroups) {
        if (group.empty()) continue;
        members.clear();
        for (int row : group) members.push_back(&rows[static_cast<std::size_t>(row)]);
        const std::size_t keeper = keeperIndex(members);
        made.keepers.push_back(group[keeper]);
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i != keeper) made.selection.push_back(group[i]);
        }
    }
    std::sort(made.selection.begin(), made.selection.end());
    std::sort(made.keepers.begin(), made.keepers.end());
    return made;
}

}  // namespace tarnwick
