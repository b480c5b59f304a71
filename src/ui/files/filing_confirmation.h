// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation that precedes every filing: which files, how much data, where they go and how they
// come back. Files move only when the user confirms.
#pragma once

#include "records/move_record.h"
#include "ui/prompter.h"
#include "workspace/workspace.h"

#include <QObject>
#include <QPointer>

namespace tarnwick {

// The three lines: the first names, the total size with the destination, the way back.
QString filingMessage(const EntryList& chosen, Filing filing, const std::optional<FileUrl>& folder);
// The line that trashing extra copies adds: the space the Trash gives back once emptied. A file with
// other hard links frees nothing.
QString freedSpaceLine(const EntryList& chosen);
// "cv.docx will be filed as cv (2).docx": one line for each chosen file whose name is taken where it
// goes (three at most, then how many more), empty when every file keeps its name.
QString keptBothLines(const FilingChoice& choice);
// The whole confirmation for a choice: the confirm button first, "Cancel" second. Trashing the
// selection that Select Extra Copies made adds the freed space.
Prompt filingPrompt(const FilingChoice& choice, const std::optional<FileUrl>& folder);

// Shows the confirmation whenever the workspace's `filing` is set, for the files chosen at that moment;
// confirming files exactly those, and every way of closing clears `filing`. When the keep-one guard
// refuses the choice, its text is shown instead and nothing is asked.
class FilingConfirmation : public QObject {
    Q_OBJECT
public:
    FilingConfirmation(Workspace& w, Prompter& prompter, QWidget* window);

private:
    void present();

    Workspace& w_;
    Prompter& prompter_;
    QPointer<QWidget> window_;
    bool shown_ = false;
};

}  // namespace tarnwick
