// The one string writer behind the command line's JSON lines, the tests file and --test's report: each
// form's exact output, as those files and streams hold it.
#include "core/text/EscapedText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_EscapedText final : public QObject {
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
};

void tst_EscapedText::forms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("jsonLine"); // JsonLineForm
    QTest::addColumn<QString>("jsonFile"); // JsonFileForm
    QTest::addColumn<QString>("report");   // ReportForm

    QTest::newRow("plain") << u"电话 138 😀 “引号” 100%"_s << u"\"电话 138 😀 “引号” 100%\""_s
                           << u"\"电话 138 😀 “引号” 100%\""_s << u"电话 138 😀 “引号” 100%"_s;
    QTest::newRow("double quotes") << u"say \"hi\""_s << u"\"say \\\"hi\\\"\""_s << u"\"say \\\"hi\\\"\""_s
                                   << u"say \"hi\""_s;
    QTest::newRow("line breaks and tabs") << u"a\r\nb\nc\rd\te"_s << u"\"a\\r\\nb\\nc\\rd\\te\""_s
                                          << u"\"a\\r\\nb\\nc\\rd\\te\""_s << u"a\\r\\nb\\nc\\rd\\te"_s;
    QTest::newRow("backslashes") << uR"(\n \\)"_s << uR"("\\n \\\\")"_s << uR"("\\n \\\\")"_s
                                 << uR"(\\n \\\\)"_s;
    // C1 controls stand as themselves in JSON; a terminal would act on them.
    QTest::newRow("control characters")
        << u"\0\x01\x1b\x7f\x85\x9f\xa0"_s << u"\"\\u0000\\u0001\\u001b\x7f\x85\x9f\xa0\""_s
        << u"\"\\u0000\\u0001\\u001b\x7f\x85\x9f\xa0\""_s << u"\\x00\\x01\\x1B\\x7F\\x85\\x9F\xa0"_s;
    QTest::newRow("line and paragraph separators")
        << u"a\u2028b\u2029c"_s << u"\"a\\u2028b\\u2029c\""_s << u"\"a\\u2028b\\u2029c\""_s
        << u"a\\u2028b\\u2029c"_s;
    QTest::newRow("unpaired surrogates") << u"\xD83D"
                                            "a\xDE00\xDE00\xD83D"_s
                                         << u"\"\\ud83da\\ude00\\ude00\\ud83d\""_s
                                         << u"\"\\ud83da\\ude00\\ude00\\ud83d\""_s
                                         << u"\\uD83Da\\uDE00\\uDE00\\uD83D"_s;
    // Only the file escapes U+FEFF: Qt's JSON reader would drop it at the start of a string.
    QTest::newRow("byte-order mark") << u"\xFEFFx\xFEFF"_s << u"\"\xFEFFx\xFEFF\""_s
                                     << u"\"\\ufeffx\\ufeff\""_s << u"\xFEFFx\xFEFF"_s;
    QTest::newRow("empty") << QString() << u"\"\""_s << u"\"\""_s << QString();
}

void tst_EscapedText::forms() {
    QFETCH(QString, text);
    QFETCH(QString, jsonLine);
    QFETCH(QString, jsonFile);
    QFETCH(QString, report);
    QCOMPARE(rw::escapedText(text, rw::JsonLineForm), jsonLine);
    QCOMPARE(rw::escapedText(text, rw::JsonFileForm), jsonFile);
    QCOMPARE(rw::escapedText(text, rw::ReportForm), report);
}

QTEST_GUILESS_MAIN(tst_EscapedText)
#include "tst_escapedtext.moc"
