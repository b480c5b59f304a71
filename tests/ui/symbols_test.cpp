// SPDX-License-Identifier: GPL-3.0-or-later
// Every symbol the views ask for must draw, in the colour asked for, on a machine with only the
// packages the setup installs (Adwaita) and no desktop session.
#include "ui/art/symbols.h"
#include "ui/palette.h"

#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace tarnwick {
namespace {

bool adwaitaShips(const QString& name) {
    QDirIterator files(QStringLiteral("/usr/share/icons/Adwaita"), {name + QStringLiteral(".svg")},
                       QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}

TEST(Symbols, EveryNameMapsToAnAdwaitaIconThatDraws) {
    std::set<std::string_view> seen;
    for (const SymbolName& entry : symbolNames) {
        const QString symbol = QString::fromLatin1(entry.symbol.data(), qsizetype(entry.symbol.size()));
        const QString icon = freedesktopIconName(symbol);
        SCOPED_TRACE(symbol.toStdString() + " -> " + icon.toStdString());
        EXPECT_TRUE(seen.insert(entry.symbol).second) << "listed twice";
        EXPECT_TRUE(icon.endsWith(QStringLiteral("-symbolic")));
        EXPECT_TRUE(adwaitaShips(icon));
        EXPECT_FALSE(symbolPixmap(symbol, Qt::black, 16).isNull());
    }
    EXPECT_TRUE(freedesktopIconName(u"no.such.symbol").isEmpty());
    EXPECT_TRUE(symbolPixmap(u"no.such.symbol", Qt::black, 16).isNull());
}

TEST(Symbols, PixmapsAreTintedAndSizedForThePixelRatio) {
    const QColor tint = QColor::fromRgbF(0.09f, 0.39f, 0.32f);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap pixmap = symbolPixmap(u"folder", tint, 18, ratio);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(18, 18) * ratio);
        EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(18, 18));
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0) continue;
                if (c.alpha() == 255) ++opaque;
                // Edge pixels keep their coverage as alpha but take the tint's colour.
                if (c.alpha() >= 128) {
                    EXPECT_NEAR(c.red(), tint.red(), 2);
                    EXPECT_NEAR(c.green(), tint.green(), 2);
                    EXPECT_NEAR(c.blue(), tint.blue(), 2);
                }
            }
        }
        EXPECT_GT(opaque, 20);
    }

    // A translucent tint multiplies the icon's own coverage.
    const QImage faint = symbolPixmap(u"folder", QColor(255, 255, 255, 158), 18).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < faint.height(); ++y)
        for (int x = 0; x < faint.width(); ++x) maxAlpha = std::max(maxAlpha, faint.pixelColor(x, y).alpha());
    EXPECT_NEAR(maxAlpha, 158, 1);

    const QIcon icon = symbolIcon(u"gearshape", Qt::white, 16);
    EXPECT_FALSE(icon.isNull());
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap drawn = icon.pixmap(QSize(16, 16), ratio);
        EXPECT_EQ(drawn.size(), QSize(16, 16) * ratio);
        EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(16, 16));
    }
    // Never drawn larger than asked for.
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).size(), QSize(16, 16));
    EXPECT_TRUE(symbolIcon(u"no.such.symbol", Qt::white, 16).isNull());
}

// An icon tinted with a colour of the palette takes the scheme in use whenever it is drawn.
TEST(Symbols, AnIconInAPaletteColourFollowsTheScheme) {
    const QIcon icon = symbolIcon(u"trash", Palette::ink(), 16);
    const auto tintOf = [&icon] {
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    EXPECT_EQ(tintOf(), QColor(Palette::ink()).rgb());
    Palette::setScheme(ColorScheme::dark);
    EXPECT_EQ(tintOf(), QColor(Palette::ink()).rgb());
    Palette::setScheme(ColorScheme::light);
}

}  // namespace
}  // namespace tarnwick
