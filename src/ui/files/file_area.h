// SPDX-License-Identifier: GPL-3.0-or-later
// The file area under the hero band for the inbox, duplicates and installers sections: the toolbar
// with search, sort, the age filter, Select Extra Copies (duplicates only) and the inspector button; the list
// (or an empty state) with the provenance inspector beside it; and the action bar that starts a filing. The
// actions only set the workspace's `filing`; the confirmation then decides.
#pragma once

#include "records/file_url.h"
#include "workspace/age_filter.h"

#include <QListView>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tarnwick {

class Workspace;
class ViewState;
class FileListModel;
class ProvenanceInspector;
class PlainChoice;

// The list itself: several rows selected with the usual clicks and keys, Delete to ask for the Trash.
class FileListView : public QListView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

signals:
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

class FileArea : public QWidget {
    Q_OBJECT
public:
    FileArea(Workspace& w, ViewState& view, QWidget* parent = nullptr);

    FileListModel* model() const { return model_; }
    FileListView* list() const { return list_; }
    // The three filing commands; the action bar, the list's context menu and the Delete key share them.
    QAction* fileAction() const { return fileAction_; }
    QAction* archiveAction() const { return archiveAction_; }
    QAction* trashAction() const { return trashAction_; }
    // Select Extra Copies: the duplicates toolbar's button and Ctrl+Shift+A.
    QAction* selectExtraCopiesAction() const { return selectExtraCopies_; }

    // The empty state's texts: for a search that matches nothing, for an age filter that leaves
    // nothing, for a folder whose first scan is still reading it, or for an empty folder.
    static QString emptyTitle(bool searching, bool firstRead, AgeFilter age = AgeFilter::any);
    static QString emptyCaption(bool searching, bool firstRead, AgeFilter age = AgeFilter::any);
    static QString countText(std::size_t selected);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeToolbar();
    QWidget* makeEmptyState();
    void makeFilingActions();
    QWidget* makeActionBar();
    void showContextMenu(const QPoint& pos);

    void selectionFromWorkspace();
    // Makes exactly these rows (ascending) the list's selection.
    void selectRows(const std::vector<int>& rows);
    void selectionToWorkspace();
    void updateContent();
    void updateToolbar();
    void updateInspector();
    void updateActionBar();
    void updateFilingActions();
    void updateSelectExtraCopies();
    void fitToolbar();
    void setUpKeyboard();
    void rememberCurrent();
    void restoreCurrent();

    Workspace& w_;
    ViewState& view_;
    FileListModel* model_;
    FileListView* list_;
    bool syncing_ = false;
    // The keyboard's place in the list, kept across rebuilds: the file if it is still listed, otherwise
    // the row where it was.
    std::optional<FileUrl> currentUrl_;
    int currentRow_ = -1;

    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* sort_ = nullptr;
    QWidget* toolbar_ = nullptr;
    PlainChoice* age_ = nullptr;
    QToolButton* selectExtraButton_ = nullptr;
    QPushButton* inspectorButton_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyCaption_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    ProvenanceInspector* inspector_ = nullptr;
    QLabel* count_ = nullptr;
    QAction* fileAction_ = nullptr;
    QAction* archiveAction_ = nullptr;
    QAction* trashAction_ = nullptr;
    QAction* selectExtraCopies_ = nullptr;
};

}  // namespace tarnwick
