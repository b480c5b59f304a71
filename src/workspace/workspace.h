// SPDX-License-Identifier: GPL-3.0-or-later
// The application's one model and controller: everything the window shows, as observable properties,
// and every operation the views and menu commands call. Lives on the GUI thread; slow work (library
// calls, scans, moves) runs in coroutine jobs that resume there before they change anything.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/move_record.h"
#include "scanner/history_locations.h"
#include "workspace/age_filter.h"
#include "workspace/published_rows.h"
#include "workspace/row_table.h"
#include "workspace/rule_plan.h"
#include "workspace/section.h"
#include "workspace/tidy_rule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnwick {

class Library;
class FolderMonitor;
class JobThreads;
class HistoryWatch;

using History = std::vector<MoveRecord>;

// What a confirmation shows and, once confirmed, what moves: the chosen files as they were when the
// user was asked, with their stamps, and the copies each touched duplicate group keeps in the inbox.
// Taken once, so that what a later scan finds can only keep a file from moving, never add one.
struct FilingChoice {
    Filing filing = Filing::file;
    EntryList chosen;                   // in row order
    std::vector<EntryList> retained;    // per touched group, in group order: its members not chosen
    bool extraCopies = false;           // the selection Select Extra Copies made, unchanged
    std::optional<QString> refusal;     // the keep-one guard's text when it refuses the filing
    // The chosen files whose name is taken where they go, with the free name each will take there.
    std::vector<std::pair<FileUrl, QString>> renamed;
    // For a tidy rule's moves: the folder under the connected folder a filing goes into (the kind's
    // folder under "Filed" when empty), and the rule's title, which the journal keeps.
    std::vector<std::string> into;
    std::optional<std::string> rule;

    UrlSet chosenUrls() const;
    MoveOrder order(std::optional<RecordId> action) const;
};

// What applying the tidy rules shows in its confirmation and, once confirmed, what moves: one choice
// per rule that takes files, in the rules' order, each a snapshot as a filing confirmation takes one.
struct RuleChoice {
    std::vector<FilingChoice> perRule;
    std::vector<int> rules;  // the place among the rules of each choice's rule
    // Files a rule would archive or trash that stay, as the last copy of their content in the inbox.
    EntryList keptBack;

    bool empty() const { return perRule.empty(); }
    std::size_t files() const;
};

// The scan cycle's state between jobs: which opening of a folder a job belongs to, the running scan's
// stop flag, and what the end of the running job still owes.
struct ScanCycle {
    QUuid id;                                 // renewed by opening or forgetting a folder
    std::optional<std::stop_source> scan;     // the running scan's stop flag
    bool dirty = false;                       // one more scan is wanted when the running job ends
    // A first scan of a folder of large files shows its rows before verification ends; until then
    // the duplicate groups are unknown, and a filing confirmed meanwhile waits for them.
    bool verifying = false;
    std::optional<FilingChoice> waitingFiling;
    bool historyStale = true;                 // the journal changed since the history was loaded
};

// What the folder chooser shows. The workspace decides the texts; whoever shows the chooser (a dialog
// in the window, an answer in tests) only presents them.
struct FolderPanel {
    QString startFolder;  // empty when there is no Downloads folder
    QString prompt;       // the confirm button's title
    QString message;
};
// Gives the chosen folder's absolute path, or nothing when the user cancels.
using FolderChooser = std::function<std::optional<QString>(const FolderPanel&)>;

// The last confirmed action that moved files, for the notice that offers to take it back whole.
struct ActionReport {
    RecordId action;
    Filing filing = Filing::file;
    int files = 0;  // how many moved
    // For a move the rules made: the rule's title, or with several rules none and `rules` > 1.
    std::optional<QString> rule;
    int rules = 0;
    bool operator==(const ActionReport&) const = default;
};

// An Undo that found the file's own name taken in the folder: the name it can go back under instead.
struct RestoreOffer {
    MoveRecord record;
    QString name;      // the file's own name
    QString freeName;  // the next free numbered form of it in the folder
    bool operator==(const RestoreOffer&) const = default;
};

class Workspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::EntryList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(tarnwick::History history READ history NOTIFY historyChanged)
    Q_PROPERTY(tarnwick::RowList selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(tarnwick::Section section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(tarnwick::AgeFilter ageFilter READ ageFilter WRITE setAgeFilter NOTIFY ageFilterChanged)
    Q_PROPERTY(tarnwick::RowList keepers READ keepers NOTIFY keepersChanged)
    Q_PROPERTY(std::optional<tarnwick::FileUrl> folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool sample READ sample NOTIFY sampleChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(bool acting READ acting NOTIFY actingChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem WRITE setProblem NOTIFY problemChanged)
    Q_PROPERTY(bool settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(std::optional<tarnwick::Filing> filing READ filing WRITE setFiling NOTIFY filingChanged)
    Q_PROPERTY(std::optional<QDateTime> refreshed READ refreshed NOTIFY refreshedChanged)
    // One publication of rows is one signal: the groups and the total come with the rows.
    Q_PROPERTY(tarnwick::DuplicateSets duplicateSets READ duplicateSets NOTIFY rowsChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY rowsChanged)
    Q_PROPERTY(bool verifying READ verifying NOTIFY verifyingChanged)
    Q_PROPERTY(qint64 skipped READ skipped NOTIFY skippedChanged)
    Q_PROPERTY(bool readsHistories READ readsHistories WRITE setReadsHistories NOTIFY readsHistoriesChanged)
    Q_PROPERTY(std::optional<tarnwick::ActionReport> lastAction READ lastAction NOTIFY lastActionChanged)
    Q_PROPERTY(std::optional<tarnwick::RestoreOffer> restoreOffer READ restoreOffer WRITE setRestoreOffer NOTIFY
                   restoreOfferChanged)
    Q_PROPERTY(tarnwick::RuleList rules READ rules NOTIFY rulesChanged)
    // What each saved rule would move now; with the rows, the rules and the clock.
    Q_PROPERTY(tarnwick::RulePlan rulePlan READ rulePlan NOTIFY rulePlanChanged)

public:
    // The user-settings key under which the connected folder is remembered.
    static constexpr char accessKey[] = "tarnwick.watched-bookmark";
    // The user-settings key of the choice to read the browsers' download histories (absent: yes).
    static constexpr char historiesKey[] = "tarnwick.read-download-histories";

    // Sets the initial values only: no input or output, nothing started.
    explicit Workspace(QObject* parent = nullptr);
    // Stops watching and cancels a running scan; waits for library calls and scans already under way,
    // so that nothing outlives the library they use.
    ~Workspace() override;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // How many files a scan reads at once: metadata lanes and content lanes, as the settings show them.
    static int metadataLanes();
    static int contentLanes();

    // Blocks until the work that jobs have handed to other threads is done, a replaced scan's included;
    // what that work sends back arrives with the next turns of the event loop.
    void waitForJobThreads() const;
    // For quitting: cancels the scan and waits for the library's call in progress, which journals a
    // move before and after it, however long it takes; then waits at most `grace` for the rest. False
    // when a background job is still running: the caller ends the process without waiting for it.
    bool settleForQuit(std::chrono::milliseconds grace);
    // How many jobs have not ended yet, replaced and stale ones included. Shared, so that it can be
    // read after the workspace has gone and its last jobs end.
    std::shared_ptr<const std::atomic<int>> liveJobs() const { return liveJobs_; }

    // --- observable properties -------------------------------------------------------------------
    const EntryList& rows() const { return rows_.entries(); }
    const History& history() const { return history_; }
    // The chosen rows, by place in rows(), ascending; only rows the list shows.
    const RowList& selection() const { return selection_; }
    Section section() const { return filter_.section; }
    const QString& query() const { return query_; }
    AgeFilter ageFilter() const { return ageFilter_; }
    // The rows that Select Extra Copies kept, one per group it went through, ascending; empty once the
    // selection is no longer the one it made.
    const RowList& keepers() const { return keepers_; }
    bool keeps(int row) const;
    const std::optional<FileUrl>& folder() const { return folder_; }
    bool sample() const { return sample_; }
    bool scanning() const { return scanning_; }
    bool acting() const { return acting_; }
    bool paused() const { return paused_; }
    const QString& status() const { return status_; }
    const std::optional<QString>& problem() const { return problem_; }
    bool settings() const { return settings_; }
    const std::optional<Filing>& filing() const { return filing_; }
    const std::optional<QDateTime>& refreshed() const { return refreshed_; }
    const DuplicateSets& duplicateSets() const { return rows_.duplicateSets(); }
    // The index in duplicateSets() of the row's group; -1 for a row in none.
    int groupOf(int row) const { return rows_.groupOf(row); }
    // Whether a row with this entry's address and stamp is in a duplicate group.
    bool isDuplicate(const Entry& entry) const;
    // How many files are in duplicate groups.
    std::size_t duplicateFiles() const { return rows_.duplicateFiles(); }
    qint64 totalBytes() const { return rows_.totalBytes(); }
    // The rows are shown but the duplicate groups are still being verified: no group is known yet.
    bool verifying() const { return cycle_.verifying; }
    qint64 skipped() const { return skipped_; }
    // Whether scans look up files without recorded sources in the browsers' download histories.
    bool readsHistories() const { return readsHistories_; }
    // The last filing, archiving or trashing that moved files in this folder, until it is undone.
    const std::optional<ActionReport>& lastAction() const { return lastAction_; }
    // Set when an Undo meets a taken name; the window asks, and clears it whatever the answer.
    const std::optional<RestoreOffer>& restoreOffer() const { return restoreOffer_; }
    void setRestoreOffer(std::optional<RestoreOffer> offer);

    // The properties the views assign. Every assignment notifies, also of an unchanged value.
    // Rows the list does not show are left out of the selection.
    void setSelection(RowList rows);
    // Also empties the selection, whatever the section was before.
    void setSection(Section section);
    void setQuery(QString query);
    // Also remembered for the next launch.
    void setAgeFilter(AgeFilter filter);
    void setSettings(bool shown);
    void setProblem(std::optional<QString> problem);
    void setFiling(std::optional<Filing> filing);
    // Remembers the choice in the user settings and scans again under it.
    void setReadsHistories(bool reads);

    // --- operations --------------------------------------------------------------------------------
    // Opens the library and the remembered folder (or the sample); does nothing once it has run,
    // until the folder is forgotten.
    void start();
    // Makes start show the library as unavailable for this reason instead of opening it: the
    // application could not take the library's lock, and a second writer must never open the journal.
    void refuseLibrary(QString reason);
    // Asks the folder chooser for a folder and connects it.
    void chooseFolder();
    // Connects a folder the user named (in the chooser, or on the command line) and remembers it; a
    // folder that cannot be opened leaves everything as it was and shows why in `problem`.
    void connectChosen(const QString& path);
    // Holds access to the folder, remembers it when asked to, and opens it. Throws when the folder
    // cannot be opened for reading or cannot be remembered; nothing has changed then.
    void connect(const FileUrl& folder, bool remember);
    // Forgets the connected folder: its library rows, the remembered path; then starts afresh.
    void forgetFolder();
    // Resets the workspace for the folder, starts watching it and scans it.
    void openFolder(const FileUrl& folder, bool sample);
    // Scans the folder, or marks one more scan as wanted when busy.
    void refresh();
    void togglePause();
    // Publishes entries as the folder's rows, with duplicate groups and totals; carries the selection
    // over to the rows that show the same files, unchanged.
    void applyEntries(EntryList entries);
    void startMonitor();
    // The selection as a filing would take it now, with the keep-one guard's verdict: what the
    // confirmation shows, and exactly what it hands to applyFiling.
    FilingChoice chosenForFiling(Filing filing) const;
    // Files, archives or trashes the chosen entries, each only while it is unchanged since it was
    // chosen, after the keep-one guard (checked again against the groups of the moment) and the
    // re-check of retained duplicate copies.
    void applyFiling(FilingChoice choice);
    // The same for the selection as it is now: a confirmation given at once.
    void applyFiling(Filing filing) { applyFiling(chosenForFiling(filing)); }
    // Undoes one recorded move; with `underFreeName`, under the next free numbered form of its name
    // when its own is taken in the folder.
    void restoreMove(const MoveRecord& record, bool underFreeName = false);
    // Undoes every move of one confirmed action that can still be taken back.
    void restoreAction(const RecordId& action);
    // Undoes lastAction() as a whole (Ctrl+Z, the notice's Undo).
    void undoLastAction();
    // The name the entry would take where `filing` puts it, when its own is taken there now; for the
    // confirmation, which says so before anything moves.
    std::optional<QString> filedName(const Entry& entry, Filing filing) const;

    // The selected entries, in row order.
    EntryList selectedEntries() const;
    // What the list shows of the rows under the section, the search and the age filter: the visible
    // rows in row order and the shown members of every group.
    const RowView& rowView() const { return view_; }
    const RowList& visibleRows() const { return view_.visible; }
    // The position in rows() of the row with this URL.
    std::optional<std::size_t> rowOf(const FileUrl& url) const { return rows_.rowOf(url); }
    // The rows with these URLs, ascending; URLs that are no row are left out.
    RowList rowsOf(const UrlSet& urls) const;

    // Selects, in every duplicate group the list shows, every shown member but one keeper, and marks
    // the keepers. Does nothing outside the duplicates section.
    void selectExtraCopies();
    // What the age filter leaves of the current section, the search aside.
    PublishedRows::Totals ageTotals() const { return rows_.totals(filter_.section, filter_.arrivedBefore); }
    // The clock the age filter counts back from; the system's by default.
    void setClock(std::function<QDateTime()> clock);
    // Moves the age filter's line to the clock's now, and lists what crossed it. Runs by itself when
    // the next row is due to cross the line.
    void followAgeLine();

    // --- tidy rules (workspace_rules.cpp) ------------------------------------------------------------
    const RuleList& rules() const { return rules_; }
    const RulePlan& rulePlan() const { return plan_; }
    // Replaces the folder's rules, in this order, and stores them with it. A rule that cannot be kept
    // (ruleProblem) leaves everything as it was and shows why in `problem`.
    void setRules(RuleList rules);
    // The rule whose files the Rules section lists: a saved one by its place (-1: none).
    void previewRule(int index);
    // A rule being made or edited, listed live: at `position` among the rules, in place of the rule
    // there when `replaces`; its takes as the first rule that holds decides them.
    void previewDraft(const Rule& draft, int position, bool replaces);
    // What the previewed rule or draft would move now.
    const RuleTakes& previewTakes() const { return previewTakes_; }
    int previewedRule() const { return previewIndex_; }
    // What Apply Rules would move now, with the keep-one guard applied: what its confirmation shows,
    // and exactly what it hands to applyRules.
    RuleChoice chosenByRules() const;
    // Makes the confirmed rule moves, each file only while it is unchanged since it was judged, as one
    // action that can be undone whole.
    void applyRules(RuleChoice choice);
    // Lets the rules marked to apply by themselves act on what arrived or aged into them; runs after
    // every scan and once a minute.
    void tidyByRules();

    // Who shows the folder chooser; without one, chooseFolder does nothing.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

signals:
    void rowsChanged();
    void historyChanged();
    void selectionChanged();
    void sectionChanged();
    void queryChanged();
    void ageFilterChanged();
    void keepersChanged();
    // The rows the list shows changed without a new publication: another section, search or age line.
    void viewChanged();
    void folderChanged();
    void sampleChanged();
    void scanningChanged();
    void actingChanged();
    void pausedChanged();
    void statusChanged();
    void problemChanged();
    void settingsChanged();
    void filingChanged();
    void refreshedChanged();
    void verifyingChanged();
    void skippedChanged();
    void readsHistoriesChanged();
    void lastActionChanged();
    void restoreOfferChanged();
    void rulesChanged();
    void rulePlanChanged();
    // The previewed rule, its takes or the rows they are changed.
    void previewChanged();

private:
    // Every property write notifies, also of an unchanged value.
    template <class T, class V>
    void assign(T& field, V&& value, void (Workspace::*changed)()) {
        field = std::forward<V>(value);
        emit(this->*changed)();
    }

    // Property writes that only the workspace makes; each notifies.
    void setHistory(History history);
    void setFolder(std::optional<FileUrl> folder);
    void setSample(bool sample);
    void setScanning(bool scanning);
    void setActing(bool acting);
    void setPaused(bool paused);
    void setStatus(QString status);
    void setRefreshed(std::optional<QDateTime> refreshed);
    void setSkipped(qint64 skipped);
    void setLastAction(std::optional<ActionReport> action);

    // Publishes the table as rows(), with its duplicate groups and total, and carries the selection.
    void applyTable(RowTable table);
    // Makes the view anew under the filter and keeps of the selection only what it shows; tells the
    // views about the new view first and then about the selection, when it changed.
    void applyFilter(RowFilter filter);
    // Sets the selection and the keepers without notifying; gives whether either changed.
    bool keepSelection(RowList selection, RowList keepers);
    void setVerifying(bool verifying);
    // The filter with the age line counted back from the clock's now.
    RowFilter filterNow() const;
    // Arms the timer for the moment the next row crosses the age line.
    void watchAgeLine();
    // The keep-one guard for one chosen file against the groups the rows show now: its text when every
    // member of the file's group is among the chosen.
    std::optional<QString> keepOneRefusal(Filing filing, const UrlSet& chosen, const Entry& entry) const;
    // Cancels the running scan and starts a new cycle: jobs of the last one end without effect.
    void renewCycle();
    void cancelScan();

    // The jobs: coroutines started on the GUI thread that resume there between their slow steps.
    QCoro::Task<> scanJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                          std::stop_token stop);
    QCoro::Task<> forgetJob(std::shared_ptr<Library> library, FileUrl folder);
    // Makes the moves of one action: a filing (one choice) or the rules' (one per rule). By themselves,
    // rules report no file that changed meanwhile: it is judged again once the scan sees it.
    QCoro::Task<> movesJob(std::shared_ptr<Library> library, FileUrl folder, std::vector<FilingChoice> choices,
                           bool byThemselves);
    QCoro::Task<> rulesLoadJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle);
    QCoro::Task<> rulesStoreJob(std::shared_ptr<Library> library, FileUrl folder, RuleList rules);
    // Judges the rows by the saved rules again, and the previewed rule with them.
    void planRulesNow();
    // The choice for a plan: per rule that takes files, a snapshot of them.
    RuleChoice choiceFor(const RulePlan& plan, const RuleList& rules) const;
    // Arms the rules that apply by themselves: each acts only on what changes after this moment, and
    // not before a scan has passed.
    void armRules();
    // After a scan: the rules that apply by themselves act, and those that skipped it are armed.
    void rulesScanEnded();
    // Once a minute while there are rules, and when a file has waited out its minute.
    void rulesTick();
    QCoro::Task<> restoreJob(std::shared_ptr<Library> library, FileUrl folder, MoveRecord record,
                             bool underFreeName);
    QCoro::Task<> restoreActionJob(std::shared_ptr<Library> library, FileUrl folder, RecordId action);
    // Watches the histories a scan reads, once it ends; a change looks the rows without a source up
    // in them again (workspace_histories.cpp).
    void watchHistories();
    void lookUpUnrecorded();
    QCoro::Task<> lookUpJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                            std::shared_ptr<const EntryList> shown, std::vector<HistoryFile> histories);

    // Observable.
    PublishedRows rows_;  // rows, duplicateSets, totalBytes
    History history_;
    RowList selection_;
    QString query_;  // as typed; the filter holds it in the form the search compares
    AgeFilter ageFilter_ = AgeFilter::any;
    RowList keepers_;
    std::optional<FileUrl> folder_;
    bool sample_ = true;
    bool scanning_ = false;
    bool acting_ = false;
    bool paused_ = false;
    QString status_;
    std::optional<QString> problem_;
    bool settings_ = false;
    std::optional<Filing> filing_;
    std::optional<QDateTime> refreshed_;
    qint64 skipped_ = 0;
    bool readsHistories_ = true;
    std::optional<ActionReport> lastAction_;
    std::optional<RestoreOffer> restoreOffer_;

    // Internal.
    std::shared_ptr<Library> library_;
    std::unique_ptr<FolderMonitor> monitor_;
    ScanCycle cycle_;
    bool started_ = false;
    std::optional<QString> libraryRefusal_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    // The section, the search and the age line, and what they show of the rows.
    RowFilter filter_;
    RowView view_;
    QTimer ageLineTimer_;

    FolderChooser chooser_;
    std::unique_ptr<JobThreads> jobs_;
    HistoryWatch* historyWatch_ = nullptr;  // made by the first watchHistories
    std::shared_ptr<std::atomic<int>> liveJobs_ = std::make_shared<std::atomic<int>>(0);

    // Tidy rules.
    RuleList rules_;
    RulePlan plan_;
    // The previewed rule: a saved one (previewIndex_), or a draft with its place.
    int previewIndex_ = -1;
    std::optional<RuleList> draftRules_;  // the rules as they would be with the draft
    int draftIndex_ = -1;
    RuleTakes previewTakes_;
    std::shared_ptr<const std::vector<char>> previewRows_;
    // Per rule that applies by itself: since when it acts, and whether the scan it skips has passed.
    struct Arming {
        Rule rule;
        QDateTime since;
        bool scanned = false;
    };
    std::vector<Arming> arming_;
    // Files put back by an Undo in this run: a rule never takes one back by itself.
    std::unordered_set<std::string> putBack_;
    // The files each action of this run moved, for the Undo that puts them back before the history
    // has been read again.
    std::unordered_map<RecordId, std::vector<std::string>> movedBy_;
    // Files that stayed as the last copy of their content when rules moved the other copies, by path
    // and stamp: no rule archives or trashes them later in this run.
    std::unordered_map<std::string, Stamp> lastCopies_;
    std::vector<char> lastCopyRows() const;
    // Files a rule failed to move by itself, by path and stamp: not tried again unchanged.
    std::unordered_map<std::string, Stamp> refusedByThemselves_;
    QTimer rulesTimer_;
    // While a publication replaces the rows: the plan follows, and the views hear of both after.
    bool publishing_ = false;
};

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::EntryList)
Q_DECLARE_METATYPE(tarnwick::History)
Q_DECLARE_METATYPE(tarnwick::RowList)
Q_DECLARE_METATYPE(tarnwick::DuplicateSets)
Q_DECLARE_METATYPE(std::optional<tarnwick::FileUrl>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<tarnwick::Filing>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<tarnwick::ActionReport>)
Q_DECLARE_METATYPE(std::optional<tarnwick::RestoreOffer>)
