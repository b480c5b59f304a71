#include "workspace/display_name.h"

#include <QFile>

#include <algorithm>

namespace tarnwick {

namespace {

// A name is chosen by whoever served the file: a line break forges extra lines in a dialog, and a
// right-to-left override makes "invoice_\u202Efdp.sh" read "invoice_hs.pdf".
bool hidden(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

QString visibleText(const QString& text) {
    const auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return hidden(c.unicode()); });
    if (first == text.end()) return text;
    QString shown = text.left(first - text.begin());
    shown.reserve(text.size() + 16);
    for (auto it = first; it != text.end(); ++it) {
        const char16_t c = it->unicode();
        if (hidden(c)) {
            shown += QStringLiteral("\\u");
            shown += QString::number(unsigned(c), 16).toUpper().rightJustified(4, u'0');
        } else {
            shown += *it;
        }
    }
    return shown;
}

QString displayName(const FileUrl& url) {
    return visibleText(decoded(url.fileName()));
}

QString displayPath(const FileUrl& url) {
    return visibleText(decoded(url.path));
}

}  // namespace tarnwick
