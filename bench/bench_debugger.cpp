// The debugger window over ten million steps: the longest stall of the UI thread while a worker records
// them and the window takes the trace in, and the time one step costs (the 后退 and 单步 buttons, each with
// the window brought up to date) at step 9,999,999. Medians of five.
#include "BenchWindow.h"
#include "debugger/DebuggerController.h"
#include "pattern/PatternOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace rw;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    constexpr int Runs = 5;
    rwbench::BenchWindow bench;
    bench.window.patternOwner()->put(QStringLiteral("(a+)+$"));
    DebuggerController *debugger = bench.window.debuggerController();
    const QString worst = QString(24, u'a') + u'!'; // far more than the cap's ten million steps

    std::vector<double> stalls, records, moves;
    for (int run = 0; run < Runs; ++run) {
        const rwbench::Timing recording = rwbench::measure(
            [&] { debugger->openText(worst + QString(run, u'a')); },
            [&] { return debugger->trace() && debugger->trace()->size() == EngineTrace::defaultCap &&
                         debugger->trace()->subject().size() == worst.size() + run; });
        stalls.push_back(recording.longestGapMs);
        records.push_back(recording.ms);
        debugger->goTo(EngineTrace::defaultCap - 1);
        QCoreApplication::processEvents();
        auto *back = debugger->window()->findChild<QAbstractButton *>(QStringLiteral("调试_后退"));
        auto *step = debugger->window()->findChild<QAbstractButton *>(QStringLiteral("调试_单步"));
        std::vector<double> one;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            (i % 2 ? step : back)->click();
            QCoreApplication::processEvents();
            debugger->window()->repaint();
            one.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        moves.push_back(rwbench::median(one));
    }
    std::printf("recording 10 M steps in the window: %.0f ms; longest UI-thread stall %.1f ms (goal 50)\n",
                rwbench::median(records), rwbench::median(stalls));
    std::printf("one step moved at step 9,999,999 (button, window updated and painted): %.2f ms (goal 16)\n",
                rwbench::median(moves));
    debugger->window()->close();
    return 0;
}
