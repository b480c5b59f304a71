// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/filing_confirmation.h"

#include "ui/display_text.h"
#include "workspace/display_name.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

namespace tarnwick {

// Names at most the first three files but sums the bytes of all of them. Five chosen files give
// "a, b, c and more", then the total size, the arrow, the destination, and a last line on how to
// get them back.
QString filingMessage(const EntryList& chosen, Filing filing, const std::optional<FileUrl>& folder) {
    QStringList names;
    qint64 bytes = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (i < 3) names << displayName(chosen[i].url);
        bytes += chosen[i].stamp.bytes;
    }
    QString message = names.join(QStringLiteral(", "));
    if (chosen.size() > 3)
        message = QCoreApplication::translate("FilingConfirmation", "%1 and more").arg(message);
    message += u'\n';
    message += fileSizeText(bytes);
    message += QStringLiteral("  →  ");
    QString destination;
    if (filing == Filing::trash) {
        destination = QCoreApplication::translate("FilingConfirmation", "Trash");
    } else {
        destination =
            folder ? displayName(*folder) : QCoreApplication::translate("FilingConfirmation", "Inbox");
        // The folders' own names: they are made in English whatever the language.
        destination += filing == Filing::archive
                           ? QStringLiteral("/Tarnwick Archive")
                           : QStringLiteral("/Filed/") +
                                 QCoreApplication::translate("FilingConfirmation", "<file type>");
    }
    // In a right-to-left line (a Hebrew size unit comes first) the path would be reordered around its
    // slashes and brackets; isolated, it reads in its own direction.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        destination = QChar(0x2068) + destination + QChar(0x2069);
    message += destination;
    message += u'\n';
    message += filing == Filing::trash
                   ? QCoreApplication::translate("FilingConfirmation",
                                                 "Recovery requires the file to remain in Trash.")
                   : QCoreApplication::translate("FilingConfirmation", "Restore these files from Activity.");
    return message;
}

// Counts only files with at most one link. For two 10 MB files, one of them with links = 2, the
// line says 10 MB.
QString freedSpaceLine(const EntryList& chosen) {
    qint64 bytes = 0;
    for (const Entry& e : chosen) {
        if (e.stamp.links <= 1) bytes += e.stamp.bytes;
    }
    return QCoreApplication::translate(
               "FilingConfirmation",
               "Frees %1 once the Trash is emptied; one copy of each file stays in the inbox.")
        .arg(fileSizeText(bytes));
}

// Lists at most three renamed files, then a count of the rest: five renames give three lines plus
// "And 2 more under new names." With no renames the result is empty, and filingPrompt then adds
// nothing.
QString keptBothLines(const FilingChoice& choice) {
    QStringList lines;
    for (std::size_t i = 0; i < choice.renamed.size() && i < 3; ++i) {
        const auto& [file, name] = choice.renamed[i];
        lines << (choice.filing == Filing::archive
                      ? QCoreApplication::translate("FilingConfirmation", "%1 will be archived as %2")
                      : QCoreApplication::translate("FilingConfirmation", "%1 will be filed as %2"))
                     .arg(displayName(file), name);
    }
    if (const int more = static_cast<int>(choice.renamed.size()) - 3; more > 0)
        lines << QCoreApplication::translate("FilingConfirmation", "And %n more under new names.", nullptr,
                                             more);
    return lines.join(u'\n');
}

Prompt filingPrompt(const FilingChoice& choice, const std::optional<FileUrl>& folder) {
    const Filing filing = choice.filing;
    const EntryList& chosen = choice.chosen;
    Prompt prompt;
    prompt.title = filingTitle(filing);
    prompt.text = filingMessage(chosen, filing, folder);
    // The freed-space line appears only when trashing a selection that Select Extra Copies made.
    if (filing == Filing::trash && choice.extraCopies) prompt.text += u'\n' + freedSpaceLine(chosen);
    if (const QString kept = keptBothLines(choice); !kept.isEmpty()) prompt.text += u'\n' + kept;
    const int count = static_cast<int>(chosen.size());
    prompt.buttons = {QCoreApplication::translate("FilingConfirmation", "%1 · %n selected", nullptr, count)
                          .arg(filingTitle(filing)),
                      QCoreApplication::translate("FilingConfirmation", "Cancel")};
    // Enter picks the confirm button at index 0; Escape maps to Cancel at index 1, which the
    // callback treats as not confirming.
    prompt.defaultButton = 0;
    prompt.escapeButton = 1;
    return prompt;
}

FilingConfirmation::FilingConfirmation(Workspace& w, Prompter& prompter, QWidget* window)
    : QObject(window), w_(w), prompter_(prompter), window_(window) {
    // Connected before the first present, so a filing that is already set when this is built is
    // shown at once.
    connect(&w_, &Workspace::filingChanged, this, &FilingConfirmation::present);
    present();
}

void FilingConfirmation::present() {
    // One confirmation at a time: it shows the filing it was opened for until it closes.
    if (shown_ || !w_.filing()) return;
    FilingChoice choice = w_.chosenForFiling(*w_.filing());
    if (choice.chosen.empty()) {
        // What was chosen is no longer listed: there is nothing to ask about.
        w_.setFiling(std::nullopt);
        return;
    }
    if (choice.refusal) {
        // Said before the user agrees to anything: nothing would move.
        w_.setProblem(*choice.refusal);
        w_.setFiling(std::nullopt);
        return;
    }
    // Set before asking, so a filingChanged that arrives while the prompt is open returns early
    // and leaves the open choice in place.
    shown_ = true;
    const Prompt prompt = filingPrompt(choice, w_.folder());
    prompter_.ask(window_ ? window_->window() : nullptr, prompt,
                  [this, self = QPointer(this), choice = std::move(choice)](int button) mutable {
                      if (!self) return;
                      shown_ = false;
                      if (button == 0) w_.applyFiling(std::move(choice));
                      // Cleared on every answer, Cancel and Escape included, so the next filing
                      // can be presented.
                      w_.setFiling(std::nullopt);
                  });
}

}  // namespace tarnwick
