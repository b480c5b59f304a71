// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/plain_choice.h"

#include "ui/art/symbols.h"
#include "ui/palette.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace tarnwick {

// TabFocus means a click does not focus the choice, so only Tab brings the keyboard there.
PlainChoice::PlainChoice(const QColor& colour, QWidget* parent) : QComboBox(parent), colour_(colour) {
    setFocusPolicy(Qt::TabFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each choice changes the width: the toolbar lays itself out again.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateGeometry(); });
}

// Width is both paddings, the current text rounded up, the gap and the chevron; other items are
// not measured, so the choice grows and shrinks as the selection changes.
QSize PlainChoice::sizeHint() const {
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(currentText())));
    const int width = Palette::plainChoicePadding * 2 + text + Palette::plainChoiceSpacing +
                      Palette::plainChoiceChevronSize;
    const int height = QFontMetrics(font()).height() + 2 * Palette::plainChoicePadding;
    return {width, height};
}

QSize PlainChoice::minimumSizeHint() const {
    return sizeHint();
}

void PlainChoice::setLabel(QLabel* label) {
    // The previous label's filter is removed, so only the latest label opens the list.
    if (label_) label_->removeEventFilter(this);
    label_ = label;
    label_->setBuddy(this);
    label_->installEventFilter(this);
}

bool PlainChoice::eventFilter(QObject* watched, QEvent* event) {
    // A press on the label opens the list and is consumed, so the label itself sees no press; a
    // disabled choice lets the press through.
    if (watched == label_ && event->type() == QEvent::MouseButtonPress && isEnabled()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void PlainChoice::focusInEvent(QFocusEvent* event) {
    // The ring is for keyboard users, as on the plain buttons.
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QComboBox::focusInEvent(event);
}

void PlainChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(Palette::focusRing(), Palette::focusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Palette::focusRingRadius,
                                Palette::focusRingRadius);
    }
    // This opacity fades the text and chevron but not the ring drawn before it.
    painter.setOpacity(isEnabled() ? 1.0 : Palette::prominentButtonDisabledOpacity);
    // Laid out left to right, then mirrored as a whole in a right-to-left layout: the chevron leads there.
    const QRect content = rect().adjusted(Palette::plainChoicePadding, 0, -Palette::plainChoicePadding, 0);
    const int chevronSize = Palette::plainChoiceChevronSize;
    // The chevron sits flush against the trailing padding, centred vertically and one pixel low;
    // the text takes the rest up to the gap before it.
    const int chevronLeft = content.right() + 1 - chevronSize;
    const QRect chevron(chevronLeft, content.center().y() - chevronSize / 2 + 1, chevronSize, chevronSize);
    // Say the rect is 100 pixels wide with padding 8, chevron 12 and spacing 4: content spans 8 to
    // 91, the chevron starts at 80 and the text runs 68 pixels from 8.
    const QRect text(content.left(), content.top(),
                     std::max(0, chevronLeft - Palette::plainChoiceSpacing - content.left()),
                     content.height());
    const Qt::LayoutDirection direction = layoutDirection();
    painter.setFont(font());
    painter.setPen(Palette::adapted(colour_));
    painter.drawText(QStyle::visualRect(direction, rect(), text),
                     QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter),
                     QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, text.width()));
    const QPixmap pixmap =
        symbolPixmap(u"chevron.down", Palette::adapted(colour_), chevronSize, devicePixelRatioF());
    // With no pixmap for the chevron, only the text is drawn.
    if (!pixmap.isNull())
        painter.drawPixmap(QStyle::visualRect(direction, rect(), chevron).topLeft(), pixmap);
}

}  // namespace tarnwick
