// SPDX-License-Identifier: GPL-3.0-or-later
// Lets GoogleTest print Qt's strings as text in its failure messages, instead of their bytes.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
