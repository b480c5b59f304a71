// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QSettings>

namespace tarnwick {

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString choiceKey = QStringLiteral("appearance");
// A portal that is slow to start must not hold up the window: it is read at start with a short limit,
// and whatever it says later arrives through its change signal.
constexpr int startReadTimeoutMs = 250;

QSettings userSettings() {
    return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
}

AppearanceChoice storedChoice() {
    const QString stored = userSettings().value(choiceKey).toString();
    if (stored == QLatin1String("light")) return AppearanceChoice::light;
    if (stored == QLatin1String("dark")) return AppearanceChoice::dark;
    return AppearanceChoice::system;
}

// Read answers a variant holding the variant; ReadOne answers the value's variant itself.
QVariant unwrap(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

// GTK_THEME names a theme and, after a colon, its variant ("Adwaita:dark").
bool gtkThemeIsDark() {
    return qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<ColorScheme> portalColorScheme(const QVariant& value) {
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == 1) return ColorScheme::dark;
    if (scheme == 2) return ColorScheme::light;
    return std::nullopt;
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

Appearance::Appearance(QDBusConnection bus, const QString& service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(service), choice_(storedChoice()) {
    if (gtkThemeIsDark() || isDarkPalette(QGuiApplication::palette())) platform_ = ColorScheme::dark;
    if (bus_.isConnected()) {
        bus_.connect(service_, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QDBusMessage)));
        readPortal();
    }
    shown_ = scheme();
}

void Appearance::readPortal() {
    // ReadOne is the current method; portals before version 2 offer only Read.
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, portalPath, settingsInterface, method);
        call << appearanceGroup << colorSchemeKey;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, startReadTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            portal_ = portalColorScheme(reply.arguments().constFirst());
            return;
        }
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) return;
    }
}

// Takes the whole message: with Qt 6.4 a slot with typed arguments was never called for this signal
// (unless Qt's D-Bus debugging was on), the message form always is.
void Appearance::settingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() != 3 || args[0].toString() != appearanceGroup || args[1].toString() != colorSchemeKey) return;
    portal_ = portalColorScheme(args[2]);
    follow();
}

void Appearance::follow() {
    const ColorScheme now = scheme();
    if (now == shown_) return;
    shown_ = now;
    emit schemeChanged(now);
}

ColorScheme Appearance::scheme() const {
    switch (choice_) {
        case AppearanceChoice::light:
            return ColorScheme::light;
        case AppearanceChoice::dark:
            return ColorScheme::dark;
        case AppearanceChoice::system:
            break;
    }
    return systemScheme().value_or(ColorScheme::light);
}

void Appearance::setChoice(AppearanceChoice choice) {
    if (choice == choice_) return;
    choice_ = choice;
    QSettings settings = userSettings();
    switch (choice) {
        case AppearanceChoice::system:
            settings.remove(choiceKey);
            break;
        case AppearanceChoice::light:
            settings.setValue(choiceKey, QStringLiteral("light"));
            break;
        case AppearanceChoice::dark:
            settings.setValue(choiceKey, QStringLiteral("dark"));
            break;
    }
    emit choiceChanged();
    follow();
}

}  // namespace tarnwick
