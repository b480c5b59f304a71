// SPDX-License-Identifier: GPL-3.0-or-later
// Light and dark: the dark colours keep the light ones' contrast, the desktop's preference is read from
// a Settings portal on a private bus and followed while it changes, the user's choice overrides it, and
// a window already on screen takes the new colours everywhere it kept one.
#include "ui/appearance.h"
#include "ui/art/file_glyph.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/widgets/symbol_label.h"
#include "ui/window/hero_band.h"
#include "ui/window/main_view.h"
#include "ui/window/settings_panel.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>

namespace tarnwick::test {
namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& c) {
    // Linearises one sRGB channel. Small values are divided by 12.92; for example, 0.04 gives
    // about 0.0031. Larger values use the power curve.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance is always on top, so the ratio runs from 1 for equal colours up to 21
    // for white on black: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour drawn at an opacity over a background.
QColor over(const QColor& colour, qreal opacity, const QColor& background) {
    // Blends each channel by opacity; for example, white at 0.5 over black gives mid grey at 0.5.
    // The result is opaque, as if painted.
    return QColor::fromRgbF(float(colour.redF() * opacity + background.redF() * (1 - opacity)),
                            float(colour.greenF() * opacity + background.greenF() * (1 - opacity)),
                            float(colour.blueF() * opacity + background.blueF() * (1 - opacity)));
}

// Leaves the palette in the light scheme, as every other test expects it.
class SchemeTest : public ::testing::Test {
protected:
    // The palette's scheme is shared by every test, so each test here must put it back to light.
    void TearDown() override { Palette::setScheme(ColorScheme::light); }
};

TEST_F(SchemeTest, DarkColoursKeepTheLightOnesContrast) {
    struct Case {
        const char* what;
        std::function<QColor()> foreground;
        std::function<QColor()> background;
    };
    // Returns a function rather than a colour, so that the opacity and the paper are read after
    // each setScheme call, not once.
    const auto glyphTile = [](Kind kind) {
        return [kind] {
            const qreal opacity = Palette::scheme() == ColorScheme::dark ? Palette::fileGlyphFillOpacityDark
                                                                         : Palette::fileGlyphFillOpacity;
            return over(fileGlyphColor(kind), opacity, Palette::paper());
        };
    };
    const auto paper = [] { return Palette::paper(); };
    const Case cases[] = {
        {"ink", [] { return Palette::ink(); }, paper},
        {"muted", [] { return Palette::muted(); }, paper},
        {"accent", [] { return Palette::accent(); }, paper},
        {"purple", [] { return Palette::systemPurple(); }, paper},
        {"brown", [] { return Palette::systemBrown(); }, paper},
        {"indigo", [] { return Palette::systemIndigo(); }, paper},
        {"ink on the hero band", [] { return Palette::ink(); }, [] { return Palette::heroBand(); }},
        {"muted on the hero band", [] { return Palette::muted(); }, [] { return Palette::heroBand(); }},
        {"ink on a dialog", [] { return Palette::ink(); }, [] { return Palette::sheet(); }},
        {"white on a selected row", [] { return QColor(Qt::white); }, [] { return Palette::accentFill(); }},
        {"white on the sidebar", [] { return QColor(Qt::white); }, [] { return Palette::sidebarColor(); }},
        {"document glyph on its tile", [] { return fileGlyphColor(Kind::documents); }, glyphTile(Kind::documents)},
        {"image glyph on its tile", [] { return fileGlyphColor(Kind::images); }, glyphTile(Kind::images)},
        {"archive glyph on its tile", [] { return fileGlyphColor(Kind::archives); }, glyphTile(Kind::archives)},
        {"media glyph on its tile", [] { return fileGlyphColor(Kind::media); }, glyphTile(Kind::media)},
        {"other glyph on its tile", [] { return fileGlyphColor(Kind::other); }, glyphTile(Kind::other)},
    };
    // Each case is measured in the light scheme and then again in the dark one, calling its
    // functions afresh each time.
    for (const Case& c : cases) {
        Palette::setScheme(ColorScheme::light);
        const double light = contrast(c.foreground(), c.background());
        Palette::setScheme(ColorScheme::dark);
        const double dark = contrast(c.foreground(), c.background());
        // The dark contrast need only reach the light contrast, capped at 4.5. A light contrast of
        // 7 asks for at least 4.49, and a light contrast of 3 asks for at least 2.99.
        EXPECT_GE(dark, std::min(light, 4.5) - 0.01) << c.what << ": light " << light << ", dark " << dark;
        // The dark scheme really is dark where it should be.
        EXPECT_LT(luminance(Palette::paper()), 0.05);
    }
}

TEST_F(SchemeTest, AKeptColourFollowsTheSchemeWithItsOpacity) {
    QColor faintInk = Palette::ink();
    faintInk.setAlphaF(0.3f);
    const QColor lightAccent = Palette::accent();
    Palette::setScheme(ColorScheme::dark);
    const QColor dark = Palette::adapted(faintInk);
    // adapted maps a light palette colour to its dark counterpart and keeps the alpha set on it,
    // here 0.3.
    EXPECT_EQ(dark.rgb(), QColor(Palette::ink()).rgb());
    EXPECT_NEAR(dark.alphaF(), 0.3, 0.01);
    EXPECT_EQ(Palette::adapted(lightAccent), Palette::accent());
    // White text on the sidebar and any colour not taken from the palette stay as they are.
    EXPECT_EQ(Palette::adapted(QColor(Qt::white)), QColor(Qt::white));
    EXPECT_EQ(Palette::adapted(QColor(12, 34, 56)), QColor(12, 34, 56));
    Palette::setScheme(ColorScheme::light);
    // Back in light, adapting a colour twice gives the original again.
    EXPECT_EQ(Palette::adapted(Palette::adapted(lightAccent)), lightAccent);
}

TEST(PortalValue, ColorSchemeValues) {
    struct Case {
        QVariant value;
        std::optional<ColorScheme> scheme;
    };
    const Case cases[] = {
        {QVariant::fromValue(0u), std::nullopt},
        {QVariant::fromValue(1u), ColorScheme::dark},
        {QVariant::fromValue(2u), ColorScheme::light},
        {QVariant::fromValue(3u), std::nullopt},
        // Read wraps the value in one more variant.
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), ColorScheme::dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))),
         ColorScheme::light},
        {QVariant(QStringLiteral("dark")), std::nullopt},
        {QVariant(), std::nullopt},
    };
    // A plain uint of 1 means dark and 2 means light. Other numbers, strings and an empty variant
    // give no scheme. Variants nested two levels deep are unwrapped as well.
    for (const Case& c : cases) EXPECT_EQ(portalColorScheme(c.value), c.scheme) << c.value.typeName();
}

// A private session bus (its own dbus-daemon) with a Settings portal on it that answers `color-scheme`
// from its own thread, since the app asks it with a blocking call.
class FakePortal : public QDBusVirtualObject {
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";

    // `readOne` false: an older portal that knows only Read.
    FakePortal(uint scheme, bool readOne) : value_(scheme), readOne_(readOne) {
        // With --print-address, the daemon writes its bus address as a line. The loop waits until
        // a line arrives or the daemon exits; if it exits first, the address stays empty and
        // running() reports false.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        while (daemon_.state() != QProcess::NotRunning && !daemon_.canReadLine()) daemon_.waitForReadyRead(5000);
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        thread_.start();
        moveToThread(&thread_);
        // The connection names include this object's address, so that each case's portal and app
        // use their own connections rather than reusing an earlier one by name.
        QDBusConnection portal = QDBusConnection::connectToBus(address_, name("portal"));
        portal.registerVirtualObject(QLatin1String(path), this);
        portal.registerService(QLatin1String(service));
    }

    // The connections are dropped before the thread stops and the daemon is killed.
    ~FakePortal() override {
        QDBusConnection::disconnectFromBus(name("portal"));
        QDBusConnection::disconnectFromBus(name("app"));
        thread_.quit();
        thread_.wait();
        daemon_.kill();
        daemon_.waitForFinished();
    }

    bool running() const { return !address_.isEmpty(); }
    // The app's own connection to the private bus.
    QDBusConnection appBus() const { return QDBusConnection::connectToBus(address_, name("app")); }

    // The desktop's preference changes: the portal tells everyone listening.
    void change(uint scheme) {
        // value_ is atomic because change writes it on the test thread while handleMessage reads
        // it on the portal's thread.
        value_ = scheme;
        QDBusMessage signal =
            QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        QDBusConnection(name("portal")).send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList args = message.arguments();
        // Only a request for exactly the appearance namespace and the color-scheme key is answered
        // with a value.
        const bool asksScheme = args.size() == 2 && args[0] == QStringLiteral("org.freedesktop.appearance") &&
                                args[1] == QStringLiteral("color-scheme");
        const QVariant value = QVariant::fromValue(uint(value_));
        // With readOne_ false, ReadOne gets the error reply below. The test then expects the app
        // to get its answer through Read instead.
        if (message.member() == QLatin1String("ReadOne") && readOne_ && asksScheme) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else if (message.member() == QLatin1String("Read") && asksScheme) {
            // Read's reply carries one more variant layer than ReadOne's.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))));
        } else {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("no such method")));
        }
        // Every message counts as handled, including those answered with an error.
        return true;
    }

private:
    QString name(const char* side) const {
        return QStringLiteral("fake-portal-%1-%2").arg(quintptr(this)).arg(QLatin1String(side));
    }

    QProcess daemon_;
    QThread thread_;
    QString address_;
    std::atomic<uint> value_;
    bool readOne_;
};

class AppearanceTest : public ::testing::Test {
protected:
    PrivateHome home;  // the stored choice lands in a private settings file
};

TEST_F(AppearanceTest, TheDesktopsPreferenceDecidesAndIsFollowedWhileRunning) {
    struct Case {
        uint atStart;
        bool readOne;
        ColorScheme expected;
    };
    // No preference (0) falls back to the platform theme, which is light here.
    for (const Case& c : {Case{1, true, ColorScheme::dark}, Case{2, true, ColorScheme::light},
                          Case{0, true, ColorScheme::light}, Case{1, false, ColorScheme::dark}}) {
        SCOPED_TRACE("color-scheme " + std::to_string(c.atStart) + (c.readOne ? " via ReadOne" : " via Read"));
        FakePortal portal(c.atStart, c.readOne);
        ASSERT_TRUE(portal.running());
        Appearance appearance(portal.appBus(), QLatin1String(FakePortal::service));
        EXPECT_EQ(appearance.scheme(), c.expected);

        QSignalSpy changed(&appearance, &Appearance::schemeChanged);
        // The portal is sent the opposite of what the app chose: if the app chose dark, the portal
        // sends 2 (light), otherwise 1 (dark).
        const uint flipped = c.expected == ColorScheme::dark ? 2 : 1;
        portal.change(flipped);
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(appearance.scheme(), flipped == 1 ? ColorScheme::dark : ColorScheme::light);
        // The signal's first argument is the new scheme.
        EXPECT_EQ(changed.constLast().constFirst().value<ColorScheme>(), appearance.scheme());
    }
}

TEST_F(AppearanceTest, TheUsersChoiceOverridesTheDesktopAndIsRemembered) {
    FakePortal portal(1, true);
    ASSERT_TRUE(portal.running());
    {
        Appearance appearance(portal.appBus(), QLatin1String(FakePortal::service));
        QSignalSpy changed(&appearance, &Appearance::schemeChanged);
        // Choosing light overrides the portal's 1 (dark) at once and signals once.
        appearance.setChoice(AppearanceChoice::light);
        EXPECT_EQ(appearance.scheme(), ColorScheme::light);
        EXPECT_EQ(changed.size(), 1);
        // The desktop changing its mind no longer matters.
        portal.change(2);
        portal.change(1);
        // The 200 ms wait gives both portal signals time to arrive. The count staying at 1 shows
        // that neither changed the scheme.
        QTest::qWait(200);
        EXPECT_EQ(changed.size(), 1);
    }
    // A new Appearance reads back the choice stored by the first one.
    Appearance later(portal.appBus(), QLatin1String(FakePortal::service));
    EXPECT_EQ(later.choice(), AppearanceChoice::light);
    EXPECT_EQ(later.scheme(), ColorScheme::light);
    later.setChoice(AppearanceChoice::system);
    // Following the system again takes the portal's current value, 1 (dark).
    EXPECT_EQ(later.scheme(), ColorScheme::dark);
    // A temporary Appearance checks that "system" was stored too.
    EXPECT_EQ(Appearance(portal.appBus(), QLatin1String(FakePortal::service)).choice(), AppearanceChoice::system);
}

class WindowLookTest : public WindowTest {
protected:
    // The look is reset before the base TearDown, so that later tests start from the light scheme.
    void TearDown() override {
        applyLook(ColorScheme::light);
        WindowTest::TearDown();
    }
};

TEST_F(WindowLookTest, AWindowOnScreenTakesTheDarkColoursEverywhereAndGoesBack) {
    // A label that keeps a colour of the palette, and a button whose icon is a tinted symbol.
    auto* muted = window->view()->findChild<QLabel*>();
    ASSERT_NE(muted, nullptr);
    // The label is given a palette colour, so that applyLook has a kept colour to swap when the
    // scheme changes.
    setTextColor(muted, Palette::muted());
    const QColor lightMuted = Palette::muted();
    HeroBand* hero = window->view()->heroBand();
    // A pixel near the band's top-left corner, compared against the scheme's band colour each time
    // the look changes.
    const QPoint inBand(2, 2);
    EXPECT_EQ(hero->grab().toImage().pixelColor(inBand).rgb(), QColor(Palette::heroBand()).rgb());

    applyLook(ColorScheme::dark);
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), Palette::muted());
    EXPECT_NE(Palette::muted(), lightMuted);
    const QColor darkBand = hero->grab().toImage().pixelColor(inBand);
    EXPECT_EQ(darkBand.rgb(), QColor(Palette::heroBand()).rgb());
    EXPECT_LT(luminance(darkBand), 0.05);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette::paper());

    // Dialogs stand apart from the paper they cover, in both schemes.
    w.setSettings(true);
    SettingsPanel* panel = window->view()->settingsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), Palette::sheet());
    EXPECT_NE(Palette::sheet(), Palette::paper());

    applyLook(ColorScheme::light);
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), lightMuted);
    EXPECT_EQ(panel->palette().color(QPalette::Window), Palette::sheet());
    EXPECT_EQ(hero->grab().toImage().pixelColor(inBand).rgb(), QColor(Palette::heroBand()).rgb());
    EXPECT_GT(luminance(Palette::heroBand()), 0.8);
}

TEST_F(WindowLookTest, TheSettingsOfferTheChoiceByName) {
    FakePortal portal(0, true);
    ASSERT_TRUE(portal.running());
    Appearance appearance(portal.appBus(), QLatin1String(FakePortal::service));
    // Wired as the app would wire it: every scheme change reapplies the look.
    QObject::connect(&appearance, &Appearance::schemeChanged, &appearance, &applyLook);
    window->view()->setAppearance(&appearance);
    w.setSettings(true);
    SettingsPanel* panel = window->view()->settingsPanel();
    ASSERT_NE(panel, nullptr);
    QComboBox* choice = panel->appearanceChoice();
    ASSERT_NE(choice, nullptr);
    bool labelled = false;
    for (QLabel* label : panel->findChildren<QLabel*>())
        labelled = labelled || (label->buddy() == choice && label->text() == "Appearance");
    EXPECT_TRUE(labelled);
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(0), "Follow the system");
    EXPECT_EQ(choice->itemText(1), "Light");
    EXPECT_EQ(choice->itemText(2), "Dark");
    EXPECT_EQ(choice->currentIndex(), 0);

    choice->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, since Qt emits it only for user interaction. The
    // test emits it itself to act as the user's pick.
    emit choice->activated(2);
    EXPECT_EQ(appearance.choice(), AppearanceChoice::dark);
    EXPECT_EQ(Palette::scheme(), ColorScheme::dark);
    // The combo box follows a choice made elsewhere. The portal's 0 (no preference) falls back to
    // light.
    appearance.setChoice(AppearanceChoice::system);
    EXPECT_EQ(choice->currentIndex(), 0);
    EXPECT_EQ(Palette::scheme(), ColorScheme::light);
    w.setSettings(false);
    // The Appearance is detached before this local is destroyed, because the window outlives it in
    // the fixture.
    window->view()->setAppearance(nullptr);
}

}  // namespace
}  // namespace tarnwick::test
