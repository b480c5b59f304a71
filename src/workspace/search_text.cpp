// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/search_text.h"

#include "workspace/display_name.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <string_view>

namespace tarnwick {

namespace {

// The last part of the path: the bytes the name is decoded from.
std::string_view lastPart(const Entry& entry) {
    const std::string_view path = entry.url.path;
    return path.substr(path.rfind('/') + 1);
}

// Printable ASCII decodes to itself, has nothing to escape and is already in searchForm: such a name
// reads exactly as its bytes.
bool readsAsItsBytes(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

bool SearchTexts::matches(std::size_t row, const Entry& entry, const QString& query) const {
    if (query.isEmpty() || containsIgnoringCase(hosts_[hostOf_[row]], query)) return true;
    const std::size_t begin = row == 0 ? 0 : nameEnds_[row - 1];
    if (nameEnds_[row] > begin)
        return containsIgnoringCase(QStringView(names_.data() + begin, static_cast<qsizetype>(nameEnds_[row] - begin)),
                                    query);
    // The name is its bytes, one letter each.
    const std::string_view bytes = lastPart(entry);
    QVarLengthArray<char16_t, 256> name(static_cast<qsizetype>(bytes.size()));
    std::transform(bytes.begin(), bytes.end(), name.begin(), [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return containsIgnoringCase(QStringView(name.data(), name.size()), query);
}

SearchTexts searchTexts(const std::vector<Entry>& entries) {
    SearchTexts texts;
    texts.nameEnds_.reserve(entries.size());
    texts.hostOf_.reserve(entries.size());
    texts.hosts_.emplace_back();
    QHash<QString, std::uint32_t> hostIndex;
    for (const Entry& e : entries) {
        const std::string_view bytes = lastPart(e);
        if (!readsAsItsBytes(bytes)) {
            // The name as the rows show it, so that what the user reads is what the search finds.
            const QString name = searchForm(displayName(e.url));
            // Past four billion letters of such names (never in practice) a name is compared as its
            // bytes, one letter each.
            if (texts.names_.size() + static_cast<std::size_t>(name.size()) <= std::numeric_limits<std::uint32_t>::max())
                texts.names_.insert(texts.names_.end(), name.utf16(), name.utf16() + name.size());
        }
        texts.nameEnds_.push_back(static_cast<std::uint32_t>(texts.names_.size()));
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
