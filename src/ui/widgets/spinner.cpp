// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/spinner.h"

#include "ui/palette.h"

#include <QPainter>
#include <QTimer>

namespace tarnwick {

namespace {
// Number of ticks around the ring. The step counter wraps at this count, and each tick is turned
// 360 / 12 = 30 degrees from the one before it.
constexpr int ticks = 12;
}

Spinner::Spinner(QWidget* parent) : QProgressBar(parent), timer_(new QTimer(this)), color_(Palette::muted()) {
    // A range of 0..0 is what makes a progress bar "busy" for assistive technologies.
    setRange(0, 0);
    setTextVisible(false);
    // The widget is fixed at its size hint, so the ring stays Palette::spinnerSize square whatever
    // room the layout offers.
    setFixedSize(sizeHint());
    // The timer runs only while the widget is shown (see showEvent and hideEvent). At 80 ms per
    // step, a full turn of 12 steps takes 960 ms.
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The step wraps at ticks, which keeps it in 0..11 for the age arithmetic in paintEvent.
        step_ = (step_ + 1) % ticks;
        update();
    });
}

void Spinner::setColor(const QColor& colour) {
    color_ = colour;
    update();
}

QSize Spinner::sizeHint() const {
    return {Palette::spinnerSize, Palette::spinnerSize};
}

QSize Spinner::minimumSizeHint() const {
    return sizeHint();
}

void Spinner::showEvent(QShowEvent* event) {
    QProgressBar::showEvent(event);
    timer_->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QProgressBar::hideEvent(event);
    timer_->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.5;
    for (int i = 0; i < ticks; ++i) {
        // The tick at the current step is darkest; the ones behind it fade.
        const int age = (step_ - i + ticks) % ticks;
        QColor colour = Palette::adapted(color_);
        // Each step of age removes 7% of the colour's own alpha: age 0 keeps all of it, and age 11
        // keeps 1 - 0.77 = 0.23 of it.
        colour.setAlphaF(color_.alphaF() * (1.0 - age * 0.07));
        painter.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(i * 360.0 / ticks);
        // The tick runs from half the radius out to side / 20 short of the edge. That is half the
        // pen width, so the round cap stays inside the widget.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + side / 20.0));
        painter.restore();
    }
}

}  // namespace tarnwick
