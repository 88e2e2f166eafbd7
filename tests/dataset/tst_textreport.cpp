/*
 * Builds a text report from a ClientDataSet through TextReport::build and compares it byte for
 * byte with walkedReport, a slow re-derivation that walks the set record by record. A fixed
 * opening of each report also checks the encoding. Windows-1251 is used when Cyrillic is the only
 * non-ASCII text, and UTF-8 with a byte-order mark once an umlaut appears. The rows also cover
 * column order, filtering, an empty view and a hundred thousand records.
 */
#include "DictionaryFixture.h"
#include "dataset/ClientDataSet.h"
#include "dataset/TextReport.h"
#include "system/TextFile.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Written after every value and every field name.
const QString kSpaces(8, QLatin1Char(' '));

// The report as its rules describe it: the view walked with next() from the first record,
// the header before the first line, every value as text followed by eight spaces, CR LF
// after every line, encoded as the program's text files are.
QByteArray walkedReport(ClientDataSet &set, const QVector<int> &fields)
{
    // The Deu;Rus order is selected before walking, so build must produce the report in that same
    // order.
    set.setIndexFieldNames(QStringLiteral("Deu;Rus"));
    set.first();
    QString text;
    const int count = set.recordCount();
    for (int i = 0; i < count; ++i) {
        // The header comes only with the first record, so an empty view gives an empty report.
        if (i == 0) {
            for (int field : fields)
                text += set.fieldDef(field).name + kSpaces;
            text += QStringLiteral("\r\n");
        }
        for (int field : fields)
            text += set.textAt(set.recNo() - 1, field) + kSpaces;
        text += QStringLiteral("\r\n");
        set.next();
    }
    return TextFile::encode(text);
}

// Records whose German order is not the order they were added in.
TableData shuffledDictionary(int n)
{
    TableData table(FieldDefs{{QStringLiteral("Deu"), FieldType::String, kWordWidth},
                              {QStringLiteral("Rus"), FieldType::String, kWordWidth}});
    for (int i = 0; i < n; ++i) {
        const RecordId id = table.appendRecord();
        // 7919 has no factor 2 or 5, so for 100000 records k runs through every number exactly
        // once, in a scattered order. The 64-bit arithmetic keeps i * 7919 from overflowing int.
        const int k = int((qint64(i) * 7919) % n);
        // The number is zero-padded to six digits, so text order matches numeric order.
        table.setText(id, 0, QStringLiteral("Wort%1").arg(k, 6, 10, QLatin1Char('0')));
        // The ü makes every generated file need UTF-8.
        table.setText(id, 1, QStringLiteral("слово%1 ü").arg(k % 97));
    }
    return table;
}

} // namespace

class TextReportTest : public QObject {
    Q_OBJECT
private slots:
    void reportFollowsTheView_data();
    void reportFollowsTheView();
};

void TextReportTest::reportFollowsTheView_data()
{
    QTest::addColumn<WordPairs>("pairs");
    QTest::addColumn<int>("generated");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVector<int>>("fields");
    QTest::addColumn<QByteArray>("starts");
    const QVector<int> both{0, 1};
    // Apfel has an empty Rus, so its line is Apfel, eight spaces, the empty value and eight more
    // spaces.
    QTest::newRow("Cyrillic only: Windows-1251")
        << WordPairs{"Haus=дом", "Baum=дерево", "Apfel="} << 0 << QString() << both
        << QByteArray("Deu        Rus        \r\nApfel                \r\n");
    QTest::newRow("an umlaut: the whole file in UTF-8")
        << WordPairs{"Haus=дом", "Tür=дверь"} << 0 << QString() << both
        << QByteArray("\xEF\xBB\xBF"
                      "Deu        Rus        \r\nHaus        \xD0\xB4\xD0\xBE\xD0\xBC");
    QTest::newRow("columns in the grid's order")
        << WordPairs{"Haus=дом", "Baum=дерево"} << 0 << QString() << QVector<int>{1, 0}
        << QByteArray("Rus        Deu        \r\n");
    QTest::newRow("only what passes the filter")
        << WordPairs{"Haus=дом", "Apfel=яблоко", "Ast=ветка"} << 0 << QStringLiteral("Deu = 'A*'")
        << both << QByteArray("Deu        Rus        \r\nApfel        ");
    QTest::newRow("empty view: empty file")
        << WordPairs{"Haus=дом"} << 0 << QStringLiteral("Deu = 'Z*'") << both << QByteArray();
    // Large enough to be measured and written in two halves at once.
    QTest::newRow("a hundred thousand records")
        << WordPairs{} << 100000 << QString() << both
        << QByteArray("\xEF\xBB\xBF"
                      "Deu        Rus        \r\nWort000000        ");
}

void TextReportTest::reportFollowsTheView()
{
    QFETCH(WordPairs, pairs);
    QFETCH(int, generated);
    QFETCH(QString, filter);
    QFETCH(QVector<int>, fields);
    QFETCH(QByteArray, starts);
    ClientDataSet set(QStringLiteral("Table1"));
    set.openData(generated > 0 ? shuffledDictionary(generated) : dictionary(pairs));
    if (!filter.isEmpty()) {
        set.setFilter(filter);
        set.setFiltered(true);
    }
    // The field list is passed as a callable that returns the grid's columns.
    const QByteArray report = TextReport::build(set, [&fields] { return fields; });
    QVERIFY2(report.startsWith(starts), report.left(80).constData());
    // build leaves the cursor on the last record of the view.
    QCOMPARE(set.recNo(), set.recordCount());
    QCOMPARE(report, walkedReport(set, fields));
}

QTEST_GUILESS_MAIN(TextReportTest)
#include "tst_textreport.moc"
