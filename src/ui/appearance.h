// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window is light or dark: the user's choice in the settings, or (by default) what the
// desktop prefers. The desktop's preference comes from the Settings portal's freedesktop appearance
// setting, followed while the app runs; where no portal answers, from the palette of the desktop's
// platform theme (GTK's or KDE's) as it was at start.
#pragma once

#include "ui/palette.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPalette>

#include <optional>

namespace tarnwick {

enum class AppearanceChoice { system, light, dark };

// The portal's `color-scheme` value (0 no preference, 1 dark, 2 light) as a scheme; nothing for no
// preference and for values the portal does not define.
std::optional<ColorScheme> portalColorScheme(const QVariant& value);
// Whether a theme's palette is a dark one: light text on a darker window.
bool isDarkPalette(const QPalette& palette);

class Appearance : public QObject {
    Q_OBJECT
public:
    // Reads the stored choice and the desktop's preference. Construct before the app sets a palette of
    // its own: the platform theme's palette is read here. The portal is asked on `bus` under `service`
    // (the session's and the desktop's; tests give their own).
    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus(),
                        const QString& service = QStringLiteral("org.freedesktop.portal.Desktop"),
                        QObject* parent = nullptr);

    AppearanceChoice choice() const { return choice_; }
    // Stores the choice for later launches and shows it.
    void setChoice(AppearanceChoice choice);

    // What the desktop prefers; nothing when neither the portal nor the theme says.
    std::optional<ColorScheme> systemScheme() const { return portal_ ? portal_ : platform_; }
    // The scheme the window shows.
    ColorScheme scheme() const;

signals:
    void choiceChanged();
    void schemeChanged(tarnwick::ColorScheme scheme);

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void readPortal();
    // Announces the scheme when it differs from the one shown.
    void follow();

    QDBusConnection bus_;
    QString service_;
    AppearanceChoice choice_ = AppearanceChoice::system;
    std::optional<ColorScheme> portal_;
    std::optional<ColorScheme> platform_;
    ColorScheme shown_ = ColorScheme::light;
};

}  // namespace tarnwick
