// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/provenance_inspector.h"

#include "records/entry.h"
#include "ui/art/file_glyph.h"
#include "ui/art/micro.h"
#include "ui/art/symbols.h"
#include "ui/display_text.h"
#include "ui/files/file_actions.h"
#include "ui/files/source_address.h"
#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/view_state.h"
#include "ui/widgets/accessible_buttons.h"
#include "ui/widgets/symbol_label.h"
#include "ui/widgets/view_parts.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tarnwick {

namespace {

// The start edge of a right-to-left panel is its right: text there lines up with it whatever its own
// direction (an address reads left to right in every language).
Qt::Alignment startAlignment(Qt::LayoutDirection direction) {
    // Qt mirrors AlignLeft and AlignRight in a right-to-left widget unless AlignAbsolute is set,
    // so with it these flags mean the screen's left or right edge, and the start edge is chosen
    // here explicitly.
    return direction == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                        : Qt::AlignLeft | Qt::AlignAbsolute;
}

// A label's own text direction decides its alignment: an English text would stay at the left of a
// mirrored panel. Every label of the panel starts at the panel's start edge instead.
void alignToStart(QWidget* root) {
    // findChildren searches recursively, so labels nested in inner widgets such as the
    // matching-content row are reached too; only labels that exist when this runs are aligned, so
    // it is called after the panel is filled.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Only the horizontal flags are replaced; the label's vertical alignment is kept as it
        // was.
        const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
        label->setAlignment(startAlignment(root->layoutDirection()) | vertical);
    }
}

// Lays `text` out breaking anywhere at `width`; stops counting after `limit` lines.
int wrappedLines(const QString& text, const QFont& font, int width, int limit, QTextLayout* keep = nullptr,
                 Qt::Alignment alignment = Qt::AlignLeft) {
    // When `keep` is given, the caller's layout is refilled with this text and font, so the lines
    // it paints are the ones measured here; `local` serves callers that only count.
    QTextLayout local(text, font);
    QTextLayout& layout = keep ? *keep : local;
    if (keep) {
        layout.setText(text);
        layout.setFont(font);
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setAlignment(alignment);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    qreal y = 0;
    // Up to `limit + 1` lines are created, so a caller comparing the result with `limit` can tell
    // an overflow without laying out the rest: with `limit` 3, a text needing 5 lines returns 4.
    while (lines <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A widget not yet laid out can report a width of zero; the line width is kept at least 1
        // pixel.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        // Lines are stacked by their own heights; their positions only matter when the layout is
        // kept and drawn.
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// A widget that paints white at the panel's opacity behind its children.
class WhiteLayer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // The scroll area's viewport does not fill its background, so this layer gives the details
        // the panel's colour.
        QPainter(this).fillRect(rect(), Palette::panelLayer());
    }
};

}  // namespace

QString elideAddressLines(const QString& address, const QFont& font, int width, int maxLines) {
    // Each shortened candidate is laid out at `width` and accepted when it takes at most
    // `maxLines` lines; the early stop in `wrappedLines` keeps each test short.
    return elideAddress(
        address, [&](const QString& text) { return wrappedLines(text, font, width, maxLines) <= maxLines; });
}

SourceLink::SourceLink(const QString& text, const QUrl& target, QWidget* parent)
    : QAbstractButton(parent), target_(target) {
    installButtonAccessibility();
    setText(text);
    setAccessibleName(text);
    // A tooltip that looks like markup would be read as rich text; this one is always the literal address.
    setToolTip(Qt::convertFromPlainText(text));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont font = styledFont(TextStyle::caption);
    font.setUnderline(true);
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width, the layout asks how tall the link must be at a given width, so it
    // grows from one line up to its line limit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The click opens `target_`, never the shown text, so shortening the address cannot change
    // where the link leads.
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(target_); });
}

QString SourceLink::shownText() const {
    // Shortened at the current width with the same line limit as `heightForWidth`, so what is
    // painted matches the height the layout gave.
    return elideAddressLines(text(), font(), width(), Palette::inspectorSourceLines);
}

int SourceLink::heightForWidth(int width) const {
    // The address is shortened for this width first and then its lines are counted, so the height
    // follows the shortened text rather than the full address.
    const int lines = wrappedLines(elideAddressLines(text(), font(), width, Palette::inspectorSourceLines),
                                   font(), width, Palette::inspectorSourceLines);
    // At least one line tall; for example, 3 lines at a line spacing of 15 pixels give 45 pixels.
    return std::max(1, lines) * QFontMetrics(font()).lineSpacing();
}

QSize SourceLink::sizeHint() const {
    // The preferred width is the whole address on one line, and the height is asked for that
    // width; `std::max` keeps an empty text from asking for width zero.
    const int width = QFontMetrics(font()).horizontalAdvance(text());
    return {width, heightForWidth(std::max(1, width))};
}

QSize SourceLink::minimumSizeHint() const {
    // Four average characters wide and one line tall, so the panel may squeeze the link while
    // shortening keeps some of it visible.
    return {QFontMetrics(font()).averageCharWidth() * 4, QFontMetrics(font()).lineSpacing()};
}

void SourceLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QTextLayout layout;
    // The layout is passed in so the lines wrapped here are the ones drawn, aligned to the panel's
    // start edge.
    wrappedLines(shownText(), font(), width(), Palette::inspectorSourceLines, &layout,
                 startAlignment(layoutDirection()));
    painter.setPen(Palette::accent());
    layout.draw(&painter, QPointF(0, 0));
    if (hasFocus()) {
        // The button paints itself, so it draws its own focus ring; the rectangle is shrunk by one
        // pixel so its right and bottom edges fall inside the widget.
        painter.setPen(withOpacity(Palette::accent(), Palette::listFocusRingOpacity));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

SelectableText::SelectableText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaks between words where it can, and inside a word only when one word is wider than the
    // panel, as with long file names without spaces.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // No document margin, so the name lines up with the labels around it and `heightForWidth`
    // measures only the text.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Every background layer is made transparent so the panel's own colour shows behind the name.
    setStyleSheet(QStringLiteral("background: transparent"));
    setPlainText(text);
    alignToLayout();
    // The vertical policy is fixed: the height is set by `resizeEvent`, not by the layout
    // stretching the widget.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SelectableText::heightForWidth(int width) const {
    // The height is measured on a copy of the document so the visible document's layout is left
    // untouched, using the widget's current font, such as the headline font set after
    // construction.
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    measure->setTextWidth(width);
    // Rounded up so a fractional height such as 37.2 becomes 38 and the last line is not clipped.
    return static_cast<int>(std::ceil(measure->size().height()));
}

QSize SelectableText::sizeHint() const {
    return {width(), heightForWidth(width())};
}

QSize SelectableText::minimumSizeHint() const {
    // A fixed 40-pixel minimum width and one line of height.
    return {40, QFontMetrics(font()).lineSpacing()};
}

void SelectableText::alignToLayout() {
    QTextOption option = document()->defaultTextOption();
    // The alignment lives in the document's default text option, which the text's paragraphs
    // follow.
    option.setAlignment(startAlignment(layoutDirection()));
    document()->setDefaultTextOption(option);
}

void SelectableText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // A direction that changes later, for example one inherited from a parent, moves the text to
    // the new start edge.
    if (event->type() == QEvent::LayoutDirectionChange) alignToLayout();
}

void SelectableText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // The height is recomputed for each new width. `setFixedHeight` resizes the widget and calls
    // this again, and the loop stops because the second time the height already matches;
    // `updateGeometry` tells the layout about the new size.
    const int wanted = heightForWidth(width());
    if (wanted != height()) {
        setFixedHeight(wanted);
        updateGeometry();
    }
}

ProvenanceInspector::ProvenanceInspector(Workspace& w, ViewState& view, QWidget* parent)
    : QWidget(parent), w_(w), view_(view) {
    // The width is fixed, so the room for the title and the wrapping of the details depend only on
    // `Palette::inspectorWidth`.
    setFixedWidth(Palette::inspectorWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    const int pad = Palette::inspectorHeaderPadding;
    header->setContentsMargins(pad, pad, pad, pad);
    auto* title = textLabel(QCoreApplication::translate("ProvenanceInspector", "File Provenance Inspector"),
                            styledFont(TextStyle::headline), this);
    setTextColor(title, Palette::ink());
    // One line: the title is the panel's name, not a paragraph. Where the system font runs wide (DejaVu
    // fills the panel's 230 points), the title steps down a little rather than wrap.
    title->setWordWrap(false);
    // The title's room is the panel width minus the padding on both sides, 4 pixels and the close
    // button.
    const int titleRoom = Palette::inspectorWidth - 2 * pad - 4 - Palette::inspectorCloseSize;
    QFont titleFont = title->font();
    // Shrinks one pixel at a time until the title fits, but never below the caption size, where it
    // stays even if still too wide.
    while (QFontMetrics(titleFont).horizontalAdvance(title->text()) > titleRoom &&
           titleFont.pixelSize() > Palette::captionTextSize)
        titleFont.setPixelSize(titleFont.pixelSize() - 1);
    title->setFont(titleFont);
    title->setAlignment(startAlignment(layoutDirection()) | (title->alignment() & Qt::AlignVertical_Mask));
    header->addWidget(title, 1, Qt::AlignTop);
    header->addSpacing(Palette::inspectorCloseSpacing);
    auto* close = new QToolButton(this);
    close->setFixedSize(Palette::inspectorCloseSize, Palette::inspectorCloseSize);
    close->setObjectName(QStringLiteral("inspectorClose"));
    close->setAutoRaise(true);
    close->setIcon(symbolIcon(u"xmark", Palette::muted(), Palette::smallSymbolSize));
    close->setAccessibleName(QCoreApplication::translate("ProvenanceInspector", "Close inspector"));
    close->setToolTip(close->accessibleName());
    header->addWidget(close, 0, Qt::AlignTop);
    // Records an explicit choice; by `shown`, that choice outweighs the one-file default until it
    // changes.
    connect(close, &QToolButton::clicked, this, [this] { view_.setInspectorOverride(false); });
    column->addLayout(header);
    column->addWidget(divider(this));

    // Page 0 is the instruction and page 1 the details; `refresh` switches by these indices, so
    // the order of `addWidget` calls matters.
    body_ = new QStackedWidget(this);
    auto* instructionPage = new QWidget(body_);
    auto* instructionColumn = new QVBoxLayout(instructionPage);
    instructionColumn->setContentsMargins(pad, pad, pad, pad);
    instruction_ = textLabel(QString(), styledFont(TextStyle::callout), instructionPage);
    instruction_->setObjectName(QStringLiteral("inspectorInstruction"));
    setTextColor(instruction_, Palette::muted());
    instruction_->setAlignment(startAlignment(layoutDirection()) |
                               (instruction_->alignment() & Qt::AlignVertical_Mask));
    instructionColumn->addWidget(instruction_);
    instructionColumn->addStretch(1);
    body_->addWidget(instructionPage);

    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("inspectorDetails"));
    // The details take the keyboard for scrolling; a screen reader announces them by this name.
    scroll_->setAccessibleName(QCoreApplication::translate("ProvenanceInspector", "File details"));
    // The details widget takes the viewport's width and horizontal scrolling is off, so long names
    // and addresses wrap instead of scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    // The reveal button stays in view under the scrolling details: with a content twin and a few
    // sources the details outgrow a window of the default size.
    auto* detailsPage = new QWidget(body_);
    auto* detailsColumn = new QVBoxLayout(detailsPage);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->setSpacing(0);
    detailsColumn->addWidget(scroll_, 1);
    detailsColumn->addWidget(divider(detailsPage));
    auto* footer = new QHBoxLayout;
    const int detailsPad = Palette::inspectorDetailsPadding;
    footer->setContentsMargins(detailsPad, Palette::inspectorDetailsSpacing, detailsPad, detailsPad);
    reveal_ = new QPushButton(QCoreApplication::translate("ProvenanceInspector", "Show in File Manager"),
                              detailsPage);
    reveal_->setObjectName(QStringLiteral("inspectorReveal"));
    connect(reveal_, &QPushButton::clicked, this, [this] {
        // `shownUrl_` is empty while the instruction page shows, so a click then does nothing.
        if (shownUrl_) revealInFileManager(*shownUrl_);
    });
    footer->addWidget(reveal_, 0, Qt::AlignLeft);
    detailsColumn->addLayout(footer);
    body_->addWidget(detailsPage);
    column->addWidget(body_, 1);

    // A rescan can change the selected file's data without changing the selection, so row changes
    // rebuild the details too; the first call fills the panel for the current state.
    connect(&w_, &Workspace::selectionChanged, this, &ProvenanceInspector::refresh);
    connect(&w_, &Workspace::rowsChanged, this, &ProvenanceInspector::refresh);
    refresh();
}

bool ProvenanceInspector::shown(const Workspace& w, const ViewState& view) {
    // For example, two selected files and no explicit choice give false; an explicit true shows
    // the panel even then, with its several-files line.
    return view.inspectorOverride().value_or(w.selection().size() == 1);
}

QString ProvenanceInspector::severalText() {
    return QCoreApplication::translate("ProvenanceInspector",
                                       "Multiple files selected. Select one to inspect its recorded source.");
}

QString ProvenanceInspector::selectText() {
    return QCoreApplication::translate("ProvenanceInspector",
                                       "Select a file in the list to see where it came from.");
}

void ProvenanceInspector::refresh() {
    if (w_.selection().size() == 1) {
        const EntryList chosen = w_.selectedEntries();
        // A selection of one can yield no entry; it then falls through and, since the count is
        // below 2, shows the select-a-file line.
        if (!chosen.empty()) {
            QWidget* old = scroll_->takeWidget();
            // `takeWidget` hands back the old details; `deleteLater` defers their deletion until
            // control returns to the event loop rather than destroying them during this call.
            if (old) old->deleteLater();
            scroll_->setWidget(makeDetails(chosen.front()));
            shownUrl_ = chosen.front().url;
            body_->setCurrentIndex(1);
            return;
        }
    }
    // Two or more selected files get the several-files line; none, or one without an entry, gets
    // the select-a-file line.
    instruction_->setText(w_.selection().size() >= 2 ? severalText() : selectText());
    body_->setCurrentIndex(0);
    shownUrl_.reset();
    // The old details are dropped so no stale file stays behind the instruction page.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
}

QWidget* ProvenanceInspector::makeDetails(const Entry& entry) {
    auto* details = new WhiteLayer;
    // Later labels take `details->font()`, so they share this caption font.
    details->setFont(styledFont(TextStyle::caption));
    auto* column = new QVBoxLayout(details);
    const int pad = Palette::inspectorDetailsPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(Palette::inspectorDetailsSpacing);

    column->addWidget(new FileGlyph(entry.kind, details), 0, Qt::AlignLeft);
    const QString fileName = displayName(entry.url);
    auto* name = new SelectableText(fileName, details);
    name->setObjectName(QStringLiteral("inspectorName"));
    name->setFont(styledFont(TextStyle::headline));
    name->setAccessibleName(fileName);
    column->addWidget(name);
    auto* kindName = textLabel(kindTitle(entry.kind), styledFont(TextStyle::callout), details);
    kindName->setObjectName(QStringLiteral("inspectorKind"));
    column->addWidget(kindName);
    column->addWidget(divider(details));
    column->addWidget(
        new Micro(QCoreApplication::translate("ProvenanceInspector", "Recorded source"), details));
    // "Unknown" shows only when no origin was recorded at all.
    if (entry.origins.empty()) {
        auto* unknown = textLabel(QCoreApplication::translate("ProvenanceInspector", "Unknown"),
                                  details->font(), details);
        unknown->setObjectName(QStringLiteral("inspectorUnknown"));
        setTextColor(unknown, Palette::muted());
        column->addWidget(unknown);
    }
    // `sourceAddresses` leaves out addresses that cannot be opened; each remaining one becomes a
    // link, in recorded order.
    for (const SourceAddress& source : sourceAddresses(entry)) {
        auto* link = new SourceLink(source.text, source.target, details);
        link->setObjectName(QStringLiteral("inspectorSource"));
        column->addWidget(link);
    }
    auto* added = new Micro(QCoreApplication::translate("ProvenanceInspector", "Added"), details);
    // The extra top margin sets "Added" apart from the last source link.
    added->setContentsMargins(0, Palette::inspectorAddedPadding, 0, 0);
    column->addWidget(added);
    auto* arrival = textLabel(dateText(entry.arrived), details->font(), details);
    arrival->setObjectName(QStringLiteral("inspectorArrival"));
    column->addWidget(arrival);
    // The content-twin section is added only when the workspace reports a duplicate for this
    // entry.
    if (w_.isDuplicate(entry)) {
        column->addWidget(divider(details));
        auto* matching = new QWidget(details);
        matching->setObjectName(QStringLiteral("inspectorMatching"));
        auto* row = new QHBoxLayout(matching);
        row->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(matching);
        setSymbolPixmap(icon, u"square.on.square", Palette::ink(), Palette::smallSymbolSize);
        row->addWidget(icon);
        row->addWidget(textLabel(QCoreApplication::translate("ProvenanceInspector", "Matching content"),
                                 details->font(), matching),
                       1);
        column->addWidget(matching);
        auto* twin = textLabel(
            QCoreApplication::translate("ProvenanceInspector",
                                        "Another file has the same size and full SHA-256 hash. Review both "
                                        "copies before filing."),
            details->font(), details);
        setTextColor(twin, Palette::muted());
        column->addWidget(twin);
    }
    column->addStretch(1);
    // Runs last, once every label of the details exists.
    alignToStart(details);
    return details;
}

void ProvenanceInspector::paintEvent(QPaintEvent*) {
    // The inspector paints the same panel layer as the details behind its header and instruction
    // page.
    QPainter(this).fillRect(rect(), Palette::panelLayer());
}

}  // namespace tarnwick
