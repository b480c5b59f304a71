// SPDX-License-Identifier: GPL-3.0-or-later
// Small display pieces the window's views share: a symbol beside a text (a label with an icon), a
// symbol on its own, and a filled hairline.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace tarnwick {

// A named symbol drawn in a colour at a size; decoration, so assistive technologies skip it.
class SymbolView : public QLabel {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, const QColor& colour, int size, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }

private:
    void refresh();
    QString symbol_;
    QColor colour_;
    int size_;
};

// A symbol followed by a text, both in one colour; the text is what assistive technologies read.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& colour,
                int symbolSize, QWidget* parent = nullptr);
    QLabel* textLabel() const { return text_; }
    QString text() const;

private:
    QLabel* text_;
};

// A rectangle filled with one colour: dividers, separators.
class FillRect : public QWidget {
    Q_OBJECT
public:
    FillRect(const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// A horizontal line 1 pixel high across the whole width.
FillRect* horizontalDivider(const QColor& colour, QWidget* parent = nullptr);

// Sets a widget's text colour (for labels, the colour of their text).
void setTextColor(QWidget* widget, const QColor& colour);

}  // namespace tarnwick
