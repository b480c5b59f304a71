#include "ui/light_look.h"

#include "ui/palette.h"

#include <QApplication>
#include <QStyleFactory>

namespace tarnwick {

QPalette lightPalette() {
    const QColor white(Qt::white);
    QPalette palette(Palette::paper());
    const QColor ink = Palette::ink();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, Palette::paper());
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::AlternateBase, Palette::paper().darker(103));
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Button, white);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::Highlight, Palette::accent());
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::Link, Palette::accent());
        palette.setColor(group, QPalette::LinkVisited, Palette::accent());
        palette.setColor(group, QPalette::ToolTipBase, white);
        palette.setColor(group, QPalette::ToolTipText, ink);
        palette.setColor(group, QPalette::PlaceholderText, Palette::muted());
    }
    QColor faded = Palette::muted();
    faded.setAlphaF(0.55f);
    palette.setColor(QPalette::Disabled, QPalette::Window, Palette::paper());
    palette.setColor(QPalette::Disabled, QPalette::Base, Palette::paper());
    palette.setColor(QPalette::Disabled, QPalette::Button, Palette::paper());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    palette.setColor(QPalette::Disabled, QPalette::Text, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Palette::muted());
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, white);
    return palette;
}

void applyLightLook() {
    // Fusion draws from the palette alone, so a dark desktop theme cannot leak into the window.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(lightPalette());
}

}  // namespace tarnwick
