// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette.h"

#include <array>

namespace tarnwick {

namespace {

ColorScheme current = ColorScheme::light;

QColor rgb(float red, float green, float blue) {
    return QColor::fromRgbF(red, green, blue);
}

QColor rgb8(int red, int green, int blue) {
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f);
}

struct Variants {
    QColor light;
    QColor dark;

    const QColor& inUse() const { return current == ColorScheme::dark ? dark : light; }
};

// The dark variants keep each colour's contrast against the paper (and of white text against the
// fills) at least where the light ones have it, or at 4.5:1 where the light one has more.
const Variants& inkColours() {
    static const Variants v{rgb(0.09f, 0.17f, 0.16f), rgb(0.90f, 0.93f, 0.91f)};
    return v;
}
const Variants& mutedColours() {
    static const Variants v{rgb(0.31f, 0.38f, 0.35f), rgb(0.64f, 0.70f, 0.67f)};
    return v;
}
const Variants& paperColours() {
    static const Variants v{rgb(0.975f, 0.974f, 0.953f), rgb(0.11f, 0.13f, 0.125f)};
    return v;
}
const Variants& sidebarColours() {
    static const Variants v{rgb(0.08f, 0.16f, 0.15f), rgb(0.06f, 0.11f, 0.10f)};
    return v;
}
const Variants& accentColours() {
    static const Variants v{rgb(0.09f, 0.39f, 0.32f), rgb(0.42f, 0.78f, 0.66f)};
    return v;
}
const Variants& accentFillColours() {
    static const Variants v{accentColours().light, rgb(0.13f, 0.46f, 0.38f)};
    return v;
}
// Lighter for the dark scheme, so that each reads on its tile as well as on the light one.
const Variants& purpleColours() {
    static const Variants v{rgb8(0x91, 0x41, 0xac), rgb8(0xd4, 0x8e, 0xe0)};
    return v;
}
const Variants& brownColours() {
    static const Variants v{rgb8(0x98, 0x6a, 0x44), rgb8(0xc8, 0x9a, 0x70)};
    return v;
}
const Variants& indigoColours() {
    static const Variants v{rgb8(0x59, 0x57, 0xcc), rgb8(0x9d, 0x9b, 0xf5)};
    return v;
}
const Variants& heroBandColours() {
    static const Variants v{rgb(0.91f, 0.94f, 0.88f), rgb(0.15f, 0.19f, 0.17f)};
    return v;
}
const Variants& sheetColours() {
    static const Variants v{QColor(Qt::white), rgb(0.17f, 0.20f, 0.19f)};
    return v;
}

// The colours views keep and hand to widgets; each variant is a different colour from every other, so
// a kept colour names its role. The fills, the sheet and the brand are asked for when painting instead.
const std::array<const Variants*, 9>& keptColours() {
    static const std::array<const Variants*, 9> all{&inkColours(),    &mutedColours(),   &paperColours(),
                                                    &sidebarColours(), &accentColours(),  &purpleColours(),
                                                    &brownColours(),  &indigoColours(),  &heroBandColours()};
    return all;
}

}  // namespace

ColorScheme Palette::scheme() {
    return current;
}

void Palette::setScheme(ColorScheme scheme) {
    current = scheme;
}

QColor Palette::adapted(const QColor& colour) {
    const QRgb opaque = colour.rgb() | 0xff000000u;
    for (const Variants* variants : keptColours()) {
        if (variants->light.rgb() == opaque || variants->dark.rgb() == opaque) {
            QColor result = variants->inUse();
            result.setAlphaF(colour.alphaF());
            return result;
        }
    }
    return colour;
}

const QColor& Palette::ink() {
    return inkColours().inUse();
}

const QColor& Palette::muted() {
    return mutedColours().inUse();
}

const QColor& Palette::paper() {
    return paperColours().inUse();
}

const QColor& Palette::sidebarColor() {
    return sidebarColours().inUse();
}

const QColor& Palette::accent() {
    return accentColours().inUse();
}

const QColor& Palette::accentFill() {
    return accentFillColours().inUse();
}

const QColor& Palette::sheet() {
    return sheetColours().inUse();
}

QColor Palette::panelLayer() {
    QColor white(Qt::white);
    white.setAlphaF(float(current == ColorScheme::dark ? panelWhiteOpacityDark : panelWhiteOpacity));
    return white;
}

const QColor& Palette::systemPurple() {
    return purpleColours().inUse();
}

const QColor& Palette::systemBrown() {
    return brownColours().inUse();
}

const QColor& Palette::systemIndigo() {
    return indigoColours().inUse();
}

const QColor& Palette::heroBand() {
    return heroBandColours().inUse();
}

const QColor& Palette::brandFill() {
    // The product mark keeps its colour on both: it sits on the sidebar, which is dark in both.
    static const QColor c = rgb(0.76f, 0.89f, 0.66f);
    return c;
}

QColor Palette::divider() {
    QColor c = ink();
    c.setAlphaF(0.12f);
    return c;
}

QColor Palette::focusRing() {
    QColor c = accent();
    c.setAlphaF(0.7f);
    return c;
}

}  // namespace tarnwick
