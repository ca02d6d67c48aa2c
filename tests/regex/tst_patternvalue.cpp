/*
 * Tests the value that holds the pattern at one moment. paragraphsToCrLf turns every line or
 * paragraph separator and every lone "\r" or "\n" in the box's raw text into "\r\n", and BreakMap
 * maps positions between raw text and engine text both ways. PatternValue::read parses once, and
 * withOptions reuses that tree with new options. compiled() compiles on demand, once per options
 * across threads. A value's compile errors must match a direct compile of its text, and the global
 * parseCount and compileCount are read as before/after deltas.
 */
#include "core/regex/PatternValue.h"
#include "core/text/DocumentText.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace rw;
using namespace Qt::StringLiterals;

// The pattern at one moment: the engine's text, the one parse, and the map between the box's positions and
// the engine's offsets.
class TestPatternValue : public QObject {
    Q_OBJECT
private slots:
    void positionsCorrespond_data();
    void positionsCorrespond();
    void readParsesOnceAndOptionsParseNothing();
    void compiledOnceForAllThreads();
    void compileErrorsAsTheEnginesOwn_data();
    void compileErrorsAsTheEnginesOwn();
};

void TestPatternValue::positionsCorrespond_data() {
    QTest::addColumn<QString>("raw");
    QTest::newRow("empty") << QString();
    QTest::newRow("no break") << u"a(b)c"_s;
    QTest::newRow("paragraphs") << u"a\u2029b\u2029\u2029c"_s;
    QTest::newRow("line separator and lone breaks") << u"a\u2028b\nc\rd"_s;
    QTest::newRow("a \\r\\n kept as two") << u"a\r\nb\u2029"_s;
    QTest::newRow("break first and last") << u"\u2029x\u2029"_s;
    QTest::newRow("outside the BMP") << u"😀\u2029😀"_s;
}

// Against a walk of the raw text and the engine's text side by side.
void TestPatternValue::positionsCorrespond() {
    QFETCH(QString, raw);
    // "\r\n" already in the raw text stays as its two characters; each other break grows to two.
    const QString text = paragraphsToCrLf(raw);
    const BreakMap map(raw);
    qsizetype offset = 0;
    // p runs through raw.size() inclusive, so the end position is mapped too.
    for (qsizetype p = 0; p <= raw.size(); ++p) {
        QCOMPARE(map.offsetOf(p), offset);
        QCOMPARE(map.boxPosition(offset), p);
        QCOMPARE(map.boxPosition(offset, true), p);
        if (p == raw.size())
            break;
        const char16_t c = raw.at(p).unicode();
        // A "\r" before "\n" does not grow, and that "\n" is sent to the one-character branch, so
        // "a\r\nb" maps character for character.
        const bool grows = (c == u'\r' && !(p + 1 < raw.size() && raw.at(p + 1) == u'\n')) || c == u'\n' ||
                           c == 0x2028 || c == 0x2029;
        const bool pairedCr = c == u'\r' && !grows;
        if (grows && !(c == u'\n' && p > 0 && raw.at(p - 1) == u'\r')) {
            QCOMPARE(text.mid(offset, 2), u"\r\n"_s);
            // Between the "\r" and the "\n": before the break, or after it for a range's end.
            QCOMPARE(map.boxPosition(offset + 1), p);
            QCOMPARE(map.boxPosition(offset + 1, true), p + 1);
            offset += 2;
        } else {
            QCOMPARE(text.at(offset), pairedCr ? QChar(u'\r') : raw.at(p));
            ++offset;
        }
    }
    QCOMPARE(offset, text.size());
    // The whole engine text maps back to the whole raw text.
    const auto [begin, end] = map.boxRange(0, text.size());
    QCOMPARE(begin, 0);
    QCOMPARE(end, raw.size());
}

void TestPatternValue::readParsesOnceAndOptionsParseNothing() {
    const quint64 before = SyntaxTree::parseCount();
    const PatternSnapshot value = PatternValue::read(u"(a)\u2029b"_s, RegexOptions{}, 1);
    QCOMPARE(SyntaxTree::parseCount(), before + 1);
    QCOMPARE(value->text, u"(a)\r\nb"_s);
    QCOMPARE(value->tree.captureCount, 1);

    RegexOptions caseSensitive;
    caseSensitive.ignoreCase = false;
    // Changing only the options must reuse the existing tree: the parse count stays the same and
    // the dumps are equal.
    const PatternSnapshot other = value->withOptions(caseSensitive, 2);
    QCOMPARE(SyntaxTree::parseCount(), before + 1);
    QCOMPARE(other->tree.dump(), value->tree.dump());
    QVERIFY(!other->sameAs(*value));
    QVERIFY(value->sameAs(*PatternValue::read(u"(a)\nb"_s, RegexOptions{}, 3)));
}

// Readers on several threads at once share one compile per set of options; values made by withOptions share
// the text's compiles, a new change compiles again.
void TestPatternValue::compiledOnceForAllThreads() {
    const PatternSnapshot value = PatternValue::read(u"(a)\u2029b+"_s, RegexOptions{}, 1);
    const quint64 before = Pattern::compileCount();
    std::vector<const void *> codes(8, nullptr);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < codes.size(); ++i)
        readers.emplace_back([&, i] { codes[i] = value->compiled().code(); });
    for (std::thread &reader : readers)
        reader.join();
    // Eight concurrent readers cause exactly one compile, and each gets the same code pointer.
    QCOMPARE(Pattern::compileCount() - before, quint64(1));
    QVERIFY(codes.front());
    for (const void *code : codes)
        QCOMPARE(code, codes.front());
    QCOMPARE(value->compiled().captureCount(), 1);

    RegexOptions caseSensitive;
    caseSensitive.ignoreCase = false;
    const PatternSnapshot other = value->withOptions(caseSensitive, 2);
    // Asking the new value for a compile with the first value's options returns the existing code,
    // with no compile.
    QCOMPARE(other->compiled(value->options).code(), codes.front());
    QCOMPARE(Pattern::compileCount() - before, quint64(1));
    QVERIFY(other->compiled().code() != codes.front());
    QVERIFY(!other->compiled().options().ignoreCase);
    QCOMPARE(Pattern::compileCount() - before, quint64(2));

    // A fresh read of identical raw text does not share the earlier compile, so the count goes to
    // three.
    const PatternSnapshot next = PatternValue::read(u"(a)\u2029b+"_s, RegexOptions{}, 3);
    QVERIFY(next->compiled().code() != codes.front());
    QCOMPARE(Pattern::compileCount() - before, quint64(3));
}

void TestPatternValue::compileErrorsAsTheEnginesOwn_data() {
    QTest::addColumn<QString>("raw");
    QTest::newRow("parse fault") << u"a(b"_s;
    // The parse accepts this, but the engine refuses it.
    QTest::newRow("fault only the engine finds") << u"a{70000}"_s;
    // The fault comes after a break, and offsets are compared in engine text, where that break is
    // two characters.
    QTest::newRow("fault after a line break") << u"x\u2029[b-a]"_s;
}

// The value's compiled pattern is refused with the reason and the place a compile of its text gives.
void TestPatternValue::compileErrorsAsTheEnginesOwn() {
    QFETCH(QString, raw);
    const PatternSnapshot value = PatternValue::read(raw, RegexOptions{}, 1);
    // Compiling the value's engine text directly gives the reference error.
    const Pattern own = Pattern::compile(value->text, value->options);
    QVERIFY(!own.isValid());
    QVERIFY(!value->compiled().isValid());
    QCOMPARE(value->compiled().error().text(), own.error().text());
    QCOMPARE(value->compiled().error().offset, own.error().offset);
}

QTEST_GUILESS_MAIN(TestPatternValue)
#include "tst_patternvalue.moc"
