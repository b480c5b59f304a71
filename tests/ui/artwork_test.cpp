// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork is checked from the pixels it draws: every face of the shelf where the frame puts it, the
// brand's corner where its radius puts it, each glyph in its kind's colour.
#include "ui/art/brand.h"
#include "ui/art/file_glyph.h"
#include "ui/art/micro.h"
#include "ui/art/shelf_art.h"
#include "ui/palette.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarnwick {
namespace {

// Every pixel the painting leaves alone keeps alpha 0. The "empty corner", "spare width" and
// "outside the arc" checks depend on that.
QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The image takes the widget's own size and is drawn from its origin with its children. The glyph
// tests compare this image pixel for pixel with direct painting.
QImage render(QWidget& widget) {
    QImage image = transparentImage(widget.size());
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Colours compared on the 8-bit scale the image stores, allowing one step of rounding.
void expectColour(const QImage& image, QPoint at, const QColor& expected, const std::string& what) {
    const QColor actual = image.pixelColor(at);
    SCOPED_TRACE(what + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()));
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1);
    // When the expected pixel is fully transparent, only alpha is compared, because the red, green
    // and blue of an invisible pixel are not checked.
    if (expected.alpha() == 0) return;
    // ARGB32 stores unpremultiplied values, but a faint pixel keeps little precision.
    const int tolerance = expected.alpha() == 255 ? 1 : 8;
    // For example, the 12% shadow sample is allowed 8 steps per channel, while an opaque face is
    // allowed 1.
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
}

// Each entry holds a widget size, the uniform scale the design should get, and where the design's
// (0, 0) should land in widget pixels.
struct Frame {
    QSize size;
    qreal scale;
    QPointF origin;
};

// The frames of the hero band and the two extremes: the design size, and twice its width.
const Frame frames[] = {
    {{184, 108}, 1.0, {0, 0}},
    {{165, 93}, 93.0 / 108.0, {165 - 184 * 93.0 / 108.0, 0}},
    {{368, 108}, 1.0, {184, 0}},
    {{184, 216}, 1.0, {0, 54}},
};

// At 165x93 the scale is 93/108, about 0.861, so the 184-wide design becomes about 158.44 wide and
// dx is 165 - 158.44, about 6.56. At 184x216 the scale stays 1 and dy is (216 - 108) / 2 = 54,
// which centres the design vertically.
TEST(ShelfArt, TransformFitsTheDesignAgainstTheRightEdge) {
    for (const Frame& frame : frames) {
        SCOPED_TRACE(std::to_string(frame.size.width()) + "x" + std::to_string(frame.size.height()));
        const QTransform transform = shelfArtTransform(QSizeF(frame.size));
        // The same value on both diagonal entries, with no shear, means the design keeps its
        // aspect ratio.
        EXPECT_NEAR(transform.m11(), frame.scale, 1e-12);
        EXPECT_NEAR(transform.m22(), frame.scale, 1e-12);
        EXPECT_EQ(transform.m12(), 0);
        EXPECT_EQ(transform.m21(), 0);
        EXPECT_NEAR(transform.dx(), frame.origin.x(), 1e-9);
        EXPECT_NEAR(transform.dy(), frame.origin.y(), 1e-9);
        // The design's far x of 184 must map exactly to the widget's right edge in every frame.
        const QPointF farCorner = transform.map(QPointF(184, 108));
        EXPECT_NEAR(farCorner.x(), frame.size.width(), 1e-9);
    }
}

TEST(ShelfArt, EachFrameShowsTheFacesWhereTheTableSaysInTheirColours) {
    struct Sample {
        QPointF design;  // inside one face, away from every edge and every later face
        QColor colour;
        const char* what;
    };
    const Sample samples[] = {
        {{110, 98}, QColor::fromRgbF(0, 0, 0, 0.12f), "shadow"},
        {{53, 84.5}, QColor::fromRgbF(0.18f, 0.39f, 0.32f), "lower block, left side"},
        {{129.5, 81.75}, QColor::fromRgbF(0.12f, 0.32f, 0.26f), "lower block, right side"},
        {{60, 43}, QColor::fromRgbF(1.00f, 0.98f, 0.86f), "sheet"},
        {{72, 17.25}, QColor::fromRgbF(0.89f, 0.65f, 0.39f), "small block, top"},
        {{2, 2}, Qt::transparent, "empty corner"},
    };
    for (const Frame& frame : frames) {
        QImage image = transparentImage(frame.size);
        QPainter painter(&image);
        paintShelfArt(painter, QSizeF(frame.size));
        painter.end();
        for (const Sample& sample : samples) {
            // The test applies the expected scale and origin itself and then truncates to a pixel.
            // For example, the sheet's (60, 43) at 165x93 lands near (58.2, 37.0), which gives
            // pixel (58, 37).
            const QPointF at = frame.origin + sample.design * frame.scale;
            expectColour(image, QPoint(int(at.x()), int(at.y())), sample.colour,
                         std::string(sample.what) + " in " + std::to_string(frame.size.width()) + "x" +
                             std::to_string(frame.size.height()));
        }
        // Only frames whose art starts at least one pixel in from the left pass this check: 165x93
        // (about 6.56) and 368x108 (184). The column just left of the art, at half the height,
        // must stay empty.
        if (frame.origin.x() >= 1) {
            expectColour(image, QPoint(int(frame.origin.x()) - 1, frame.size.height() / 2), Qt::transparent,
                         "spare width on the left");
        }
    }
}

TEST(ShelfArt, SheetLinesStepDownByHalfTheirOffsetRoundedDown) {
    // The face table must hold exactly 14 faces. Indices 9 to 11 are taken to be the three sheet
    // lines.
    const auto& faces = shelfArtFaces();
    ASSERT_EQ(faces.size(), 14u);
    // The x values step by 5 and the y values by half of that, rounded down: 37 + 0, 37 + 2 (from
    // 2.5), and 37 + 5.
    const QPointF firstPoints[] = {{73, 37}, {78, 39}, {83, 42}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(faces[9 + i].points[0], firstPoints[i]);
        EXPECT_EQ(faces[9 + i].fill, QColor::fromRgbF(0.62f, 0.71f, 0.57f));
    }
}

TEST(Brand, CornerRadiusAndSymbolScaleWithTheSize) {
    // The expected values are 0.26 and 0.51 of the size, so a 400 brand has a radius of 104 and a
    // 204 symbol.
    const BrandGeometry geometry = brandGeometry(40);
    EXPECT_NEAR(geometry.cornerRadius, 10.4, 1e-12);
    EXPECT_NEAR(geometry.symbolSize, 20.4, 1e-12);
    Brand brand(40);
    EXPECT_EQ(brand.size(), QSize(40, 40));

    // At 400 the radius is 104: the arc crosses the corner's diagonal 104 (1 - 1/sqrt 2) = 30.46 in.
    QImage image = transparentImage({400, 400});
    QPainter painter(&image);
    paintBrand(painter, QRectF(0, 0, 400, 400));
    painter.end();
    expectColour(image, {29, 29}, Qt::transparent, "outside the arc");
    expectColour(image, {31, 31}, Palette::brandFill(), "inside the arc");
    // The middle of the right edge is filled, but the bottom-right pixel lies outside that
    // corner's arc.
    expectColour(image, {399, 200}, Palette::brandFill(), "straight edge");
    expectColour(image, {399, 399}, Qt::transparent, "bottom right corner");

    // The symbol is drawn in the sidebar's colour inside the centred 204 x 204 square.
    QRect symbol;
    // This builds the bounding box of opaque pixels whose red and green are within 2 of the
    // sidebar colour. Blue is not compared, and `|=` grows the box by each match.
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - Palette::sidebarColor().red()) <= 2 &&
                std::abs(c.green() - Palette::sidebarColor().green()) <= 2 && c.alpha() == 255) {
                symbol |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(symbol.isEmpty()) << "no symbol drawn";
    // The origin of 98 is (400 - 204) / 2, which is the centred square.
    EXPECT_TRUE(QRect(98, 98, 204, 204).contains(symbol))
        << symbol.x() << "," << symbol.y() << " " << symbol.width() << "x" << symbol.height();
    // At least 150 pixels on one side ensures the symbol fills its square rather than being a
    // small mark.
    EXPECT_GE(std::max(symbol.width(), symbol.height()), 150);
}

TEST(FileGlyph, EachKindIsItsSymbolOnATenthOfItsColour) {
    const struct {
        Kind kind;
        const char16_t* symbol;
        QColor colour;
    } table[] = {
        {Kind::documents, u"doc.text", Palette::accent()},
        {Kind::images, u"photo", Palette::systemPurple()},
        {Kind::archives, u"archivebox", Palette::systemBrown()},
        {Kind::installers, u"shippingbox", Palette::systemBrown()},
        {Kind::media, u"play.rectangle", Palette::systemIndigo()},
        {Kind::other, u"doc", Palette::muted()},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(rawValue(row.kind)));
        EXPECT_EQ(fileGlyphSymbol(row.kind), QStringView(row.symbol));
        EXPECT_EQ(fileGlyphColor(row.kind), row.colour);

        FileGlyph glyph(row.kind);
        EXPECT_EQ(glyph.size(), QSize(34, 36));
        const QImage image = render(glyph);
        // The tile is the kind's colour at 10% alpha. The symbol drawn over it is the only thing
        // in full colour.
        QColor tile = row.colour;
        tile.setAlphaF(0.10f);
        // The pixel at (0, 0) falls outside the tile's rounded corner.
        expectColour(image, {0, 0}, Qt::transparent, "rounded corner");
        expectColour(image, {2, 18}, tile, "tile");
        expectColour(image, {33, 18}, tile, "tile's right edge");
        // The symbol is 16 x 16 in the centre, drawn in the full colour.
        int symbolPixels = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 34; ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts only if it is opaque and its colour matches exactly. The required
                // 16x16 area starts at (34 - 16) / 2 = 9 and (36 - 16) / 2 = 10.
                if (c.alpha() == 255 && c.rgb() == row.colour.rgb()) {
                    ++symbolPixels;
                    EXPECT_TRUE(QRect(9, 10, 16, 16).contains(x, y)) << x << "," << y;
                }
            }
        }
        // More than 20 matching pixels shows that a symbol was actually drawn.
        EXPECT_GT(symbolPixels, 20);
    }
}

TEST(FileGlyph, DelegatePaintingMatchesTheWidget) {
    FileGlyph glyph(Kind::media);
    const QImage widgetImage = render(glyph);
    QImage rowImage = transparentImage({100, 50});
    QPainter painter(&rowImage);
    // The glyph is painted at an offset of (20, 7) into a larger image. The copy below takes out
    // the 34x36 area at that offset.
    paintFileGlyph(painter, QRectF(QPointF(20, 7), Palette::fileGlyphFrame), Kind::media);
    painter.end();
    EXPECT_EQ(rowImage.copy(20, 7, 34, 36), widgetImage);
    // The pixel just left of the frame must stay untouched, so painting does not spill outside its
    // rect.
    EXPECT_EQ(rowImage.pixelColor(19, 20).alpha(), 0);

    // A tile the pixmap cache has dropped is drawn again.
    QPixmapCache::clear();
    QImage again = transparentImage({34, 36});
    // The same painter is reused. It can only begin on the new image because it was ended on the
    // previous one.
    painter.begin(&again);
    paintFileGlyph(painter, QRectF(QPointF(0, 0), Palette::fileGlyphFrame), Kind::media);
    painter.end();
    EXPECT_EQ(again, widgetImage);
}

TEST(Micro, ShowsItsValueInUpperCaseWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const struct {
        QString value;
        QString shown;
    } table[] = {
        {QStringLiteral("Recorded source"), QStringLiteral("RECORDED SOURCE")},
        {QStringLiteral("file info"), QStringLiteral("FILE INFO")},  // no dotted capital I
        {QStringLiteral("Straße"), QStringLiteral("STRASSE")},
        {QString(), QString()},
    };
    for (const auto& row : table) {
        // The Straße row expects "STRASSE", so the shown text can be longer than the value. The
        // empty row expects empty text.
        Micro micro(row.value);
        EXPECT_EQ(micro.text(), row.shown) << row.value.toStdString();
        EXPECT_EQ(micro.value(), row.value);
        // Plain text format keeps the label from interpreting any markup in the value.
        EXPECT_EQ(micro.textFormat(), Qt::PlainText);
    }
    // The saved default is put back so that later tests run under the original locale.
    QLocale::setDefault(saved);

    Micro micro(QStringLiteral("Added"));
    EXPECT_EQ(micro.font().pixelSize(), 10);
    EXPECT_TRUE(micro.font().bold());
    EXPECT_EQ(micro.font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(micro.font().letterSpacing(), 1.3, 1.0 / 64);  // stored in 1/64 steps
}

}  // namespace
}  // namespace tarnwick
