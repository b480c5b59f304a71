// SPDX-License-Identifier: GPL-3.0-or-later
// A borderless button that draws only its symbol and title (and an optional trailing text, such as a
// count), the way the sidebar, the header bar and the hero band show their commands. A rounded fill
// behind it marks the chosen row. Its title is its accessible name; an icon-only button gets its
// tooltip as its accessible name.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

namespace tarnwick {

class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);
    PlainButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    // A named symbol (see symbols.h); empty for none.
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setSymbolSize(int pixels);
    // The width the symbol is centred in; 0 gives the symbol's own width.
    void setSymbolFrame(int pixels);
    void setColor(const QColor& colour);
    QColor color() const { return color_; }
    void setPadding(const QMargins& padding);
    void setSpacing(int pixels);
    // Drawn against the trailing edge, e.g. a count.
    void setTrailingText(const QString& text);
    QString trailingText() const { return trailing_; }
    void setTrailingFont(const QFont& font);
    void setTrailingColor(const QColor& colour);
    // The rounded fill behind the whole button; a transparent colour draws none.
    void setHighlight(const QColor& fill, qreal radius);
    void setFocusColor(const QColor& colour);
    // Icon-only buttons: the tooltip is what the button says, also to assistive technologies.
    void setToolTipAndName(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int symbolWidth() const;

    QString symbol_;
    int symbolSize_;
    int symbolFrame_ = 0;
    QColor color_;
    QMargins padding_;
    int spacing_;
    QString trailing_;
    QFont trailingFont_;
    QColor trailingColor_;
    QColor highlight_ = Qt::transparent;
    qreal radius_ = 0;
    QColor focusColor_;
    bool keyboardFocus_ = false;
};

}  // namespace tarnwick
