#include "workspace/search_text.h"

#include <QFile>

namespace tarnwick {

std::vector<SearchText> searchTexts(const std::vector<Entry>& entries) {
    std::vector<SearchText> texts;
    texts.reserve(entries.size());
    for (const Entry& e : entries) {
        const std::string name = e.url.fileName();
        SearchText text{QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))), {}};
        if (const auto host = e.sourceHost()) text.host = QString::fromStdString(*host);
        texts.push_back(std::move(text));
    }
    return texts;
}

bool containsIgnoringCase(const QString& text, const QString& query) {
    return text.contains(query, Qt::CaseInsensitive);
}

}  // namespace tarnwick
