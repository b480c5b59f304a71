#include "ui/palette.h"

namespace tarnwick {

namespace {

QColor rgb(float red, float green, float blue) {
    return QColor::fromRgbF(red, green, blue);
}

QColor rgb8(int red, int green, int blue) {
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f);
}

}  // namespace

const QColor& Palette::ink() {
    static const QColor c = rgb(0.09f, 0.17f, 0.16f);
    return c;
}

const QColor& Palette::muted() {
    static const QColor c = rgb(0.31f, 0.38f, 0.35f);
    return c;
}

const QColor& Palette::paper() {
    static const QColor c = rgb(0.975f, 0.974f, 0.953f);
    return c;
}

const QColor& Palette::sidebarColor() {
    static const QColor c = rgb(0.08f, 0.16f, 0.15f);
    return c;
}

const QColor& Palette::accent() {
    static const QColor c = rgb(0.09f, 0.39f, 0.32f);
    return c;
}

const QColor& Palette::systemPurple() {
    static const QColor c = rgb8(0x91, 0x41, 0xac);
    return c;
}

const QColor& Palette::systemBrown() {
    static const QColor c = rgb8(0x98, 0x6a, 0x44);
    return c;
}

const QColor& Palette::systemIndigo() {
    static const QColor c = rgb8(0x59, 0x57, 0xcc);
    return c;
}

const QColor& Palette::heroBand() {
    static const QColor c = rgb(0.91f, 0.94f, 0.88f);
    return c;
}

const QColor& Palette::brandFill() {
    static const QColor c = rgb(0.76f, 0.89f, 0.66f);
    return c;
}

}  // namespace tarnwick
