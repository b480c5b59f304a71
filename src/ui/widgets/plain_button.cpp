// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/plain_button.h"

#include "ui/art/symbols.h"
#include "ui/palette.h"
#include "ui/widgets/accessible_buttons.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace tarnwick {

// Starts from the palette's symbol size, spacing and colours, with the widget's own font for the
// trailing text; each construction calls the accessibility install, which only does its work the
// first time.
PlainButton::PlainButton(QWidget* parent)
    : QAbstractButton(parent),
      symbolSize_(Palette::symbolSize),
      color_(Palette::ink()),
      spacing_(Palette::stackSpacing),
      trailingFont_(font()),
      trailingColor_(Palette::ink()),
      focusColor_(Palette::focusRing()) {
    installButtonAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Sets the field directly rather than through setSymbol, since there is no layout to refresh yet.
PlainButton::PlainButton(const QString& symbol, const QString& title, QWidget* parent) : PlainButton(parent) {
    symbol_ = symbol;
    setText(title);
}

void PlainButton::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    updateGeometry();
    update();
}

void PlainButton::setSymbolSize(int pixels) {
    symbolSize_ = pixels;
    updateGeometry();
    update();
}

void PlainButton::setSymbolFrame(int pixels) {
    symbolFrame_ = pixels;
    updateGeometry();
    update();
}

// A colour alone leaves the size unchanged, so only a repaint is asked for, not a new layout.
void PlainButton::setColor(const QColor& colour) {
    color_ = colour;
    update();
}

void PlainButton::setPadding(const QMargins& padding) {
    padding_ = padding;
    updateGeometry();
    update();
}

void PlainButton::setSpacing(int pixels) {
    spacing_ = pixels;
    updateGeometry();
    update();
}

void PlainButton::setTrailingText(const QString& text) {
    if (trailing_ == text) return;
    trailing_ = text;
    updateGeometry();
    update();
}

void PlainButton::setTrailingFont(const QFont& font) {
    trailingFont_ = font;
    updateGeometry();
    update();
}

void PlainButton::setTrailingColor(const QColor& colour) {
    trailingColor_ = colour;
    update();
}

void PlainButton::setHighlight(const QColor& fill, qreal radius) {
    highlight_ = fill;
    radius_ = radius;
    update();
}

void PlainButton::setFocusColor(const QColor& colour) {
    focusColor_ = colour;
    update();
}

void PlainButton::setToolTipAndName(const QString& text) {
    setToolTip(text);
    setAccessibleName(text);
}

void PlainButton::focusInEvent(QFocusEvent* event) {
    // The ring is for keyboard users; a click or the window's first focus shows none.
    const Qt::FocusReason reason = event->reason();
    // Any other reason, such as a click or the window's activation, clears the flag, so a ring
    // shown after Tab goes once the user clicks the button.
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

// A set frame reserves its width even for a smaller symbol, so titles in a column of buttons line
// up; with no symbol nothing is reserved.
int PlainButton::symbolWidth() const {
    if (symbol_.isEmpty()) return 0;
    return symbolFrame_ > 0 ? symbolFrame_ : symbolSize_;
}

// Width adds symbol, spacing and title, then spacing and trailing text, then padding: a 16-pixel
// symbol, spacing 6, a 40.2-pixel title and padding 8 on each side give 16 + 6 + 41 + 16 = 79.
QSize PlainButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = symbolWidth();
    if (!text().isEmpty()) {
        if (width > 0) width += spacing_;
        // Whole pixels rounded up: a rounded-down width would elide the title's last letter.
        width += int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    }
    // Height is the taller of the symbol and the title line, each counted only when present.
    int height = std::max(symbol_.isEmpty() ? 0 : symbolSize_, text().isEmpty() ? 0 : metrics.height());
    if (!trailing_.isEmpty()) {
        const QFontMetrics trailingMetrics(trailingFont_);
        width += spacing_ + int(std::ceil(QFontMetricsF(trailingFont_).horizontalAdvance(trailing_)));
        height = std::max(height, trailingMetrics.height());
    }
    return QSize(width + padding_.left() + padding_.right(), height + padding_.top() + padding_.bottom());
}

// The minimum is the whole preferred size, so a layout does not squeeze the button below it.
QSize PlainButton::minimumSizeHint() const {
    return sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (highlight_.alpha() > 0) {
        QPainterPath fill;
        fill.addRoundedRect(bounds, radius_, radius_);
        painter.fillPath(fill, highlight_);
    }
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(Palette::adapted(focusColor_), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Without a highlight radius the ring still gets rounded corners of five pixels.
        const qreal radius = radius_ > 0 ? radius_ : 5;
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius, radius);
    }

    // This opacity fades only what is drawn from here on, not the highlight and ring already
    // painted.
    painter.setOpacity(!isEnabled() ? 0.35 : isDown() ? 0.6 : 1.0);
    // Laid out left to right, then mirrored whole for a right-to-left layout.
    const auto visual = [this](const QRect& r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const auto align = [this](Qt::Alignment a) { return QStyle::visualAlignment(layoutDirection(), a); };
    const QRect content = rect().marginsRemoved(padding_);
    int x = content.left();
    // One past the content's last pixel, so right - width puts the trailing text flush against the
    // padding.
    int right = content.right() + 1;
    if (!trailing_.isEmpty()) {
        const int width = int(std::ceil(QFontMetricsF(trailingFont_).horizontalAdvance(trailing_)));
        painter.setFont(trailingFont_);
        painter.setPen(Palette::adapted(trailingColor_));
        painter.drawText(visual(QRect(right - width, content.top(), width, content.height())),
                         align(Qt::AlignRight | Qt::AlignVCenter), trailing_);
        right -= width + spacing_;
    }
    if (!symbol_.isEmpty()) {
        const QPixmap pixmap = symbolPixmap(symbol_, Palette::adapted(color_), symbolSize_, devicePixelRatioF());
        const int frame = symbolWidth();
        const QRect box = visual(QRect(x, content.top(), frame, content.height()));
        // Centred in its frame both ways: a 16-pixel symbol in a 24-pixel frame starts 4 pixels
        // in.
        const QPointF origin(box.left() + (frame - symbolSize_) / 2.0,
                             content.top() + (content.height() - symbolSize_) / 2.0);
        // A null pixmap draws nothing, but the frame's width is still kept.
        if (!pixmap.isNull()) painter.drawPixmap(origin, pixmap);
        x += frame + spacing_;
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(Palette::adapted(color_));
        // The title gets what is left between the symbol and the trailing text, elided at its end
        // when too narrow; a negative span clamps to zero.
        const QRect textRect(x, content.top(), std::max(0, right - x), content.height());
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width());
        painter.drawText(visual(textRect), align(Qt::AlignLeft | Qt::AlignVCenter), shown);
    }
}

}  // namespace tarnwick
