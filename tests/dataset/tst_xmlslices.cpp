// The rows of a large XML packet are read in slices over the cores, most of them by a quick
// reader that leaves every slice it has a doubt about to expat. Whatever the rows hold, the
// packet must read as one expat parser reads it: the same table, or the same message.
#include "dataset/forms/packet/XmlPacketReader.h"
#include "system/Error.h"
#include "system/MemoryBytes.h"

#include <QTest>

using namespace sorvane;
using forms::packet::XmlPacketReader;

namespace {

const QByteArray kFields("<FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>"
                         "<FIELD attrname=\"Rus\" fieldtype=\"string\" WIDTH=\"20\"/>"
                         "<FIELD attrname=\"Nr\" fieldtype=\"i8\"/>");

// The rows under test between plain rows, so that they fall into slices of their own in
// the middle of the rows, and the last slice, which ends the document, is plain as well.
QByteArray packetAround(const QByteArray &fields, const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\">\n"
           "<METADATA><FIELDS>" +
           fields +
           "</FIELDS><PARAMS/></METADATA>\n<ROWDATA>\n"
           "<ROW Deu=\"erst\" Rus=\"первый\" Nr=\"1\"/>\n<ROW Deu=\"vor\" Nr=\"2\"/>\n" +
           rows +
           "\n<ROW Deu=\"nach\" Rus=\"после\"/>\n<ROW Deu=\"Ende\"/>\n</ROWDATA></DATAPACKET>\n";
}

// The table written out value by value, nulls marked, or the message of the error.
QString outcome(const QByteArray &bytes, const XmlPacketReader::Pieces &pieces)
{
    try {
        const TableData table = XmlPacketReader::read(MemoryBytes(bytes), pieces);
        QString out;
        for (RecordId id = 0; id < table.idCount(); ++id) {
            for (int f = 0; f < table.fieldCount(); ++f)
                out += table.isNull(id, f) ? QStringLiteral("(null)|")
                                           : table.value(id, f).toString() + u'|';
            out += u'\n';
        }
        return out;
    } catch (const Error &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

const XmlPacketReader::Pieces kOneParser{qint64(1) << 16, qint64(1) << 40, qint64(1) << 20};
// Every row a slice of its own.
const XmlPacketReader::Pieces kRowSlices{qint64(1) << 16, 0, 1};

} // namespace

class XmlSlicesTest : public QObject {
    Q_OBJECT
private slots:
    void slicesReadAsOneParser_data();
    void slicesReadAsOneParser();
};

void XmlSlicesTest::slicesReadAsOneParser_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("readable");
    const auto add = [](const char *name, const QByteArray &rows, bool readable,
                        const QByteArray &fields = kFields) {
        QTest::newRow(name) << fields << rows << readable;
    };
    add("plain rows", "<ROW Deu=\"Haus\" Rus=\"дом\" Nr=\"3\"/>", true);
    add("null and empty values", "<ROW Deu=\"\"/>\n<ROW/>\n<ROW Rus=\"\" Nr=\"0\"/>", true);
    add("attributes in another order", "<ROW Nr=\"4\" Rus=\"б\" Deu=\"a\"/>", true);
    add("single quotes around a quote", "<ROW Deu='sagt \"ja\"' Rus=\"x\"/>", true);
    add("greater-than in a value", "<ROW Deu=\"a > b\"/>", true);
    add("blanks around the equals sign", "<ROW Deu = \"a\"\tRus\n=\n'b' />", true);
    add("references", "<ROW Deu=\"&amp;&lt;&gt;&quot;&apos;\" Rus=\"&#9;&#10;&#13;&#x44F;\"/>",
        true);
    add("a literal tab and line feed in a value", "<ROW Deu=\"a\tb\nc\"/>", true);
    add("a literal return and line feed in a value", "<ROW Deu=\"a\r\nb\rc\"/>", true);
    add("lines ending in returns between rows", "<ROW Deu=\"a\"/>\r\n<ROW Deu=\"b\"/>\r", true);
    add("a row with an end tag", "<ROW Deu=\"a\"></ROW>", true);
    add("a comment between rows", "<!-- a comment -->\n<ROW Deu=\"a\"/>", true);
    add("a row start inside a comment", "<!-- <ROW Deu=\"x\"/> -->\n<ROW Deu=\"a\"/>", true);
    add("an instruction between rows", "<?note keep?>\n<ROW Deu=\"a\"/>", true);
    add("a byte-order mark and a four-byte character in a value",
        "<ROW Deu=\"\xEF\xBB\xBFx\xF0\x9F\x98\x80\"/>", true);
    add("names that are not plain", "<ROW W\xC3\xB6rt=\"a\" Rus=\"b\"/>", true,
        kFields + "<FIELD attrname=\"W\xC3\xB6rt\" fieldtype=\"string\"/>");
    add("text between rows after blanks", "<ROW Deu=\"a\"/>\n  x", false);

    add("an attribute given twice", "<ROW Deu=\"a\" Deu=\"b\"/>", false);
    add("an undeclared entity", "<ROW Deu=\"&nbsp;\"/>", false);
    add("a reference to a character XML refuses", "<ROW Deu=\"&#1;\"/>", false);
    add("less-than in a value", "<ROW Deu=\"a<b\"/>", false);
    add("a row start in a value", "<ROW Deu=\"a <ROW Rus=\"b\"/>", false);
    add("no blank between attributes", "<ROW Deu=\"a\"Rus=\"b\"/>", false);
    add("a control character in a value", "<ROW Deu=\"a\x01\"/>", false);
    add("a control character between rows", "<ROW Deu=\"a\"/>\x02", false);
    add("Windows-1251 text in a value", "<ROW Rus=\"\xE4\xEE\xEC\"/>", false);
    add("a surrogate in UTF-8", "<ROW Deu=\"\xED\xA0\x80\"/>", false);
    add("U+FFFF in a value", "<ROW Deu=\"a\xEF\xBF\xBF\"/>", false);
    add("U+FFFE in a value", "<ROW Deu=\"\xEF\xBF\xBE\"/>", false);
    add("a CDATA section between rows", "<![CDATA[x]]>", false);
    add("text between rows", "Wort", false);
    add("a no-break space between rows", "\xC2\xA0", false);
    add("a document type between rows", "<!DOCTYPE x>", false);
    add("an undeclared attribute", "<ROW Eng=\"a\"/>", false);
    add("a bad number", "<ROW Nr=\"12a\"/>", false);
    add("an element inside a row", "<ROW Deu=\"a\"><ROW/></ROW>", false);
    add("another element", "<ROWS Deu=\"a\"/>", false);
    add("an attribute without a value", "<ROW Deu/>", false);
    add("a value without quotes", "<ROW Deu=a/>", false);
    add("a row cut off", "<ROW Deu=\"a\"", false);
    add("a name XML refuses",
        "<ROW a\xC3\x97"
        "b=\"1\"/>",
        false,
        kFields + "<FIELD attrname=\"a\xC3\x97"
                  "b\" fieldtype=\"string\"/>");
    add("the end of the rows early", "</ROWDATA>", false);
}

void XmlSlicesTest::slicesReadAsOneParser()
{
    QFETCH(QByteArray, fields);
    QFETCH(QByteArray, rows);
    QFETCH(bool, readable);
    const QByteArray bytes = packetAround(fields, rows);
    const QString expected = outcome(bytes, kOneParser);
    QCOMPARE(!expected.startsWith(QStringLiteral("error: ")), readable);
    QCOMPARE(outcome(bytes, kRowSlices), expected);
    // Slices of a few rows each, read in pieces of a few bytes.
    QCOMPARE(outcome(bytes, {7, 0, 40}), expected);
}

QTEST_GUILESS_MAIN(XmlSlicesTest)
#include "tst_xmlslices.moc"
