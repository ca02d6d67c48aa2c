/*
 * Data-driven Qt tests of the pattern-test runner. Each row builds a PatternTest with the small
 * helpers below, runs it through a fresh TestRunner via run(), and compares the result text with
 * the expected wording, where the pass text stands for a passing test. Rows cover each Expectation
 * kind, how line breaks and lone UTF-16 units in samples reach the engine, per-line matching,
 * compile and backtracking-limit failures, cancellation through a polling callback, and runTests
 * with tally over a whole TestedPattern entry. run() also checks that a result's state agrees with
 * its text, so a row cannot pass on its wording alone.
 */
#include "core/patterntests/PatternTests.h"

#include <QTest>

using namespace Qt::StringLiterals;
using rw::Expectation;
using rw::PatternTest;
using rw::RegexOptions;
using rw::TestedPattern;
using rw::TestResult;
using rw::TestRunner;

// Lets these types be held in QVariant, which QTest data columns such as the PatternTest column
// need.
Q_DECLARE_METATYPE(rw::PatternTest)
Q_DECLARE_METATYPE(rw::RegexOptions)

class tst_PatternTests final : public QObject {
    Q_OBJECT

private slots:
    void expectations_data();
    void expectations();
    void lineBreaksAndOddUnits_data();
    void lineBreaksAndOddUnits();
    void perLine_data();
    void perLine();
    void compileErrorIsEveryTestsResult_data();
    void compileErrorIsEveryTestsResult();
    void backtrackingLimitFailsEveryKind();
    void stopping();
    void runTestsAndTally();
};

namespace {

// Options as letters: i = ignore case, m = multiline, g = global, p = per line.
RegexOptions options(const QString &letters) {
    // The first three fields are filled in brace order from the letters i, m and g, and perLine is
    // set by name afterwards; for example "gp" gives global and per line only, and an empty string
    // leaves every option false.
    RegexOptions o{letters.contains(u'i'), letters.contains(u'm'), letters.contains(u'g')};
    o.perLine = letters.contains(u'p');
    return o;
}

// Sets only sample and expect; each helper below starts from it and fills the fields its kind
// reads.
PatternTest test(const QString &sample, Expectation expect) {
    PatternTest t;
    t.sample = sample;
    t.expect = expect;
    return t;
}
// values are the expected match texts in order; an empty list expects no match at all.
PatternTest matches(const QString &sample, const QStringList &values) {
    PatternTest t = test(sample, Expectation::Matches);
    t.values = values;
    return t;
}
// n is the capture group number, 0 being the whole first match, and value is that group's expected
// text.
PatternTest group(const QString &sample, int n, const QString &value) {
    PatternTest t = test(sample, Expectation::Group);
    t.group = n;
    t.value = value;
    return t;
}
// value is the whole sample as expected after the replacement, which may use $1-style group
// references.
PatternTest replace(const QString &sample, const QString &replacement, const QString &value) {
    PatternTest t = test(sample, Expectation::Replace);
    t.replacement = replacement;
    t.value = value;
    return t;
}

// One test of its own runner; its state and text as "通过", or as the text alone for a failure.
QString run(const QString &pattern, const QString &opts, const PatternTest &t) {
    // A new runner for each call, so no compiled pattern or other state carries over between rows.
    const TestResult result = TestRunner(pattern, options(opts)).run(t);
    // Canceled becomes a marker that no expected result uses, so a cancel always fails the
    // comparison.
    if (result.state == TestResult::Canceled)
        return u"(canceled)"_s;
    // passed() must be true exactly when the text is the pass text; a mismatch gets this prefix,
    // so the row fails and shows both.
    if (result.passed() != (result.text == u"通过"_s))
        return u"(state and text disagree) "_s + result.text;
    return result.text;
}

// phone matches eleven digits that start with 1 and then 3 to 9; yearMonth captures the year as
// group 1 and the month as group 2.
const QString phone = uR"(1[3-9]\d{9})"_s;
const QString yearMonth = uR"((\d{4})-(\d{2}))"_s;
const QString passed = u"通过"_s;

} // namespace

// Columns are the pattern, the option letters, the test and the expected text; a failure names
// what was expected and what was found, quoting each match in “” and joining several with 、.
void tst_PatternTests::expectations_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<PatternTest>("test");
    QTest::addColumn<QString>("result");

    QTest::newRow("match") << phone << "g" << test(u"电话 13812345678。"_s, Expectation::Match) << passed;
    QTest::newRow("match fails") << phone << "g" << test(u"12345"_s, Expectation::Match)
                                 << u"期望 匹配 实际 无匹配"_s;
    // Without "i" the case is kept, so lowercase abc finds nothing in ABC.
    QTest::newRow("match under the entry's case")
        << u"abc"_s << "g" << test(u"ABC"_s, Expectation::Match) << u"期望 匹配 实际 无匹配"_s;
    QTest::newRow("match ignoring case") << u"abc"_s << "ig" << test(u"ABC"_s, Expectation::Match) << passed;

    QTest::newRow("no-match") << phone << "g" << test(u"12345"_s, Expectation::NoMatch) << passed;
    // Under global, a failing no-match lists every match it found, here both numbers.
    QTest::newRow("no-match fails, listing every match")
        << phone << "g" << test(u"13812345678 和 13912345678"_s, Expectation::NoMatch)
        << u"期望 无匹配 实际 “13812345678”、“13912345678”"_s;
    // x* matches the empty string at the start of "ab"; that counts as a match and is shown quoted
    // and empty.
    QTest::newRow("no-match fails on an empty match")
        << u"x*"_s << "" << test(u"ab"_s, Expectation::NoMatch) << u"期望 无匹配 实际 “”"_s;

    QTest::newRow("whole") << phone << "g" << test(u"13812345678"_s, Expectation::Whole) << passed;
    // The trailing space leaves the sample not fully covered, so Whole fails and shows the partial
    // match.
    QTest::newRow("whole fails on a part") << phone << "g" << test(u"13812345678 "_s, Expectation::Whole)
                                           << u"期望 整体匹配 实际 “13812345678”"_s;
    // Whole needs a single match over the whole sample; two one-digit matches that together cover
    // "12" still fail.
    QTest::newRow("whole fails on pieces that cover the sample")
        << uR"(\d)"_s << "g" << test(u"12"_s, Expectation::Whole) << u"期望 整体匹配 实际 “1”、“2”"_s;
    QTest::newRow("whole fails without a match")
        << phone << "g" << test(u"x"_s, Expectation::Whole) << u"期望 整体匹配 实际 无匹配"_s;
    // \d* matches the empty sample entirely, so Whole passes on zero-length input.
    QTest::newRow("whole of an empty sample")
        << uR"(\d*)"_s << "g" << test(u""_s, Expectation::Whole) << passed;

    QTest::newRow("matches") << uR"(\d)"_s << "g" << matches(u"a1 b2"_s, {u"1"_s, u"2"_s}) << passed;
    // Matches compares the ordered list of all matches, so the same texts in another order fail.
    QTest::newRow("matches fails on the order")
        << uR"(\d)"_s << "g" << matches(u"a1 b2"_s, {u"2"_s, u"1"_s}) << u"期望 “2”、“1” 实际 “1”、“2”"_s;
    QTest::newRow("matches fails on one too few")
        << uR"(\d)"_s << "g" << matches(u"a1 b2"_s, {u"1"_s}) << u"期望 “1” 实际 “1”、“2”"_s;
    QTest::newRow("matches of none") << uR"(\d)"_s << "g" << matches(u"ab"_s, {}) << passed;
    QTest::newRow("matches of none fails")
        << uR"(\d)"_s << "g" << matches(u"a1"_s, {}) << u"期望 无匹配 实际 “1”"_s;
    // Without "g" only the first match is collected, so a single expected value passes.
    QTest::newRow("matches without global: the first only")
        << uR"(\d)"_s << "" << matches(u"a1 b2"_s, {u"1"_s}) << passed;

    QTest::newRow("group 1") << yearMonth << "g" << group(u"2026-12"_s, 1, u"2026"_s) << passed;
    QTest::newRow("group 2") << yearMonth << "g" << group(u"2026-12"_s, 2, u"12"_s) << passed;
    // Group 0 is the whole first match, without the surrounding x and y.
    QTest::newRow("group 0 is the whole match")
        << yearMonth << "g" << group(u"x2026-12y"_s, 0, u"2026-12"_s) << passed;
    QTest::newRow("group fails") << yearMonth << "g" << group(u"2026-12"_s, 1, u"2025"_s)
                                 << u"期望 第 1 组为 “2025” 实际 “2026”"_s;
    // Group reads only the first match even under global, so it finds 2026 and not 2027.
    QTest::newRow("group of the first match only")
        << yearMonth << "g" << group(u"2026-12 2027-01"_s, 1, u"2027"_s)
        << u"期望 第 1 组为 “2027” 实际 “2026”"_s;
    // A group number beyond the pattern's count is reported as its own failure, not as an empty
    // value.
    QTest::newRow("group the pattern lacks")
        << yearMonth << "g" << group(u"2026-12"_s, 3, u"x"_s) << u"期望 第 3 组为 “x” 实际 没有第 3 组"_s;
    QTest::newRow("group without a match")
        << yearMonth << "g" << group(u"x"_s, 1, u"2026"_s) << u"期望 第 1 组为 “2026” 实际 无匹配"_s;
    // Against "b", group 1 takes no part in the match, and its value then compares as the empty
    // string.
    QTest::newRow("group that took no part is empty")
        << u"(a)|b"_s << "g" << group(u"b"_s, 1, u""_s) << passed;

    // $2-$1 swaps the two captured characters in each of the two matches.
    QTest::newRow("replace") << uR"((\w)-(\w))"_s << "g" << replace(u"a-b c-d"_s, u"$2-$1"_s, u"b-a d-c"_s)
                             << passed;
    QTest::newRow("replace fails") << uR"((\w)-(\w))"_s << "g" << replace(u"a-b"_s, u"$2-$1"_s, u"a-b"_s)
                                   << u"期望 “a-b” 实际 “b-a”"_s;
    // The entry's case-sensitive, single-match options would give "xA"; Replace ignores case, replaces all.
    QTest::newRow("replace under Replace's own options")
        << u"a"_s << "" << replace(u"aA"_s, u"x"_s, u"xx"_s) << passed;
    // The options hold no "m", yet ^b still matches after the line break, which shows that Replace
    // runs multi-line.
    QTest::newRow("replace multi-line as Replace is")
        << u"^b"_s << "g" << replace(u"a\nb"_s, u"x"_s, u"a\nx"_s) << passed;
}

// Each row compares run()'s text, which also reports a cancel or a state that disagrees with the
// text.
void tst_PatternTests::expectations() {
    QFETCH(QString, pattern);
    QFETCH(QString, opts);
    QFETCH(PatternTest, test);
    QFETCH(QString, result);
    QCOMPARE(run(pattern, opts, test), result);
}

// These rows have no result column because every one must pass.
void tst_PatternTests::lineBreaksAndOddUnits_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<PatternTest>("test");

    // Every line break of a sample reaches the engine as "\r\n", as the source box's text does.
    for (const auto &[name, lineBreak] : {std::pair{"LF", u"\n"_s}, std::pair{"CR", u"\r"_s},
                                          std::pair{"CRLF", u"\r\n"_s}, std::pair{"U+2029", u"\u2029"_s}}) {
        // For each kind of break the same seven rows run on a sample such as "ab\rcd", and they
        // pass only if the engine sees "ab\r\ncd".
        const QString sample = u"ab"_s + lineBreak + u"cd"_s;
        QTest::addRow("%s: matched as CRLF", name) << uR"(b\r\nc)"_s << test(sample, Expectation::Match);
        // b\n must not match, because a CR stands between b and the LF.
        QTest::addRow("%s: CR before LF", name) << uR"(b\n)"_s << test(sample, Expectation::NoMatch);
        QTest::addRow("%s: whole", name) << uR"([a-d]+\r\n[a-d]+)"_s << test(sample, Expectation::Whole);
        // In an expected match the break is written as "\n", so the found "b\r\nc" compares equal
        // to "b\nc".
        QTest::addRow("%s: a match across it", name) << uR"(b\s+c)"_s << matches(sample, {u"b\nc"_s});
        QTest::addRow("%s: a group across it", name) << uR"((b\s+)c)"_s << group(sample, 1, u"b\r\n"_s);
        // \s+ takes the CR and the LF together, so a single dash replaces the whole break.
        QTest::addRow("%s: replaced", name) << uR"(\s+)"_s << replace(sample, u"-"_s, u"ab-cd"_s);
        // A break the pattern leaves alone is written as "\n" in the expected replaced text.
        QTest::addRow("%s: kept by a replace", name) << u"b"_s << replace(sample, u"B"_s, u"aB\ncd"_s);
    }
    // A match of only the "\r" or the "\n" of a break is a line break as an expected text has it.
    QTest::newRow("a match of the CR alone") << uR"(\r)"_s << matches(u"a\nb"_s, {u"\n"_s});
    QTest::newRow("a group of the LF alone") << uR"(\r(\n))"_s << group(u"a\nb"_s, 1, u"\n"_s);
    // Removing only the LF leaves the CR, and the result still compares equal to "a\nb".
    QTest::newRow("a replace leaving the CR alone") << uR"(\n)"_s << replace(u"a\nb"_s, u""_s, u"a\nb"_s);
    // The expected text writes the break that the replacement inserts as "\r\n".
    QTest::newRow("a line break in the replacement") << u"-"_s << replace(u"a-b"_s, u"\n"_s, u"a\r\nb"_s);

    // Embedded NUL characters stay part of the sample; the _s literals keep their full length.
    QTest::newRow("NUL") << uR"(a\0b)"_s << matches(u"a\0b a\0b"_s, {u"a\0b"_s, u"a\0b"_s});
    // Here the pattern itself holds real NUL characters, not a \0 escape.
    QTest::newRow("NUL in a group") << u"(\0+)x"_s << group(u"\0\0x"_s, 1, u"\0\0"_s);
    // The literal is split after \xD83D because a hex escape would otherwise also take the
    // following b; the lone high surrogate fills the class, and (.) then captures b.
    QTest::newRow("unpaired high surrogate") << uR"([\uD800-\uDBFF](.))"_s
                                             << group(u"a\xD83D"
                                                      "b"_s,
                                                      1, u"b"_s);
    QTest::newRow("unpaired low surrogate")
        << uR"(\uDE00)"_s << matches(u"\xDE00\xD83D\xDE00"_s, {u"\xDE00"_s, u"\xDE00"_s});
    // Replacing the high half of a pair leaves the low half where it was.
    QTest::newRow("half of a pair replaced")
        << uR"(\uD83D)"_s << replace(u"\xD83D\xDE00"_s, u"x"_s, u"x\xDE00"_s);
}

// Every row runs with global only and must come out as the pass text.
void tst_PatternTests::lineBreaksAndOddUnits() {
    QFETCH(QString, pattern);
    QFETCH(PatternTest, test);
    QCOMPARE(run(pattern, u"g"_s, test), passed);
}

void tst_PatternTests::perLine_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<PatternTest>("test");
    QTest::addColumn<QString>("result");

    // Matching line by line, whole means that every line is one match.
    QTest::newRow("whole, a line short") << uR"(\d+)"_s << test(u"12\n3x\n45"_s, Expectation::Whole)
                                         << u"期望 整体匹配 实际 “12”、“3”、“45”"_s;
    // The trailing break leaves an empty last line that has no match, so the sample does not count
    // as wholly matched.
    QTest::newRow("whole, a line over") << uR"(\d+)"_s << test(u"12\n34\n"_s, Expectation::Whole)
                                        << u"期望 整体匹配 实际 “12”、“34”"_s;
    // Each line is a subject of its own: "^" and "$" bind to it without multi-line.
    QTest::newRow("whole, anchored") << uR"(^\d+$)"_s << test(u"12\n34"_s, Expectation::Whole) << passed;
    // Matches collects each line's match in line order.
    QTest::newRow("matches, anchored")
        << uR"(^\d+$)"_s << matches(u"12\n34"_s, {u"12"_s, u"34"_s}) << passed;
}

// Every row runs with global and per line.
void tst_PatternTests::perLine() {
    QFETCH(QString, pattern);
    QFETCH(PatternTest, test);
    QFETCH(QString, result);
    QCOMPARE(run(pattern, u"gp"_s, test), result);
}

// Each pattern fails to compile, each for a different reason.
void tst_PatternTests::compileErrorIsEveryTestsResult_data() {
    QTest::addColumn<QString>("pattern");

    QTest::newRow("unclosed group") << u"1(3"_s;
    QTest::newRow("lookbehind, not in the dialect") << u"(?<=a)b"_s;
    QTest::newRow("reversed repeat") << u"a{2,1}"_s;
}

// One runner is reused for every kind of test, so its compile failure must be reported the same
// way each time.
void tst_PatternTests::compileErrorIsEveryTestsResult() {
    QFETCH(QString, pattern);
    // One test of each Expectation kind; the NoMatch one would pass if a failed compile were taken
    // as no match.
    const QList<PatternTest> tests{test(u"13"_s, Expectation::Match), test(u"x"_s, Expectation::NoMatch),
                                   test(u"13"_s, Expectation::Whole), matches(u"13"_s, {}),
                                   group(u"13"_s, 1, u"3"_s),         replace(u"13"_s, u"x"_s, u"13"_s)};
    TestRunner runner(pattern, options(u"g"_s));
    const TestResult first = runner.run(tests.first());
    QCOMPARE(first.state, TestResult::Failed);
    // The reason and its place, as the status line shows them.
    QVERIFY2(first.text.startsWith(u"正则创建失败: "_s), qPrintable(first.text));
    // Only the fixed prefix and the closing suffix are checked, which leaves the reason's wording
    // to the engine.
    QVERIFY2(first.text.endsWith(u" 个字符)"_s), qPrintable(first.text));
    // A no-match test must not pass for want of a pattern, and Replace's own compile fails alike.
    for (const PatternTest &t : tests) {
        const TestResult result = runner.run(t);
        QCOMPARE(result.state, TestResult::Failed);
        // Every result must carry exactly the first result's text, including the one that runs
        // first again.
        QCOMPARE(result.text, first.text);
    }
}

// Runs a whole entry through runTests with a pattern that goes past the engine's backtracking
// limit.
void tst_PatternTests::backtrackingLimitFailsEveryKind() {
    // The "!" defeats PCRE2's required-character check, so the nested repeat really backtracks (see
    // tst_regexengine's runaway).
    const QString runaway = uR"(x|^(\w+\s?)*$)"_s;
    // The x on the first line would satisfy each test, while the 40 letters and the "!" on the
    // second line, under multiline, make the nested repeat backtrack without end.
    const QString sample = u"x\n"_s + QString(40, u'a') + u'!';
    const QString limit = u"匹配超出回溯上限,请简化表达式"_s;
    TestedPattern entry;
    entry.pattern = runaway;
    entry.options = options(u"gm"_s);
    // Each would pass on what is found before the runaway position: the limit must fail them all.
    entry.tests = {
        test(sample, Expectation::Match), test(sample, Expectation::NoMatch),
        test(sample, Expectation::Whole), matches(sample, {u"x"_s, u""_s}),
        group(sample, 0, u"x"_s),         replace(sample, u"y"_s, u"y\ny"_s + QString(40, u'a') + u'!')};
    // The limit still yields one result for each test, so none is dropped.
    const QList<TestResult> results = rw::runTests(entry);
    QCOMPARE(results.size(), entry.tests.size());
    for (const TestResult &result : results) {
        QCOMPARE(result.state, TestResult::Failed);
        QCOMPARE(result.text, limit);
    }
    // Asked to go on while it runs, it still ends at the limit, not as stopped.
    const QList<TestResult> polled = rw::runTests(entry, [] { return true; });
    QCOMPARE(polled.size(), entry.tests.size());
    // Only the first result is checked here, since the unpolled run has already checked each kind.
    QCOMPARE(polled.first().text, limit);
}

void tst_PatternTests::stopping() {
    // A long sample without a match: the search goes in stretches, asking between them.
    const PatternTest longMiss = test(QString(1 << 20, u'a'), Expectation::NoMatch);
    TestRunner runner(u"b"_s, options(u"g"_s));
    // A callback that returns false asks the runner to stop, which gives Canceled for both a
    // search and a replace.
    QCOMPARE(runner.run(longMiss, [] { return false; }).state, TestResult::Canceled);
    QCOMPARE(runner.run(replace(longMiss.sample, u"x"_s, longMiss.sample), [] { return false; }).state,
             TestResult::Canceled);
    // A callback that returns true lets the same search finish, and it passes.
    QCOMPARE(runner.run(longMiss, [] { return true; }).text, passed);

    // runTests stops between tests too, leaving the list short.
    TestedPattern entry;
    entry.pattern = u"b"_s;
    entry.tests = {test(u"b"_s, Expectation::Match), longMiss, test(u"b"_s, Expectation::Match)};
    int asked = 0;
    // The callback returns true only on its first call; the tests that do run all pass, and at
    // least one is left out.
    const QList<TestResult> results = rw::runTests(entry, [&asked] { return ++asked == 1; });
    QVERIFY(results.size() < entry.tests.size());
    for (const TestResult &result : results)
        QCOMPARE(result.text, passed);
    // Refusing at the first ask yields no results at all.
    QCOMPARE(rw::runTests(entry, [] { return false; }).size(), 0);
}

void tst_PatternTests::runTestsAndTally() {
    TestedPattern entry;
    // A line break in the entry's pattern is "\r\n" as in the pattern box.
    entry.pattern = u"a\nb|c"_s;
    entry.options = options(u"ig"_s);
    // Two of the four pass: x has no match, and c is found where NoMatch was expected.
    entry.tests = {test(u"A\nB"_s, Expectation::Match), test(u"x"_s, Expectation::Match),
                   matches(u"c C"_s, {u"c"_s, u"C"_s}), test(u"c"_s, Expectation::NoMatch)};
    const QList<TestResult> results = rw::runTests(entry);
    QStringList texts;
    for (const TestResult &result : results)
        texts.append(result.text);
    QCOMPARE(texts, (QStringList{passed, u"期望 匹配 实际 无匹配"_s, passed, u"期望 无匹配 实际 “c”"_s}));
    // tally counts the passed results against the total; 2 of 4 is not all passed, while an empty
    // list counts as all passed.
    const rw::TestTally counts = rw::tally(results);
    QCOMPARE(counts.passed, 2);
    QCOMPARE(counts.total, 4);
    QVERIFY(!counts.allPassed());
    QVERIFY(rw::tally({}).allPassed());
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(tst_PatternTests)
#include "tst_patterntests.moc"
