// Where the time of a command goes, as the window shows it, against the engine alone in one run: Match over
// the 2-million-line log (one match a line, three groups) and over one line of 10 M matches, the live count
// after a typed key, and Replace over the log. Each is taken in turns with two bare PCRE2-JIT find-alls over
// the same text: "cold" fills a freshly made vector of offsets, "warm" refills one allocated and touched
// beforehand. Medians of five: ms, minor page faults, the longest UI-thread stall, and bytes per match kept.
#include "BareEngine.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "app/MainWindowUi.h"
#include "core/regex/Matcher.h"
#include "core/textbox/TextStore.h"
#include "live/LiveController.h"
#include "match/MatchController.h"
#include "pattern/PatternOwner.h"
#include "replace/ReplaceController.h"
#include "results/ResultsModel.h"
#include "textbox/TextEditor.h"

#include <pcre2.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using rwbench::median;

namespace {

constexpr int runs = 5;

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One timed run: wall-clock ms, minor page faults of the whole process meanwhile, and for the window's
// commands the longest stall of the UI thread.
struct Sample {
    double ms = 0;
    double faults = 0;
    double gapMs = 0;
};

template <typename Work> Sample timed(Work &&work) {
    const long faultsBefore = minorFaults();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, double(minorFaults() - faultsBefore), 0};
}

struct Row {
    Row(QString workload, QString regex) : name(std::move(workload)), pattern(std::move(regex)) {}

    QString name;
    QString pattern;
    qsizetype windowMatches = -1; // what the window reports; -1 when it reports no number
    qsizetype bareMatches = 0;
    Sample window, cold, warm;     // medians, field by field
    double listBytesPerMatch = -1; // the results list's offsets; -1 when the command makes no list
    double setBytesPerMatch = 0;   // a MatchSet filled by rw::Matcher::findAll over the same text
};

Sample medians(const std::vector<Sample> &samples) {
    std::vector<double> ms, faults, gaps;
    for (const Sample &s : samples) {
        ms.push_back(s.ms);
        faults.push_back(s.faults);
        gaps.push_back(s.gapMs);
    }
    return {median(ms), median(faults), median(gaps)};
}

// Runs the window's command and both bare find-alls in turns, five times each, and fills row's timings.
// window runs the command once and says how many matches it reported.
void compare(Row &row, const rw::Pattern &pattern, QStringView subject,
             const std::function<Sample(qsizetype &)> &window) {
    // What rw::Matcher keeps per match, measured once outside the timings.
    {
        rw::Matcher matcher(pattern);
        rw::MatchSet found(pattern.captureCount());
        matcher.findAll(subject, found);
        row.setBytesPerMatch = found.isEmpty() ? 0 : double(found.bytesUsed()) / double(found.size());
    }
    // The warm buffer is allocated and every page of it written once, then only refilled.
    std::vector<std::size_t> warmOffsets;
    row.bareMatches = rwbench::bareFindAll(static_cast<pcre2_code *>(pattern.code()), subject, warmOffsets);

    std::vector<Sample> windowRuns, coldRuns, warmRuns;
    for (int i = 0; i < runs; ++i) {
        windowRuns.push_back(window(row.windowMatches));
        coldRuns.push_back(timed([&] {
            std::vector<std::size_t> offsets;
            rwbench::bareFindAll(static_cast<pcre2_code *>(pattern.code()), subject, offsets);
        }));
        warmRuns.push_back(timed([&] {
            warmOffsets.clear();
            rwbench::bareFindAll(static_cast<pcre2_code *>(pattern.code()), subject, warmOffsets);
        }));
    }
    row.window = medians(windowRuns);
    row.cold = medians(coldRuns);
    row.warm = medians(warmRuns);
}

} // namespace

int main(int argc, char *argv[]) {
    rwbench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const int lines = 2'000'000;
    const QString log = rwbench::generateLog(lines);
    // One line of 10 M "abcdef": 60 M characters, as long as bench_big's line of 10 M matches, each "a" a
    // match.
    QString line;
    line.reserve(60'000'000);
    for (int i = 0; i < 10'000'000; ++i)
        line += QLatin1String("abcdef");

    const QString logPattern = QStringLiteral("(\\d+):(\\d+):(\\d+) host");
    const QString linePattern = QStringLiteral("a");
    const QString replacement = QStringLiteral("$3:$2:$1 host");

    rwbench::BenchWindow bench;
    rw::MainWindowUi &ui = bench.window.ui();
    rw::MatchController *matching = bench.window.matchController();
    rw::ReplaceController *replacing = bench.window.replaceController();
    rw::LiveController *live = bench.window.liveController();
    // Match and Replace alone: the live highlight would search the same text beside them.
    ui.checkLive->setChecked(false);

    // The options the window's Match compiles with, read from its check boxes.
    const auto windowOptions = [&] {
        rw::RegexOptions o;
        o.ignoreCase = !ui.checkCase->isChecked();
        o.multiline = ui.checkMultiline->isChecked();
        o.global = ui.checkGlobal->isChecked();
        o.perLine = false;
        return o;
    };
    ui.checkPerLine->setChecked(false);

    const auto clickMatch = [&](qsizetype &rows) {
        const long faultsBefore = minorFaults();
        const auto t = rwbench::measure([&] { ui.matchButton->click(); },
                                        [&] { return ui.matchButton->text() == QStringLiteral("匹配"); });
        const double faults = double(minorFaults() - faultsBefore);
        rows = matching->model()->rowCount();
        return Sample{t.ms, faults, t.longestGapMs};
    };
    const auto listBytes = [&] {
        const qsizetype rows = matching->model()->rowCount();
        return rows == 0 ? 0.0 : double(matching->model()->table().bytesUsed()) / double(rows);
    };

    std::vector<Row> rows;

    // (a) Match over the log.
    {
        ui.sourceText->setStore(rw::TextStore(log));
        ui.expression->setPlainText(logPattern);
        qsizetype ignored = 0;
        clickMatch(
            ignored); // the first run takes the text out of the box; the runs measured find it unchanged
        Row row{QStringLiteral("Match, log, 1 a line, 3 groups"), logPattern};
        const rw::Pattern pattern = rw::Pattern::compile(logPattern, windowOptions());
        compare(row, pattern, log, clickMatch);
        row.listBytesPerMatch = listBytes();
        rows.push_back(row);
    }

    // (b) Match over one line of 10 M matches.
    {
        ui.sourceText->setStore(rw::TextStore(line));
        ui.expression->setPlainText(linePattern);
        qsizetype ignored = 0;
        clickMatch(ignored);
        Row row{QStringLiteral("Match, one line, 10 M matches"), linePattern};
        const rw::Pattern pattern = rw::Pattern::compile(linePattern, windowOptions());
        compare(row, pattern, line, clickMatch);
        row.listBytesPerMatch = listBytes();
        rows.push_back(row);
    }

    // (c) The live count over the log after the pattern's last character is typed, as bench_live drives it:
    // from the key until the full count shows, less the pause the window waits after typing.
    QString liveLabel;
    {
        ui.sourceText->setStore(rw::TextStore(log));
        ui.checkLive->setChecked(true);
        bool finished = false;
        const auto connection =
            QObject::connect(live, &rw::LiveController::finished, [&] { finished = true; });
        const auto setPattern = [&](const QString &p) {
            finished = false;
            ui.expression->setPlainText(p);
            rwbench::waitUntil([&] { return finished; });
        };
        const QString typedBefore = logPattern.chopped(1);
        setPattern(logPattern); // takes the text out of the box once
        const auto typeLastKey = [&](qsizetype &count) {
            setPattern(typedBefore);
            ui.expression->moveCursor(QTextCursor::End);
            finished = false;
            const long faultsBefore = minorFaults();
            const auto t =
                rwbench::measure([&] { ui.expression->textCursor().insertText(logPattern.right(1)); },
                                 [&] { return finished; });
            const double faults = double(minorFaults() - faultsBefore);
            liveLabel = ui.liveLabel->text();
            count = -1;
            return Sample{t.ms - rw::PatternOwner::pauseMillis, faults, t.longestGapMs};
        };
        Row row{QStringLiteral("live count after a key, log"), logPattern};
        const rw::Pattern pattern = rw::Pattern::compile(logPattern, windowOptions());
        compare(row, pattern, log, typeLastKey);
        if (liveLabel == QStringLiteral("实时: %1 个匹配").arg(row.bareMatches))
            row.windowMatches = row.bareMatches;
        rows.push_back(row);
        QObject::disconnect(connection);
        ui.checkLive->setChecked(false);
        rwbench::waitUntil([&] { return bench.pool.activeCount() == 0; });
    }

    // (d) Replace over the log; the command compiles with the component's default options.
    {
        bench.dialogs.text = replacement;
        const auto clickReplace = [&](qsizetype &count) {
            const long faultsBefore = minorFaults();
            const auto t = rwbench::measure([&] { ui.replaceButton->click(); },
                                            [&] { return !replacing->runState().isRunning(); });
            const double faults = double(minorFaults() - faultsBefore);
            count = -1;
            return Sample{t.ms, faults, t.longestGapMs};
        };
        qsizetype ignored = 0;
        clickReplace(ignored);
        Row row{QStringLiteral("Replace, log, $3:$2:$1 host"), logPattern};
        const rw::Pattern pattern = rw::Pattern::compile(logPattern, rw::RegexOptions{});
        compare(row, pattern, log, clickReplace);
        rows.push_back(row);
    }

    std::printf(
        "Where a command's time goes: the window against the bare engine (PCRE2-JIT find-all, offsets "
        "into a std::vector<size_t>), in turns; medians of %d runs each.\n",
        runs);
    std::printf(
        "The log: %d lines, %.0f M characters (%.0f MB as UTF-16); the line: %.0f M characters (%.0f MB "
        "as UTF-16). \"cold\" makes a fresh vector each run, \"warm\" refills one already paged in.\n",
        lines, log.size() / 1e6, log.size() * 2 / 1e6, line.size() / 1e6, line.size() * 2 / 1e6);
    std::printf("Faults: minor page faults of the whole process during the run. Live ms: from the key until "
                "the full count shows, less the %d ms pause after typing.\n\n",
                rw::PatternOwner::pauseMillis);
    std::printf("| %-32s | %-22s | %9s | %9s | %9s | %9s | %6s | %6s | %9s | %9s | %9s | %9s | %8s | %8s |\n",
                "workload", "pattern", "matches", "window ms", "cold ms", "warm ms", "w/warm", "w/cold",
                "win flt", "cold flt", "warm flt", "UI gap ms", "list B/m", "set B/m");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool ok = true;
    for (const Row &r : rows) {
        char listBytesText[32];
        if (r.listBytesPerMatch < 0)
            std::snprintf(listBytesText, sizeof listBytesText, "%s", "-");
        else
            std::snprintf(listBytesText, sizeof listBytesText, "%.1f", r.listBytesPerMatch);
        std::printf(
            "| %-32s | %-22s | %9lld | %9.0f | %9.0f | %9.0f | %6.2f | %6.2f | %9.0f | %9.0f | %9.0f | "
            "%9.1f | %8s | %8.1f |\n",
            qPrintable(r.name), qPrintable(r.pattern), static_cast<long long>(r.bareMatches), r.window.ms,
            r.cold.ms, r.warm.ms, r.window.ms / r.warm.ms, r.window.ms / r.cold.ms, r.window.faults,
            r.cold.faults, r.warm.faults, r.window.gapMs, listBytesText, r.setBytesPerMatch);
        if (r.windowMatches >= 0 && r.windowMatches != r.bareMatches) {
            std::printf("  (the window reported %lld matches)\n", static_cast<long long>(r.windowMatches));
            ok = false;
        }
    }
    std::printf(
        "\nlist B/m: the results list's offsets per row (MatchTable::bytesUsed), for Match only; set B/m: "
        "a MatchSet filled by rw::Matcher::findAll over the same text (capacity held). The bare vector "
        "holds 16 bytes a pair of offsets.\n");
    std::printf("live label after the last run: %s\n", qPrintable(liveLabel));
    ok = ok && rows[2].windowMatches == rows[2].bareMatches;
    return ok ? 0 : 1;
}
