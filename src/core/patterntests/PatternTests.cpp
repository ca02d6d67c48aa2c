/*
 * Runs one pattern's tests and turns each outcome into a pass, a failure text or a cancel. A
 * TestRunner holds the snapshot and its compiled pattern, and builds a second compile for Replace
 * tests only when the first one comes. run() puts the sample's line breaks in "\r\n" form,
 * searches or replaces, then judges the matches against the expectation. runTests drives one
 * runner over a list and stops at the first cancel, and tally counts what came back.
 */
#include "PatternTests.h"

#include "core/regex/MatchSet.h"
#include "core/regex/Matcher.h"
#include "core/regex/RunStatusText.h"
#include "core/text/DocumentText.h"

#include <algorithm>
#include <optional>

namespace rw {

namespace {

QString quoted(QStringView text) {
    return QStringLiteral("“%1”").arg(text);
}

// An empty list reads the same as NoMatch's wording, so an expected empty list and an actual
// no-match print alike.
QString quotedList(const QStringList &texts) {
    if (texts.isEmpty())
        return QStringLiteral("无匹配");
    QStringList shown;
    shown.reserve(texts.size());
    for (const QString &text : texts)
        shown.append(quoted(text));
    return shown.join(QStringLiteral("、"));
}

// Whether a text the engine gave equals an expected one. Both are compared with every line break as
// "\r\n", as the sample was given: an expected text is typed where a line break is just a line break, so a
// match that is only the "\r" or the "\n" of a sample's "\r\n" is a line break too.
bool sameText(QStringView actual, const QString &expected) {
    return paragraphsToCrLf(actual) == paragraphsToCrLf(expected);
}

QString failure(const QString &expected, const QString &actual) {
    return QStringLiteral("期望 ") + expected + QStringLiteral(" 实际 ") + actual;
}

// One compiled pattern with this thread's matcher.
struct Compiled {
    // An invalid pattern leaves matcher empty; run() checks that before anything else and reports
    // the pattern's own error. pattern is a reference, so the Pattern must outlive this object.
    explicit Compiled(const Pattern &p) : pattern(p) {
        if (pattern.isValid())
            matcher.emplace(pattern);
    }
    const Pattern &pattern;
    std::optional<Matcher> matcher;
};

} // namespace

// Every enumerator returns inside the switch; the empty string is reached only by a value outside
// the enum.
QString expectationName(Expectation expect, int group) {
    switch (expect) {
    case Expectation::Match:
        return QStringLiteral("应匹配");
    case Expectation::NoMatch:
        return QStringLiteral("不应匹配");
    case Expectation::Whole:
        return QStringLiteral("整体匹配");
    case Expectation::Matches:
        return QStringLiteral("匹配结果为");
    case Expectation::Group:
        return QStringLiteral("第 %1 组为").arg(group);
    case Expectation::Replace:
        return QStringLiteral("替换结果为");
    }
    return {};
}

QString expectationText(const PatternTest &test) {
    const QString name = expectationName(test.expect, test.group);
    switch (test.expect) {
    case Expectation::Matches:
        return name + QLatin1Char(' ') + quotedList(test.values);
    case Expectation::Group:
        return name + QLatin1Char(' ') + quoted(test.value);
    case Expectation::Replace:
        return name + QLatin1Char(' ') + quoted(test.value) + QStringLiteral(" (替换为 ") +
               quoted(test.replacement) + QLatin1Char(')');
    default:
        return name;
    }
}

struct TestRunner::Private {
    PatternSnapshot value;
    RegexOptions options;
    // Built from value in the initializer list, so value must stay declared before matching and
    // replacing.
    Compiled matching;
    std::optional<Compiled> replacing; // under Replace's own options, taken on the first replace test

    explicit Private(PatternSnapshot v)
        : value(std::move(v)), options(value->options), matching(value->compiled()) {}

    // Compiled on the first Replace test and reused after that: default RegexOptions except
    // perLine, which is copied from the snapshot, so only line mode carries over from the Match
    // options.
    Compiled &replacer() {
        if (!replacing) {
            RegexOptions own;
            own.perLine = options.perLine;
            replacing.emplace(value->compiled(own));
        }
        return *replacing;
    }
};

TestRunner::TestRunner(PatternSnapshot value) : d(std::make_unique<Private>(std::move(value))) {}

TestRunner::TestRunner(const QString &pattern, const RegexOptions &options)
    : TestRunner(PatternValue::of(pattern, options)) {}

TestRunner::~TestRunner() = default;

TestResult TestRunner::run(const PatternTest &test, const std::function<bool()> &keepGoing) {
    // Offsets and texts below all refer to this normalized subject, not to the raw sample.
    const QString subject = paragraphsToCrLf(test.sample);
    Compiled &compiled = test.expect == Expectation::Replace ? d->replacer() : d->matching;
    if (!compiled.matcher)
        return {TestResult::Failed,
                runStatusText(RunCommand::Match, {MatchStatus::Rejected, compiled.pattern.error()})};

    // Canceled gives a Canceled result with no text, LimitExceeded a failure with the status text;
    // any other status lets the test be judged.
    const auto stopped = [](MatchStatus status) -> std::optional<TestResult> {
        if (status == MatchStatus::Canceled)
            return TestResult{TestResult::Canceled, {}};
        if (status == MatchStatus::LimitExceeded)
            return TestResult{TestResult::Failed, runStatusText(RunCommand::Match, {status})};
        return std::nullopt;
    };
    // Adapts keepGoing to findAll's callback; it stays empty when keepGoing is, so the search is
    // never polled.
    std::function<bool(MatchSet &)> poll;
    if (keepGoing)
        poll = [&keepGoing](MatchSet &) { return keepGoing(); };

    if (test.expect == Expectation::Replace) {
        MatchStatus status = MatchStatus::Ok;
        const QString actual = compiled.matcher->replaceAll(subject, test.replacement, &status, keepGoing);
        if (auto stop = stopped(status))
            return *stop;
        if (sameText(actual, test.value))
            return {TestResult::Passed, QStringLiteral("通过")};
        return {TestResult::Failed, failure(quoted(test.value), quoted(actual))};
    }

    // Sized by the capture count so each match keeps a span for every group.
    MatchSet matches(compiled.pattern.captureCount());
    if (auto stop = stopped(compiled.matcher->findAll(subject, matches, poll)))
        return *stop;
    QStringList texts;
    texts.reserve(matches.size());
    for (qsizetype i = 0; i < matches.size(); ++i)
        texts.append(matches.text(subject, i, 0).toString());

    bool passed = false;
    QString expected;
    QString actual = quotedList(texts);
    switch (test.expect) {
    case Expectation::Match:
        passed = !matches.isEmpty();
        expected = QStringLiteral("匹配");
        break;
    case Expectation::NoMatch:
        passed = matches.isEmpty();
        expected = QStringLiteral("无匹配");
        break;
    case Expectation::Whole: {
        expected = QStringLiteral("整体匹配");
        // Matching line by line, each line must be one match; otherwise the sample is.
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        // Splits the subject at "\r\n", "\r" or "\n". For "ab\r\ncd" the spans are (0,2) and
        // (4,6); for "ab\r\n" they are (0,2) and (4,4), so a trailing break needs an empty match
        // at the end.
        if (d->options.perLine) {
            qsizetype begin = 0;
            for (qsizetype i = 0; i <= subject.size(); ++i) {
                if (i == subject.size() || subject[i] == u'\r' || subject[i] == u'\n') {
                    spans.emplace_back(begin, i);
                    if (i + 1 < subject.size() && subject[i] == u'\r' && subject[i + 1] == u'\n')
                        ++i;
                    begin = i + 1;
                }
            }
        } else {
            spans.emplace_back(0, subject.size());
        }
        passed = true;
        // Each span needs a match whose group 0 is exactly that span; other matches do not fail
        // the test.
        for (const auto &[begin, end] : spans) {
            bool covered = false;
            for (qsizetype i = 0; i < matches.size() && !covered; ++i)
                covered = matches.start(i, 0) == begin && matches.end(i, 0) == end;
            passed = passed && covered;
        }
        break;
    }
    case Expectation::Matches:
        // The size check comes first, then the texts are compared pairwise in order, so a missing,
        // extra or reordered match fails.
        passed = texts.size() == test.values.size() &&
                 std::equal(texts.begin(), texts.end(), test.values.begin(), sameText);
        expected = quotedList(test.values);
        break;
    case Expectation::Group:
        expected = expectationText(test);
        if (matches.isEmpty()) {
            actual = QStringLiteral("无匹配");
        } else if (test.group < 0 || test.group > matches.groupCount()) {
            actual = QStringLiteral("没有第 %1 组").arg(test.group);
        } else {
            const QString got = matches.text(subject, 0, test.group).toString();
            passed = sameText(got, test.value);
            actual = quoted(got);
        }
        break;
    // Replace tests have returned already; this case only keeps the switch complete.
    case Expectation::Replace:
        break;
    }
    if (passed)
        return {TestResult::Passed, QStringLiteral("通过")};
    return {TestResult::Failed, failure(expected, actual)};
}

// One runner serves the whole list, so the pattern is compiled once. A Canceled result is not
// appended, so results stay index-aligned with tests and only get shorter.
QList<TestResult> runTests(const PatternSnapshot &value, const QList<PatternTest> &tests,
                           const std::function<bool()> &keepGoing) {
    QList<TestResult> results;
    results.reserve(tests.size());
    TestRunner runner(value);
    for (const PatternTest &test : tests) {
        if (keepGoing && !keepGoing())
            break;
        TestResult result = runner.run(test, keepGoing);
        if (result.state == TestResult::Canceled)
            break;
        results.append(std::move(result));
    }
    return results;
}

QList<TestResult> runTests(const TestedPattern &entry, const std::function<bool()> &keepGoing) {
    // The entry's pattern gets the same "\r\n" normalization as the samples before the value is
    // built.
    return runTests(PatternValue::of(paragraphsToCrLf(entry.pattern), entry.options), entry.tests, keepGoing);
}

TestTally tally(const QList<TestResult> &results) {
    TestTally counts;
    // total is the number of results returned, not of tests asked for, so a run cut short can
    // still be allPassed.
    counts.total = int(results.size());
    for (const TestResult &result : results)
        counts.passed += result.passed() ? 1 : 0;
    return counts;
}

} // namespace rw
