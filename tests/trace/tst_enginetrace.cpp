#include "../convert/DifferentialCorpus.h"
#include "core/regex/BacktrackCost.h"
#include "core/regex/Matcher.h"
#include "core/trace/EngineTrace.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rw;

namespace {
// Options as letters: i = ignore case, m = multi-line, g = global, l = each line alone.
RegexOptions options(const QString &letters) {
    return RegexOptions{letters.contains(u'i'), letters.contains(u'm'), letters.contains(u'g'), letters.contains(u'l')};
}

QString tokenText(const EngineTrace &trace, std::uint64_t step) {
    const TraceToken t = trace.token(step);
    return trace.pattern().mid(t.from, t.to - t.from);
}

// Each step as "kind@at:token", the token as written (nothing after ":" at the pattern's end).
QStringList steps(const EngineTrace &trace) {
    QStringList out;
    for (std::uint64_t s = 0; s < trace.size(); ++s)
        out << u"%1@%2:%3"_s.arg(traceStepKindName(trace.kind(s))).arg(trace.at(s)).arg(tokenText(trace, s));
    return out;
}

std::shared_ptr<const EngineTrace> traceOf(const QString &pattern, const QString &subject, const QString &opts,
                                           const TraceRange &range = {}, std::uint64_t cap = EngineTrace::defaultCap) {
    return EngineTrace::record(*PatternValue::of(pattern, options(opts)), subject, range, cap);
}

// Every match with its groups, "start-end" per group.
QStringList describe(const MatchSet &set) {
    QStringList rows;
    for (qsizetype i = 0; i < set.size(); ++i) {
        QStringList groups;
        for (int g = 0; g <= set.groupCount(); ++g)
            groups << u"%1-%2"_s.arg(set.start(i, g)).arg(set.end(i, g));
        rows << groups.join(u' ');
    }
    return rows;
}
} // namespace

class TestEngineTrace final : public QObject {
    Q_OBJECT
private slots:
    void stepsKnownByHand_data();
    void stepsKnownByHand();
    void endsAsMatchDoes();
    void capturesAtEachStep();
    void theAttemptOfOneMatch();
    void capStopsAndALargerCapGoesOn();
    void countIsTheCostFigure();
    void failureSaysWhereAndWhy();
    void heatNamesTheHottestToken();
    void navigation();
    void stopsWhenNoLongerWanted();
    void patternThatDoesNotCompile();
};

void TestEngineTrace::stepsKnownByHand_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QStringList>("expected");
    // Each start is tried; an attempt fails at the furthest place it reached, with the token it tried there.
    QTest::newRow("literal") << u"abc"_s << u"xabx"_s << u"g"_s
                             << QStringList{u"新的起点@0:a"_s, u"失败@0:a"_s, u"新的起点@1:a"_s, u"尝试@2:b"_s, u"尝试@3:c"_s,
                                            u"失败@3:c"_s, u"新的起点@2:a"_s, u"失败@2:a"_s, u"新的起点@3:a"_s, u"失败@3:a"_s,
                                            u"新的起点@4:a"_s, u"失败@4:a"_s};
    // The first branch fails at "b": back to the second branch at 0.
    QTest::newRow("alternation backtracks") << u"ab|ac"_s << u"ac"_s << u""_s
                                            << QStringList{u"新的起点@0:a"_s, u"尝试@1:b"_s, u"回溯@0:a"_s, u"尝试@1:c"_s,
                                                           u"匹配成功@2:"_s};
    // A top-level branch that matches ends at its "|".
    QTest::newRow("first branch matches") << u"a|ab"_s << u"ab"_s << u""_s
                                          << QStringList{u"新的起点@0:a"_s, u"尝试@1:|"_s, u"匹配成功@1:"_s};
    // Greedy: a+ takes both "a", gives one back, then the attempt fails.
    QTest::newRow("greedy") << u"a+b"_s << u"aac"_s << u""_s
                            << QStringList{u"新的起点@0:a+"_s, u"尝试@2:b"_s, u"回溯@1:b"_s, u"失败@2:b"_s,
                                           u"新的起点@1:a+"_s, u"尝试@2:b"_s, u"失败@2:b"_s, u"新的起点@2:a+"_s,
                                           u"失败@2:a+"_s, u"新的起点@3:a+"_s, u"失败@3:a+"_s};
    // Lazy: "b" first, each "a" more is taken by going back into a*?.
    QTest::newRow("lazy") << u"a*?b"_s << u"aab"_s << u""_s
                          << QStringList{u"新的起点@0:a*?"_s, u"尝试@0:b"_s, u"回溯@1:b"_s, u"回溯@2:b"_s, u"匹配成功@3:"_s};
    QTest::newRow("back reference") << u"(a)\\1"_s << u"aa"_s << u""_s
                                    << QStringList{u"新的起点@0:("_s, u"尝试@0:a"_s, u"尝试@1:)"_s, u"尝试@1:\\1"_s,
                                                   u"匹配成功@2:"_s};
    // Coming back from a look-ahead is no backtrack; the match ends where the look-ahead began.
    QTest::newRow("look-ahead") << u"a(?=b)"_s << u"acab"_s << u""_s
                                << QStringList{u"新的起点@0:a"_s, u"尝试@1:(?="_s, u"尝试@1:b"_s, u"失败@1:b"_s,
                                               u"新的起点@1:a"_s, u"失败@1:a"_s, u"新的起点@2:a"_s, u"尝试@3:(?="_s,
                                               u"尝试@3:b"_s, u"尝试@4:)"_s, u"匹配成功@3:"_s};
    // An iteration that matches nothing is refused (the dialect's rule), shown on the quantifier.
    QTest::newRow("empty iteration") << u"(a|)*b"_s << u"ab"_s << u""_s
                                     << QStringList{u"新的起点@0:*"_s, u"尝试@0:*"_s, u"尝试@0:*"_s, u"尝试@0:("_s,
                                                    u"尝试@0:a"_s, u"尝试@1:|"_s, u"尝试@1:*"_s, u"尝试@1:*"_s,
                                                    u"尝试@1:("_s, u"尝试@1:a"_s, u"回溯@1:)"_s, u"回溯@1:b"_s,
                                                    u"匹配成功@2:"_s};
    // Multi-line "^" looks at the unit before: its look-behind's steps show as the "^".
    QTest::newRow("multi-line caret") << u"^b"_s << u"a\nb"_s << u"m"_s
                                      << QStringList{u"新的起点@0:^"_s, u"尝试@0:b"_s, u"失败@0:b"_s, u"新的起点@1:^"_s,
                                                     u"尝试@0:^"_s, u"尝试@1:^"_s, u"失败@1:^"_s, u"新的起点@2:^"_s,
                                                     u"尝试@1:^"_s, u"尝试@2:b"_s, u"匹配成功@3:"_s};
    QTest::newRow("multi-line dollar") << u"a$"_s << u"a\r\nb"_s << u"m"_s
                                       << QStringList{u"新的起点@0:a"_s, u"尝试@1:$"_s, u"尝试@1:$"_s, u"匹配成功@1:"_s};
    // Beyond ASCII the case variants are a class of the translation's: still the one token.
    QTest::newRow("case folding") << u"\u00e9"_s << u"\u00c9"_s << u"i"_s
                                  << QStringList{u"新的起点@0:\u00e9"_s, u"匹配成功@1:"_s};
    // The global loop goes one further after an empty match.
    QTest::newRow("empty matches") << u"x*"_s << u"ab"_s << u"g"_s
                                   << QStringList{u"新的起点@0:x*"_s, u"匹配成功@0:"_s, u"新的起点@1:x*"_s,
                                                  u"匹配成功@1:"_s, u"新的起点@2:x*"_s, u"匹配成功@2:"_s};
}

void TestEngineTrace::stepsKnownByHand() {
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, opts);
    QFETCH(QStringList, expected);
    const auto trace = traceOf(pattern, subject, opts);
    QVERIFY(trace->isValid());
    QCOMPARE(steps(*trace), expected);
    QVERIFY(!trace->truncated());
    QVERIFY(trace->agreesWithMatch());
    std::uint64_t backtracks = 0;
    for (std::uint64_t s = 0; s < trace->size(); ++s)
        backtracks += trace->kind(s) == TraceStepKind::Backtrack;
    QCOMPARE(trace->backtracks(), backtracks);
}

// Every case of the engine's tables, under each option set with and without 逐行匹配: the trace ends with
// the matches and groups of the real search.
void TestEngineTrace::endsAsMatchDoes() {
    int compared = 0;
    for (DifferentialCase c : differential::corpus()) {
        for (bool perLine : {false, true}) {
            c.options.perLine = perLine;
            const auto value = PatternValue::of(c.pattern, c.options);
            if (!value->compiled().isValid())
                continue;
            const auto trace = EngineTrace::record(*value, c.subject);
            if (trace->truncated())
                continue;
            MatchSet real(value->compiled().captureCount());
            Matcher matcher(value->compiled());
            const MatchStatus status = matcher.findAll(c.subject, real);
            const QString where = u"%1 on %2 (i%3 m%4 g%5 l%6)"_s.arg(c.pattern, c.subject)
                                      .arg(c.options.ignoreCase).arg(c.options.multiline).arg(c.options.global).arg(perLine);
            QVERIFY2(trace->status() == status, qPrintable(where));
            QVERIFY2(describe(trace->matches()) == describe(real), qPrintable(where));
            QVERIFY2(trace->agreesWithMatch(), qPrintable(where));
            ++compared;
        }
    }
    QVERIFY(compared > 1000);
}

// The captures rebuilt at a step are the engine's at that step: at each 匹配成功 they are the match's
// groups, over a trace long enough to cross many checkpoints.
void TestEngineTrace::capturesAtEachStep() {
    const auto short_ = traceOf(u"(a)(b)"_s, u"ab"_s, u""_s);
    QCOMPARE(short_->captures(3), (std::vector<qsizetype>{0, 1, -1, -1})); // before "(" of the second group
    QCOMPARE(short_->captures(6), (std::vector<qsizetype>{0, 1, 1, 2}));

    QString subject;
    for (int i = 0; i < 3000; ++i)
        subject += u"k%1=v%2; "_s.arg(i).arg(i % 7);
    const auto trace = traceOf(u"(\\w)(\\w*)=(v(\\d)|x)?(;)"_s, subject, u"g"_s);
    QVERIFY2(trace->size() > 10 * 4096, qPrintable(QString::number(trace->size())));
    QCOMPARE(trace->matches().size(), 3000);
    qsizetype match = 0;
    for (std::uint64_t s = 0; s < trace->size(); ++s) {
        if (trace->kind(s) != TraceStepKind::Success)
            continue;
        const std::vector<qsizetype> captures = trace->captures(s);
        for (int g = 1; g <= 5; ++g) {
            QCOMPARE(captures[std::size_t(2 * (g - 1))], trace->matches().start(match, g));
            QCOMPARE(captures[std::size_t(2 * (g - 1) + 1)], trace->matches().end(match, g));
        }
        ++match;
    }
    QCOMPARE(match, 3000);
}

// From a match's start, one attempt: the one that found it.
void TestEngineTrace::theAttemptOfOneMatch() {
    const QString subject = u"id=12, id=345, id=6"_s;
    const auto value = PatternValue::of(u"id=(\\d+)"_s, options(u"g"_s));
    const auto trace = EngineTrace::record(*value, subject, TraceRange{7, 7, true});
    QCOMPARE(describe(trace->matches()), QStringList{u"7-13 10-13"_s});
    QCOMPARE(trace->kind(0), TraceStepKind::NewStart);
    QCOMPARE(trace->at(0), 7);
    QCOMPARE(trace->kind(trace->size() - 1), TraceStepKind::Success);
    QVERIFY(trace->agreesWithMatch());
}

void TestEngineTrace::capStopsAndALargerCapGoesOn() {
    const QString subject = u"aaaaaaaaaaaaaaaaaaaaaa!"_s;
    const auto capped = traceOf(u"(a+)+$"_s, subject, u""_s, {}, 1000);
    QVERIFY(capped->truncated());
    QCOMPARE(capped->size(), std::uint64_t(1000));
    QVERIFY(capped->agreesWithMatch()); // nothing found before the cap, nothing found at all
    const auto more = traceOf(u"(a+)+$"_s, subject, u""_s, {}, 5000);
    QCOMPARE(more->size(), std::uint64_t(5000));
    for (std::uint64_t s = 0; s < 1000; ++s) {
        QCOMPARE(more->kind(s), capped->kind(s));
        QCOMPARE(more->at(s), capped->at(s));
        QCOMPARE(more->token(s), capped->token(s));
        QCOMPARE(more->captures(s), capped->captures(s));
    }
}

// The cost node's figure for a size of the worst input is the number of steps the trace of that input has.
void TestEngineTrace::countIsTheCostFigure() {
    for (const QString &pattern : {u"(a+)+$"_s, u"(\\w+\\s?)*$"_s, u"a*a*b"_s, u"\\s*#"_s}) {
        const auto value = PatternValue::of(pattern, RegexOptions{});
        const BacktrackCost cost = BacktrackCost::analyse(value->tree, value->options);
        const std::vector<BacktrackCost::Sample> samples = cost.measure(*value);
        QVERIFY(!samples.empty());
        const BacktrackCost::Sample &last = samples.back();
        const auto trace = EngineTrace::record(*value, cost.witness(last.n));
        QVERIFY2(!trace->truncated(), qPrintable(pattern));
        QCOMPARE(trace->size(), last.steps);
        QCOMPARE(EngineTrace::countSteps(*value, cost.witness(last.n), BacktrackCost::kSampleLimit), last.steps);
    }
}

void TestEngineTrace::failureSaysWhereAndWhy() {
    const QString subject = u"tel: 1234x-567"_s;
    const auto trace = traceOf(u"\\d{4}-\\d+"_s, subject, u""_s, TraceRange{5, 5, true});
    const std::uint64_t failure = trace->nextOfKind(0, TraceStepKind::Failure);
    QVERIFY(failure < trace->size());
    QCOMPARE(trace->attemptLastStep(0), failure);
    QCOMPARE(trace->at(failure), 9);
    QCOMPARE(trace->failureText(failure),
             u"从第 6 个字符开始的尝试在第 10 个字符处失败：`-` 需要 '-'，实际是 'x'"_s);
    // Positions as the user counts them.
    QCOMPARE(trace->failureText(failure, [](qsizetype offset) { return offset - 1; }),
             u"从第 5 个字符开始的尝试在第 9 个字符处失败：`-` 需要 '-'，实际是 'x'"_s);
    const auto digits = traceOf(u"\\d\\d"_s, u"1x"_s, u""_s, TraceRange{0, 0, true});
    QCOMPARE(digits->failureText(digits->size() - 1), u"从第 1 个字符开始的尝试在第 2 个字符处失败：`\\d` 需要数字，实际是 'x'"_s);
    const auto end = traceOf(u"ab$"_s, u"ab\r\nab"_s, u"l"_s, TraceRange{0, 0, true});
    QCOMPARE(end->failureText(end->size() - 1), QString());
    const auto atEnd = traceOf(u"abc"_s, u"ab"_s, u""_s, TraceRange{0, 0, true});
    QCOMPARE(atEnd->failureText(atEnd->size() - 1), u"从第 1 个字符开始的尝试在第 3 个字符处失败：`c` 需要 'c'，实际是 文本结尾"_s);
}

// The catastrophic pattern spends its steps in the inner repeat.
void TestEngineTrace::heatNamesTheHottestToken() {
    const auto trace = traceOf(u"(a+)+$"_s, u"aaaaaaaaaaaaaaaaaaaaaa!"_s, u""_s, {}, 200'000);
    const int hottest = trace->hottestToken();
    QVERIFY(hottest >= 0);
    const TraceToken t = trace->tokens()[std::size_t(hottest)];
    QCOMPARE(trace->pattern().mid(t.from, t.to - t.from), u"a+"_s);
    std::uint64_t steps = 0, backtracks = 0;
    for (std::size_t i = 0; i < trace->tokens().size(); ++i) {
        steps += trace->stepsPerToken()[i];
        backtracks += trace->backtracksPerToken()[i];
    }
    QCOMPARE(steps, trace->size());
    QCOMPARE(backtracks, trace->backtracks());
}

void TestEngineTrace::navigation() {
    const auto trace = traceOf(u"a+b"_s, u"aac"_s, u""_s);
    // 新的起点@0 尝试@2 回溯@1 失败@2 新的起点@1 尝试@2 失败@2 新的起点@2 失败@2 新的起点@3 失败@3
    QCOMPARE(trace->nextOfKind(0, TraceStepKind::NewStart), std::uint64_t(4));
    QCOMPARE(trace->nextOfKind(4, TraceStepKind::NewStart, true), std::uint64_t(0));
    QCOMPARE(trace->nextOfKind(0, TraceStepKind::Backtrack), std::uint64_t(2));
    QCOMPARE(trace->nextOfKind(2, TraceStepKind::Backtrack), trace->size());
    QCOMPARE(trace->nextOfKind(10, TraceStepKind::Failure, true), std::uint64_t(8));
    QCOMPARE(trace->attemptFirstStep(6), std::uint64_t(4));
    QCOMPARE(trace->attemptStart(6), 1);
    QCOMPARE(trace->attemptLastStep(4), std::uint64_t(6));
    QCOMPARE(trace->nextWhere(0, false, [&](std::uint64_t s) { return trace->at(s) == 3; }), std::uint64_t(9));
    QCOMPARE(trace->nextWhere(9, true, [&](std::uint64_t s) { return trace->at(s) == 1; }), std::uint64_t(4));
}

void TestEngineTrace::stopsWhenNoLongerWanted() {
    const auto value = PatternValue::of(u"(a+)+$"_s, RegexOptions{});
    QElapsedTimer timer;
    timer.start();
    int asked = 0;
    const auto trace = EngineTrace::record(*value, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!"_s, {}, EngineTrace::largestCap,
                                           [&asked] { return ++asked < 3; });
    QCOMPARE(asked, 3);
    QVERIFY(trace->size() < 4 * 64 * 1024);
    QCOMPARE(EngineTrace::countSteps(*value, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!"_s, EngineTrace::largestCap,
                                     [&asked] { return ++asked < 5; }) < 4 * 64 * 1024, true);
}

void TestEngineTrace::patternThatDoesNotCompile() {
    const auto trace = traceOf(u"ab(c"_s, u"abc"_s, u""_s);
    QVERIFY(!trace->isValid());
    QCOMPARE(trace->size(), std::uint64_t(0));
    QCOMPARE(trace->error().text(), PatternValue::of(u"ab(c"_s, RegexOptions{})->compiled().error().text());
}

QTEST_GUILESS_MAIN(TestEngineTrace)
#include "tst_enginetrace.moc"
