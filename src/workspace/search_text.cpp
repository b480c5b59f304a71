// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/search_text.h"

#include "workspace/display_name.h"

#include <QHash>

#include <string_view>

namespace tarnwick {

QStringView SearchTexts::name(std::size_t row) const {
    const std::size_t begin = row == 0 ? 0 : nameEnds_[row - 1];
    return QStringView(names_.data() + begin, static_cast<qsizetype>(nameEnds_[row] - begin));
}

QStringView SearchTexts::host(std::size_t row) const {
    return hosts_[hostOf_[row]];
}

SearchTexts searchTexts(const std::vector<Entry>& entries) {
    SearchTexts texts;
    texts.nameEnds_.reserve(entries.size());
    texts.hostOf_.reserve(entries.size());
    texts.hosts_.emplace_back();
    QHash<QString, std::uint32_t> hostIndex;
    // Room for the names as their bytes count them: a name takes no more UTF-16 units than UTF-8
    // bytes, unless a hidden character is written out as an escape.
    std::size_t nameBytes = 0;
    for (const Entry& e : entries) {
        const std::string_view path = e.url.path;
        nameBytes += path.size() - path.rfind('/') - 1;
    }
    texts.names_.reserve(nameBytes);
    for (const Entry& e : entries) {
        // The name as the rows show it, so that what the user reads is what the search finds.
        const QString name = searchForm(displayName(e.url));
        texts.names_.insert(texts.names_.end(), name.utf16(), name.utf16() + name.size());
        texts.nameEnds_.push_back(texts.names_.size());
        std::uint32_t host = 0;
        if (const auto found = e.sourceHost()) {
            QString text = searchForm(QString::fromStdString(*found));
            auto place = hostIndex.find(text);
            if (place == hostIndex.end()) {
                place = hostIndex.insert(text, static_cast<std::uint32_t>(texts.hosts_.size()));
                texts.hosts_.push_back(std::move(text));
            }
            host = *place;
        }
        texts.hostOf_.push_back(host);
    }
    // Only a list with many escaped names leaves much room unused.
    if (texts.names_.capacity() - texts.names_.size() > texts.names_.size() / 8) texts.names_.shrink_to_fit();
    return texts;
}

QString searchForm(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

bool containsIgnoringCase(QStringView text, const QString& query) {
    return text.contains(query, Qt::CaseInsensitive);
}

}  // namespace tarnwick
