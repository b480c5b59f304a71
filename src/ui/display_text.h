// How the interface writes sizes and dates: one formatting for every view.
#pragma once

#include "records/instant.h"

#include <QString>

namespace tarnwick {

// Decimal units (1 kB = 1000 bytes) with one decimal, as a file manager's size column shows them.
QString fileSizeText(qint64 bytes);
// The locale's short date with its short time, never with seconds.
QString dateText(Instant instant);

}  // namespace tarnwick
