// SPDX-License-Identifier: GPL-3.0-or-later
// How the interface writes sizes and dates: one formatting for every view.
#pragma once

#include "records/entry.h"
#include "records/instant.h"
#include "records/move_record.h"

#include <QDate>
#include <QString>

namespace tarnwick {

// Decimal units (1 kB = 1000 bytes) with one decimal, as a file manager's size column shows them.
QString fileSizeText(qint64 bytes);
// The locale's short date with its short time, never with seconds.
QString dateText(Instant instant);
// The day a file arrived, as short as a row can show it: day and abbreviated month in the locale's
// order ("12 Dec", "Dec 12"), with the year only when it is not the year of `today`.
QString shortDateText(Instant instant, const QDate& today);

// The names the window gives a filing ("File by type"), a kind of file ("Documents") and a journalled
// move's state ("Needs Review"), in the user's language. The stored forms stay as they are: the
// folders on disk keep the English kind names.
QString filingTitle(Filing filing);
QString kindTitle(Kind kind);
QString moveStateTitle(std::string_view state);

}  // namespace tarnwick
