// SPDX-License-Identifier: GPL-3.0-or-later
// history-bench [--runs N] [--downloads D] [--files F]
// history-bench --hostile [--runs N]
//
// What reading the browsers' download histories adds to a scan. Makes a folder of F files that carry
// no recorded source, and two histories of D downloads each (a Chromium History and a Firefox
// places.sqlite, written with the browsers' own tables): the newest F downloads are the folder's
// files, the others went to the same folder and were deleted since, as in a long-used profile. Then
// scans the folder without histories, with the Chromium one and with the Firefox one, in turns, and
// prints the medians and the differences; and how long each history takes to read on its own, which
// tells how much of it the scan's own reading hides.
//
// --hostile: what a history whose addresses a web page made huge costs a scan. A folder of 100 files,
// each with a Chromium record whose download and tab addresses are 2 MiB long and a Firefox record
// whose download and page addresses are as long; scanned without histories, with each, in turns, each
// kind of scan in a process of its own so that its peak memory is its own.
#include "scanner/download_sources.h"
#include "scanner/scan_folder.h"
#include "support/browser_histories.h"
#include "support/temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double scanMs(const std::string& folder, const ScanOptions& options, std::size_t& withSources) {
    const auto start = std::chrono::steady_clock::now();
    const ScanResult result = scanFolder(FileUrl::fromPath(folder), {}, nullptr, {}, options);
    const double ms = msSince(start);
    withSources = static_cast<std::size_t>(std::count_if(result.entries.begin(), result.entries.end(),
                                                         [](const Entry& e) { return !e.origins.empty(); }));
    return ms;
}

// The child's side of --hostile: scans `folder` `runs` times with one history (or none) and prints
// the median milliseconds, the files given sources and the peak resident memory in KiB.
int scanChild(const std::string& folder, const std::string& family, const std::string& history, int runs) {
    ScanOptions options;
    if (family == "none")
        options.readHistories = false;
    else
        options.histories = std::vector<HistoryFile>{
            {family == "chromium" ? BrowserFamily::chromium : BrowserFamily::firefox, history}};
    std::vector<double> times;
    std::size_t sourced = 0;
    for (int run = 0; run < runs; ++run) times.push_back(scanMs(folder, options, sourced));
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %zu %ld\n", median(times), sourced, usage.ru_maxrss);
    return 0;
}

struct ChildFigures {
    double ms = 0;
    std::size_t sourced = 0;
    long peakKiB = 0;
};

ChildFigures runChild(const char* self, const std::string& folder, const char* family,
                      const std::string& history, int runs) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        const std::string runsText = std::to_string(runs);
        ::execl(self, self, "--scan-child", folder.c_str(), family, history.c_str(), runsText.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[256] = {};
    std::size_t have = 0;
    for (ssize_t got; (got = ::read(pipeFds[0], buffer + have, sizeof buffer - 1 - have)) > 0;)
        have += static_cast<std::size_t>(got);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    ChildFigures figures;
    std::sscanf(buffer, "%lf %zu %ld", &figures.ms, &figures.sourced, &figures.peakKiB);
    return figures;
}

int hostile(const char* self, int runs) {
    constexpr int files = 100;
    const std::string huge(2u << 20, 'a');
    test::TempDir work;
    const std::string folder = work / "Downloads";
    test::makeDir(folder);
    for (int i = 0; i < files; ++i)
        test::writeFile(folder + "/download " + std::to_string(i) + ".bin",
                        std::string(static_cast<std::size_t>(i + 1), 'x'));
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    {
        test::ChromiumHistory chromium(work / "History");
        test::FirefoxPlaces firefox(work / "places.sqlite", test::Journal::rollback);
        chromium.begin();
        firefox.begin();
        for (int i = 0; i < files; ++i) {
            const std::string name = folder + "/download " + std::to_string(i) + ".bin";
            const std::string n = std::to_string(i);
            const std::int64_t when = test::unixMicros(now - 3600.0 - i);
            chromium.addDownload(name, when, {"https://cdn.example.net/" + n + "/" + huge},
                                 "https://example.org/" + n, "https://example.org/" + n + "/" + huge);
            firefox.addDownload(FileUrl::fromPath(name).toString(), when,
                                "https://cdn.example.net/" + n + "/" + huge,
                                "https://example.org/" + n + "/" + huge);
        }
        chromium.commit();
        firefox.commit();
    }
    runChild(self, folder, "none", "", 1);  // warms the page cache
    std::vector<double> none, chromium, firefox;
    std::vector<long> nonePeak, chromiumPeak, firefoxPeak;
    std::size_t sourcedChromium = 0, sourcedFirefox = 0;
    for (int round = 0; round < runs; ++round) {
        const ChildFigures plain = runChild(self, folder, "none", "", 5);
        const ChildFigures withChromium = runChild(self, folder, "chromium", work / "History", 5);
        const ChildFigures withFirefox = runChild(self, folder, "firefox", work / "places.sqlite", 5);
        none.push_back(plain.ms);
        chromium.push_back(withChromium.ms);
        firefox.push_back(withFirefox.ms);
        nonePeak.push_back(plain.peakKiB);
        chromiumPeak.push_back(withChromium.peakKiB);
        firefoxPeak.push_back(withFirefox.peakKiB);
        sourcedChromium = withChromium.sourced;
        sourcedFirefox = withFirefox.sourced;
    }
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) names.push_back("download " + std::to_string(i) + ".bin");
    const FileNames wanted(std::vector<std::string_view>(names.begin(), names.end()));
    const auto readAloneMs = [&](BrowserFamily family, const std::string& history) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            readDownloadSources({{family, history}}, FileUrl::fromPath(folder), wanted);
            times.push_back(msSince(start));
        }
        return median(times);
    };
    const double chromiumAlone = readAloneMs(BrowserFamily::chromium, work / "History");
    const double firefoxAlone = readAloneMs(BrowserFamily::firefox, work / "places.sqlite");
    const auto medianKiB = [](std::vector<long> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("   folder of %d files; each has a record whose addresses are 2 MiB long\n", files);
    std::printf("   scan without histories        median %7.1f ms  peak %6.1f MB\n", median(none),
                medianKiB(nonePeak) / 1024.0);
    std::printf("   with the Chromium History     median %7.1f ms  peak %6.1f MB  (%zu files with sources)\n",
                median(chromium), medianKiB(chromiumPeak) / 1024.0, sourcedChromium);
    std::printf("   with the Firefox places       median %7.1f ms  peak %6.1f MB  (%zu files with sources)\n",
                median(firefox), medianKiB(firefoxPeak) / 1024.0, sourcedFirefox);
    std::printf("   history read on its own       median %7.1f ms (Chromium)  %7.1f ms (Firefox)\n",
                chromiumAlone, firefoxAlone);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && !std::strcmp(argv[1], "--scan-child"))
        return scanChild(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc >= 2 && !std::strcmp(argv[1], "--hostile")) {
        int runs = 5;
        if (argc == 4 && !std::strcmp(argv[2], "--runs")) runs = std::atoi(argv[3]);
        return hostile(argv[0], runs);
    }
    int runs = 9;
    int downloads = 100000;
    int files = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--downloads")) downloads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--files")) files = std::atoi(argv[i + 1]);
    }
    files = std::min(files, downloads);

    test::TempDir work;
    const std::string folder = work / "Downloads";
    test::makeDir(folder);
    // Sizes all differ, so no file is a duplicate candidate and the scan is the metadata pass.
    for (int i = 0; i < files; ++i)
        test::writeFile(folder + "/download " + std::to_string(i) + ".bin",
                        std::string(static_cast<std::size_t>(i + 1), 'x'));

    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    {
        test::ChromiumHistory chromium(work / "History");
        test::FirefoxPlaces firefox(work / "places.sqlite", test::Journal::rollback);
        chromium.begin();
        firefox.begin();
        for (int i = 0; i < downloads; ++i) {
            // The last `files` downloads are the files still in the folder.
            const int kept = i - (downloads - files);
            const std::string name = kept >= 0 ? "download " + std::to_string(kept) + ".bin"
                                               : "deleted " + std::to_string(i) + ".bin";
            const std::string n = std::to_string(i);
            const std::int64_t when = test::unixMicros(now - 3600.0 - (downloads - i));
            chromium.addDownload(
                folder + "/" + name, when,
                {"https://example.org/get?id=" + n, "https://cdn" + std::to_string(i % 50) +
                                                        ".example.net/files/" + n + "/payload.bin?sig=0f3a9"},
                "https://example.org/downloads/" + n, "https://example.org/downloads/" + n);
            firefox.addDownload(FileUrl::fromPath(folder + "/" + name).toString(), when,
                                "https://cdn.example.net/files/" + n + "/payload.bin",
                                "https://example.org/downloads/" + n);
        }
        chromium.commit();
        firefox.commit();
    }

    ScanOptions none;
    none.readHistories = false;
    ScanOptions chromium;
    chromium.histories = std::vector<HistoryFile>{{BrowserFamily::chromium, work / "History"}};
    ScanOptions firefox;
    firefox.histories = std::vector<HistoryFile>{{BrowserFamily::firefox, work / "places.sqlite"}};

    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) names.push_back("download " + std::to_string(i) + ".bin");
    const FileNames wanted(std::vector<std::string_view>(names.begin(), names.end()));
    const auto readAloneMs = [&](const ScanOptions& options) {
        const auto start = std::chrono::steady_clock::now();
        readDownloadSources(*options.histories, FileUrl::fromPath(folder), wanted);
        return msSince(start);
    };

    std::vector<double> plain, withChromium, withFirefox, chromiumAlone, firefoxAlone;
    std::size_t sourcedChromium = 0, sourcedFirefox = 0, sourcedNone = 0;
    scanMs(folder, none, sourcedNone);  // warms the page cache and the MIME memo
    for (int run = 0; run < runs; ++run) {
        plain.push_back(scanMs(folder, none, sourcedNone));
        withChromium.push_back(scanMs(folder, chromium, sourcedChromium));
        withFirefox.push_back(scanMs(folder, firefox, sourcedFirefox));
        chromiumAlone.push_back(readAloneMs(chromium));
        firefoxAlone.push_back(readAloneMs(firefox));
    }
    const double base = median(plain);
    const double chromiumCost = median(withChromium) - base;
    const double firefoxCost = median(withFirefox) - base;
    std::printf(
        "   folder of %d files without recorded sources; histories of %d downloads each, %d of them the "
        "folder's\n",
        files, downloads, files);
    std::printf("   scan without histories        median %7.1f ms  (%zu files with sources)\n", base,
                sourcedNone);
    std::printf(
        "   with the Chromium History     median %7.1f ms  (%zu files with sources)  cost %+6.1f ms\n",
        median(withChromium), sourcedChromium, chromiumCost);
    std::printf(
        "   with the Firefox places       median %7.1f ms  (%zu files with sources)  cost %+6.1f ms\n",
        median(withFirefox), sourcedFirefox, firefoxCost);
    std::printf("   history read on its own       median %7.1f ms (Chromium)  %7.1f ms (Firefox)\n",
                median(chromiumAlone), median(firefoxAlone));
    const double worst = std::max(chromiumCost, firefoxCost);
    std::printf("   target history cost (ms) %23.1f <= 50    %s\n", worst, worst <= 50 ? "met" : "MISSED");
    const bool complete = sourcedChromium == static_cast<std::size_t>(files) &&
                          sourcedFirefox == static_cast<std::size_t>(files);
    if (!complete) std::printf("   (not every file found its sources: the figures are not comparable)\n");
    return complete ? 0 : 1;
}
