// The engine's trace: steps recorded per second against the bare interpreter run of the same compiled code
// with callouts that do nothing (measured in the same run, alternating), bytes per step, the time to move
// to a step near the end of a 10-million-step trace, and the longest stall of the UI thread while a worker
// records 10 million steps. Medians of five.
#include "BenchSupport.h"
#include "core/trace/EngineTrace.h"
#include "core/trace/TraceProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace rw;

namespace {

constexpr int Runs = 5;

int nothing(pcre2_callout_block *, void *) { return 0; }

// The bare run: the trace's own compiled code, the same global loop, a callout that only returns.
void bareRun(const TraceProgram &program, const QString &subject) {
    pcre2_match_context *context = pcre2_match_context_create(nullptr);
    pcre2_set_callout(context, nothing, nullptr);
    pcre2_set_match_limit(context, 0xFFFFFFFF);
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(program.code(), nullptr);
    const auto text = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const std::size_t length = std::size_t(subject.size());
    std::size_t pos = 0;
    while (pos <= length) {
        if (pcre2_match(program.code(), text, length, pos, 0, data, context) < 0)
            break;
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(data);
        pos = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
}

struct Workload {
    const char *name;
    QString pattern;
    QString subject;
};

// The witness of (a+)+$ whose whole search takes close to ten million steps.
QString exponentialSubject(const PatternValue &value) {
    for (int n = 10; n < 40; ++n) {
        const QString subject = QString(n, u'a') + u'!';
        if (EngineTrace::countSteps(value, subject, 20'000'000) >= 9'000'000)
            return subject;
    }
    return QString(22, u'a') + u'!';
}

QString logText(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("2024-03-%1 12:%2:%3 host%4 GET /api/v1/item/%5 200 %6ms\r\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i * 7 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 9)
                    .arg(i)
                    .arg(i * 13 % 500);
    return text;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const RegexOptions options;
    const auto exponential = PatternValue::of(QStringLiteral("(a+)+$"), options);
    std::vector<Workload> workloads = {
        {"(a+)+$ on its worst input", QStringLiteral("(a+)+$"), exponentialSubject(*exponential)},
        {"log fields, 3 groups", QStringLiteral("(\\d+):(\\d+):(\\d+) host(\\d)"), logText(40'000)},
    };
    std::printf("%-28s %12s %10s %10s %8s %10s %8s %12s %14s\n", "workload", "steps", "trace ms", "bare ms",
                "ratio", "count ms", "ratio", "bytes/step", "move at end ms");
    for (const Workload &w : workloads) {
        const auto value = PatternValue::of(w.pattern, options);
        const TraceProgram program(*value);
        std::vector<double> traced, bare, counted;
        std::shared_ptr<const EngineTrace> trace;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            trace = EngineTrace::record(*value, w.subject, {}, EngineTrace::largestCap);
            traced.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            bareRun(program, w.subject);
            bare.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            program.countSteps(w.subject, EngineTrace::largestCap);
            counted.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Moving to the last step and back one: the step's token, position and captures, and the jumps.
        const std::uint64_t last = trace->size() - 1;
        const double move = rwbench::medianMs(101, [&] {
            volatile qsizetype sink = 0;
            for (std::uint64_t s : {last, last - 1}) {
                sink = sink + trace->at(s) + trace->token(s).from + qsizetype(trace->captures(s).size());
                sink = sink + qsizetype(trace->nextOfKind(s, TraceStepKind::Backtrack, true));
                sink = sink + qsizetype(trace->nextOfKind(s, TraceStepKind::NewStart, true));
            }
        });
        const double tracedMs = rwbench::median(traced);
        const double bareMs = rwbench::median(bare);
        const double countedMs = rwbench::median(counted);
        std::printf("%-28s %12llu %10.1f %10.1f %8.2f %10.1f %8.2f %12.2f %14.4f\n", w.name,
                    static_cast<unsigned long long>(trace->size()), tracedMs, bareMs, bareMs / tracedMs, countedMs,
                    bareMs / countedMs, double(trace->bytesUsed()) / double(trace->size()), move);
    }
    std::printf("ratio: bare time / trace time (the goal is at least 0.5); count: the same steps counted, not kept\n");

    // The UI thread while a worker records ten million steps and hands the trace over.
    const Workload &w = workloads.front();
    const auto value = PatternValue::of(w.pattern, options);
    std::vector<double> stalls;
    for (int run = 0; run < Runs; ++run) {
        std::atomic<bool> done{false};
        std::shared_ptr<const EngineTrace> handed;
        const rwbench::Timing timing = rwbench::measure(
            [&] {
                std::thread([&] {
                    auto trace = EngineTrace::record(*value, w.subject, {}, EngineTrace::defaultCap);
                    QMetaObject::invokeMethod(&app, [&, trace] {
                        handed = trace;
                        done = true;
                    });
                }).detach();
            },
            [&] { return done.load(); });
        stalls.push_back(timing.longestGapMs);
    }
    std::printf("longest UI-thread stall while 10 M steps are recorded: %.1f ms (median of %d)\n",
                rwbench::median(stalls), Runs);
    return 0;
}
