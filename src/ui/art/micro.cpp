// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/micro.h"

#include "ui/palette.h"

namespace tarnwick {

QString microText(const QString& value) {
    // QString::toUpper applies the Unicode default case mapping; QLocale::toUpper would follow the
    // user's language (a Turkish "i" would become a dotted capital).
    return value.toUpper();
}

QFont microFont(QFont base) {
    base.setPixelSize(Palette::microFontSize);
    base.setBold(true);
    base.setLetterSpacing(QFont::AbsoluteSpacing, Palette::microTracking);
    return base;
}

Micro::Micro(const QString& value, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(microFont(font()));
    setValue(value);
}

void Micro::setValue(const QString& value) {
    value_ = value;
    setText(microText(value));
}

void Micro::setColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}

}  // namespace tarnwick
