// SPDX-License-Identifier: GPL-3.0-or-later
// The named symbols the views ask for, drawn with freedesktop icons of the same meaning, tinted to the
// colour the view asks for (symbolic icons come black or grey from the theme).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <array>
#include <string_view>

class QLabel;

namespace tarnwick {

struct SymbolName {
    std::string_view symbol;       // the name the views use, e.g. "tray.2"
    std::string_view freedesktop;  // an icon of the same meaning in the Adwaita theme
};

// The one mapping from symbol names to icon names. Every name is a -symbolic icon that Debian's
// adwaita-icon-theme ships.
inline constexpr std::array symbolNames{
    // sections
    SymbolName{"tray.2", "folder-download-symbolic"},
    SymbolName{"square.on.square", "edit-copy-symbolic"},
    SymbolName{"shippingbox", "system-software-install-symbolic"},
    SymbolName{"list.bullet", "view-list-ordered-symbolic"},
    SymbolName{"clock.arrow.circlepath", "document-open-recent-symbolic"},
    // sidebar, header bar and settings
    SymbolName{"folder.badge.plus", "folder-new-symbolic"},
    SymbolName{"gearshape", "emblem-system-symbolic"},
    SymbolName{"square.on.square.dashed", "edit-select-all-symbolic"},
    SymbolName{"folder", "folder-symbolic"},
    SymbolName{"arrow.clockwise", "view-refresh-symbolic"},
    SymbolName{"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
    SymbolName{"tray.and.arrow.down.fill", "document-save-symbolic"},
    SymbolName{"circle.lefthalf.filled", "display-brightness-symbolic"},
    // file kinds
    SymbolName{"doc.text", "x-office-document-symbolic"},
    SymbolName{"photo", "image-x-generic-symbolic"},
    SymbolName{"archivebox", "package-x-generic-symbolic"},
    SymbolName{"play.rectangle", "video-x-generic-symbolic"},
    SymbolName{"doc", "text-x-generic-symbolic"},
    // file area, inspector and action bar
    SymbolName{"magnifyingglass", "system-search-symbolic"},
    SymbolName{"xmark.circle.fill", "edit-clear-symbolic"},
    SymbolName{"xmark", "window-close-symbolic"},
    SymbolName{"arrow.up.arrow.down", "view-sort-ascending-symbolic"},
    SymbolName{"doc.text.magnifyingglass", "document-properties-symbolic"},
    SymbolName{"trash", "user-trash-symbolic"},
    SymbolName{"checklist", "selection-mode-symbolic"},
    SymbolName{"calendar", "x-office-calendar-symbolic"},
    SymbolName{"chevron.down", "pan-down-symbolic"},
};

// The freedesktop name for a symbol name; empty for a name the table does not hold.
QString freedesktopIconName(QStringView symbol);

// The symbol at `size` x `size` logical pixels for a device pixel ratio, every opaque pixel in `tint`
// (the tint's alpha multiplies the icon's). Cached: asking again for the same picture is cheap.
// A null pixmap when the symbol or its icon is unknown. GUI thread only.
QPixmap symbolPixmap(QStringView symbol, const QColor& tint, int size, qreal devicePixelRatio = 1.0);

// The same as an icon for buttons and labels, drawn for whatever ratio it is shown at, no larger than
// `size`. A tint taken from the interface palette follows the light or dark scheme in use.
QIcon symbolIcon(QStringView symbol, const QColor& tint, int size);

// Shows the symbol on a label, at the label's ratio; refreshSymbolPixmap draws it again in the scheme
// in use (and does nothing for a label that shows no symbol).
void setSymbolPixmap(QLabel* label, QStringView symbol, const QColor& tint, int size);
void refreshSymbolPixmap(QLabel* label);

// Makes the freedesktop icon theme reachable wherever the app runs, also on the offscreen and minimal
// platforms that name no theme: the system icon folders are searched and Adwaita serves as the theme
// (or, when the desktop names another theme, as its fallback). Call once after the QGuiApplication exists.
void installIconTheme();

}  // namespace tarnwick
