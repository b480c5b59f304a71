// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/section_labels.h"

namespace tarnwick {

QString sectionTitle(Section section) {
    switch (section) {
        case Section::inbox:
            return QStringLiteral("Inbox");
        case Section::duplicates:
            return QStringLiteral("Duplicates");
        case Section::installers:
            return QStringLiteral("Installers");
        case Section::rules:
            return QStringLiteral("Rules");
        case Section::activity:
            return QStringLiteral("Activity");
    }
    return {};
}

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
    return {};
}

}  // namespace tarnwick
