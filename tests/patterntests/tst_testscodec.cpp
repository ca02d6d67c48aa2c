/*
 * Tests the codec that turns a tests file of regex patterns into a `TestsFile` and back.
 * `parseTests` returns a `TestsParse` holding the file, an error text and a `newer` flag.
 * `serializeTests` writes bytes that must parse back to an equal file and reserialize to the same
 * bytes. `readTestsFile` and `writeTestsFile` add disk handling on top: damaged files are renamed
 * aside or left in place, and later versions are never touched. The `TestsFileRead` flags
 * `missing`, `keepOff` and `newer` tell the caller whether it may write over the file. Disk cases
 * run in a `QTemporaryDir` and check the folder listing and file bytes afterwards.
 */
#include "core/patterntests/TestsCodec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using rw::DamagedTestsFile;
using rw::Expectation;
using rw::PatternTest;
using rw::TestedPattern;
using rw::TestsFile;

// QTest runs each private slot as a test, and a slot named X_data supplies the rows that slot X
// reads with QFETCH.
class tst_TestsCodec final : public QObject {
    Q_OBJECT

private slots:
    void readsTheFileFormat();
    void aLeadingFeffIsKept();
    void missingFieldsTakeTheirDefaults();
    void roundTripKeepsEveryUnit();
    void unknownFieldsKeptAtEveryLevel();
    void aKeptFieldNeverRepeatsAKnownKey();
    void damaged_data();
    void damaged();
    void damagedFilesPutAsideInTurn();
    void damagedLeftInPlaceWhenAsked();
    void laterVersionLeftAlone_data();
    void laterVersionLeftAlone();
    void hundredMegabytesOfGarbage();
    void unreadableIsNotDamaged();
    void missingAndEmpty();
    void testsPathFor_data();
    void testsPathFor();
};

namespace {

// On a failed open this returns a marker instead of empty bytes. An absent file then never equals
// an expected empty content, as in the "empty" row of damaged.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Truncate drops any longer old content. The result is true only when the open succeeds and every
// byte is written, so a short write counts as failure.
bool writeBytes(const QString &path, QByteArrayView bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// Hidden entries are listed too, and the name sort makes comparisons with a fixed QStringList
// stable, for example ".damaged" before ".damaged-2".
QStringList entriesOf(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The format's own example: every expectation once.
const QByteArray example = R"({"version": 1, "patterns": [
  {"name": "手机号", "pattern": "1[3-9]\\d{9}",
   "options": {"caseSensitive": false, "multiline": false, "global": true, "perLine": false},
   "tests": [
     {"sample": "13812345678", "expect": "whole"},
     {"sample": "电话 13812345678。", "expect": "match"},
     {"sample": "12345", "expect": "no-match"},
     {"sample": "a1 b2", "expect": "matches", "values": ["1", "2"]},
     {"sample": "2026-12", "expect": "group", "group": 1, "value": "2026"},
     {"sample": "a-b", "expect": "replace", "replacement": "$1", "value": "…"}]}]}
)";

// Every other field keeps the PatternTest default, so a comparison against a parsed test also
// checks that fields the expectation does not use stay at their defaults.
PatternTest makeTest(const QString &sample, Expectation expect) {
    PatternTest t;
    t.sample = sample;
    t.expect = expect;
    return t;
}

// A file whose strings hold every kind of unit a JSON writer can get wrong, and unknown fields everywhere.
TestsFile awkwardFile() {
    // The `_s` literal keeps the embedded NUL, because its length comes from the literal and not
    // from a terminator. Every field set to this string must survive control characters, line and
    // paragraph separators, quotes, a backslash, an emoji outside the BMP, and lone and reversed
    // surrogates.
    const QString odd = u"NUL\0 tab\t CR\r LF\n CRLF\r\n U+2028\u2028 U+2029\u2029 \x01\x1f\x7f"
                        u" \"quoted\" back\\slash / 中文 😀 high\xD800 low\xDC00 reversed\xDC00\xD800 end"_s;
    TestsFile file;
    // Unknown top-level members hold a string, an object with an integer, a double and a null, and
    // each must come back unchanged.
    file.unknown.insert(u"generator"_s, u"工作台 1.6"_s);
    file.unknown.insert(u"stats"_s,
                        QJsonObject{{u"runs"_s, 3}, {u"ratio"_s, 0.25}, {u"none"_s, QJsonValue::Null}});

    TestedPattern named;
    named.name = u"手机号 \"A\""_s;
    named.pattern = uR"(1[3-9]\d{9})"_s;
    // By the mapping shown in readsTheFileFormat, the first flag is the inverse of caseSensitive,
    // so this reads as case-sensitive, multiline and not global. Each flag is the opposite of the
    // default {true, false, true}.
    named.options = {false, true, false};
    // perLine is set apart from the brace list, and true here, against the false default that
    // missingFieldsTakeTheirDefaults checks.
    named.options.perLine = true;
    named.unknown.insert(u"colour"_s, u"#ff0000"_s);
    // The array holds each JSON value type once, including an empty array and an empty object.
    named.unknown.insert(u"notes"_s,
                         QJsonArray{u"a"_s, 1, true, QJsonValue::Null, QJsonArray{}, QJsonObject{}});
    named.unknownOptions.insert(u"dotAll"_s, true);
    // A key with an embedded NUL makes the writer escape keys as well as values.
    named.unknownOptions.insert(u"odd\0key"_s, odd);

    PatternTest match = makeTest(odd, Expectation::Match);
    match.unknown.insert(u"note"_s, odd);
    // An empty sample checks that an empty string is written and read as empty, not dropped.
    PatternTest values = makeTest(u""_s, Expectation::Matches);
    // U+FEFF first in a string, where a reader may take it for a byte-order mark.
    values.values = {odd, u""_s, u"\xD83D"_s, u"\xFEFF" u"first"_s};
    PatternTest group = makeTest(odd, Expectation::Group);
    // 65535 is the largest group the parser accepts, since the damaged rows show 65536 is refused,
    // so the upper bound itself round-trips.
    group.group = 65535;
    group.value = odd;
    PatternTest replace = makeTest(odd, Expectation::Replace);
    // The replacement mixes a group reference, an escaped backslash, `$&` and a newline, which are
    // all text to the codec.
    replace.replacement = u"$1\\$&\n"_s;
    replace.value = odd;
    // Six tests, one per expectation, which is why roundTripKeepsEveryUnit counts six lines
    // holding a sample.
    named.tests = {
        match,  makeTest(odd, Expectation::NoMatch), makeTest(odd, Expectation::Whole), values, group,
        replace};

    TestedPattern unnamed; // the expression box's own: no name, no tests, default options
    unnamed.pattern = odd;
    file.patterns = {named, unnamed};
    return file;
}

} // namespace

// The example's six tests come back in file order, and no known field leaks into any unknown map.
void tst_TestsCodec::readsTheFileFormat() {
    const rw::TestsParse parsed = rw::parseTests(example);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.file.patterns.size(), 1);
    const TestedPattern &entry = parsed.file.patterns.first();
    QCOMPARE(entry.name, u"手机号"_s);
    QCOMPARE(entry.pattern, uR"(1[3-9]\d{9})"_s);
    // The JSON says caseSensitive false, and that reads as true in the first flag.
    QCOMPARE(entry.options, (rw::RegexOptions{true, false, true}));
    QVERIFY(entry.unknown.isEmpty() && entry.unknownOptions.isEmpty() && parsed.file.unknown.isEmpty());

    QList<PatternTest> expected{
        makeTest(u"13812345678"_s, Expectation::Whole), makeTest(u"电话 13812345678。"_s, Expectation::Match),
        makeTest(u"12345"_s, Expectation::NoMatch),     makeTest(u"a1 b2"_s, Expectation::Matches),
        makeTest(u"2026-12"_s, Expectation::Group),     makeTest(u"a-b"_s, Expectation::Replace)};
    // Indexes 3, 4 and 5 are the matches, group and replace tests, in the example's order.
    expected[3].values = {u"1"_s, u"2"_s};
    expected[4].group = 1;
    expected[4].value = u"2026"_s;
    expected[5].replacement = u"$1"_s;
    expected[5].value = u"…"_s;
    // The list compares field by field through PatternTest's equality, so fields the expectation
    // does not use must stay at their defaults.
    QCOMPARE(entry.tests, expected);
}

// A U+FEFF that begins a string or a key as raw UTF-8 (a file from elsewhere) is read as written: Qt's own
// reader would take it for a byte-order mark and drop it, and lose the member whose key it begins.
void tst_TestsCodec::aLeadingFeffIsKept() {
    // The bytes EF BB BF are the UTF-8 form of U+FEFF. They start the name, fill the whole sample
    // twice, and start a key that would otherwise read "tests" and clash with the real tests
    // member.
    const QByteArray file = "{\"version\": 1, \"patterns\": [{\"name\": \"\xEF\xBB\xBF" "a\", \"pattern\": \"b\", "
                            "\"tests\": [{\"sample\": \"\xEF\xBB\xBF\xEF\xBB\xBF\", \"expect\": \"match\"}], "
                            "\"\xEF\xBB\xBFtests\": 1}]}";
    const rw::TestsParse parsed = rw::parseTests(file);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    const TestedPattern &entry = parsed.file.patterns.first();
    QCOMPARE(entry.name, u"\xFEFF" u"a"_s);
    QCOMPARE(entry.tests.first().sample, u"\xFEFF\xFEFF"_s);
    // The prefixed key is unknown to this version, so it lands in the entry's unknown map and not
    // among the tests.
    QCOMPARE(entry.unknown.keys(), QStringList{u"\xFEFF" u"tests"_s});
    // Writing and reading again gives an equal file, so the writer keeps each U+FEFF too.
    QCOMPARE(rw::parseTests(rw::serializeTests(parsed.file)).file, parsed.file);
}

void tst_TestsCodec::missingFieldsTakeTheirDefaults() {
    // Without options, an entry has the check boxes' first state: only global, case ignored.
    const rw::TestsParse parsed = rw::parseTests(R"({"patterns": [{"pattern": "a"},
        {"pattern": "b", "options": {"caseSensitive": true}}]})");
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.file.patterns.size(), 2);
    QCOMPARE(parsed.file.patterns[0].name, QString());
    // An entry with no options gets {true, false, true}, and perLine and the test list default to
    // false and empty.
    QCOMPARE(parsed.file.patterns[0].options, (rw::RegexOptions{true, false, true}));
    QVERIFY(!parsed.file.patterns[0].options.perLine);
    QVERIFY(parsed.file.patterns[0].tests.isEmpty());
    // A partial options object overrides only what it names: caseSensitive true clears the first
    // flag, and global stays true.
    QCOMPARE(parsed.file.patterns[1].options, (rw::RegexOptions{false, false, true}));
    // A default-constructed TestedPattern has the same options the parser fills in, so both paths
    // agree.
    QCOMPARE(TestedPattern().options, (rw::RegexOptions{true, false, true}));
}

void tst_TestsCodec::roundTripKeepsEveryUnit() {
    const TestsFile file = awkwardFile();
    const QByteArray bytes = rw::serializeTests(file);
    const rw::TestsParse parsed = rw::parseTests(bytes);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    // The first comparison checks parse after serialize. The second checks that reserializing
    // gives the very same bytes, so key order and number formatting are fixed.
    QCOMPARE(parsed.file, file);
    // Written again, the same bytes: nothing drifts from one save to the next.
    QCOMPARE(rw::serializeTests(parsed.file), bytes);

    // Valid UTF-8 throughout (unpaired surrogates and NUL as escapes), and each entry's tests a line apiece.
    QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
    // A NUL in any string must appear only as an escape, never as a raw byte.
    QVERIFY(!bytes.contains('\0'));
    // Each of these escapes must be present: NUL, the lone surrogates in lower-case hex, the two
    // separators, the U+FEFF that starts values[3], a control character, and a CRLF written as two
    // escapes.
    for (const char *escape :
         {"\\u0000", "\\ud800", "\\udc00", "\\u2028", "\\u2029", "\\ufeff", "\\u0001", "\\r\\n"})
        QVERIFY2(bytes.contains(escape), escape);
    // Characters outside the BMP are written raw as UTF-8, not as escaped surrogate pairs.
    QVERIFY(bytes.contains("😀"));
    // No raw carriage return appears anywhere, since every CR in a string is escaped.
    QVERIFY(!bytes.contains('\r'));
    // Newlines inside strings are escaped, so every raw newline is layout and splitting on it
    // gives the file's lines.
    const QList<QByteArray> lines = bytes.split('\n');
    // Exactly six lines hold "sample" once: one per test of the named entry, each on its own line.
    // The unnamed entry has no tests.
    QCOMPARE(std::count_if(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.count("\"sample\"") == 1; }),
             6);
    // Any other JSON reader sees the same strings.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Index 2 of values is the lone high surrogate, and Qt's own reader must give it back as that
    // single unit.
    QCOMPARE(document[u"patterns"_s][0][u"tests"_s][3][u"values"_s][2].toString(), u"\xD83D"_s);
}

void tst_TestsCodec::unknownFieldsKeptAtEveryLevel() {
    // Fields of a later version: at the top, in an entry, in its options and in a test, of every JSON type.
    const QByteArray later = R"({"version": 1, "savedBy": {"app": "x", "build": [1, 2.5, null]},
        "patterns": [{"name": "n", "pattern": "p", "tags": ["a", "b"], "enabled": false,
          "options": {"global": false, "unicode": true, "flags": "su"},
          "tests": [{"sample": "s", "expect": "match", "weight": 3, "why": null, "values": ["kept"]},
                    {"sample": "s", "expect": "group", "group": 2, "value": "v", "extra": {"deep": [{}]}}]}]})";
    // The input carries unknown members of every JSON type at the top, in an entry, in its options
    // and in a test.
    const rw::TestsParse first = rw::parseTests(later);
    QVERIFY2(first.ok(), qPrintable(first.error));
    const rw::TestsParse again = rw::parseTests(rw::serializeTests(first.file));
    QVERIFY2(again.ok(), qPrintable(again.error));
    // The parsed file survives one write and read unchanged.
    QCOMPARE(again.file, first.file);

    const auto object = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    // Only savedBy is kept as unknown, because version is a known key and is not copied.
    QCOMPARE(again.file.unknown, object(R"({"savedBy": {"app": "x", "build": [1, 2.5, null]}})"));
    const TestedPattern &entry = again.file.patterns.first();
    QCOMPARE(entry.unknown, object(R"({"tags": ["a", "b"], "enabled": false})"));
    QCOMPARE(entry.unknownOptions, object(R"({"unicode": true, "flags": "su"})"));
    // Unknown option members do not stop the known ones from being read, so global is false here.
    QVERIFY(!entry.options.global);
    // A field this version knows, on a test that does not use it, is kept as it came.
    QCOMPARE(entry.tests[0].unknown, object(R"({"weight": 3, "why": null, "values": ["kept"]})"));
    QVERIFY(entry.tests[0].values.isEmpty());
    QCOMPARE(entry.tests[1].unknown, object(R"({"extra": {"deep": [{}]}})"));
    QCOMPARE(entry.tests[1].group, 2);
}

void tst_TestsCodec::aKeptFieldNeverRepeatsAKnownKey() {
    // A "match" test read with a stray "value", then made a "replace" test: its value is the new one, once.
    rw::TestsParse parsed = rw::parseTests(
        R"({"patterns": [{"pattern": "a", "tests": [{"sample": "a", "expect": "match", "value": "old"}]}]})");
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    PatternTest &test = parsed.file.patterns[0].tests[0];
    test.expect = Expectation::Replace;
    test.replacement = u"b"_s;
    test.value = u"new"_s;
    const QByteArray bytes = rw::serializeTests(parsed.file);
    // The stray "value" was held as unknown. Once the test's own value is set, the output must
    // hold the key only once, and the parse must return the new text.
    QCOMPARE(bytes.count("\"value\""), 1);
    const rw::TestsParse back = rw::parseTests(bytes);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.file.patterns[0].tests[0].value, u"new"_s);

    // Nor at the other levels.
    TestsFile file;
    // Unknown keys named like known ones appear at all three levels. The written file must still
    // hold each key once and parse.
    file.unknown.insert(u"patterns"_s, 7);
    file.unknown.insert(u"version"_s, 9);
    TestedPattern entry;
    entry.pattern = u"a"_s;
    entry.unknown.insert(u"tests"_s, u"x"_s);
    entry.unknownOptions.insert(u"global"_s, u"x"_s);
    file.patterns = {entry};
    const QByteArray written = rw::serializeTests(file);
    for (const char *key : {"\"patterns\"", "\"version\"", "\"tests\"", "\"global\""})
        QVERIFY2(written.count(key) == 1, key);
    QVERIFY(rw::parseTests(written).ok());
}

void tst_TestsCodec::damaged_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The error text only has to begin with this prefix, since positions and details follow it.
    QTest::addColumn<QString>("error"); // what parseTests says, from its start

    // A line of plain rule text with CRLF is not JSON.
    QTest::newRow("not JSON") << QByteArray("手机号----1[3-9]\\d{9}\r\n") << u"不是有效的 JSON (第 "_s;
    // Empty input fails at byte 1, with the position counted from 1.
    QTest::newRow("empty") << QByteArray() << u"不是有效的 JSON (第 1 个字节: "_s;
    QTest::newRow("truncated tail") << example.chopped(5) << u"不是有效的 JSON (第 "_s;
    // The cut falls four bytes into the first phone-number sample, so the input ends inside an
    // open string.
    QTest::newRow("truncated inside a string")
        << example.left(example.indexOf("13812345678") + 4) << u"不是有效的 JSON (第 "_s;
    // C3 must be followed by a continuation byte in 80–BF, so C3 28 is invalid UTF-8 even though
    // the JSON around it is well formed.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"patterns\": [{\"pattern\": \"\xC3\x28\"}]}")
                                   << u"不是有效的 JSON (第 "_s;
    // A valid document followed by one more byte is refused as a whole.
    QTest::newRow("trailing garbage") << example + "x" << u"不是有效的 JSON (第 "_s;
    QTest::newRow("an array") << QByteArray("[]") << u"应为一个 JSON 对象"_s;
    // Version 0 and the text "1" get the same message, and only the number 1 is read as this
    // version. Larger numbers are covered in laterVersionLeftAlone.
    QTest::newRow("a version before the first") << QByteArray(R"({"version": 0})")
                                                << u"version: 不支持的版本 (应为 1)"_s;
    QTest::newRow("version as text") << QByteArray(R"({"version": "1"})")
                                     << u"version: 不支持的版本 (应为 1)"_s;
    QTest::newRow("patterns an object") << QByteArray(R"({"patterns": {}})") << u"patterns: 应为数组"_s;
    QTest::newRow("entry a string") << QByteArray(R"({"patterns": ["a"]})") << u"patterns[0]: 应为对象"_s;
    // The path names the failing entry: the first entry is valid and the second lacks a pattern,
    // so the error starts with patterns[1].
    QTest::newRow("no pattern") << QByteArray(R"({"patterns": [{"pattern": "a"}, {"name": "n"}]})")
                                << u"patterns[1]: 缺少 \"pattern\""_s;
    QTest::newRow("name a number") << QByteArray(R"({"patterns": [{"name": 1, "pattern": "a"}]})")
                                   << u"patterns[0].name: 应为字符串"_s;
    QTest::newRow("options an array") << QByteArray(R"({"patterns": [{"pattern": "a", "options": []}]})")
                                      << u"patterns[0].options: 应为对象"_s;
    QTest::newRow("option a string")
        << QByteArray(R"({"patterns": [{"pattern": "a", "options": {"caseSensitive": "yes"}}]})")
        << u"patterns[0].options.caseSensitive: 应为 true 或 false"_s;
    QTest::newRow("tests an object") << QByteArray(R"({"patterns": [{"pattern": "a", "tests": {}}]})")
                                     << u"patterns[0].tests: 应为数组"_s;
    // A valid test goes first, so the damaged one sits at index 1 and the error path must carry
    // that index.
    const auto withTest = [](const char *test) {
        return QByteArray(
                   R"({"patterns": [{"pattern": "a", "tests": [{"sample": "a", "expect": "match"}, )") +
               test + "]}]}";
    };
    QTest::newRow("test a number") << withTest("1") << u"patterns[0].tests[1]: 应为对象"_s;
    QTest::newRow("no sample") << withTest(R"({"expect": "match"})")
                               << u"patterns[0].tests[1]: 缺少 \"sample\""_s;
    QTest::newRow("sample null") << withTest(R"({"sample": null, "expect": "match"})")
                                 << u"patterns[0].tests[1].sample: 应为字符串"_s;
    QTest::newRow("unknown expectation") << withTest(R"({"sample": "a", "expect": "maybe"})")
                                         << u"patterns[0].tests[1].expect: 未知的期望 \"maybe\""_s;
    QTest::newRow("values missing") << withTest(R"({"sample": "a", "expect": "matches"})")
                                    << u"patterns[0].tests[1].values: 应为字符串的数组"_s;
    QTest::newRow("values with a number")
        << withTest(R"({"sample": "a", "expect": "matches", "values": ["a", 1]})")
        << u"patterns[0].tests[1].values: 应为字符串的数组"_s;
    // Each value breaks the range or the type: negative, fractional, a string, one past 65535, and
    // null.
    for (const char *n : {"-1", "1.5", "\"1\"", "65536", "null"}) {
        QTest::addRow("group %s", n) << withTest(
                                            (R"({"sample": "a", "expect": "group", "value": "a", "group": )" +
                                             QByteArray(n) + "}")
                                                .constData())
                                     << u"patterns[0].tests[1].group: 应为 0 到 65535 的整数"_s;
    }
    // A group test also needs value, and a replace test needs replacement even when value is
    // given.
    QTest::newRow("group without value") << withTest(R"({"sample": "a", "expect": "group", "group": 1})")
                                         << u"patterns[0].tests[1]: 缺少 \"value\""_s;
    QTest::newRow("replace without replacement")
        << withTest(R"({"sample": "a", "expect": "replace", "value": "b"})")
        << u"patterns[0].tests[1]: 缺少 \"replacement\""_s;
}

void tst_TestsCodec::damaged() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const rw::TestsParse parsed = rw::parseTests(bytes);
    // A damaged parse is neither ok nor newer, and it returns no partial patterns.
    QVERIFY(!parsed.ok());
    QVERIFY(!parsed.newer);
    QVERIFY2(parsed.error.startsWith(error), qPrintable(parsed.error));
    QVERIFY(parsed.file.patterns.isEmpty());

    // On disk: renamed aside with its bytes, the error naming the file, what is wrong and where it went;
    // the next save starts a new file and leaves the damaged one as it is.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gz.tests.json"_s);
    QVERIFY(writeBytes(path, bytes));
    // The default mode of readTestsFile puts a damaged file aside.
    const rw::TestsFileRead read = rw::readTestsFile(path);
    QVERIFY(!read.missing);
    QVERIFY(!read.keepOff);
    QCOMPARE(read.error, u"gz.tests.json: %1; 已另存为 gz.tests.json.damaged"_s.arg(parsed.error));
    // Only the renamed file is left, so the original is moved and not copied, and its bytes are
    // kept.
    QCOMPARE(entriesOf(dir.path()), QStringList{u"gz.tests.json.damaged"_s});
    QCOMPARE(readBytes(path + u".damaged"_s), bytes);

    // A save after the put-aside creates a new file at the original path and leaves the damaged
    // copy's bytes as they were.
    TestsFile fresh;
    fresh.patterns = {TestedPattern()};
    QString why;
    QVERIFY2(rw::writeTestsFile(path, fresh, &why), qPrintable(why));
    QCOMPARE(readBytes(path + u".damaged"_s), bytes);
    QCOMPARE(rw::readTestsFile(path).file, fresh);
}

void tst_TestsCodec::damagedFilesPutAsideInTurn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bds.tests.json"_s);
    const QList<QByteArray> damages{"first", "second", "third"};
    // None of these byte strings is JSON, so each read fails and renames the file just written.
    for (const QByteArray &bytes : damages) {
        QVERIFY(writeBytes(path, bytes));
        QVERIFY(!rw::readTestsFile(path).error.isEmpty());
    }
    // Each put-aside takes the next free name: .damaged, then .damaged-2 and .damaged-3, with no
    // -1.
    QCOMPARE(entriesOf(dir.path()), (QStringList{u"bds.tests.json.damaged"_s, u"bds.tests.json.damaged-2"_s,
                                                 u"bds.tests.json.damaged-3"_s}));
    QCOMPARE(readBytes(path + u".damaged"_s), damages[0]);
    QCOMPARE(readBytes(path + u".damaged-2"_s), damages[1]);
    QCOMPARE(readBytes(path + u".damaged-3"_s), damages[2]);
}

void tst_TestsCodec::damagedLeftInPlaceWhenAsked() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gz.tests.json"_s);
    QVERIFY(writeBytes(path, example.chopped(5)));
    // LeaveInPlace sets keepOff so the caller will not save over the file, and the folder shows it
    // was not renamed.
    const rw::TestsFileRead read = rw::readTestsFile(path, DamagedTestsFile::LeaveInPlace);
    QVERIFY(read.keepOff);
    QVERIFY2(read.error.startsWith(u"gz.tests.json: 不是有效的 JSON"_s), qPrintable(read.error));
    QVERIFY2(read.error.endsWith(u"该文件保持原样,不会被覆盖"_s), qPrintable(read.error));
    QCOMPARE(entriesOf(dir.path()), QStringList{u"gz.tests.json"_s});
    QCOMPARE(readBytes(path), example.chopped(5));
}

void tst_TestsCodec::laterVersionLeftAlone_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // what readTestsFile says

    // %1 is filled with the version the file states.
    const QString later = u"bds.tests.json: 版本 %1,由较新版本的本工具写入 (本工具只能读取版本 1); "
                          u"该文件保持原样,不会被覆盖"_s;
    // The version is looked at before anything else: a later format may shape the rest as it likes.
    QTest::newRow("version 2, reshaped") << QByteArray(R"({"version": 2, "patterns": {"by name": {}}})")
                                         << later.arg(2);
    // The rest of this file would be valid for version 1, yet the version alone decides the
    // outcome.
    QTest::newRow("version 2, as version 1 wrote it")
        << QByteArray(R"({"version": 2, "patterns": [{"pattern": "a", "tests": []}]})") << later.arg(2);
    QTest::newRow("version 10") << QByteArray(R"({"version": 10})") << later.arg(10);
}

void tst_TestsCodec::laterVersionLeftAlone() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const rw::TestsParse parsed = rw::parseTests(bytes);
    // A newer file is reported apart from damage: newer is set and ok is false.
    QVERIFY(parsed.newer);
    QVERIFY(!parsed.ok());
    QVERIFY(parsed.file.patterns.isEmpty());

    // A newer program's file is not damage: whichever way damage would be handled, it stays where it is,
    // as it is, and nothing is to be written over it.
    for (const DamagedTestsFile damaged : {DamagedTestsFile::PutAside, DamagedTestsFile::LeaveInPlace}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bds.tests.json"_s);
        QVERIFY(writeBytes(path, bytes));
        const rw::TestsFileRead read = rw::readTestsFile(path, damaged);
        QVERIFY(read.newer);
        QVERIFY(read.keepOff);
        QVERIFY(!read.missing);
        QCOMPARE(read.error, error);
        QCOMPARE(entriesOf(dir.path()), QStringList{u"bds.tests.json"_s});
        QCOMPARE(readBytes(path), bytes);
    }
}

void tst_TestsCodec::hundredMegabytesOfGarbage() {
    // A tests file's beginning, then 100 MB of random bytes: refused as damaged, put aside unchanged.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gz.tests.json"_s);
    // 100 << 20 is 104,857,600 bytes, left uninitialised until filled.
    QByteArray garbage(100 << 20, Qt::Uninitialized);
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator random(20261211);
    // fillRange writes size / 4 32-bit words, which covers the whole array because the size is a
    // multiple of 4.
    random.fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    const QByteArray start = R"({"version": 1, "patterns": [{"name": ")";
    // The prefix overwrites the first bytes, so the JSON stays valid up to the inside of a name
    // string.
    garbage.replace(0, start.size(), start);
    // Not a byte that could continue the string as valid UTF-8 or end it.
    garbage[start.size()] = '\xFF';
    QVERIFY(writeBytes(path, garbage));

    const rw::TestsFileRead kept = rw::readTestsFile(path, DamagedTestsFile::LeaveInPlace);
    QVERIFY(kept.keepOff);
    // The 0xFF sits at the 0-based offset start.size(), which the error reports as the 1-based
    // byte start.size() + 1.
    QVERIFY2(kept.error.startsWith(u"gz.tests.json: 不是有效的 JSON (第 %1 个字节"_s.arg(start.size() + 1)),
             qPrintable(kept.error));
    // LeaveInPlace keeps the file at its full size.
    QCOMPARE(QFileInfo(path).size(), garbage.size());

    // The default mode then moves the whole 100 MB aside, leaves nothing at the path, and keeps
    // the bytes exactly.
    const rw::TestsFileRead read = rw::readTestsFile(path);
    QVERIFY(read.file.patterns.isEmpty());
    QVERIFY2(read.error.endsWith(u"已另存为 gz.tests.json.damaged"_s), qPrintable(read.error));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(readBytes(path + u".damaged"_s) == garbage);
}

void tst_TestsCodec::unreadableIsNotDamaged() {
    // Something that can't be read is not known to be damaged: it stays where it is, and is not written
    // over (the caller is told so by keepOff).
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gz.tests.json"_s);
    // A directory with a file inside takes the tests file's place, so the read fails without any
    // parse.
    QVERIFY(QDir(dir.path()).mkdir(u"gz.tests.json"_s));
    QVERIFY(writeBytes(path + u"/inner"_s, "kept"));
    const rw::TestsFileRead read = rw::readTestsFile(path);
    QVERIFY(read.keepOff);
    QVERIFY(!read.missing);
    // The error names the path and says it is a directory. The directory is not renamed as
    // damaged.
    QVERIFY2(read.error.contains(path) && read.error.contains(u"directory"_s), qPrintable(read.error));
    QCOMPARE(entriesOf(dir.path()), QStringList{u"gz.tests.json"_s});
    // Writing over it fails, and the inner file keeps its content.
    QVERIFY(!rw::writeTestsFile(path, rw::parseTests(example).file));
    QCOMPARE(readBytes(path + u"/inner"_s), QByteArray("kept"));
}

void tst_TestsCodec::missingAndEmpty() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bds.tests.json"_s);
    const rw::TestsFileRead missing = rw::readTestsFile(path);
    QVERIFY(missing.missing);
    // A missing file is the normal first state: there is no error and writing is allowed.
    QVERIFY(missing.error.isEmpty() && !missing.keepOff);

    // Nothing to keep makes no file; once there is one, an empty list is written to it.
    QVERIFY(rw::writeTestsFile(path, TestsFile()));
    // An empty TestsFile with no file yet reports success but creates nothing.
    QVERIFY(!QFileInfo::exists(path));
    const TestsFile some = rw::parseTests(example).file;
    QVERIFY(rw::writeTestsFile(path, some));
    QCOMPARE(rw::readTestsFile(path).file, some);
    // Once the file exists, an empty TestsFile is written out, and reading it gives no error, no
    // missing flag and no patterns.
    QVERIFY(rw::writeTestsFile(path, TestsFile()));
    const rw::TestsFileRead emptied = rw::readTestsFile(path);
    QVERIFY(emptied.error.isEmpty() && !emptied.missing);
    QVERIFY(emptied.file.patterns.isEmpty());
}

void tst_TestsCodec::testsPathFor_data() {
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("tests");
    QTest::newRow("rules") << u"/data/gz.txt"_s << u"/data/gz.tests.json"_s;
    // The .txt suffix is matched without regard to case and replaced, while the stem keeps its
    // case.
    QTest::newRow("upper-case suffix") << u"C:/工作台/BDS.TXT"_s << u"C:/工作台/BDS.tests.json"_s;
    // Without a .txt suffix, .tests.json is appended to the whole name.
    QTest::newRow("no .txt") << u"rules.lst"_s << u"rules.lst.tests.json"_s;
}

void tst_TestsCodec::testsPathFor() {
    QFETCH(QString, working);
    QFETCH(QString, tests);
    QCOMPARE(rw::testsPathFor(working), tests);
}

QTEST_GUILESS_MAIN(tst_TestsCodec)
#include "tst_testscodec.moc"
