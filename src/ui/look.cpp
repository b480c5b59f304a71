// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include "ui/art/symbols.h"
#include "ui/widgets/view_parts.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace tarnwick {

namespace {

// Marks the dialogs that setApartFromWindow dressed, so that a change of scheme dresses them again.
const char* const apartProperty = "tarnwickApart";

// Paints the hairline round a dialog after its background, under its children.
class ApartFrame : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed only by setApartFromWindow, on the dialog itself, so watched is always that
    // dialog. Returning false lets the dialog's own paint handler run after the hairline.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* dialog = static_cast<QWidget*>(watched);
            QPainter painter(dialog);
            // Read at paint time, so the line follows a scheme change without being installed
            // again.
            QColor line = Palette::ink();
            line.setAlphaF(0.25f);
            painter.setPen(QPen(line, 1));
            // The half-pixel inset puts a 1-pixel pen on pixel centres. For a 400×300 dialog the
            // rectangle runs from 0.5 to 399.5 across, so the line fills pixel columns 0 and 399.
            painter.drawRect(QRectF(dialog->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        return false;
    }
};

// Every colour role a widget set itself, moved to the scheme in use.
void recolour(QWidget* widget) {
    // A widget that never set a palette inherits from the application palette, which applyLook has
    // already replaced.
    if (!widget->testAttribute(Qt::WA_SetPalette)) return;
    QPalette palette = widget->palette();
    bool changed = false;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            // Bit g × NColorRoles + r of the resolve mask marks a role the widget set itself.
            // Roles it inherits are skipped, so they keep following their parent.
            if (!(palette.resolveMask() & (QPalette::ResolveMask(1) << (g * QPalette::NColorRoles + r))))
                continue;
            const QColor before = palette.color(group, role);
            // Colours that are not among the palette's kept colours come back unchanged.
            const QColor after = Palette::adapted(before);
            if (after != before) {
                palette.setColor(group, role, after);
                changed = true;
            }
        }
    }
    // The palette is set only when some colour moved, so widgets that are already correct get no
    // palette change.
    if (changed) widget->setPalette(palette);
}

}  // namespace

// Switches the scheme for the build and restores it before returning. This lets a palette for
// either scheme be built without changing the one in use.
QPalette windowPalette(ColorScheme scheme) {
    const ColorScheme before = Palette::scheme();
    Palette::setScheme(scheme);
    const bool dark = scheme == ColorScheme::dark;
    const QColor white(Qt::white);
    const QColor ink = Palette::ink();
    // Fields and buttons: white on the light paper; on the dark one a step lighter than the paper.
    const QColor field = dark ? Palette::paper().lighter(135) : white;
    QPalette palette(Palette::paper());
    // Active and Inactive get the same colours, so an unfocused window looks like a focused one.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, Palette::paper());
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, dark ? Palette::paper().lighter(115)
                                                              : Palette::paper().darker(103));
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Button, field);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::Highlight, Palette::accentFill());
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::Link, Palette::accent());
        palette.setColor(group, QPalette::LinkVisited, Palette::accent());
        palette.setColor(group, QPalette::ToolTipBase, Palette::sheet());
        palette.setColor(group, QPalette::ToolTipText, ink);
        palette.setColor(group, QPalette::PlaceholderText, Palette::muted());
        // Fusion draws bevels and frames from these.
        palette.setColor(group, QPalette::Light, dark ? field.lighter(130) : white);
        palette.setColor(group, QPalette::Midlight, dark ? field.lighter(115) : Palette::paper());
        palette.setColor(group, QPalette::Mid, dark ? field.darker(130) : Palette::paper().darker(130));
        palette.setColor(group, QPalette::Dark, dark ? Palette::paper().darker(150) : Palette::paper().darker(160));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, dark ? 200 : 120));
    }
    // Disabled texts use muted at 55 %. Disabled backgrounds below fall back to plain paper.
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
    Palette::setScheme(before);
    return palette;
}

void applyLook(ColorScheme scheme) {
    // Set first so that Palette::adapted in recolour maps to the new scheme.
    Palette::setScheme(scheme);
    // Fusion draws from the palette alone, so a desktop theme cannot leak into the window.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(windowPalette(scheme));
    for (QWidget* widget : QApplication::allWidgets()) {
        recolour(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) refreshSymbolPixmap(label);
        if (auto* button = qobject_cast<QPushButton*>(widget); button && isProminent(button))
            makeProminent(button);
        // The sheet colour is not among the colours adapted maps. recolour therefore leaves a
        // dressed dialog's Window role at the old scheme's sheet, so it is set again here.
        if (widget->property(apartProperty).toBool()) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, Palette::sheet());
            widget->setPalette(palette);
        }
        // Schedules a repaint, so painters that read Palette at paint time pick up the new scheme.
        widget->update();
    }
}

void setApartFromWindow(QWidget* dialog) {
    // The property is what lets applyLook find the dialog again on a later scheme change.
    dialog->setProperty(apartProperty, true);
    // Without automatic filling the Window role would not be painted behind the dialog.
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Palette::sheet());
    dialog->setPalette(palette);
    // The filter is parented to the dialog, so it is deleted along with it.
    dialog->installEventFilter(new ApartFrame(dialog));
}

}  // namespace tarnwick
