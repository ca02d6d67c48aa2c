/*
 * Tests the command-line test mode. rw::runTestCommand is called in-process on a rules file
 * written by Fixture, and the built program is also started as a child process with --test
 * arguments. Each case checks the printed report, the error stream, the exit value, and that the
 * directory's files are left as they were. A report line holds tab-separated fields for the rule
 * name, the quoted sample, the expectation and the failure text, and a passed/failed count ends
 * the report.
 */
#include "core/patterntests/TestCommand.h"
#include "core/patterntests/TestsCodec.h"
#include "core/text/WorkingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <array>

using namespace Qt::StringLiterals;
using rw::TestCommandExit;

// Lets TestCommandExit be a QTest data column.
Q_DECLARE_METATYPE(rw::TestCommandExit)

class tst_TestCommand final : public QObject {
    Q_OBJECT

private slots:
    void report_data();
    void report();
    void unreadableFiles_data();
    void unreadableFiles();
    void theProgram_data();
    void theProgram();
};

namespace {

// A rules file (GB18030, as the program writes gz.txt) and, unless tests is null, its tests file.
struct Fixture {
    // rules and tests are initialised from dir, so dir must stay declared first; both files sit in
    // the temporary directory and go with it.
    QTemporaryDir dir;
    QString rules = dir.filePath(u"gz.txt"_s);
    QString tests = dir.filePath(u"gz.tests.json"_s);

    Fixture(const QString &rulesText, const QByteArray &testsJson) {
        QVERIFY(rw::writeWorkingFile(rules, rulesText));
        // A null QByteArray means no tests file; an empty non-null one would still write a
        // zero-byte file.
        if (testsJson.isNull())
            return;
        QFile file(tests);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(testsJson), testsJson.size());
    }
};

struct Run {
    TestCommandExit exit;
    QString out;
    QString err;
};

// Collects the command's output and error streams into strings, and flushes both so that buffered
// text reaches them before returning.
Run runCommand(const QString &rulesPath) {
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exit = rw::runTestCommand(rulesPath, out, err);
    out.flush();
    err.flush();
    return run;
}

// Rules in "name----expression----description" lines ended by CRLF; some lines omit the
// description, and the last two share a name.
const QString phoneRules = u"手机号----1[3-9]\\d{9}----十一位手机号\r\n邮箱----\\w+@\\w+\\.\\w+\r\n"
                           u"8进制----\\d----一位\r\n8进制----\\d\\d\r\n"_s;

// Entries of a tests file, each "name", "pattern" and its tests' JSON.
QByteArray testsFile(std::initializer_list<std::array<const char *, 3>> entries) {
    QByteArray json = R"({"version": 1, "patterns": [)";
    bool first = true;
    for (const auto &[name, pattern, tests] : entries) {
        json += first ? "" : ", ";
        first = false;
        json += R"({"name": ")" + QByteArray(name) + R"(", "pattern": ")" + QByteArray(pattern) +
                R"(", "tests": [)" + QByteArray(tests) + "]}";
    }
    return json + "]}";
}

} // namespace

// exit, out and err are what the command returns, prints and writes as errors.
void tst_TestCommand::report_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QByteArray>("tests");
    QTest::addColumn<TestCommandExit>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // JSON-escaped, so the file holds 1[3-9]\d{9}.
    const char *phone = R"(1[3-9]\\d{9})";
    QTest::newRow("all pass")
        << phoneRules
        << testsFile(
               {{"手机号", phone,
                 R"({"sample": "13812345678", "expect": "whole"},
                                                {"sample": "电话 13812345678。", "expect": "match"},
                                                {"sample": "12345", "expect": "no-match"})"},
                {"邮箱", R"(\\w+@\\w+\\.\\w+)",
                 R"({"sample": "a@b.cn c@d.com", "expect": "matches", "values": ["a@b.cn", "c@d.com"]})"}})
        << TestCommandExit::AllPassed << u"4 passed, 0 failed\n"_s << QString();
    // Only failures get a line; the passing whole test shows only in the count.
    QTest::newRow("a line for each failure")
        << phoneRules
        << testsFile({{"手机号", phone,
                       R"({"sample": "13812345678", "expect": "whole"},
                          {"sample": "12345", "expect": "match"},
                          {"sample": "a13812345678", "expect": "group", "group": 0, "value": "1381234567"})"}})
        << TestCommandExit::SomeFailed
        << u"手机号\t“12345”\t应匹配\t期望 匹配 实际 无匹配\n"
           u"手机号\t“a13812345678”\t第 0 组为 “1381234567”\t期望 第 0 组为 “1381234567” 实际 “13812345678”\n"
           u"1 passed, 2 failed\n"_s
        << QString();
    // Samples are escaped in the report (CR LF as \r\n, a backslash as \\, a tab as \t, NUL as
    // \x00), so each failure stays on one line.
    QTest::newRow("each line stays one line")
        << phoneRules
        << testsFile({{"邮箱", R"(\\w+@\\w+\\.\\w+)",
                       R"({"sample": "a@b.cn\r\nc\\d\t\u0000", "expect": "no-match"},
                          {"sample": "x@y.z\nu@v.w", "expect": "matches", "values": ["x@y.z\nu@v.w"]})"}})
        << TestCommandExit::SomeFailed
        << u"邮箱\t“a@b.cn\\r\\nc\\\\d\\t\\x00”\t不应匹配\t期望 无匹配 实际 “a@b.cn”\n"
           u"邮箱\t“x@y.z\\nu@v.w”\t匹配结果为 “x@y.z\\nu@v.w”\t期望 “x@y.z\\nu@v.w” 实际 “x@y.z”、“u@v.w”\n"
           u"0 passed, 2 failed\n"_s
        << QString();
    // Three rules share a name; each runs the entry with its own expression.
    QTest::newRow("rules with one name")
        << phoneRules
        << testsFile({{"8进制", R"(\\d\\d)", R"({"sample": "7", "expect": "match"})"},
                      {"8进制", R"(\\d)", R"({"sample": "7", "expect": "whole"})"}})
        << TestCommandExit::SomeFailed << u"8进制\t“7”\t应匹配\t期望 匹配 实际 无匹配\n1 passed, 1 failed\n"_s
        << QString();
    // report() replaces %1 with the engine's reason, read from the actual output.
    QTest::newRow("a pattern that does not compile")
        << u"坏----1(3\r\n"_s
        << testsFile({{"坏", "1(3",
                       R"({"sample": "13", "expect": "no-match"}, {"sample": "2", "expect": "no-match"})"}})
        << TestCommandExit::SomeFailed
        << u"坏\t“13”\t不应匹配\t正则创建失败: %1\n坏\t“2”\t不应匹配\t正则创建失败: %1\n0 passed, 2 failed\n"_s
        << QString();
    // The unclaimed entry is reported as an error with its count of tests that did not run, yet
    // the exit stays AllPassed; the unclaimed entry that has no tests gets no line.
    QTest::newRow("an entry no rule claims")
        << phoneRules
        << testsFile({{"旧名", "x\\ty",
                       R"({"sample": "x", "expect": "match"}, {"sample": "y", "expect": "match"})"},
                      {"手机号", phone, R"({"sample": "13812345678", "expect": "whole"})"},
                      {"没有测试", "z", ""}})
        << TestCommandExit::AllPassed << u"1 passed, 0 failed\n"_s
        << u"gz.tests.json: 没有名称为 “旧名”、表达式为 “x\\ty” 的规则,这一项的 2 个测试未运行\n"_s;
    // A missing tests file is not an error; nothing runs.
    QTest::newRow("no tests file") << phoneRules << QByteArray() << TestCommandExit::AllPassed
                                   << u"0 passed, 0 failed\n"_s << QString();
    QTest::newRow("an empty rules file")
        << QString() << QByteArray() << TestCommandExit::AllPassed << u"0 passed, 0 failed\n"_s << QString();
}

void tst_TestCommand::report() {
    QFETCH(QString, rules);
    QFETCH(QByteArray, tests);
    QFETCH(TestCommandExit, exit);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Fixture fixture(rules, tests);
    const Run run = runCommand(fixture.rules);
    // Only rows containing %1 take this path, filling the compile reason in before the comparison.
    if (out.contains(u"%1"_s)) {
        // The compile error's own wording is the engine's; what matters is that it is every test's result.
        const qsizetype at = run.out.indexOf(u"正则创建失败: "_s);
        QVERIFY2(at >= 0, qPrintable(run.out));
        // The reason runs from just after the prefix to the end of that line.
        const QString reason =
            run.out.mid(at).section(u'\n', 0, 0).mid(QStringView(u"正则创建失败: ").size());
        QVERIFY(!reason.isEmpty());
        out = out.arg(reason);
    }
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exit, exit);
}

// Each damage kind names which file is broken and how; err is matched as a prefix.
void tst_TestCommand::unreadableFiles_data() {
    QTest::addColumn<QString>("damage"); // what stands where a file belongs
    QTest::addColumn<QString>("err");    // the start of what is said

    QTest::newRow("no rules file") << u"rules missing"_s << u"%1/gz.txt: 规则文件不存在"_s;
    QTest::newRow("a directory for the rules") << u"rules directory"_s << u"%1/gz.txt is a directory"_s;
    QTest::newRow("a truncated tests file")
        << u"tests truncated"_s << u"gz.tests.json: 不是有效的 JSON (第 "_s;
    QTest::newRow("tests of a wrong type")
        << u"tests mistyped"_s << u"gz.tests.json: patterns[0].tests[0].expect: 应为字符串"_s;
    QTest::newRow("a directory for the tests")
        << u"tests directory"_s << u"%1/gz.tests.json is a directory"_s;
    QTest::newRow("tests of a later version")
        << u"tests later"_s << u"gz.tests.json: 版本 2,由较新版本的本工具写入 (本工具只能读取版本 1); "_s;
}

void tst_TestCommand::unreadableFiles() {
    QFETCH(QString, damage);
    QFETCH(QString, err);
    const QByteArray good =
        testsFile({{"手机号", R"(1[3-9]\\d{9})", R"({"sample": "1", "expect": "no-match"})"}});
    // truncated drops the last three bytes, mistyped puts a number where expect needs a string,
    // later raises the version to 2, and the other kinds keep the good file.
    const QByteArray bad = damage == u"tests truncated"_s  ? good.chopped(3)
                           : damage == u"tests mistyped"_s ? QByteArray(good).replace("\"no-match\"", "1")
                           : damage == u"tests later"_s    ? QByteArray(good).replace("\"version\": 1", "\"version\": 2")
                                                           : good;
    Fixture fixture(phoneRules, bad);
    if (damage == u"rules missing"_s)
        QVERIFY(QFile::remove(fixture.rules));
    if (damage == u"rules directory"_s)
        QVERIFY(QFile::remove(fixture.rules) && QDir(fixture.dir.path()).mkdir(u"gz.txt"_s));
    if (damage == u"tests directory"_s)
        QVERIFY(QFile::remove(fixture.tests) && QDir(fixture.dir.path()).mkdir(u"gz.tests.json"_s));
    // Taken before the run, so that afterwards nothing created, renamed or removed goes unnoticed.
    const QStringList before = QDir(fixture.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = runCommand(fixture.rules);
    QCOMPARE(run.exit, TestCommandExit::Unreadable);
    QCOMPARE(run.out, QString());
    // The message must start with the row's text, %1 being the temporary directory, and must be
    // exactly one line ending in a newline.
    QVERIFY2(run.err.startsWith(QString(err).replace(u"%1"_s, fixture.dir.path())), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.endsWith(u'\n'));
    // The command line only reads: a damaged tests file stays as it was, where it was.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // For damaged tests files the bytes must also be unchanged; a directory in its place has no
    // bytes to compare.
    if (damage.startsWith(u"tests "_s) && damage != u"tests directory"_s) {
        QFile file(fixture.tests);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bad);
    }
}

// exit is the process exit code: 0 when all tests pass, 1 when any fails, 2 when input cannot be
// read or the arguments are wrong.
void tst_TestCommand::theProgram_data() {
    QTest::addColumn<QStringList>("arguments"); // %1: the rules file
    QTest::addColumn<QByteArray>("tests");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // what it holds; nothing when empty

    const QByteArray passing =
        testsFile({{"手机号", R"(1[3-9]\\d{9})", R"({"sample": "13812345678", "expect": "whole"})"}});
    // The rules path is given either as a separate argument or joined to --test with =.
    QTest::newRow("all pass") << QStringList{u"--test"_s, u"%1"_s} << passing << 0
                              << u"1 passed, 0 failed\n"_s << QString();
    QTest::newRow("a failure") << QStringList{u"--test=%1"_s}
                               << testsFile({{"手机号", R"(1[3-9]\\d{9})",
                                              R"({"sample": "1\n2", "expect": "match"})"}})
                               << 1
                               << u"手机号\t“1\\n2”\t应匹配\t期望 匹配 实际 无匹配\n0 passed, 1 failed\n"_s
                               << QString();
    QTest::newRow("no rules file") << QStringList{u"--test"_s, u"%1.missing"_s} << passing << 2 << QString()
                                   << u"%1.missing: 规则文件不存在\n"_s;
    QTest::newRow("a damaged tests file") << QStringList{u"--test"_s, u"%1"_s} << passing.chopped(1) << 2
                                          << QString() << u"gz.tests.json: 不是有效的 JSON"_s;
    // For argument errors only a key word of the complaint is checked, since err need only be
    // contained in it.
    QTest::newRow("no rules file named")
        << QStringList{u"--test"_s} << passing << 2 << QString() << u"--test"_s;
    QTest::newRow("an unknown option before --test")
        << QStringList{u"--bogus"_s, u"--test"_s, u"%1"_s} << passing << 2 << QString() << u"bogus"_s;
}

void tst_TestCommand::theProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, tests);
    QFETCH(int, exit);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Fixture fixture(phoneRules, tests);
    // %1 in the arguments and in err becomes the rules file's path.
    for (QString &argument : arguments)
        argument.replace(u"%1"_s, fixture.rules);
    err.replace(u"%1"_s, fixture.rules);

    // No display to be had: a window, or even a GUI application object, would end the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(fixture.dir.path());
    // The adjacent literals join with RW_PROGRAM_FROM_TEST into one string, so _s applies to the
    // whole path beside the test executable; the child runs in the fixture's directory.
    program.start(QCoreApplication::applicationDirPath() + u"/" RW_PROGRAM_FROM_TEST ""_s, arguments);
    // Waits up to 60 seconds and shows the process error string if it fails.
    QVERIFY2(program.waitForFinished(60'000), qPrintable(program.errorString()));
    // It prints in the system's encoding, as --help does: compared as bytes, so that a system whose code
    // page lacks Chinese (Wine's default) loses the same characters on both sides.
    const auto system = [](const QString &text) {
        return QByteArray(QStringEncoder(QStringConverter::System)(text));
    };
    // A line ends in "\r\n" on Windows' text-mode standard output; no "\r" is printed otherwise.
    const QByteArray printed = program.readAllStandardOutput().replace("\r\n", "\n");
    const QByteArray complained = program.readAllStandardError().replace("\r\n", "\n");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(printed, system(out));
    // An empty err means the error stream must be empty; otherwise the stream need only contain
    // the expected text.
    if (err.isEmpty())
        QCOMPARE(complained, QByteArray());
    else
        QVERIFY2(complained.contains(system(err)), complained.constData());
    QCOMPARE(program.exitCode(), exit);
    // Afterwards the directory must hold just the files Fixture wrote, sorted by name.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files, QDir::Name),
             tests.isNull() ? QStringList{u"gz.txt"_s} : (QStringList{u"gz.tests.json"_s, u"gz.txt"_s}));
}

QTEST_GUILESS_MAIN(tst_TestCommand)
#include "tst_testcommand.moc"
