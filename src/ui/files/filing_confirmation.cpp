#include "ui/files/filing_confirmation.h"

#include "ui/display_text.h"
#include "workspace/display_name.h"

#include <QStringList>

namespace tarnwick {

namespace {

QString raw(Filing filing) {
    const std::string_view text = rawValue(filing);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString filingMessage(const EntryList& chosen, Filing filing, const std::optional<FileUrl>& folder) {
    QStringList names;
    qint64 bytes = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (i < 3) names << displayName(chosen[i].url);
        bytes += chosen[i].stamp.bytes;
    }
    QString message = names.join(QStringLiteral(", "));
    if (chosen.size() > 3) message += QStringLiteral(" and more");
    message += u'\n';
    message += fileSizeText(bytes);
    message += QStringLiteral("  →  ");
    if (filing == Filing::trash) {
        message += QStringLiteral("Trash");
    } else {
        message += folder ? displayName(*folder) : QStringLiteral("Inbox");
        message += filing == Filing::archive ? QStringLiteral("/Tarnwick Archive")
                                             : QStringLiteral("/Filed/<file type>");
    }
    message += u'\n';
    message += filing == Filing::trash ? QStringLiteral("Recovery requires the file to remain in Trash.")
                                       : QStringLiteral("Restore these files from Activity.");
    return message;
}

QString freedSpaceLine(const EntryList& chosen) {
    qint64 bytes = 0;
    for (const Entry& e : chosen) {
        if (e.stamp.links <= 1) bytes += e.stamp.bytes;
    }
    return QStringLiteral("Frees %1 once the Trash is emptied; one copy of each file stays in the inbox.")
        .arg(fileSizeText(bytes));
}

QString keptBothLines(const Workspace& w, const EntryList& chosen, Filing filing) {
    if (filing == Filing::trash) return {};
    QStringList lines;
    std::size_t renamed = 0;
    const QString verb = filing == Filing::archive ? QStringLiteral("archived") : QStringLiteral("filed");
    for (const Entry& entry : chosen) {
        const auto name = w.filedName(entry, filing);
        if (!name) continue;
        if (++renamed <= 3)
            lines << QStringLiteral("%1 will be %2 as %3").arg(displayName(entry.url), verb, *name);
    }
    if (renamed > 3) lines << QStringLiteral("And %1 more under new names.").arg(renamed - 3);
    return lines.join(u'\n');
}

Prompt filingPrompt(const Workspace& w, Filing filing) {
    const EntryList chosen = w.selectedEntries();
    Prompt prompt;
    prompt.title = raw(filing);
    prompt.text = filingMessage(chosen, filing, w.folder());
    if (filing == Filing::trash && !w.keepers().empty()) prompt.text += u'\n' + freedSpaceLine(chosen);
    // Nothing is replaced: a taken name is said before anything moves, with the name the file will take.
    if (const QString kept = keptBothLines(w, chosen, filing); !kept.isEmpty()) prompt.text += u'\n' + kept;
    prompt.buttons = {QStringLiteral("%1 · %2 selected").arg(raw(filing)).arg(chosen.size()),
                      QStringLiteral("Cancel")};
    prompt.defaultButton = 0;
    prompt.escapeButton = 1;
    return prompt;
}

FilingConfirmation::FilingConfirmation(Workspace& w, Prompter& prompter, QWidget* window)
    : QObject(window), w_(w), prompter_(prompter), window_(window) {
    connect(&w_, &Workspace::filingChanged, this, &FilingConfirmation::present);
    present();
}

void FilingConfirmation::present() {
    // One confirmation at a time: it shows the filing it was opened for until it closes.
    if (shown_ || !w_.filing()) return;
    shown_ = true;
    const Filing filing = *w_.filing();
    prompter_.ask(window_ ? window_->window() : nullptr, filingPrompt(w_, filing),
                  [this, self = QPointer(this), filing](int button) {
                      if (!self) return;
                      shown_ = false;
                      if (button == 0) w_.applyFiling(filing);
                      w_.setFiling(std::nullopt);
                  });
}

}  // namespace tarnwick
