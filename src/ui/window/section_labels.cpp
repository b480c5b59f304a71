// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/section_labels.h"

#include <QCoreApplication>

namespace tarnwick {

// Each section gets its title from the "Sections" translation context, so the sidebar and the hero
// band show the same translated word for it.
QString sectionTitle(Section section) {
    switch (section) {
        case Section::inbox:
            return QCoreApplication::translate("Sections", "Inbox");
        case Section::duplicates:
            return QCoreApplication::translate("Sections", "Duplicates");
        case Section::installers:
            return QCoreApplication::translate("Sections", "Installers");
        case Section::rules:
            return QCoreApplication::translate("Sections", "Rules");
        case Section::activity:
            return QCoreApplication::translate("Sections", "Activity");
    }
    // Reached only for a value that is none of the five enumerators; the caller then gets an empty
    // title.
    return {};
}

// The names are symbol identifiers rather than shown text, so unlike the titles they are never
// translated.
QString sectionSymbol(Section section) {
    switch (section) {
        case Section::inbox:
            return QStringLiteral("tray.2");
        case Section::duplicates:
            return QStringLiteral("square.on.square");
        case Section::installers:
            return QStringLiteral("shippingbox");
        case Section::rules:
            return QStringLiteral("list.bullet");
        case Section::activity:
            return QStringLiteral("clock.arrow.circlepath");
    }
    // An empty name for a value outside the enumerators.
    return {};
}

}  // namespace tarnwick
