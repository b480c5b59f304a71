// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_text.h"

#include <QCoreApplication>

namespace tarnwick {

namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string libraryText(const char* text, std::string_view first, std::string_view second) {
    QString shown = QCoreApplication::translate("Library", text);
    // Both at once, so that a name that itself reads "%2" stays as it is.
    if (shown.contains(QLatin1String("%2")))
        shown = shown.arg(utf8(first), utf8(second));
    else if (shown.contains(QLatin1String("%1")))
        shown = shown.arg(utf8(first));
    return shown.toStdString();
}

}  // namespace tarnwick
