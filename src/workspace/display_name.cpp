// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/display_name.h"

#include <QFile>

#include <algorithm>

namespace tarnwick {

namespace {

// A name is chosen by whoever served the file: a line break forges extra lines in a dialog, a
// right-to-left override makes "invoice_\u202Efdp.sh" read "invoice_hs.pdf", and a zero-width space,
// a soft hyphen or a joiner makes "report.pdf" and "re\u200Bport.pdf" look the same. So every control,
// every format character (bidirectional controls, joiners, soft hyphen, byte order mark, tags...), every
// other character Unicode says to draw as nothing, and the fillers that draw as a blank are escaped.
bool hidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
    if (QChar::category(c) == QChar::Other_Format) return true;
    // Default-ignorable code points that are not format characters, and blank fillers.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF);
}

QString decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

QString visibleText(const QString& text) {
    QString shown;
    bool changed = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (hidden(c)) {
            if (!changed) {
                shown = text.left(i);
                shown.reserve(text.size() + 16);
                changed = true;
            }
            // "\uXXXX", or "\U" and eight digits beyond the first plane.
            shown += c > 0xFFFF ? QStringLiteral("\\U") : QStringLiteral("\\u");
            shown += QString::number(unsigned(c), 16).toUpper().rightJustified(c > 0xFFFF ? 8 : 4, u'0');
        } else if (changed) {
            shown += QStringView(text).mid(i, width);
        }
        i += width;
    }
    return changed ? shown : text;
}

QString displayName(const FileUrl& url) {
    return visibleText(decoded(url.fileName()));
}

QString displayPath(const FileUrl& url) {
    return visibleText(decoded(url.path));
}

}  // namespace tarnwick
