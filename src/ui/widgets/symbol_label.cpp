// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/symbol_label.h"

#include "ui/art/symbols.h"
#include "ui/palette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tarnwick {

// The view is a fixed square of size pixels, and the symbol is centred in it.
SymbolView::SymbolView(const QString& symbol, const QColor& colour, int size, QWidget* parent)
    : QLabel(parent), symbol_(symbol), colour_(colour), size_(size) {
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    refresh();
}

void SymbolView::setSymbol(const QString& symbol) {
    // Setting the symbol already shown returns early, so the pixmap is not rebuilt.
    if (symbol == symbol_) return;
    symbol_ = symbol;
    refresh();
}

void SymbolView::refresh() {
    // The pixmap is built from all three stored values, so any change to symbol_, colour_ or size_
    // has to be followed by a call here.
    setSymbolPixmap(this, symbol_, colour_, size_);
}

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& colour,
                         int symbolSize, QWidget* parent)
    : QWidget(parent), text_(new QLabel(text, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gap between symbol and text is a third of the symbol size, but never less than 4: a size
    // of 18 gives 6, and a size of 9 gives 4.
    layout->setSpacing(std::max(4, symbolSize / 3));
    layout->addWidget(new SymbolView(symbol, colour, symbolSize, this), 0, Qt::AlignVCenter);
    text_->setFont(font);
    // Plain text makes the label show markup characters in the text as they are.
    text_->setTextFormat(Qt::PlainText);
    setTextColor(text_, colour);
    layout->addWidget(text_, 0, Qt::AlignVCenter);
    // The trailing stretch keeps symbol and text packed at the left when the widget is wider than
    // they need.
    layout->addStretch();
}

QString SymbolLabel::text() const {
    return text_->text();
}

FillRect::FillRect(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

void FillRect::paintEvent(QPaintEvent*) {
    // The stored colour goes through Palette::adapted on every paint, so colour_ keeps the value
    // the caller gave.
    QPainter(this).fillRect(rect(), Palette::adapted(colour_));
}

FillRect* horizontalDivider(const QColor& colour, QWidget* parent) {
    auto* line = new FillRect(colour, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

void setTextColor(QWidget* widget, const QColor& colour) {
    // The widget's palette is copied and changed, so its other roles are kept. Setting three roles
    // covers labels, text fields and buttons alike.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

}  // namespace tarnwick
