// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/file_area.h"

#include "ui/art/symbols.h"
#include "ui/files/file_actions.h"
#include "ui/files/file_list_model.h"
#include "ui/files/file_row_delegate.h"
#include "ui/files/provenance_inspector.h"
#include "ui/files/source_address.h"
#include "ui/palette.h"
#include "ui/rules/rule_texts.h"
#include "ui/text_style.h"
#include "ui/view_state.h"
#include "ui/widgets/plain_choice.h"
#include "ui/widgets/symbol_label.h"
#include "ui/widgets/view_parts.h"
#include "ui/window/section_labels.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnwick {

namespace {

// The button runs the action and is enabled exactly when it is.
void bindToAction(QAbstractButton* button, QAction* action) {
    // A click fires the action, so the button keeps no state of its own and the action's handler
    // is the only place the work happens.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    // QAction::changed is emitted for any change to the action, including its enabled state, so
    // the button copies the flag each time; with the button as context object the connection ends
    // when the button is destroyed.
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
    // The changed signal only reports later changes, so the current state is copied once here.
    button->setEnabled(action->isEnabled());
}

// A flat toolbar button that takes focus only through Tab, so clicking it leaves the keyboard in
// the search field or the list, drawn in the muted text colour.
QToolButton* plainButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    setTextColor(button, Palette::muted());
    return button;
}

}  // namespace

FileListView::FileListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("fileList"));
    setAccessibleName(QCoreApplication::translate("FileArea", "Files"));
    // Every row has one height, so the view measures a single row; the dataChanged override below
    // relies on sizes never changing.
    setUniformItemSizes(true);
    // Ctrl and Shift clicks extend the selection, which FileArea mirrors into the workspace.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Right clicks emit customContextMenuRequested, which FileArea connects to showContextMenu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows can be dragged out to a file manager, a mail or a chat as the files they show.
    setDragEnabled(true);
    // Rows can be dragged out but nothing can be dropped onto the list.
    setDragDropMode(QAbstractItemView::DragOnly);
    // Dragged files are copied, so the originals stay where the workspace lists them.
    setDefaultDropAction(Qt::CopyAction);
    setFrameShape(QFrame::NoFrame);
    // Mouse moves reach the view even with no button held.
    setMouseTracking(true);
    // The list draws no background: the area's paper shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // A transparent Base colour keeps the view from painting its own background over the area's
    // paper.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

// Only a bare Delete is taken over: with Shift or any other modifier the key goes to QListView as
// usual.
void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deletePressed();
        // The event is accepted so that neither QListView nor a parent widget handles the key as
        // well.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void FileListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // QListView lays every row out again on any change of data, in case a size changed, and the item
    // view measures the change row by row; the rows here all have one fixed height and the list edits
    // nothing, so a change of many rows (the Kept marks of 40,000) only needs the rows on screen painted.
    constexpr int manyRows = 64;
    // The base call is QAbstractItemView's, not QListView's, so even small changes skip the
    // relayout. For example, rows 0 to 63 give 63, which is under 64 and takes this path; rows 0
    // to 64 give 64 and only repaint.
    if (bottomRight.row() - topLeft.row() < manyRows) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Repainting the viewport redraws just the rows on screen, which is all a data change can
    // affect while row heights are fixed.
    viewport()->update();
    // Screen readers still learn which range changed, as they would have from the skipped base
    // handler.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void FileListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // A selection of thousands of ranges (Select Extra Copies over many groups) would have its region
    // built rectangle by rectangle; repainting the rows on screen costs less.
    constexpr qsizetype manyRanges = 64;
    // The sizes count ranges, not rows: 40 selected ranges plus 30 deselected make 70, which is
    // over 64, so the whole viewport repaints instead.
    if (selected.size() + deselected.size() <= manyRanges) {
        QListView::selectionChanged(selected, deselected);
        return;
    }
    viewport()->update();
    if (QAccessible::isActive()) {
        // One SelectionWithin event replaces the per-item notices the base class would have sent.
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

FileArea::FileArea(Workspace& w, ViewState& view, QWidget* parent) : QWidget(parent), w_(w), view_(view) {
    setObjectName(QStringLiteral("fileArea"));
    // The window's paper (the application palette's window colour) behind everything.
    setAutoFillBackground(true);

    // The model first: on a search change it must hold the new rows before the selection is pruned.
    model_ = new FileListModel(w_, view_, this);
    // The delegate is parented to the list, so it is destroyed along with it.
    list_ = new FileListView(this);
    list_->setItemDelegate(new FileRowDelegate(list_));
    list_->setModel(model_);

    // The toolbar's and the action bar's buttons run these.
    makeFilingActions();
    // makeFilingActions has already run because makeToolbar reads selectExtraCopies_'s text and
    // shortcut, makeActionBar binds buttons to the three filing actions, and the Delete connection
    // below needs trashAction_.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    column->addWidget(divider(this));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    content_ = new QStackedWidget(this);
    // The list must stay at index 0 and the empty state at index 1, because updateContent switches
    // to the empty page by that index.
    content_->addWidget(list_);
    content_->addWidget(makeEmptyState());
    // The stretch gives all spare width to the list or empty state; the inspector column keeps its
    // own size.
    row->addWidget(content_, 1);
    // The divider and the inspector share one column widget, so updateInspector can hide or show
    // both with one call.
    inspectorColumn_ = new QWidget(this);
    auto* inspectorRow = new QHBoxLayout(inspectorColumn_);
    inspectorRow->setContentsMargins(0, 0, 0, 0);
    inspectorRow->setSpacing(0);
    inspectorRow->addWidget(divider(inspectorColumn_, Qt::Vertical));
    inspector_ = new ProvenanceInspector(w_, view_, inspectorColumn_);
    inspector_->setObjectName(QStringLiteral("inspector"));
    inspectorRow->addWidget(inspector_);
    row->addWidget(inspectorColumn_);
    column->addLayout(row, 1);

    column->addWidget(divider(this));
    column->addWidget(makeActionBar());

    // During a reset the view clears its selection; with syncing_ set, selectionToWorkspace
    // ignores that, so the workspace selection survives the rebuild.
    connect(model_, &FileListModel::modelAboutToBeReset, this, [this] { syncing_ = true; });
    // The order matters. restoreCurrent puts the current index back first, so selectRows keeps it
    // if that row is selected and otherwise moves it to the first selected row. Only then are the
    // empty state and the Select Extra Copies action brought up to date with the new rows.
    connect(model_, &FileListModel::rebuilt, this, [this] {
        syncing_ = false;
        restoreCurrent();
        selectionFromWorkspace();
        updateContent();
        updateSelectExtraCopies();
    });
    // The current row and its file are recorded on every move, so the position survives the next
    // reset.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FileArea::rememberCurrent);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileArea::selectionToWorkspace);
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        // entry returns null for a group header, so activating a header opens nothing.
        if (const Entry* e = model_->entry(index.row())) openWithDefaultApplication(e->url);
    });
    // QAction::trigger does nothing on a disabled action, so Delete is inert while there is no
    // selection, during a scan or while acting.
    connect(list_, &FileListView::deletePressed, trashAction_, &QAction::trigger);
    connect(list_, &QWidget::customContextMenuRequested, this, &FileArea::showContextMenu);

    connect(&w_, &Workspace::selectionChanged, this, [this] {
        // When FileArea itself pushed the selection, syncing_ is set and the list already shows
        // it, so writing it back is skipped; the other views still update.
        if (!syncing_) selectionFromWorkspace();
        updateInspector();
        updateActionBar();
        updateFilingActions();
    });
    connect(&w_, &Workspace::queryChanged, this, &FileArea::updateToolbar);
    connect(&w_, &Workspace::ageFilterChanged, this, &FileArea::updateToolbar);
    connect(&w_, &Workspace::sectionChanged, this, &FileArea::updateToolbar);
    connect(&w_, &Workspace::actingChanged, this, &FileArea::updateFilingActions);
    // Scanning decides both whether filing is allowed and whether an empty list reads as "Reading
    // folder".
    connect(&w_, &Workspace::scanningChanged, this, [this] {
        updateFilingActions();
        updateContent();
    });
    connect(&view_, &ViewState::inspectorOverrideChanged, this, &FileArea::updateInspector);
    connect(&view_, &ViewState::sortOrderChanged, this, &FileArea::updateToolbar);

    // Signals only report later changes, so every part is brought up to date once here.
    // setUpKeyboard comes first because it needs the toolbar and action bar already built.
    setUpKeyboard();
    selectionFromWorkspace();
    updateContent();
    updateToolbar();
    updateInspector();
    updateActionBar();
    updateFilingActions();
    updateSelectExtraCopies();
}

void FileArea::setUpKeyboard() {
    // Tab follows the screen: the toolbar from left to right, the list, then the action bar.
    QWidget* order[] = {search_, clear_, sort_, age_, selectExtraButton_, inspectorButton_, list_};
    // Each call links one neighbour to the next: search to clear, clear to sort, and so on through
    // to the list.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    QWidget* previous = list_;
    // The action bar is found by the object name makeActionBar gave it; its buttons are chained
    // after the list.
    for (QAbstractButton* button :
         findChild<QWidget*>(QStringLiteral("actionBar"))->findChildren<QAbstractButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    // As a WidgetShortcut, Escape counts only while the search field has focus. Clearing the query
    // reaches the field through queryChanged and updateToolbar.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), search_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, this, [this] { w_.setQuery(QString()); });
    // In the search field Ctrl+A selects its text; anywhere else in the area it selects every file shown.
    auto* all =
        new QShortcut(QKeySequence::SelectAll, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(all, &QShortcut::activated, list_, &QListView::selectAll);

    // However a confirmation closes, the keyboard goes back to the list it was asked from.
    connect(&w_, &Workspace::filingChanged, this, [this] {
        // Focus returns only if the area is still on screen and the list page is showing, not the
        // empty state.
        if (!w_.filing() && isVisible() && content_->currentWidget() == list_)
            list_->setFocus(Qt::OtherFocusReason);
    });
}

void FileArea::rememberCurrent() {
    const QModelIndex current = list_->currentIndex();
    // While the model resets there is no current index; the values from before are kept so
    // restoreCurrent can use them.
    if (!current.isValid()) return;
    currentRow_ = current.row();
    const Entry* e = model_->entry(current.row());
    // A group header has no entry, so only its row is remembered.
    currentUrl_ = e ? std::optional(e->url) : std::nullopt;
}

void FileArea::restoreCurrent() {
    // Nothing is restored if no row was ever current or the new list is empty.
    if (currentRow_ < 0 || model_->rowCount() == 0) return;
    std::optional<int> row = currentUrl_ ? model_->rowOf(*currentUrl_) : std::nullopt;
    if (!row) {
        // The file has gone (filed, trashed, hidden by the search): the row now at its place, or the
        // last one; a group's header hands on to its first file.
        row = std::min(currentRow_, model_->rowCount() - 1);
        // If that row is a header and a file follows it, the file takes its place; on the last
        // row, entry(row + 1) is out of range and returns null, so the row stays.
        if (!model_->entry(*row) && model_->entry(*row + 1)) ++*row;
    }
    // NoUpdate moves only the keyboard's place, leaving the selection to selectionFromWorkspace.
    list_->selectionModel()->setCurrentIndex(model_->index(*row), QItemSelectionModel::NoUpdate);
}

QWidget* FileArea::makeToolbar() {
    auto* bar = new QWidget(this);
    // The toolbar is kept so fitToolbar can compare its width with what its contents need.
    toolbar_ = bar;
    bar->setObjectName(QStringLiteral("fileToolbar"));
    bar->setFixedHeight(Palette::fileToolbarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Palette::fileToolbarPadding, 0, Palette::fileToolbarPadding, 0);
    row->setSpacing(Palette::fileToolbarSpacing);

    auto* glass = new QLabel(bar);
    setSymbolPixmap(glass, u"magnifyingglass", Palette::muted(), Palette::symbolSize);
    row->addWidget(glass);

    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("search"));
    search_->setAccessibleName(QCoreApplication::translate("FileArea", "Search names or sources"));
    search_->setPlaceholderText(QCoreApplication::translate("FileArea", "Search names or sources"));
    search_->setFrame(false);
    search_->setFont(styledFont(TextStyle::body));
    QPalette palette = search_->palette();
    // A transparent base lets the toolbar show through the field, which has no frame.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText,
                     withOpacity(Palette::muted(), Palette::searchPlaceholderOpacity));
    search_->setPalette(palette);
    // textEdited fires only for typing, not for setText, so updateToolbar copying the query into
    // the field does not call setQuery again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { w_.setQuery(text); });
    // The search field takes the toolbar's spare width; fitToolbar treats it as the part that
    // shrinks.
    row->addWidget(search_, 1);

    clear_ = plainButton(bar);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    clear_->setIcon(symbolIcon(u"xmark.circle.fill", Palette::muted(), Palette::symbolSize));
    clear_->setAccessibleName(QCoreApplication::translate("FileArea", "Clear search"));
    // The button is hidden whenever the query is empty; updateToolbar handles this after
    // queryChanged.
    connect(clear_, &QToolButton::clicked, this, [this] { w_.setQuery(QString()); });
    row->addWidget(clear_);

    auto* line = divider(bar, Qt::Vertical);
    line->setFixedHeight(Palette::fileToolbarDividerHeight);
    row->addWidget(line);

    sort_ = plainButton(bar);
    sort_->setObjectName(QStringLiteral("sortSwitch"));
    sort_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sort_->setIcon(symbolIcon(u"arrow.up.arrow.down", Palette::muted(), Palette::smallSymbolSize));
    sort_->setFont(styledFont(TextStyle::body));
    // Newest, then Name, then Largest, and round again.
    connect(sort_, &QToolButton::clicked, this, [this] {
        // The switch's title is set in updateToolbar once sortOrderChanged fires, not here.
        switch (view_.sortOrder()) {
            case SortOrder::newest:
                view_.setSortOrder(SortOrder::name);
                return;
            case SortOrder::name:
                view_.setSortOrder(SortOrder::largest);
                return;
            case SortOrder::largest:
                view_.setSortOrder(SortOrder::newest);
                return;
        }
    });
    row->addWidget(sort_);

    auto* calendar = new QLabel(bar);
    calendar->setObjectName(QStringLiteral("ageFilterLabel"));
    setSymbolPixmap(calendar, u"calendar", Palette::muted(), Palette::smallSymbolSize);
    calendar->setAccessibleName(QCoreApplication::translate("FileArea", "Show files by age"));
    // The symbol sits beside its choice as the sort switch's sits beside its title.
    auto* ageRow = new QHBoxLayout;
    ageRow->setSpacing(0);
    ageRow->addWidget(calendar);
    // age_ is connected as a QComboBox: its activated signal is used below.
    age_ = new PlainChoice(Palette::muted(), bar);
    age_->setObjectName(QStringLiteral("ageFilter"));
    age_->setAccessibleName(calendar->accessibleName());
    age_->setLabel(calendar);
    age_->setToolTip(QCoreApplication::translate("FileArea", "Show only the files that arrived before a time"));
    age_->setFont(styledFont(TextStyle::body));
    // Each filter's value is stored as the item's data, which updateToolbar looks up with findData
    // to keep the choice in step with the workspace.
    for (AgeFilter filter : allAgeFilters) age_->addItem(ageFilterTitle(filter), QVariant::fromValue(filter));
    // activated fires only on a user's choice, so updateToolbar setting the index does not loop
    // back into setAgeFilter.
    connect(age_, &QComboBox::activated, this,
            [this](int index) { w_.setAgeFilter(age_->itemData(index).value<AgeFilter>()); });
    ageRow->addWidget(age_);
    row->addLayout(ageRow);

    selectExtraButton_ = plainButton(bar);
    selectExtraButton_->setObjectName(QStringLiteral("selectExtraCopies"));
    selectExtraButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    selectExtraButton_->setIcon(symbolIcon(u"checklist", Palette::muted(), Palette::smallSymbolSize));
    // This reads selectExtraCopies_, so the action has to exist before the toolbar is built.
    selectExtraButton_->setText(selectExtraCopies_->text());
    selectExtraButton_->setAccessibleName(selectExtraCopies_->text());
    selectExtraButton_->setFont(styledFont(TextStyle::body));
    selectExtraButton_->setToolTip(
        QCoreApplication::translate("FileArea", "Select every copy except one in each group (%1)")
            .arg(selectExtraCopies_->shortcut().toString(QKeySequence::NativeText)));
    selectExtraButton_->setAccessibleDescription(
        QCoreApplication::translate("FileArea", "Selects every copy except one in each group shown, keeping one file of each"));
    bindToAction(selectExtraButton_, selectExtraCopies_);
    row->addWidget(selectExtraButton_);

    inspectorButton_ =
        new QPushButton(symbolIcon(u"doc.text.magnifyingglass", Palette::accent(), Palette::smallSymbolSize),
                        QCoreApplication::translate("FileArea", "File Provenance Inspector"), bar);
    inspectorButton_->setObjectName(QStringLiteral("openProvenanceInspector"));
    inspectorButton_->setToolTip(QCoreApplication::translate("FileArea", "Show the recorded source for a file"));
    // The shortcut clicks the button, which makes it run the same override as a mouse click.
    inspectorButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    inspectorButton_->setFont(styledFont(TextStyle::callout, QFont::DemiBold));
    inspectorButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextColor(inspectorButton_, Palette::accent());
    // The button only turns the override on. The column's visibility follows in updateInspector
    // through inspectorOverrideChanged.
    connect(inspectorButton_, &QPushButton::clicked, this, [this] { view_.setInspectorOverride(true); });
    row->addWidget(inspectorButton_);
    return bar;
}

QWidget* FileArea::makeEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(Palette::emptyStateSpacing);
    // Equal stretches above and below keep the icon and texts centred vertically; updateContent
    // fills them.
    column->addStretch(1);
    emptyIcon_ = new QLabel(page);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyIcon_);
    emptyTitle_ = textLabel(QString(), styledFont(TextStyle::headline), page);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyTitle_);
    emptyCaption_ = textLabel(QString(), styledFont(TextStyle::caption), page);
    emptyCaption_->setObjectName(QStringLiteral("emptyCaption"));
    emptyCaption_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyCaption_);
    column->addStretch(1);
    return page;
}

void FileArea::makeFilingActions() {
    // Each action captures its own Filing value and only sets it on the workspace; nothing is
    // moved until the confirmation that follows decides.
    const auto make = [this](const QString& title, Filing filing) {
        auto* action = new QAction(title, this);
        connect(action, &QAction::triggered, this, [this, filing] { w_.setFiling(filing); });
        return action;
    };
    fileAction_ = make(QCoreApplication::translate("FileArea", "File by type…"), Filing::file);
    archiveAction_ = make(QCoreApplication::translate("FileArea", "Archive…"), Filing::archive);
    trashAction_ = make(QCoreApplication::translate("FileArea", "Move to Trash…"), Filing::trash);

    selectExtraCopies_ = new QAction(QCoreApplication::translate("FileArea", "Select Extra Copies"), this);
    selectExtraCopies_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // Wherever the keyboard is in the window, as long as the duplicates are shown.
    selectExtraCopies_->setShortcutContext(Qt::WindowShortcut);
    addAction(selectExtraCopies_);
    connect(selectExtraCopies_, &QAction::triggered, this, [this] {
        w_.selectExtraCopies();
        // The next step is acting on the selection: Delete, the context menu, the action bar.
        if (!w_.selection().empty()) list_->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* FileArea::makeActionBar() {
    auto* bar = new QWidget(this);
    // setUpKeyboard finds the bar by this name to put its buttons after the list in the tab order.
    bar->setObjectName(QStringLiteral("actionBar"));
    bar->setFixedHeight(Palette::actionBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Palette::actionBarPadding, 0, Palette::actionBarPadding, 0);

    count_ = textLabel(QString(), styledFont(TextStyle::caption), bar);
    count_->setObjectName(QStringLiteral("selectionCount"));
    count_->setWordWrap(false);
    setTextColor(count_, Palette::muted());
    row->addWidget(count_);
    row->addStretch(1);

    auto* actions = new QWidget(bar);
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Trash is an icon-only tool button, while Archive and File are push buttons that take their
    // titles from their actions.
    auto* trash = new QToolButton(actions);
    trash->setObjectName(QStringLiteral("trashButton"));
    trash->setIcon(symbolIcon(u"trash", Palette::ink(), Palette::symbolSize));
    trash->setToolTip(QCoreApplication::translate("FileArea", "Move to Trash…"));
    trash->setAccessibleName(QCoreApplication::translate("FileArea", "Move to Trash"));
    bindToAction(trash, trashAction_);
    buttons->addWidget(trash);
    auto* archive = new QPushButton(archiveAction_->text(), actions);
    archive->setObjectName(QStringLiteral("archiveButton"));
    bindToAction(archive, archiveAction_);
    buttons->addWidget(archive);
    auto* file = new QPushButton(fileAction_->text(), actions);
    file->setObjectName(QStringLiteral("fileButton"));
    file->setDefault(false);
    // File is the styled main action, but with setDefault(false) it is not the button Enter
    // presses.
    makeProminent(file);
    bindToAction(file, fileAction_);
    buttons->addWidget(file);
    row->addWidget(actions);
    return bar;
}

QString FileArea::emptyTitle(bool searching, bool firstRead, AgeFilter age) {
    // A search comes first: with a query, neither the first scan nor the age filter changes the
    // text.
    if (searching) return QCoreApplication::translate("FileArea", "No matching files");
    // Until the first scan ends, nothing is known to be too new either.
    if (firstRead) return QCoreApplication::translate("FileArea", "Reading folder");
    // With the scan done and no search, a narrowing age filter reads "No matching files" and no
    // filter at all reads "No files here".
    return age != AgeFilter::any ? QCoreApplication::translate("FileArea", "No matching files") : QCoreApplication::translate("FileArea", "No files here");
}

QString FileArea::emptyCaption(bool searching, bool firstRead, AgeFilter age) {
    if (searching) return QCoreApplication::translate("FileArea", "Try another name or source.");
    if (firstRead) return QCoreApplication::translate("FileArea", "Files appear here as soon as the folder has been read.");
    // The filter's tail is placed directly after "is", so the whole clause comes from
    // ageFilterTail.
    if (age != AgeFilter::any) return QStringLiteral("No file here is%1.").arg(ageFilterTail(age));
    return QCoreApplication::translate("FileArea", "Files appear here after your folder is scanned.");
}

QString FileArea::countText(std::size_t selected) {
    // For example, 0 gives the prompt "Select files to organize" and 3 gives "3 selected".
    return selected == 0 ? QCoreApplication::translate("FileArea", "Select files to organize")
                         : QCoreApplication::translate("FileArea", "%1 selected").arg(selected);
}

void FileArea::selectionFromWorkspace() {
    std::vector<int> rows;
    rows.reserve(w_.selection().size());
    // Selected places with no row, such as files hidden by the search, are left out; the workspace
    // keeps them selected.
    for (int place : w_.selection()) {
        if (const auto row = model_->rowOfPlace(place)) rows.push_back(*row);
    }
    // selectRows needs ascending rows to find its runs.
    std::sort(rows.begin(), rows.end());
    selectRows(rows);
}

void FileArea::selectRows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model_->index(rows[i]), model_->index(rows[j]));
        i = j + 1;
    }
    // With syncing_ set, the selectionChanged this causes does not go back to the workspace
    // through selectionToWorkspace.
    syncing_ = true;
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // If the current row is not in the new selection, the current index moves to the first
    // selected row so the keyboard starts there; NoUpdate leaves the selection as it is.
    if (!rows.empty() && !list_->selectionModel()->isSelected(list_->currentIndex())) {
        list_->selectionModel()->setCurrentIndex(model_->index(rows.front()), QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
}

void FileArea::selectionToWorkspace() {
    // The selection is ignored while it is being set from the workspace or while the model resets.
    if (syncing_) return;
    RowList places;
    for (const QItemSelectionRange& range : list_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Headers and stale rows give -1 and are skipped.
            if (const int place = model_->placeOf(row); place >= 0) places.push_back(place);
        }
    }
    // syncing_ makes the workspace's selectionChanged handler skip selectionFromWorkspace, so the
    // list is not reselected from the places it has just handed over.
    syncing_ = true;
    w_.setSelection(std::move(places));
    syncing_ = false;
}

void FileArea::updateContent() {
    const bool searching = !w_.query().isEmpty();
    if (model_->hasVisibleEntries()) {
        content_->setCurrentWidget(list_);
    } else {
        setSymbolPixmap(emptyIcon_, sectionSymbol(w_.section()), Palette::accent(), Palette::emptyStateSymbolSize);
        // Until the first scan of a folder ends, an empty list says nothing about the folder.
        const bool firstRead = w_.scanning() && !w_.refreshed();
        emptyTitle_->setText(emptyTitle(searching, firstRead, w_.ageFilter()));
        emptyCaption_->setText(emptyCaption(searching, firstRead, w_.ageFilter()));
        if (w_.section() == Section::rules && !searching && !firstRead) {
            // The list shows the chosen rule's files; the age filter has no part in it.
            emptyTitle_->setText(ruleEmptyTitle());
            emptyCaption_->setText(ruleEmptyCaption());
        }
        // Index 1 is the empty state page added in the constructor.
        content_->setCurrentIndex(1);
    }
}

void FileArea::updateToolbar() {
    // The field is only written when it differs: while typing it already holds the query, and
    // setText would move the cursor to the end.
    if (search_->text() != w_.query()) search_->setText(w_.query());
    clear_->setVisible(!w_.query().isEmpty());
    sort_->setText(sortOrderTitle(view_.sortOrder()));
    const int age = age_->findData(QVariant::fromValue(w_.ageFilter()));
    if (age != age_->currentIndex()) age_->setCurrentIndex(age);
    // The button is only shown in the duplicates section; the action's enabled state is handled
    // separately in updateSelectExtraCopies.
    selectExtraButton_->setVisible(w_.section() == Section::duplicates);
    fitToolbar();
}

void FileArea::fitToolbar() {
    if (selectExtraButton_->isHidden()) return;
    // Select Extra Copies gives up its title before the search field gets too narrow to type in.
    selectExtraButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int needed =
        toolbar_->layout()->sizeHint().width() - search_->sizeHint().width() + Palette::searchFieldRoom;
    // For example, a layout hint of 700, a search hint of 200 and a room of 120 give 620; a
    // toolbar 600 wide then shows only the icon.
    if (toolbar_->width() < needed) selectExtraButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void FileArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The title is checked again whenever the area's width changes.
    fitToolbar();
}

void FileArea::updateSelectExtraCopies() {
    // Runs after each rebuild, because whether any rows are visible depends on the new model.
    selectExtraCopies_->setEnabled(w_.section() == Section::duplicates && model_->hasVisibleEntries());
}

void FileArea::updateInspector() {
    inspectorColumn_->setVisible(ProvenanceInspector::shown(w_, view_));
}

void FileArea::updateActionBar() {
    count_->setText(countText(w_.selection().size()));
}

void FileArea::updateFilingActions() {
    // Filing needs a selection and is blocked while the workspace is acting or scanning.
    const bool enabled = !w_.selection().empty() && !w_.acting() && !w_.scanning();
    for (QAction* action : {fileAction_, archiveAction_, trashAction_}) action->setEnabled(enabled);
}

void FileArea::showContextMenu(const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    const Entry* clicked = model_->entry(index.row());
    // A click on a header or on empty space opens no menu.
    if (!clicked) return;
    // A click outside the selection acts on the clicked file alone, as file managers do.
    if (!list_->selectionModel()->isSelected(index)) {
        // Through selectionToWorkspace and the workspace's selectionChanged, this also updates the
        // filing actions before the menu appears.
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // The URL is copied out so the menu's handlers do not hold a pointer into the workspace's
    // rows.
    const FileUrl url = clicked->url;
    // The first address the inspector shows as a link, exactly as shown there.
    const std::vector<SourceAddress> sources = sourceAddresses(*clicked);
    const std::optional<QString> source =
        sources.empty() ? std::nullopt : std::optional(sources.front().text);

    QMenu menu(this);
    menu.addActions({fileAction_, archiveAction_, trashAction_});
    menu.addSeparator();
    menu.addAction(QCoreApplication::translate("FileArea", "Open"), this, [url] { openWithDefaultApplication(url); });
    menu.addAction(QCoreApplication::translate("FileArea", "Show in File Manager"), this, [url] { revealInFileManager(url); });
    QAction* copy = menu.addAction(QCoreApplication::translate("FileArea", "Copy Source Address"), this, [source] {
        if (source) QApplication::clipboard()->setText(*source);
    });
    // Copy Source Address is greyed out when the file has no recorded address.
    copy->setEnabled(source.has_value());
    // customContextMenuRequested gives viewport coordinates, so those are mapped to the screen;
    // exec blocks until the menu closes.
    menu.exec(list_->viewport()->mapToGlobal(pos));
}

}  // namespace tarnwick
