/*
 * Checks two parts of the results table. withVisibleMarks turns each tab into → and each kind of
 * line break into a single ↵. MatchTable::tabSeparated copies chosen rows as text. Its spans are
 * inclusive first-last row pairs, and each row comes out once, in row order. A row is its number
 * from 1, the whole match and each group, joined by tabs, with CRLF between rows and none after
 * the last. The span cases share one three-row fixture, and a last slot times a table of a million
 * rows.
 */
#include "core/results/MatchTable.h"
#include "core/results/VisibleMarks.h"

#include <QTest>

#include <QElapsedTimer>

#include <utility>

using namespace Qt::StringLiterals;
using namespace rw;

using Spans = QList<std::pair<qsizetype, qsizetype>>;

namespace {

// Three matches of a pattern with two groups over one subject; the second group of row 2 took no part,
// and the texts hold tabs and line breaks that must reach the clipboard unchanged.
MatchTable fixture() {
    static const QString subject = QStringLiteral("k1=v\t1;k2=v\r\n2;k3;");
    MatchSet set(2);
    // Each row holds start and end for the whole match, then for each group, and the all-ones pair
    // marks a group that took no part. Row 1 spans 7-14, which is "k2=v", CRLF, "2", so its second
    // group 10-14 carries the break into the copied text.
    const std::size_t rows[][6] = {
        {0, 6, 0, 2, 3, 6}, {7, 14, 7, 9, 10, 14}, {15, 17, 15, 17, std::size_t(-1), std::size_t(-1)}};
    for (const auto &row : rows)
        set.append(row);
    return MatchTable(subject, set, 2);
}

} // namespace

class tst_MatchTable final : public QObject {
    Q_OBJECT

private slots:
    void visibleMarks_data();
    void visibleMarks();
    void tabSeparated_data();
    void tabSeparated();
    void tabSeparatedMillionRows();
};

void tst_MatchTable::visibleMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text unchanged") << "tcpmux 1/tcp"
                                          << "tcpmux 1/tcp";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tab") << "tcpmux\t1"
                         << "tcpmux→1";
    QTest::newRow("tabs in a row") << "\t\ta\t"
                                   << "→→a→";
    QTest::newRow("LF") << "a\nb"
                        << "a↵b";
    // A CR directly followed by LF gives one mark, while LF then CR gives two, as the next row
    // shows.
    QTest::newRow("CRLF is one break") << "a\r\nb"
                                       << "a↵b";
    QTest::newRow("lone CR") << "a\rb"
                             << "a↵b";
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "a↵↵b";
    QTest::newRow("CRLF CRLF") << "\r\n\r\n"
                               << "↵↵";
    QTest::newRow("CR CRLF") << "\r\r\n"
                             << "↵↵";
    QTest::newRow("trailing CR") << "a\r"
                                 << "a↵";
    QTest::newRow("unicode line and paragraph separators") << u"a\u2028b\u2029c\u0085d"_qs << "a↵b↵c↵d";
    QTest::newRow("vertical tab and form feed") << "a\vb\fc"
                                                << "a↵b↵c";
    QTest::newRow("chinese and marks") << "正则\t表达式\r\n"
                                       << "正则→表达式↵";
    QTest::newRow("the marks themselves pass") << "→↵"
                                               << "→↵";
}

void tst_MatchTable::visibleMarks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withVisibleMarks(text), expected);
}

void tst_MatchTable::tabSeparated_data() {
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<QString>("expected");

    // Row 3 ends in a tab followed by nothing, because its second group took no part.
    const QString r1 = QStringLiteral("1\tk1=v\t1\tk1\tv\t1");
    const QString r2 = QStringLiteral("2\tk2=v\r\n2\tk2\tv\r\n2");
    const QString r3 = QStringLiteral("3\tk3\tk3\t");
    const QString crlf = QStringLiteral("\r\n");

    QTest::newRow("every row") << Spans{{0, 2}} << r1 + crlf + r2 + crlf + r3;
    QTest::newRow("one row, no line break after it") << Spans{{1, 1}} << r2;
    // Rows 2 and 0 come out as 0 then 2, whatever order the spans arrive in.
    QTest::newRow("spans out of order come in row order") << Spans{{2, 2}, {0, 0}} << r1 + crlf + r3;
    QTest::newRow("overlapping spans give each row once")
        << Spans{{0, 1}, {1, 2}, {0, 0}} << r1 + crlf + r2 + crlf + r3;
    QTest::newRow("span inside another") << Spans{{0, 2}, {1, 1}} << r1 + crlf + r2 + crlf + r3;
    // Clipping leaves row 0 from {-5, 0} and row 2 from {2, 99}, so row 1 is left out.
    QTest::newRow("spans past the table are clipped") << Spans{{-5, 0}, {2, 99}} << r1 + crlf + r3;
    QTest::newRow("nothing selected") << Spans{} << "";
    // A span whose first row lies past its last selects nothing.
    QTest::newRow("empty span") << Spans{{2, 1}} << "";
}

void tst_MatchTable::tabSeparated() {
    QFETCH(Spans, spans);
    QFETCH(QString, expected);
    QCOMPARE(fixture().tabSeparated(spans), expected);
}

void tst_MatchTable::tabSeparatedMillionRows() {
    // Whole texts are copied even where the list shows them shortened.
    const QString longText = QString(5000, QLatin1Char('x'));
    MatchSet set(1);
    // The first row's match is all 5000 x's with group 1 as the first x. Every other row matches
    // "ab" at 5000, with group 1 as "b".
    const std::size_t first[] = {0, 5000, 0, 1};
    set.append(first);
    const std::size_t small[] = {5000, 5002, 5001, 5002};
    for (int i = 1; i < 1'000'000; ++i)
        set.append(small);
    const MatchTable table(longText + QStringLiteral("ab"), set, 1);

    QElapsedTimer clock;
    clock.start();
    // The span's last row is rowCount() - 1 because spans include both ends.
    const QString text = table.tabSeparated({{0, table.rowCount() - 1}});
    const qint64 ms = clock.elapsed();
    qInfo("1,000,000 rows as tab-separated text: %lld ms, %lld characters", ms, qint64(text.size()));
    QVERIFY(text.startsWith(QStringLiteral("1\t") + longText + QStringLiteral("\tx\r\n2\tab\tb\r\n")));
    QVERIFY(text.endsWith(QStringLiteral("\r\n1000000\tab\tb")));
    // One CRLF between each neighbouring pair of a million rows, and none inside these texts,
    // gives 999,999.
    QCOMPARE(text.count(QLatin1String("\r\n")), 999'999);
}

QTEST_GUILESS_MAIN(tst_MatchTable)
#include "tst_matchtable.moc"
