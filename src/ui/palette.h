// SPDX-License-Identifier: GPL-3.0-or-later
// Every colour and metric of the interface, in one place, so a view never spells out a number of its own.
// Colours are sRGB components 0..1, opaque unless noted, in a light and a dark variant of equal contrast;
// the named colours answer in the scheme in use. Metrics are logical pixels (the design's points), font
// sizes included (they become pixel sizes).
#pragma once

#include <QColor>
#include <QSize>
#include <QSizeF>

namespace tarnwick {

enum class ColorScheme { light, dark };

struct Palette {
    // The scheme every named colour answers in. Set by the window's look (GUI thread only); light until then.
    static ColorScheme scheme();
    static void setScheme(ColorScheme scheme);
    // A colour a view took from this palette in either scheme, in the scheme in use, with its own alpha;
    // any other colour unchanged. Views that keep a colour apply this when they paint.
    static QColor adapted(const QColor& colour);

    // --- The interface's own colours ---
    static const QColor& ink();           // default text and icon colour; hero titles
    static const QColor& muted();         // secondary texts, header bar, toolbar, action bar, "Other" glyphs
    static const QColor& paper();         // background of the main area and of the file list
    static const QColor& sidebarColor();  // sidebar background; the symbol inside the brand mark
    static const QColor& accent();        // control tint, hero captions, empty-state icons, document glyphs
    // Fills that carry white text: a selected row, the prominent button, the selection. The light scheme's
    // accent; in the dark one deeper than the accent, which has to read as text on dark paper.
    static const QColor& accentFill();
    // The background of dialogs and sheets: set apart from the paper of the list they cover.
    static const QColor& sheet();
    // The translucent layer of side panels (the inspector) over the paper.
    static QColor panelLayer();

    // The desktop has no standard purple, brown or indigo: purple and brown are the GNOME palette's
    // (#9141ac, #986a44), indigo is our own (#5957cc); each reads well on a 10 % tile of itself.
    static const QColor& systemPurple();
    static const QColor& systemBrown();
    static const QColor& systemIndigo();

    static const QColor& heroBand();   // the band under the header that names the section
    static const QColor& brandFill();  // the rounded square of the product mark

    // --- Artwork metrics ---
    static constexpr QSizeF fileGlyphFrame{34, 36};
    static constexpr qreal fileGlyphRadius = 8;
    static constexpr int fileGlyphSymbolSize = 16;
    static constexpr qreal fileGlyphFillOpacity = 0.10;
    // A tile over dark paper needs more of its colour to show the same.
    static constexpr qreal fileGlyphFillOpacityDark = 0.15;

    static constexpr int microFontSize = 10;
    static constexpr qreal microTracking = 1.3;

    static constexpr qreal brandRadiusRatio = 0.26;
    static constexpr qreal brandSymbolRatio = 0.51;
    static constexpr qreal brandSize = 40;  // the sidebar and the settings panel both use this size

    static constexpr QSizeF shelfArtDesign{184, 108};
    static constexpr QSizeF shelfArtHeroFrame{165, 93};

    // --- Window metrics ---
    // Views add the sizes, paddings and opacities they use here, grouped by view, as they arrive.

    // --- File area, provenance inspector and activity ---
    // Named text styles, as pixel sizes.
    static constexpr int captionTextSize = 11;
    static constexpr int calloutTextSize = 12;
    static constexpr int bodyTextSize = 13;  // also the headline's size, semibold
    static constexpr int largeTitleTextSize = 26;
    // The secondary level of the current text colour.
    static constexpr qreal secondaryTextOpacity = 0.55;
    // ... and on the accent fill of a selected row.
    static constexpr qreal selectedSecondaryTextOpacity = 0.8;
    static constexpr qreal panelWhiteOpacity = 0.5;
    static constexpr qreal panelWhiteOpacityDark = 0.04;
    static constexpr int smallSymbolSize = 14;  // toolbar buttons, the matching-content mark, close buttons
    static constexpr int emptyStateSymbolSize = largeTitleTextSize + 6;
    static constexpr qreal searchPlaceholderOpacity = 0.8;  // of muted

    static constexpr int fileToolbarHeight = 45;
    static constexpr int fileToolbarPadding = 25;
    static constexpr int fileToolbarSpacing = 8;
    static constexpr int fileToolbarDividerHeight = 17;
    // The age filter: a plain choice with a symbol, its text and a chevron.
    static constexpr int plainChoicePadding = 4;
    static constexpr int plainChoiceSpacing = 5;
    static constexpr int plainChoiceChevronSize = 10;
    // Below this width the search field would be too narrow to type in: the duplicates toolbar then
    // shows Select Extra Copies by its symbol alone.
    static constexpr int searchFieldRoom = 150;
    static constexpr int actionBarHeight = 51;
    static constexpr int actionBarPadding = 22;
    // The prominent (filled, tinted) "File by type…" button.
    static constexpr qreal prominentButtonRadius = 5;
    static constexpr int prominentButtonPaddingV = 4;
    static constexpr int prominentButtonPaddingH = 12;
    static constexpr int prominentButtonPressedDarkness = 120;  // QColor::darker's factor
    static constexpr qreal prominentButtonDisabledOpacity = 0.4;
    static constexpr int emptyStateSpacing = 9;
    static constexpr int activityEmptySpacing = 10;

    // One row of the file list or of the activity list; every row has the same height, so a list of
    // 100,000 rows lays out without measuring them.
    static constexpr int listInset = 10;  // the inset list's margin on both sides
    static constexpr int listRowPadding = 5;
    static constexpr int listRowHeight = 36 + 2 * 5;  // the glyph's frame and the padding
    static constexpr int listRowSpacing = 12;
    static constexpr int listRowTextSpacing = 3;
    static constexpr int listRowInnerPadding = 8;  // between the selection's edge and the row's content
    static constexpr qreal listSelectionRadius = 6;
    static constexpr qreal listInactiveSelectionOpacity = 0.16;  // accent, while the list has no focus
    static constexpr qreal listFocusRingOpacity = 0.5;           // accent, round the keyboard's row
    static constexpr int groupHeaderBelow = 6;  // below a duplicate group's header text
    // The "Kept" mark on the row that Select Extra Copies leaves unselected: caption text in a pill
    // of the accent at low opacity.
    static constexpr int keptMarkPaddingH = 6;
    static constexpr int keptMarkPaddingV = 2;
    static constexpr qreal keptMarkFillOpacity = 0.14;
    static constexpr qreal keptMarkSelectedFillOpacity = 0.25;  // white, on a selected row's accent
    static constexpr QSize undoButtonSize{64, 26};

    static constexpr int inspectorWidth = 230;
    static constexpr int inspectorHeaderPadding = 14;
    static constexpr int inspectorCloseSize = 20;
    static constexpr int inspectorDetailsPadding = 15;
    static constexpr int inspectorDetailsSpacing = 11;
    static constexpr int inspectorAddedPadding = 7;
    static constexpr int inspectorSourceLines = 3;
    static constexpr int inspectorCloseSpacing = 4;  // between the title and the close button

    // ===== Window frame, sidebar, header bar, hero band, settings sheet =====
    // The text styles above, and the second-level title.
    static constexpr int title2FontSize = 17;
    static constexpr int symbolSize = 16;         // symbols beside body text
    static constexpr int captionSymbolSize = 13;  // symbols beside caption text
    static constexpr int stackSpacing = 8;        // a row's spacing where none is given

    // Hairlines between the header, the hero band and the content: ink at 12 %.
    static QColor divider();
    // The keyboard focus ring of the window's plain buttons: the accent at 70 %.
    static QColor focusRing();
    static QColor focusRingOnDark() { return QColor::fromRgbF(1, 1, 1, 0.7f); }
    static constexpr qreal focusRingWidth = 1.5;
    static constexpr qreal focusRingRadius = 5;

    static constexpr QSize windowDefaultSize{1050, 660};
    static constexpr QSize windowMinimumSize{875, 555};

    static constexpr int sidebarWidth = 188;
    static constexpr int sidebarPaddingH = 13;
    static constexpr int sidebarPaddingTop = 18;
    static constexpr int sidebarPaddingBottom = 12;
    static constexpr int sidebarFontSize = 13;    // medium
    static constexpr int brandNameFontSize = 16;  // semibold
    static constexpr int brandSpacing = 10;
    static constexpr int brandBelow = 36;
    static constexpr qreal sidebarCaptionOpacity = 0.62;
    static constexpr int sidebarCaptionInset = 10;
    static constexpr int sidebarCaptionBelow = 10;
    static constexpr int sectionRowHeight = 37;
    static constexpr int sectionRowPadding = 11;
    static constexpr int sectionRowSpacing = 11;
    static constexpr int sectionSymbolFrame = 18;
    static constexpr qreal sectionRowRadius = 8;
    static constexpr int sectionRowBelow = 3;
    static constexpr qreal sectionRowSelectedOpacity = 0.14;
    static constexpr qreal sectionCountOpacity = 0.8;
    static constexpr int sampleCardSpacing = 8;
    static constexpr int sampleCardPadding = 11;
    static constexpr qreal sampleCardRadius = 9;
    static constexpr qreal sampleCardFillOpacity = 0.07;
    static constexpr qreal sampleCardTextOpacity = 0.74;
    static constexpr int sampleCardBelow = 10;
    static constexpr int sidebarButtonPadding = 10;
    static constexpr qreal sidebarSeparatorOpacity = 0.14;
    static constexpr int sidebarSeparatorPadding = 8;

    static constexpr int headerHeight = 45;
    static constexpr int headerPaddingH = 26;
    static constexpr int spinnerSize = 16;

    static constexpr int heroPaddingH = 26;
    static constexpr int heroPaddingV = 10;
    static constexpr int heroStackSpacing = 6;
    static constexpr int heroTitleFontSize = 34;  // serif, semibold

    static constexpr int settingsWidth = 490;
    static constexpr int settingsInset = 25;
    static constexpr int settingsSpacing = 14;
};

}  // namespace tarnwick
