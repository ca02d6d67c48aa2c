/*
 * Checks the line-by-line JSON debug command by feeding it input from an in-memory QBuffer and
 * reading its answers from another. Each row of answers_data is one input line with the exact
 * answer line and exit code it must produce. oneLineEachAndTheExitCode checks a mixed stream with
 * blank lines, CRLF and a pathological line.
 */
#include "core/trace/DebugCommand.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// --debug's answer to input, and its exit code.
std::pair<QString, int> debug(const QByteArray &input) {
    // QBuffer wraps a non-const QByteArray, so the const input is copied before it can be read.
    QByteArray in = input;
    QByteArray out;
    QBuffer inBuffer(&in);
    QBuffer outBuffer(&out);
    inBuffer.open(QIODevice::ReadOnly);
    outBuffer.open(QIODevice::WriteOnly);
    // Whatever the command writes lands in out, because outBuffer writes into the array it wraps.
    const int code = rw::runDebugCommand(inBuffer, outBuffer);
    return {QString::fromUtf8(out), code};
}
} // namespace

class TestDebugCommand final : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void oneLineEachAndTheExitCode();
};

void TestDebugCommand::answers_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("code");
    // With global false only the first alternative's match "a" is reported, and trace true adds
    // the per-step array that the other rows lack.
    QTest::newRow("trace") << QByteArray(R"({"pattern": "a|ab", "subject": "ab", "global": false, "trace": true})")
                           << uR"({"steps": 3, "backtracks": 0, "truncated": false, "matches": [{"index": 0, "value": "a", "submatches": []}], "hottest": {"from": 0, "to": 1, "steps": 1}, "trace": [{"kind": "新的起点", "at": 0, "from": 0, "to": 1}, {"kind": "尝试", "at": 1, "from": 1, "to": 2}, {"kind": "匹配成功", "at": 1, "from": 4, "to": 4}]})"_s
                           << 0;
    // Defaults as in the window: case-insensitive, global; an unset group is an empty submatch.
    QTest::newRow("defaults") << QByteArray(R"({"pattern": "(x)?B", "subject": "b b"})")
                              << uR"({"steps": 16, "backtracks": 4, "truncated": false, "matches": [{"index": 0, "value": "b", "submatches": [""]}, {"index": 2, "value": "b", "submatches": [""]}], "hottest": {"from": 4, "to": 5, "steps": 6}})"_s
                              << 0;
    // The match index 3 is counted in the whole subject, with "a", "\r" and "\n" before "b", not
    // from the start of its line.
    QTest::newRow("per line") << QByteArray(R"({"pattern": "^b", "subject": "a\r\nb", "multiline": false, "perLine": true})")
                              << uR"({"steps": 8, "backtracks": 0, "truncated": false, "matches": [{"index": 3, "value": "b", "submatches": []}], "hottest": {"from": 0, "to": 1, "steps": 4}})"_s
                              << 0;
    // A limit of 40 stops the run at exactly 40 steps, so truncated is true and no match is found.
    QTest::newRow("cap") << QByteArray(R"({"pattern": "(a+)+$", "subject": "aaaaaaaaaaaaaaaaaaaaaa!", "limit": 40})")
                         << uR"({"steps": 40, "backtracks": 11, "truncated": true, "matches": [], "hottest": {"from": 5, "to": 6, "steps": 21}})"_s
                         << 0;
    // Even an empty subject costs two steps.
    QTest::newRow("no steps") << QByteArray(R"({"pattern": "a", "subject": "", "caseSensitive": true})")
                              << uR"({"steps": 2, "backtracks": 0, "truncated": false, "matches": [], "hottest": {"from": 0, "to": 1, "steps": 2}})"_s
                              << 0;
    // A pattern that fails to compile still gets an answer with its error offset and leaves the
    // exit code at 0.
    QTest::newRow("rejected pattern") << QByteArray(R"({"pattern": "a{2,1}", "subject": "aa"})")
                                      << u"{\"error\": \"量词的范围前大后小 {2,1} (第 2 个字符)\", \"errorOffset\": 1, \"warnings\": []}"_s << 0;
    // Malformed input lines, unlike rejected patterns, get no errorOffset and set the exit code to
    // 1.
    QTest::newRow("no subject") << QByteArray(R"({"pattern": "a"})")
                                << uR"({"error": "输入行缺少字符串成员 \"pattern\" 或 \"subject\"", "warnings": []})"_s << 1;
    QTest::newRow("bad option") << QByteArray(R"({"pattern": "a", "subject": "a", "perLine": 1})")
                                << uR"({"error": "caseSensitive、multiline、global、perLine 应是 true 或 false", "warnings": []})"_s << 1;
    QTest::newRow("bad limit") << QByteArray(R"({"pattern": "a", "subject": "a", "limit": 0.5})")
                               << uR"({"error": "\"limit\" 应是 1 到 2000000000 之间的整数", "warnings": []})"_s << 1;
    QTest::newRow("not an object") << QByteArray("[1]") << uR"({"error": "输入行不是 JSON 对象：不是 JSON 对象", "warnings": []})"_s << 1;
}

void TestDebugCommand::answers() {
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QFETCH(int, code);
    // The input line is newline-terminated, and each answer is expected to be exactly one line.
    const auto [out, exit] = debug(line + '\n');
    QCOMPARE(out, expected + u'\n');
    QCOMPARE(exit, code);
}

// Blank lines are skipped; every other line has its answer, a line nested too deep included.
void TestDebugCommand::oneLineEachAndTheExitCode() {
    // The 100000 unclosed brackets nest too deep to parse, yet the line must still get an error
    // answer.
    QByteArray deep = QByteArray(R"({"pattern": "a", "subject": "a", "x": )") + QByteArray(100000, '[') + "}";
    const auto [out, exit] = debug("\n" + QByteArray(R"({"pattern": "a", "subject": "a"})") + "\r\n\n" + deep + "\n");
    // SkipEmptyParts drops the empty piece after the final newline, so only real answers are
    // counted.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(u"{\"steps\": 4,"_s));
    QVERIFY2(lines[1].startsWith(u"{\"error\": "_s), qPrintable(lines[1]));
    // One bad line makes the exit code 1 even though the line before it was answered normally.
    QCOMPARE(exit, 1);
}

QTEST_GUILESS_MAIN(TestDebugCommand)
#include "tst_debugcommand.moc"
