// Input nested as deep as a user can paste it: patterns of 10^3 … 10^6 nested groups and JSON of as
// many nested arrays and objects end in the readers' own error, never in a stack overflow. Each case
// runs on a thread with the 1 MiB stack a Windows thread gets by default, so the check holds for the
// system with the smaller stack too.

#include "core/convert/CodeSnippet.h"
#include "core/convert/ConvertCommand.h"
#include "core/convert/TargetDialect.h"
#include "core/convert/JsonLine.h"
#include "core/convert/PatternConverter.h"
#include "core/regex/BacktrackCost.h"
#include "core/regex/EngineLimits.h"
#include "core/regex/MatchSet.h"
#include "core/regex/Matcher.h"
#include "core/regex/Pattern.h"
#include "core/regex/PatternExplanation.h"
#include "core/regex/PatternTranslator.h"
#include "core/regex/SyntaxTree.h"
#include "core/patterntests/TestsCodec.h"

#include <QBuffer>
#include <QTest>
#include <QThread>

#include <functional>

#include <pcre2.h>

using namespace rw;
using namespace Qt::StringLiterals;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RW_ADDRESS_SANITIZER)
// AddressSanitizer's red zones make every frame many times larger (the cost analysis's walk at the deepest
// nesting took over 4 MiB): the sanitized build runs the same cases on a stack to match.
constexpr uint kWindowsThreadStack = 16 * 1024 * 1024;
#else
constexpr uint kWindowsThreadStack = 1024 * 1024;
#endif

// Runs work on a thread with a Windows thread's stack and waits for it.
void onSmallStack(const std::function<void()> &work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(kWindowsThreadStack);
    thread->start();
    QVERIFY(thread->wait(QDeadlineTimer(240'000)));
}

QString repeated(const QString &piece, int times) {
    return piece.repeated(times);
}

// Every reader of a pattern, over one parse: what the window and the command line do with a pasted one.
struct PatternReaders {
    PatternError treeError;
    PatternError compileError;
    QStringList convertErrors;
    bool explained = false;
};

PatternReaders readEverywhere(const QString &pattern, const RegexOptions &options) {
    PatternReaders out;
    const SyntaxTree tree = SyntaxTree::parse(pattern);
    out.treeError = tree.error;
    PatternTranslator::translate(tree, pattern, options);
    out.compileError = Pattern::compile(tree, pattern, options).error();
    out.explained = !PatternExplanation::explain(tree, pattern, options).items.empty();
    const BacktrackCost cost = BacktrackCost::analyse(tree, options);
    RewriteHint::find(tree, pattern, options, cost);
    for (const TargetDialect &target : convertTargets()) {
        const ConvertedPattern converted =
            PatternConverter::convert(tree, pattern, options, target.target, u"<$1>"_s);
        out.convertErrors << converted.error.text();
        if (converted.isValid()) {
            codeSnippet(converted, SnippetKind::Match, u"aaa"_s);
            codeSnippet(converted, SnippetKind::Replace, u"aaa"_s);
        }
    }
    return out;
}

} // namespace

class TestDeepInput : public QObject {
    Q_OBJECT
private slots:
    void patternsNestedBeyondTheLimit_data();
    void patternsNestedBeyondTheLimit();
    void theDeepestPatternAcceptedIsReadEverywhere_data();
    void theDeepestPatternAcceptedIsReadEverywhere();
    void theLimitIsPcre2sOwn_data();
    void theLimitIsPcre2sOwn();
    void jsonNestedDeep_data();
    void jsonNestedDeep();
};

void TestDeepInput::patternsNestedBeyondTheLimit_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("depth");
    const std::pair<const char *, std::pair<QString, QString>> kinds[] = {
        {"groups", {u"("_s, u")"_s}},
        {"non-capturing", {u"(?:"_s, u")"_s}},
        {"look-aheads", {u"(?="_s, u")"_s}},
        {"negative look-aheads", {u"(?!"_s, u")"_s}},
        {"quantified alternations", {u"(a|"_s, u")*"_s}},
        {"unclosed", {u"("_s, QString()}},
    };
    for (int depth : {1'000, 10'000, 100'000, 1'000'000}) {
        for (const auto &[name, pair] : kinds)
            QTest::addRow("%s %d", name, depth) << pair.first << pair.second << depth;
    }
}

// Past PCRE2's nesting limit every reader gives the one error, "括号嵌套太深", just after the opening of
// the group one level too deep ("(" or "(?:"), as PCRE2 itself places it.
void TestDeepInput::patternsNestedBeyondTheLimit() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(int, depth);
    const QString pattern = repeated(open, depth) + u'x' + repeated(close, depth);
    const qsizetype opening = open.startsWith(u"(?"_s) ? 3 : 1;
    const qsizetype place = EngineLimits::groupNestingLimit * open.size() + opening;
    for (const RegexOptions &options : {RegexOptions{}, RegexOptions{true, false, false}}) {
        PatternReaders read;
        onSmallStack([&] { read = readEverywhere(pattern, options); });
        QCOMPARE(read.treeError.reason, u"括号嵌套太深"_s);
        QCOMPARE(read.treeError.offset, place);
        QCOMPARE(read.compileError.text(), read.treeError.text());
        for (const QString &error : read.convertErrors)
            QCOMPARE(error, read.treeError.text());
        QVERIFY(read.explained); // the explanation shows the fault
    }
}

void TestDeepInput::theDeepestPatternAcceptedIsReadEverywhere_data() {
    QTest::addColumn<QString>("pattern");
    const int deepest = EngineLimits::groupNestingLimit;
    QTest::newRow("groups") << repeated(u"("_s, deepest) + u"a"_s + repeated(u")"_s, deepest);
    QTest::newRow("quantified groups") << repeated(u"(?:a|"_s, deepest) + u"b"_s + repeated(u")*"_s, deepest);
    QTest::newRow("look-aheads") << repeated(u"(?=\\w"_s, deepest) + u"$"_s + repeated(u")"_s, deepest);
    QTest::newRow("back references") << repeated(u"(\\1b"_s, deepest) + u"^"_s + repeated(u")+"_s, deepest);
}

// The deepest nesting the tree takes goes through every reader on a small stack, and matches.
void TestDeepInput::theDeepestPatternAcceptedIsReadEverywhere() {
    QFETCH(QString, pattern);
    for (const RegexOptions &options : {RegexOptions{}, RegexOptions{true, false, false}}) {
        PatternReaders read;
        onSmallStack([&] {
            read = readEverywhere(pattern, options);
            const Pattern compiled = Pattern::compile(pattern, options);
            if (compiled.isValid()) {
                Matcher matcher(compiled);
                MatchSet found;
                matcher.findAll(u"ab\r\na"_s, found);
            }
        });
        QVERIFY2(!read.treeError.isError(), qPrintable(read.treeError.text()));
        QVERIFY(read.explained);
    }
}

void TestDeepInput::theLimitIsPcre2sOwn_data() {
    QTest::addColumn<QString>("open");
    for (const QString &open : {u"("_s, u"(?:"_s, u"(?="_s, u"(?!"_s})
        QTest::newRow(qPrintable(open)) << open;
}

// The tree refuses where PCRE2 refuses a pattern that needs no translation, with PCRE2's place.
void TestDeepInput::theLimitIsPcre2sOwn() {
    QFETCH(QString, open);
    for (int depth : {EngineLimits::groupNestingLimit, EngineLimits::groupNestingLimit + 1,
                      EngineLimits::groupNestingLimit + 7}) {
        const QString pattern = repeated(open, depth) + u'x' + repeated(u")"_s, depth);
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                         0, &errorCode, &errorOffset, nullptr);
        pcre2_code_free(code);
        const SyntaxTree tree = SyntaxTree::parse(pattern);
        QCOMPARE(tree.isValid(), code != nullptr);
        if (!code) {
            QCOMPARE(errorCode, PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP);
            QCOMPARE(tree.error.offset, qsizetype(errorOffset));
        }
    }
}

void TestDeepInput::jsonNestedDeep_data() {
    QTest::addColumn<QByteArray>("json");
    for (int depth : {1'000, 10'000, 100'000, 1'000'000}) {
        QTest::addRow("arrays %d", depth) << "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
        QTest::addRow("objects %d", depth)
            << QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}');
        QTest::addRow("unclosed %d", depth) << "{\"a\":" + QByteArray(depth, '[');
    }
}

// The command line's JSON lines refuse nesting this deep with their own error and place; the tests files'
// reader takes what Qt's reader takes (nesting up to its limit) and refuses the rest.
void TestDeepInput::jsonNestedDeep() {
    QFETCH(QByteArray, json);
    QString lineError;
    int exitCode = -1;
    QByteArray output;
    TestsParse parsed, written;
    onSmallStack([&] {
        lineError.clear();
        JsonLine::parseObject(QString::fromUtf8(json), &lineError);

        QByteArray input = json + '\n';
        QBuffer in(&input);
        QByteArray errors;
        QBuffer out(&output), err(&errors);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        exitCode = runConvertCommand(u"js"_s, in, out, err);

        parsed = parseTests("{\"version\": 1, \"patterns\": [], \"x\": " + json + "}");
        if (parsed.ok())
            written = parseTests(serializeTests(parsed.file));
    });
    QVERIFY2(lineError.startsWith(u"嵌套太深（第 "_s), qPrintable(lineError));
    QCOMPARE(exitCode, 1);
    QVERIFY2(output.startsWith("{\"error\": \"") && output.contains("嵌套太深（第 "), output.left(200).constData());
    if (parsed.ok()) {
        QVERIFY2(written.ok(), qPrintable(written.error));
        QCOMPARE(written.file, parsed.file);
    } else {
        QVERIFY(!parsed.error.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDeepInput)
#include "tst_deepinput.moc"
