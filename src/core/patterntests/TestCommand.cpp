/*
 * Runs a rules library's tests from the command line. It reads the rules, reads the tests file
 * beside them, pairs the two, and warns on err about each unclaimed entry that has tests. It then
 * runs each paired entry, writes one tab-separated line per failed test to out, and ends with the
 * totals. Read errors end the run as Unreadable before any test runs.
 */
#include "TestCommand.h"

#include "RuleTests.h"
#include "TestsCodec.h"
#include "core/rules/RulesCodec.h"
#include "core/text/EscapedText.h"
#include "core/text/WorkingFile.h"

#include <QFileInfo>
#include <QTextStream>

namespace rw {

namespace {

// text as one printable field of a report line.
QString oneLine(QStringView text) {
    return escapedText(text, ReportForm);
}

} // namespace

TestCommandExit runTestCommand(const QString &rulesPath, QTextStream &out, QTextStream &err) {
    const WorkingFileRead rulesRead = readWorkingFile(rulesPath);
    if (rulesRead.status == FileReadStatus::Missing) {
        err << QStringLiteral("%1: 规则文件不存在").arg(rulesPath) << Qt::endl;
        return TestCommandExit::Unreadable;
    }
    if (rulesRead.status == FileReadStatus::Failed) {
        err << rulesRead.error << Qt::endl;
        return TestCommandExit::Unreadable;
    }
    const QList<Rule> rules = parseRules(rulesRead.text);

    const QString testsPath = testsPathFor(rulesPath);
    const TestsFileRead testsRead = readTestsFile(testsPath, DamagedTestsFile::LeaveInPlace);
    if (!testsRead.error.isEmpty()) {
        err << testsRead.error << Qt::endl;
        return TestCommandExit::Unreadable;
    }
    const QList<TestedPattern> &entries = testsRead.file.patterns;
    const RuleTestsPairing pairing = pairRulesWithTests(rules, entries);
    // Unclaimed entries with no tests are skipped silently; the warned ones never affect the exit
    // code.
    for (const int unclaimed : pairing.unclaimed) {
        const TestedPattern &entry = entries[unclaimed];
        if (entry.tests.isEmpty())
            continue;
        err << QStringLiteral("%1: 没有名称为 “%2”、表达式为 “%3” 的规则,这一项的 %4 个测试未运行")
                   .arg(QFileInfo(testsPath).fileName(), oneLine(entry.name), oneLine(entry.pattern),
                        QString::number(entry.tests.size()))
            << Qt::endl;
    }

    int passed = 0;
    int failed = 0;
    const QChar tab(u'\t');
    for (qsizetype r = 0; r < rules.size(); ++r) {
        const int index = pairing.entryOfRule[r];
        // A rule with no entry runs nothing and counts as neither passed nor failed.
        if (index < 0)
            continue;
        const TestedPattern &entry = entries[index];
        // No keepGoing is passed, so every test runs and results[t] belongs to entry.tests[t],
        // which the failure line relies on.
        const QList<TestResult> results = runTests(entry);
        for (qsizetype t = 0; t < results.size(); ++t) {
            if (results[t].passed()) {
                ++passed;
                continue;
            }
            ++failed;
            const PatternTest &test = entry.tests[t];
            out << oneLine(rules[r].name) << tab << QStringLiteral("“%1”").arg(oneLine(test.sample)) << tab
                << oneLine(expectationText(test)) << tab << oneLine(results[t].text) << Qt::endl;
        }
    }
    out << QStringLiteral("%1 passed, %2 failed").arg(passed).arg(failed) << Qt::endl;
    // Only failures decide the exit: a run with no tests at all ends as AllPassed.
    return failed > 0 ? TestCommandExit::SomeFailed : TestCommandExit::AllPassed;
}

} // namespace rw
