#include "ui/view_parts.h"

#include "ui/palette.h"

#include <QLabel>

namespace tarnwick {

QFont textFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QFrame* divider(QWidget* parent, QFrame::Shape shape) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    setTextColour(line, withOpacity(Palette::ink(), 0.12));
    return line;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}  // namespace tarnwick
