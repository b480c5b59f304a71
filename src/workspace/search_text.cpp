// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/search_text.h"

#include "workspace/display_name.h"

namespace tarnwick {

std::vector<SearchText> searchTexts(const std::vector<Entry>& entries) {
    std::vector<SearchText> texts;
    texts.reserve(entries.size());
    for (const Entry& e : entries) {
        // The name as the rows show it, so that what the user reads is what the search finds.
        SearchText text{searchForm(displayName(e.url)), {}};
        if (const auto host = e.sourceHost()) text.host = searchForm(QString::fromStdString(*host));
        texts.push_back(std::move(text));
    }
    return texts;
}

QString searchForm(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

bool containsIgnoringCase(const QString& text, const QString& query) {
    return text.contains(query, Qt::CaseInsensitive);
}

}  // namespace tarnwick
