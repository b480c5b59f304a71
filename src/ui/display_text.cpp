// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/display_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tarnwick {

QString fileSizeText(qint64 bytes) {
    // Qt picks the unit before it rounds, so 999,999 bytes would read "1000.0 kB"; a size that rounds
    // up to the next unit is shown as 1.0 of that unit.
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    qint64 shown = bytes;
    for (qint64 unit = 1000; unit <= 1000000000000000; unit *= 1000) {
        if (magnitude >= unit && magnitude / unit < 1000 && double(magnitude) / double(unit) >= 999.95) {
            shown = bytes < 0 ? -unit * 1000 : unit * 1000;
        }
    }
    return QLocale().formattedDataSize(shown, 1, QLocale::DataSizeSIFormat);
}

QString dateText(Instant instant) {
    const auto msecs = static_cast<qint64>(std::llround(instant.unixSeconds() * 1000.0));
    const QLocale locale;
    // Some locales' short time keeps the seconds (the C locale's reads 04:55:09); a shortened time has
    // none, so the seconds field and the separator before it are taken out of the locale's pattern.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(seconds);
    return locale.toString(QDateTime::fromMSecsSinceEpoch(msecs),
                           locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed());
}

QString shortDateText(Instant instant, const QDate& today) {
    const auto msecs = static_cast<qint64>(std::llround(instant.unixSeconds() * 1000.0));
    const QDate day = QDateTime::fromMSecsSinceEpoch(msecs).date();
    const QLocale locale;
    // The locale's long date gives the order of day, month and year and the words between them; the
    // weekday goes, the month is abbreviated, and the year goes while it is this year's.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    static const QRegularExpression year(QStringLiteral("[,\\s]*y+[.\\x{5E74}\\x{B144}]?"));
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    if (day.year() == today.year()) pattern.remove(year);
    return locale.toString(day, pattern.trimmed());
}

QString filingTitle(Filing filing) {
    switch (filing) {
        case Filing::file:
            return QCoreApplication::translate("Filing", "File by type");
        case Filing::archive:
            return QCoreApplication::translate("Filing", "Archive");
        case Filing::trash:
            return QCoreApplication::translate("Filing", "Move to Trash");
    }
    return QCoreApplication::translate("Filing", "File by type");
}

QString kindTitle(Kind kind) {
    switch (kind) {
        case Kind::documents:
            return QCoreApplication::translate("Kind", "Documents");
        case Kind::images:
            return QCoreApplication::translate("Kind", "Images");
        case Kind::archives:
            return QCoreApplication::translate("Kind", "Archives");
        case Kind::installers:
            return QCoreApplication::translate("Kind", "Installers");
        case Kind::media:
            return QCoreApplication::translate("Kind", "Media");
        case Kind::other:
            return QCoreApplication::translate("Kind", "Other");
    }
    return QCoreApplication::translate("Kind", "Other");
}

QString moveStateTitle(std::string_view state) {
    // The history shows each state with capitalised words.
    static constexpr std::pair<std::string_view, const char*> titles[] = {
        {moveState::pending, QT_TRANSLATE_NOOP("MoveState", "Pending")},
        {moveState::filed, QT_TRANSLATE_NOOP("MoveState", "Filed")},
        {moveState::trashed, QT_TRANSLATE_NOOP("MoveState", "Trashed")},
        {moveState::checkTrash, QT_TRANSLATE_NOOP("MoveState", "Check Trash")},
        {moveState::skipped, QT_TRANSLATE_NOOP("MoveState", "Skipped")},
        {moveState::restoring, QT_TRANSLATE_NOOP("MoveState", "Restoring")},
        {moveState::restored, QT_TRANSLATE_NOOP("MoveState", "Restored")},
        {moveState::needsReview, QT_TRANSLATE_NOOP("MoveState", "Needs Review")},
        {moveState::gone, QT_TRANSLATE_NOOP("MoveState", "Gone")},
    };
    for (const auto& [raw, title] : titles)
        if (raw == state) return QCoreApplication::translate("MoveState", title);
    // A state this version does not know: its own words, capitalised.
    QString text = QString::fromUtf8(state.data(), static_cast<qsizetype>(state.size()));
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            text[i] = text[i].toUpper();
            wordStart = false;
        }
    }
    return text;
}

}  // namespace tarnwick
