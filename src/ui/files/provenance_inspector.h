// SPDX-License-Identifier: GPL-3.0-or-later
// The panel beside the file list that tells where a file came from: for one selected file its name,
// kind, recorded web sources as links, arrival, content twin and a way to reveal it; otherwise a line
// that says what to select.
#pragma once

#include "records/file_url.h"

#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tarnwick {

class Workspace;
class ViewState;
struct Entry;

// A web address shortened as `elideAddress` does until it wraps, breaking anywhere, onto at most
// `maxLines` lines of `width` pixels.
QString elideAddressLines(const QString& address, const QFont& font, int width, int maxLines);

// A recorded source: the whole address as a link that opens in the browser, at most three lines.
class SourceLink : public QAbstractButton {
    Q_OBJECT
public:
    SourceLink(const QString& text, const QUrl& target, QWidget* parent = nullptr);

    const QUrl& target() const { return target_; }
    // What the link shows at its current width.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl target_;
};

// A file name the user can select and copy, wrapping (anywhere, if it must) to the panel's width.
class SelectableText : public QTextEdit {
    Q_OBJECT
public:
    explicit SelectableText(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alignToLayout();
};

class ProvenanceInspector : public QWidget {
    Q_OBJECT
public:
    ProvenanceInspector(Workspace& w, ViewState& view, QWidget* parent = nullptr);

    // The inspector rule: an explicit choice wins; without one, the panel shows for exactly one file.
    static bool shown(const Workspace& w, const ViewState& view);

    static QString severalText();
    static QString selectText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QWidget* makeDetails(const Entry& entry);

    Workspace& w_;
    ViewState& view_;
    QStackedWidget* body_;
    QLabel* instruction_;
    QScrollArea* scroll_;
    QPushButton* reveal_;
    std::optional<FileUrl> shownUrl_;  // the file the details show
};

}  // namespace tarnwick
