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
#include "workspace/section.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tarnwick {

class Library;
class FolderMonitor;
class JobThreads;
class HistoryWatch;

using History = std::vector<MoveRecord>;
// Entries of the rows, by reference: valid until the rows change.
using EntryRefs = std::vector<std::reference_wrapper<const Entry>>;

// What the folder chooser shows. The workspace decides the texts; whoever shows the chooser (a dialog
// in the window, an answer in tests) only presents them.
struct FolderPanel {
    QString startFolder;  // empty when there is no Downloads folder
    QString prompt;       // the confirm button's title
    QString message;
};
// Gives the chosen folder's absolute path, or nothing when the user cancels.
using FolderChooser = std::function<std::optional<QString>(const FolderPanel&)>;

class Workspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnwick::EntryList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(tarnwick::History history READ history NOTIFY historyChanged)
    Q_PROPERTY(tarnwick::UrlSet selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(tarnwick::Section section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(tarnwick::AgeFilter ageFilter READ ageFilter WRITE setAgeFilter NOTIFY ageFilterChanged)
    Q_PROPERTY(tarnwick::UrlSet keepers READ keepers NOTIFY keepersChanged)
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
    Q_PROPERTY(tarnwick::UrlSet duplicateIDs READ duplicateIDs NOTIFY duplicateIDsChanged)
    Q_PROPERTY(tarnwick::DuplicateSets duplicateSets READ duplicateSets NOTIFY duplicateSetsChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)
    Q_PROPERTY(qint64 skipped READ skipped NOTIFY skippedChanged)
    Q_PROPERTY(bool readsHistories READ readsHistories WRITE setReadsHistories NOTIFY readsHistoriesChanged)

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

    // --- observable properties -------------------------------------------------------------------
    const EntryList& rows() const { return rows_.entries(); }
    const History& history() const { return history_; }
    const UrlSet& selection() const { return selection_; }
    Section section() const { return section_; }
    const QString& query() const { return query_; }
    AgeFilter ageFilter() const { return ageFilter_; }
    // The members that Select Extra Copies kept, one per group it went through; empty once the
    // selection is no longer the one it made.
    const UrlSet& keepers() const;
    // Whether Select Extra Copies kept the member at this place in duplicateSets(): what a list asks of
    // every row it paints, answered by position while the groups are the ones the command went through.
    bool keeps(std::size_t group, std::size_t member) const;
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
    const UrlSet& duplicateIDs() const { return rows_.duplicateIDs(); }
    const DuplicateSets& duplicateSets() const { return rows_.duplicateSets(); }
    qint64 totalBytes() const { return rows_.totalBytes(); }
    qint64 skipped() const { return skipped_; }
    // Whether scans look up files without recorded sources in the browsers' download histories.
    bool readsHistories() const { return readsHistories_; }

    // The properties the views assign. Every assignment notifies, also of an unchanged value.
    void setSelection(UrlSet selection);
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
    // Publishes entries as the folder's rows, with duplicate groups and totals; prunes the selection.
    void applyEntries(EntryList entries);
    void startMonitor();
    // Files, archives or trashes the selected entries, after the keep-one guard and the re-check of
    // retained duplicate copies.
    void applyFiling(Filing filing);
    // Undoes one recorded move.
    void restoreMove(const MoveRecord& record);

    // The selected entries, in row order; selected URLs that are no longer rows are left out.
    EntryList selectedEntries() const;
    // Whether the entry belongs to the current section and matches the search text.
    bool matches(const Entry& entry) const;
    // The rows that match, in row order.
    EntryRefs visibleEntries() const;
    // The same as positions in rows(): what a list over 100,000 rows wants on every keystroke.
    std::vector<int> visibleRows() const;
    // The position in rows() of the row with this URL.
    std::optional<std::size_t> rowOf(const FileUrl& url) const { return rows_.rowOf(url); }

    // Selects, in every duplicate group the list shows, every shown member but one keeper, and marks
    // the keepers. Does nothing outside the duplicates section. Gives the keepers by position (per
    // group of duplicateSets(), the kept member, -1 where none was shown), so that a list can select
    // its rows without looking up every path; empty when nothing was selected this way.
    std::vector<int> selectExtraCopies();
    // What the age filter leaves of the current section, the search aside.
    PublishedRows::Totals ageTotals() const { return rows_.totals(section_, arrivedBefore_); }
    // The clock the age filter counts back from; the system's by default.
    void setClock(std::function<QDateTime()> clock);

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
    void duplicateIDsChanged();
    void duplicateSetsChanged();
    void totalBytesChanged();
    void skippedChanged();
    void readsHistoriesChanged();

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

    // Publishes the table as rows(), with its duplicate groups and total, and prunes the selection.
    void applyTable(RowTable table);
    void cancelScan();
    // Counts the age filter's moment back from the clock's now; the filter keeps it until the next
    // change of rows, section, search or filter, so that everything shown in between agrees.
    void updateAgeCutoff();

    // The jobs: coroutines started on the GUI thread that resume there between their slow steps.
    QCoro::Task<> scanJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                          std::stop_token stop);
    QCoro::Task<> forgetJob(std::shared_ptr<Library> library, FileUrl folder);
    QCoro::Task<> filingJob(std::shared_ptr<Library> library, FileUrl folder, EntryList chosen, Filing filing,
                            std::vector<EntryList> retained);
    QCoro::Task<> restoreJob(std::shared_ptr<Library> library, FileUrl folder, MoveRecord record);
    // Watches the histories a scan reads, once it ends; a change looks the rows without a source up
    // in them again (workspace_histories.cpp).
    void watchHistories();
    void lookUpUnrecorded();
    QCoro::Task<> lookUpJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                            std::shared_ptr<const EntryList> shown, std::vector<HistoryFile> histories);

    // Observable.
    PublishedRows rows_;  // rows, duplicateIDs, duplicateSets, totalBytes
    History history_;
    UrlSet selection_;
    Section section_ = Section::inbox;
    QString query_;
    AgeFilter ageFilter_ = AgeFilter::any;
    // The keepers come by position (per group of duplicateSets(), the kept member or -1) and are made
    // into keepers_ when first asked for by URL, or before the groups are replaced; at most one of the
    // two is not empty.
    mutable UrlSet keepers_;
    mutable std::vector<int> keeperPositions_;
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

    // Internal.
    std::shared_ptr<Library> library_;
    std::unique_ptr<FolderMonitor> monitor_;
    std::optional<std::stop_source> scanTask_;
    bool dirty_ = false;
    // A first scan of a folder of large files shows its rows before verification ends; until then
    // the duplicate groups are unknown, and a filing asked for meanwhile waits for them.
    bool verifying_ = false;
    std::optional<Filing> waitingFiling_;
    QUuid cycle_;
    bool started_ = false;
    std::optional<QString> libraryRefusal_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    std::optional<Instant> arrivedBefore_;

    FolderChooser chooser_;
    std::unique_ptr<JobThreads> jobs_;
    HistoryWatch* historyWatch_ = nullptr;  // made by the first watchHistories
};

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::EntryList)
Q_DECLARE_METATYPE(tarnwick::History)
Q_DECLARE_METATYPE(tarnwick::UrlSet)
Q_DECLARE_METATYPE(tarnwick::DuplicateSets)
Q_DECLARE_METATYPE(std::optional<tarnwick::FileUrl>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<tarnwick::Filing>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
