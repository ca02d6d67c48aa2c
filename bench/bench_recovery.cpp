// The recovery files of a 150 MB source text: after a character typed into it, the source box's recovery
// file is written again (a few seconds later, on a worker). The longest stall of the UI thread from the
// keystroke until the file is written (goal: <= 50 ms), how long the write took, and the longest stall over
// the same stretch with no write to do (the machine's own), medians of five.
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "app/MainWindowUi.h"
#include "core/recovery/RecoveryFiles.h"
#include "recovery/RecoveryController.h"
#include "textbox/TextEditor.h"

#include <QApplication>
#include <QTabWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <vector>

using rwbench::median;

namespace {

QString sourceFile(const QString &programDir) {
    const QString session = QDir(programDir + QStringLiteral("/recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    return programDir + QStringLiteral("/recovery/") + session + QStringLiteral("/test.txt.recovery");
}

} // namespace

int main(int argc, char *argv[]) {
    rwbench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const int runs = 5;

    rwbench::BenchWindow bench;
    rw::MainWindowUi &ui = bench.window.ui();
    ui.tabs2->setCurrentWidget(ui.sourceText->parentWidget());
    rw::RecoveryController *recovery = bench.window.recoveryController();
    rwbench::waitUntil([recovery] { return !recovery->isBusy(); });
    ui.sourceText->setPlainText(rwbench::generateLog(2'000'000));
    const qsizetype units = ui.sourceText->toPlainText().size();
    // The first write of the whole text, so that each run below rewrites a file that is there.
    rwbench::waitUntil([&] { return QFileInfo::exists(sourceFile(bench.programDir.path())) && !recovery->isBusy(); });

    std::vector<double> stalls, writes, idle;
    for (int run = 0; run < runs; ++run) {
        const QString file = sourceFile(bench.programDir.path());
        const QDateTime before = QFileInfo(file).lastModified();
        ui.sourceText->insertPlainText(QStringLiteral("x"));
        QElapsedTimer sinceKey;
        sinceKey.start();
        const rwbench::GapMeter gaps;
        QElapsedTimer writing;
        rwbench::waitUntil([&] {
            if (!writing.isValid() && recovery->isBusy())
                writing.start();
            return writing.isValid() && !recovery->isBusy() && QFileInfo(file).lastModified() != before;
        });
        stalls.push_back(gaps.longestMs());
        writes.push_back(double(writing.nsecsElapsed()) / 1e6);
        const double stretch = double(sinceKey.nsecsElapsed()) / 1e6;
        // The same stretch with nothing to write.
        const rwbench::GapMeter quiet;
        QElapsedTimer waited;
        waited.start();
        rwbench::waitUntil([&] { return double(waited.nsecsElapsed()) / 1e6 >= stretch; });
        idle.push_back(quiet.longestMs());
    }
    std::printf("source text: %lld characters (%.0f MB as UTF-16)\n", static_cast<long long>(units),
                double(units) * 2 / 1e6);
    std::printf("%-60s %10.1f  (goal <= 50)\n", "longest UI-thread stall, key until its file is written (ms)",
                median(stalls));
    std::printf("%-60s %10.1f\n", "longest UI-thread stall, same stretch, nothing to write (ms)", median(idle));
    std::printf("%-60s %10.1f\n", "the write on its worker (ms)", median(writes));
    return 0;
}
