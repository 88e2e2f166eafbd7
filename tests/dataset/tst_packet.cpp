/*
 * Checks that dictionary data packets survive writing and reading in the binary and XML forms
 * through FormRegistry, and that damaged or unsuitable input is refused with an exact message.
 * Most round-trip tests build a TableData, write it with one form, read the bytes back with
 * FormRegistry::readPacket and compare fields, values and null flags. Other tests feed fixture
 * files from SORVANE_TEST_DATA, or XML assembled by handPacket and largeRows. readError and
 * outcomeOf turn a thrown Error into text, so a data row can expect either success or one specific
 * message. The file tests compare reading through DataFile and FileBytes with reading the same
 * bytes from memory, including a file changed after it was opened.
 */
#include "common/Dictionary.h"
#include "common/DictionaryFiles.h"
#include "dataset/DataFile.h"
#include "dataset/FileBytes.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/ValueText.h"
#include "system/Error.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <limits>

using namespace sorvane;
using namespace sorvane::forms;
using sorvane::test::dictionary;
using sorvane::test::errorOf;
using sorvane::test::writeFile;

// Registering FieldType as a metatype lets it be a data column read back with QFETCH.
Q_DECLARE_METATYPE(sorvane::FieldType)

namespace {

// Loads a fixture from the test data directory. A missing file aborts the run with qFatal, because
// an empty array would otherwise reach readPacket and fail with the unrelated message "not a
// dictionary data packet".
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(SORVANE_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The error text FormRegistry::readPacket() throws, or an empty string when it reads the bytes.
QString readError(const QByteArray &bytes)
{
    // Only Error is caught, so any other exception escapes and fails the test on its own.
    try {
        FormRegistry::readPacket(bytes);
    } catch (const Error &e) {
        return e.message();
    }
    // An empty string means the bytes were read. xmlLargePacket relies on this, so its rows with
    // an empty message assert success.
    return {};
}

} // namespace

class PacketTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void roundTripKeepsFieldsAndSkipsDeleted_data();
    void roundTripKeepsFieldsAndSkipsDeleted();
    void formForFileName_data();
    void formForFileName();
    void detectForm_data();
    void detectForm();
    void damagedPacketIsRefused_data();
    void damagedPacketIsRefused();
    void xmlEncodings_data();
    void xmlEncodings();
    void xmlUnknownEncodingIsRefused();
    void xmlHandWrittenPacketIsRead();
    void xmlKeepsWhitespaceInAttributes();
    void xmlWriterEscapesOnlyWhatItMust_data();
    void xmlWriterEscapesOnlyWhatItMust();
    void xmlLayoutIsKept_data();
    void xmlLayoutIsKept();
    void xmlDamagedMarkupIsRefused_data();
    void xmlDamagedMarkupIsRefused();
    void xmlRowsFindTheirFieldsByName();
    void xmlManyRowsOfUnevenLength();
    void xmlLargePacket_data();
    void xmlLargePacket();
    void xmlRefusesWhatItCannotHold_data();
    void xmlRefusesWhatItCannotHold();
    void typesAndWidthsSurvive_data();
    void typesAndWidthsSurvive();
    void binaryKeepsAnyUtf16Text_data();
    void binaryKeepsAnyUtf16Text();
    void version1IsStillRead();
    void duplicateAmongManyFieldsIsFound();
    void readingAFileEqualsReadingItsBytes_data();
    void readingAFileEqualsReadingItsBytes();
    void fileChangedWhileReadIsRefused_data();
    void fileChangedWhileReadIsRefused();
};

// Every case is crossed with both forms. Row names read like "binary: integer max" and "xml:
// integer max". The values include nulls of several types, the qint64 extremes, the largest finite
// double, the smallest subnormal, infinity, a leap day, year one and a UTC date-time before 1970.
void PacketTest::roundTrip_data()
{
    QTest::addColumn<QString>("formName");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");

    const QVector<QPair<const char *, QPair<FieldType, QVariant>>> cases = {
        {"null text", {FieldType::String, QVariant()}},
        {"empty text", {FieldType::String, QString()}},
        {"blanks around", {FieldType::String, QStringLiteral("  laufen \t")}},
        {"line breaks", {FieldType::String, QStringLiteral("\nerste\r\nzweite\rdritte\n")}},
        {"tabs inside", {FieldType::String, QStringLiteral("a\tb\t\tc")}},
        {"quotes and markup", {FieldType::String, QStringLiteral("\"<a href='x'>&amp;</a>\" &")}},
        {"backslash", {FieldType::String, QStringLiteral("C:\\N \\t")}},
        {"cyrillic with yo and stress",
         {FieldType::String, QStringLiteral("ёлка, за\u0301мок, замо\u0301к, ЁЖ")}},
        {"umlauts and sharp s", {FieldType::String, QStringLiteral("Straße, Ärger, Öl, Übung, ẞ")}},
        {"beyond the basic plane", {FieldType::String, QStringLiteral("\U0001F600 \U00010348")}},
        {"integer", {FieldType::Integer, QVariant::fromValue(qint64(-42))}},
        {"integer max",
         {FieldType::Integer, QVariant::fromValue(std::numeric_limits<qint64>::max())}},
        {"integer min",
         {FieldType::Integer, QVariant::fromValue(std::numeric_limits<qint64>::min())}},
        {"integer null", {FieldType::Integer, QVariant()}},
        {"float", {FieldType::Float, 0.1}},
        {"float huge", {FieldType::Float, -1.7976931348623157e308}},
        {"float tiny", {FieldType::Float, 4.9e-324}},
        {"float infinite", {FieldType::Float, std::numeric_limits<double>::infinity()}},
        {"boolean true", {FieldType::Boolean, true}},
        {"boolean false", {FieldType::Boolean, false}},
        {"date", {FieldType::Date, QDate(2024, 2, 29)}},
        {"date year one", {FieldType::Date, QDate(1, 1, 1)}},
        {"date null", {FieldType::Date, QVariant()}},
        {"time midnight", {FieldType::Time, QTime(0, 0)}},
        {"time last msec", {FieldType::Time, QTime(23, 59, 59, 999)}},
        {"date-time",
         {FieldType::DateTime, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 7), Qt::UTC)}},
        {"date-time before 1970",
         {FieldType::DateTime, QDateTime(QDate(1812, 6, 24), QTime(4, 5, 6), Qt::UTC)}},
    };
    // With 27 cases and two forms, the loop adds 54 rows.
    for (const char *form : {"binary", "xml"}) {
        for (const auto &[name, typed] : cases)
            QTest::addRow("%s: %s", form, name)
                << QString::fromLatin1(form) << typed.first << typed.second;
    }
}

// Writes a single record with the value under test in a width-20 field, followed by a fixed
// Russian text. Reading the text back also shows that the value before it did not disturb what
// follows in the packet.
void PacketTest::roundTrip()
{
    QFETCH(QString, formName);
    const forms::FileForm &form = FormRegistry::byName(formName);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);

    TableData table(
        {{QStringLiteral("Wert"), type, 20}, {QStringLiteral("Rus"), FieldType::String, 10}});
    const RecordId id = table.appendRecord();
    // setValue returns false when the field rejects the value, so this guards against a row that
    // never stored anything.
    QVERIFY(table.setValue(id, 0, value));
    table.setText(id, 1, u"после");

    const QByteArray bytes = form.write(table);
    // The form detected from the written bytes must be the one that wrote them, or readPacket
    // would dispatch to the wrong reader.
    QCOMPARE(FormRegistry::packetForm(bytes).name, form.name);
    const TableData back = FormRegistry::readPacket(bytes);

    QCOMPARE(back.fields(), table.fields());
    QCOMPARE(back.liveCount(), RecordId(1));
    // The null flag is compared on its own, because a null and a non-null value can compare alike
    // as variants.
    QCOMPARE(back.isNull(0, 0), value.isNull());
    QCOMPARE(back.value(0, 0), table.value(0, 0));
    QCOMPARE(back.text(0, 1), u"после");
}

void PacketTest::roundTripKeepsFieldsAndSkipsDeleted_data()
{
    QTest::addColumn<QString>("formName");
    QTest::newRow("binary") << QStringLiteral("binary");
    QTest::newRow("xml") << QStringLiteral("xml");
}

// Removes the middle record, then writes and reads the table. Deleted records are not written, and
// the survivors come back with consecutive ids, so Straße moves from id 2 to id 1.
void PacketTest::roundTripKeepsFieldsAndSkipsDeleted()
{
    QFETCH(QString, formName);
    const forms::FileForm &form = FormRegistry::byName(formName);
    TableData table = dictionary({{"Haus", "дом"}, {"Baum", "дерево"}, {"Straße", "улица"}});
    table.remove(1);
    const TableData back = FormRegistry::readPacket(form.write(table));
    QCOMPARE(back.fields(), table.fields());
    QCOMPARE(back.idCount(), RecordId(2));
    QCOMPARE(back.text(0, 0), u"Haus");
    QCOMPARE(back.text(1, 0), u"Straße");
    QCOMPARE(back.text(1, 1), u"улица");

    // A table without records is a packet too.
    const TableData empty = FormRegistry::readPacket(form.write(dictionary({})));
    QCOMPARE(empty.fieldCount(), 2);
    QCOMPARE(empty.idCount(), RecordId(0));
}

// Only a final extension of .xml, in any letter case, selects the XML form. Everything else falls
// back to binary: no extension, .db, .dbf, .xml.bak, and a directory whose name ends in .xml.
void PacketTest::formForFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formName");
    QTest::newRow("xml") << "/home/u/words.xml" << QStringLiteral("xml");
    QTest::newRow("XML") << "words.XML" << QStringLiteral("xml");
    QTest::newRow("Xml, dots before") << "my.words.Xml" << QStringLiteral("xml");
    QTest::newRow("db") << "words.db" << QStringLiteral("binary");
    QTest::newRow("dbf") << "words.dbf" << QStringLiteral("binary");
    QTest::newRow("no extension") << "words" << QStringLiteral("binary");
    // The decision looks at the file name only, not at the directories above it.
    QTest::newRow("xml directory") << "/data.xml/words" << QStringLiteral("binary");
    QTest::newRow("xml inside the name") << "words.xml.bak" << QStringLiteral("binary");
}

void PacketTest::formForFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, formName);
    QCOMPARE(FormRegistry::writeBackForm(name).name, formName);
}

// A row marked unknown must make packetForm throw, and its formName is then not compared. The rows
// with known = true name the form that packetForm must report.
void PacketTest::detectForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("formName");
    // The array length is given explicitly because the bytes contain zeros. QByteArray(const char
    // *) alone would stop at the first zero.
    QTest::newRow("magic") << QByteArray("SRVDICT\0\1\0\0\0", 12) << true
                           << QStringLiteral("binary");
    QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>") << true << QStringLiteral("xml");
    // A UTF-8 byte-order mark and leading blanks may come before the first tag and still count as
    // XML.
    QTest::newRow("bom and blanks")
        << QByteArray("\xEF\xBB\xBF \r\n\t<DATAPACKET") << true << QStringLiteral("xml");
    // Six bytes: a UTF-16LE byte-order mark, then the start of a tag in UTF-16. The zero bytes
    // again need an explicit length.
    QTest::newRow("utf-16 bom") << QByteArray("\xFF\xFE<\0D\0", 6) << true << QStringLiteral("xml");
    // The magic text without the bytes that follow it is not enough to choose the binary form.
    QTest::newRow("magic cut short") << QByteArray("SRVDICT") << false << QStringLiteral("binary");
    QTest::newRow("text") << QByteArray("Deu\tRus\n") << false << QStringLiteral("binary");
    QTest::newRow("blanks only") << QByteArray("  \n") << false << QStringLiteral("binary");
    QTest::newRow("empty") << QByteArray() << false << QStringLiteral("binary");
}

// For unknown input, this checks both that packetForm throws and that readPacket reports the fixed
// message, so neither entry point accepts bytes the other refuses.
void PacketTest::detectForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, known);
    QFETCH(QString, formName);
    if (known) {
        QCOMPARE(FormRegistry::packetForm(bytes).name, formName);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(Error, FormRegistry::packetForm(bytes));
    QCOMPARE(readError(bytes), QStringLiteral("The file is not a dictionary data packet"));
}

// Each row names a fixture and the exact message expected. Every message except the bad magic
// begins with the damaged prefix. The XML messages add the line where the damage was found,
// numbered from 1.
void PacketTest::damagedPacketIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    const QString damaged = QStringLiteral("The data packet is damaged: ");
    QTest::newRow("bad magic") << "bad_magic.db"
                               << "The file is not a dictionary data packet";
    QTest::newRow("truncated") << "truncated.db" << damaged + "its checksum does not match";
    QTest::newRow("too short") << "too_short.db" << damaged + "the file ends too early";
    QTest::newRow("bad crc") << "bad_crc.db" << damaged + "its checksum does not match";
    QTest::newRow("unknown version")
        << "bad_version.db" << damaged + "version 3 of the binary form is not known";
    // Version 1 packets are still checked. A lone surrogate there is reported as invalid UTF-8,
    // whereas binaryKeepsAnyUtf16Text shows the binary form written now keeps lone surrogates.
    QTest::newRow("version 1 with a lone surrogate")
        << "version1_lone_surrogate.db" << damaged + "record 1 holds text that is not valid UTF-8";
    QTest::newRow("version 1 with a sized integer")
        << "version1_integer_size.db" << damaged + "field type 7 is not known";
    QTest::newRow("surrogate pair written in halves")
        << "split_surrogate_pair.db" << damaged + "record 1 holds text that is not valid UTF-8";
    // A text length, a record count or a field count that exceeds the file all give one message,
    // whichever count is too large.
    QTest::newRow("text length beyond the end")
        << "long_text_length.db" << damaged + "a length reaches beyond the end of the file";
    QTest::newRow("record count beyond the end")
        << "huge_record_count.db" << damaged + "a length reaches beyond the end of the file";
    QTest::newRow("field count beyond the end")
        << "huge_field_count.db" << damaged + "a length reaches beyond the end of the file";
    QTest::newRow("bytes after the records")
        << "trailing_bytes.db" << damaged + "there are bytes after the last record";
    QTest::newRow("bad utf-8") << "bad_utf8.db"
                               << damaged + "record 1 holds text that is not valid UTF-8";
    QTest::newRow("unknown type") << "unknown_type.db" << damaged + "field type 9 is not known";
    QTest::newRow("duplicate field")
        << "duplicate_field.db" << damaged + "field \"rus\" is defined twice";
    QTest::newRow("empty field name") << "empty_field_name.db" << damaged + "a field has no name";
    QTest::newRow("no fields") << "no_fields.db" << damaged + "it defines no fields";
    QTest::newRow("bad null flag")
        << "bad_null_flag.db" << damaged + "record 1 has a bad null flag";
    QTest::newRow("time out of range")
        << "bad_time.db" << damaged + "record 1 holds a value out of range";

    QTest::newRow("xml without FIELDS") << "no_fields.xml" << damaged + "line 1: FIELDS is missing";
    QTest::newRow("xml without rows") << "no_rowdata.xml" << damaged + "line 1: ROWDATA is missing";
    QTest::newRow("xml undeclared attribute")
        << "undeclared_field.xml" << damaged + "line 7: a row holds the undeclared field \"Eng\"";
    // Any document type declaration is refused, so entities declared inside a packet, internal or
    // external, never come into play.
    QTest::newRow("xml with entities")
        << "entity.xml" << damaged + "line 2: a document type declaration is not allowed";
    QTest::newRow("xml with external entity")
        << "external_entity.xml" << damaged + "line 2: a document type declaration is not allowed";
    QTest::newRow("xml cut off") << "truncated.xml" << damaged + "line 8: the file ends too early";
    QTest::newRow("xml bad integer")
        << "bad_integer.xml" << damaged + "line 6: field \"Nr\" holds a bad value \"12a\"";
    QTest::newRow("xml unknown type")
        << "unknown_type.xml" << damaged + "line 3: field \"Deu\" has an unknown type \"bin.hex\"";
    QTest::newRow("xml duplicate field")
        << "duplicate_field.xml" << damaged + "line 4: field \"DEU\" is defined twice";
    QTest::newRow("xml text between rows")
        << "stray_text.xml" << damaged + "line 6: there is text outside of the rows";
    QTest::newRow("xml bad utf-8 declared")
        << "bad_utf8.xml" << damaged + "line 6: its text is not valid UTF-8";
}

// The fixture names are ASCII, so converting them with toLatin1 loses nothing.
void PacketTest::damagedPacketIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QCOMPARE(readError(fixture(file.toLatin1().constData())), message);
}

// The same packet body is encoded in several ways, and each must still yield ёжик. The encoding
// comes from a byte-order mark, from the declaration, or, with neither, from the bytes themselves.
// The undeclared rows show that both UTF-8 and Windows-1251 are accepted.
void PacketTest::xmlEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rus");

    const QString body =
        QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>"
                       "<FIELD attrname=\"Rus\" fieldtype=\"string\" WIDTH=\"20\"/>"
                       "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                       "<ROW Deu=\"Igel\" Rus=\"ёжик\"/></ROWDATA></DATAPACKET>");
    // qFatal stops the run if the text cannot be encoded, so no row ever holds silently replaced
    // characters.
    const auto encoded = [](const char *encoding, const QString &text,
                            QStringEncoder::Flags flags = QStringEncoder::Flag::Default) {
        QStringEncoder encoder(encoding, flags);
        const QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            qFatal("cannot encode as %s", encoding);
        return bytes;
    };
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n");

    QTest::newRow("no declaration, UTF-8") << body.toUtf8() << "ёжик";
    QTest::newRow("no declaration, Windows-1251") << encoded("windows-1251", body) << "ёжик";
    QTest::newRow("UTF-8 with byte-order mark")
        << encoded("UTF-8", body, QStringEncoder::Flag::WriteBom) << "ёжик";
    QTest::newRow("UTF-16 with byte-order mark")
        << encoded("UTF-16LE", body, QStringEncoder::Flag::WriteBom) << "ёжик";
    QTest::newRow("declared windows-1251")
        << encoded("windows-1251", declaration.arg("windows-1251") + body) << "ёжик";
    QTest::newRow("declared KOI8-R")
        << encoded("KOI8-R", declaration.arg("KOI8-R") + body) << "ёжик";
    QString linesEndingInReturn = body;
    // Putting a lone carriage return between tags gives lines ending only in CR, which the reader
    // must also take as line ends.
    linesEndingInReturn.replace(QStringLiteral("><"), QStringLiteral(">\r<"));
    QTest::newRow("no declaration, Windows-1251, lines ending in a carriage return")
        << encoded("windows-1251", linesEndingInReturn) << "ёжик";
    QTest::newRow("declared windows-1251 fixture") << fixture("windows1251.xml") << "ёлка";
}

void PacketTest::xmlEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rus);
    QCOMPARE(FormRegistry::readPacket(bytes).text(0, 1), rus);
}

// The message quotes the declared encoding name as it appears in the packet.
void PacketTest::xmlUnknownEncodingIsRefused()
{
    QCOMPARE(readError("<?xml version=\"1.0\" encoding=\"x-nowhere\"?><DATAPACKET/>"),
             QStringLiteral("The data packet is damaged: the encoding \"x-nowhere\" is not known"));
}

// The hand-written fixture checks several things: an integer field read from its type name, a
// date, a null value in one record and a non-null empty text in the next, and the entities in "a &
// b < c" decoded to plain characters.
void PacketTest::xmlHandWrittenPacketIsRead()
{
    const TableData table = FormRegistry::readPacket(fixture("handwritten.xml"));
    QCOMPARE(table.fieldCount(), 4);
    QCOMPARE(table.fields()[2], (FieldDef{QStringLiteral("Nr"), FieldType::Integer, 0, 4}));
    QCOMPARE(table.idCount(), RecordId(3));
    QCOMPARE(table.text(0, 0), u"Haus");
    QCOMPARE(table.value(0, 2), QVariant::fromValue(qint64(7)));
    QCOMPARE(table.value(0, 3), QVariant(QDate(2023, 1, 31)));
    QVERIFY(table.isNull(1, 1));
    QVERIFY(!table.isNull(2, 1));
    QCOMPARE(table.text(2, 1), u"");
    QCOMPARE(table.text(1, 0), u"a & b < c");
}

// Tab, line feed and carriage return are written as character references. Attribute-value
// normalisation in XML would otherwise turn them into spaces on reading.
void PacketTest::xmlKeepsWhitespaceInAttributes()
{
    const QByteArray xml = FormRegistry::xml().write(dictionary({{"\tvorn", "zwei\nZeilen\r"}}));
    // The writer always starts with a UTF-8 declaration marked standalone, followed by a Version
    // 2.0 DATAPACKET on the next line.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                           "standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"));
    QVERIFY2(xml.contains("Deu=\"&#9;vorn\" Rus=\"zwei&#10;Zeilen&#13;\""), xml.constData());
}

namespace {

// A packet with the given FIELD elements and ROW elements, written as a person might.
QByteArray handPacket(const QByteArray &fields, const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\">\n"
           "<METADATA><FIELDS>" +
           fields + "</FIELDS><PARAMS/></METADATA>\n<ROWDATA>\n" + rows +
           "</ROWDATA></DATAPACKET>\n";
}

// Two string fields of width 20, Deu and Rus, which most hand-written packets here use.
const QByteArray kTwoFields("<FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>"
                            "<FIELD attrname=\"Rus\" fieldtype=\"string\" WIDTH=\"20\"/>");

// Rows enough to be read in slices over the cores, middle after the first half, last at the end.
constexpr int kRows = 40000; // about 1.5 MB
// Builds rows Wort0 to Wort39999, each on its own line with Rus set to слово. middle goes right
// after row 19999, where i equals kRows / 2 - 1, and last goes after all the rows.
QByteArray largeRows(const QByteArray &middle, const QByteArray &last)
{
    QByteArray all;
    for (int i = 0; i < kRows; ++i) {
        all += "<ROW Deu=\"Wort" + QByteArray::number(i) + "\" Rus=\"слово\"/>\n";
        if (i == kRows / 2 - 1)
            all += middle;
    }
    return all + last;
}

} // namespace

// The expected column holds the exact attribute bytes. Only &, <, > and " are escaped, and the
// apostrophe stays as it is because values are enclosed in double quotes.
void PacketTest::xmlWriterEscapesOnlyWhatItMust_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("attribute");
    QTest::newRow("markup") << QStringLiteral("a&b<c>d\"e'f")
                            << QByteArray("a&amp;b&lt;c&gt;d&quot;e'f");
    QTest::newRow("tab and line breaks")
        << QStringLiteral("\tx\r\ny\n") << QByteArray("&#9;x&#13;&#10;y&#10;");
    // Text that looks like a reference is escaped at its ampersand, so reading it back gives the
    // characters, not what they refer to. The > of ]]> is escaped as well.
    QTest::newRow("references stay text")
        << QStringLiteral("&amp; &#10; ]]>") << QByteArray("&amp;amp; &amp;#10; ]]&gt;");
    QTest::newRow("cyrillic and umlauts")
        << QStringLiteral("ёлка Straße") << QStringLiteral("ёлка Straße").toUtf8();
    QTest::newRow("beyond the basic plane")
        << QStringLiteral("\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    // Characters XML carries as they are, even where they look like line breaks or blanks.
    const QString carried = QString(QChar(0x7F)) + QChar(0x85) + QChar(0xA0) + QChar(0x2028) +
                            QChar(0xFFFD) + QChar(0xFFFC);
    // These are all XML 1.0 characters, so the writer emits them as raw UTF-8 instead of
    // references or a refusal.
    QTest::newRow("carried as they are") << carried << carried.toUtf8();
    // A value longer than one block of output, with something to escape at its end.
    const QString longText = QString(3 * BlockOutput::kBlockSize / 4, QChar(0x044F)) + u'&';
    QTest::newRow("longer than a block")
        << longText << longText.chopped(1).toUtf8() + QByteArray("&amp;");
}

// Besides the escaping, this checks the writer's row layout, a two-space indent and one row per
// line, and that reading the packet returns the text exactly.
void PacketTest::xmlWriterEscapesOnlyWhatItMust()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, attribute);
    const QByteArray xml = FormRegistry::xml().write(dictionary({{text, QStringLiteral("x")}}));
    // Only the first 400 bytes are shown on failure, since the packet of the long row is large.
    QVERIFY2(xml.contains("\n  <ROW Deu=\"" + attribute + "\" Rus=\"x\"/>\n"),
             xml.left(400).constData());
    QCOMPARE(FormRegistry::readPacket(xml).text(0, 0), QStringView(text));
}

// Writing what was read must give the writer's fixed layout. That layout indents METADATA and
// ROWDATA by one space, FIELDS and the rows by two and FIELD by three, and writes an empty ROWDATA
// as <ROWDATA/>. The sample file already has this layout, so it must come back byte for byte.
void PacketTest::xmlLayoutIsKept_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QByteArray>("written");
    // Files under version control change only where the dictionary did.
    QFile sample(QStringLiteral(SORVANE_TEST_DATA "/../../data/sample.xml"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray sampleBytes = sample.readAll();
    QTest::newRow("the sample dictionary") << sampleBytes << sampleBytes;

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<DATAPACKET Version=\"2.0\">\n <METADATA>\n  <FIELDS>\n"
                            "   <FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>\n"
                            "   <FIELD attrname=\"Nr\" fieldtype=\"i4\"/>\n"
                            "  </FIELDS>\n  <PARAMS/>\n </METADATA>\n";
    const QByteArray fields = "<FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "<FIELD attrname=\"Nr\" fieldtype=\"i4\"/>";
    QTest::newRow("no records") << handPacket(fields, "") << head + " <ROWDATA/>\n</DATAPACKET>\n";
    // An all-null row has no attributes, a row sets only Nr, and a row sets Deu to an empty text,
    // which keeps its empty attribute.
    QTest::newRow("nulls and an empty text")
        << handPacket(fields, "<ROW/><ROW Nr=\"-7\"/><ROW Deu=\"\"/>")
        << head + " <ROWDATA>\n  <ROW/>\n  <ROW Nr=\"-7\"/>\n  <ROW Deu=\"\"/>\n </ROWDATA>\n"
                  "</DATAPACKET>\n";
}

// The rewrite is compared byte for byte, not as a table, so any layout change fails here.
void PacketTest::xmlLayoutIsKept()
{
    QFETCH(QByteArray, packet);
    QFETCH(QByteArray, written);
    QCOMPARE(FormRegistry::xml().write(FormRegistry::readPacket(packet)), written);
}

// Some messages are the parser's own short wording (mismatched tag, duplicate attribute, undefined
// entity, junk after document element). Others are the reader's. The two loops build input large
// enough to show that size does not keep the errors from being found.
void PacketTest::xmlDamagedMarkupIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString damaged = QStringLiteral("The data packet is damaged: ");
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"x\"";
    QByteArray manyFields;
    for (int i = 0; i < 100000; ++i)
        manyFields += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"string\"/>";

    QTest::newRow("mismatched tag") << handPacket(kTwoFields, "<ROW Deu=\"a\"></ROWDATA>\n")
                                    << damaged + "line 5: mismatched tag";
    QTest::newRow("attribute given twice") << handPacket(kTwoFields, "<ROW Deu=\"a\" Deu=\"b\"/>\n")
                                           << damaged + "line 5: duplicate attribute";
    QTest::newRow("undeclared entity") << handPacket(kTwoFields, "<ROW Deu=\"&nbsp;\"/>\n")
                                       << damaged + "line 5: undefined entity";
    QTest::newRow("element inside a row") << handPacket(kTwoFields, "<ROW Deu=\"a\"><ROW/></ROW>\n")
                                          << damaged + "line 5: ROW holds an unknown element ROW";
    QTest::newRow("second root element") << handPacket(kTwoFields, "") + "<DATAPACKET/>"
                                         << damaged + "line 6: junk after document element";
    QTest::newRow("cut off in the first tag")
        << QByteArray("\n<DATAPACKET") << damaged + "line 2: the file ends too early";
    QTest::newRow("a row of 100,000 undeclared attributes")
        << handPacket(kTwoFields, "<ROW" + attributes + "/>\n")
        << damaged + "line 5: a row holds the undeclared field \"a0\"";
    // F99999 and f99999 differ only in case, yet count as the same field, as DEU does against Deu
    // in duplicate_field.xml.
    QTest::newRow("100,000 fields, the last one twice")
        << handPacket(manyFields + "<FIELD attrname=\"F99999\" fieldtype=\"string\"/>", "")
        << damaged + "line 3: field \"F99999\" is defined twice";
    QTest::newRow("declared UTF-8 with Windows-1251 text")
        << handPacket(kTwoFields, "<ROW Deu=\"a\"/>\n<ROW Rus=\"\xE4\xEE\xEC\"/>\n")
        << damaged + "line 6: its text is not valid UTF-8";
    QTest::newRow("declared UTF-8 with Windows-1251 text, lines ending in \\r and \\r\\n")
        << handPacket(kTwoFields, "<ROW Deu=\"a\"/>\r<ROW/>\r\n<ROW Rus=\"\xE4\xEE\xEC\"/>\n")
        << damaged + "line 7: its text is not valid UTF-8";
}

void PacketTest::xmlDamagedMarkupIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(readError(bytes), message);
}

// Declares 1000 i8 fields. The first row sets only f7, so every other field of record 0 is null.
// The second row lists all attributes in reverse order, each fN holding 3·N, and every value must
// still land in its own field.
void PacketTest::xmlRowsFindTheirFieldsByName()
{
    // Null fields leave attributes out and hand-written rows may order them freely.
    QByteArray fields;
    for (int i = 0; i < 1000; ++i)
        fields += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"i8\"/>";
    QByteArray reversed;
    for (int i = 999; i >= 0; --i)
        reversed += " f" + QByteArray::number(i) + "=\"" + QByteArray::number(i * 3) + "\"";
    const TableData table =
        FormRegistry::readPacket(handPacket(fields, "<ROW f7=\"7\"/>\n<ROW" + reversed + "/>\n"));
    QCOMPARE(table.fieldCount(), 1000);
    QCOMPARE(table.value(0, 7), QVariant::fromValue(qint64(7)));
    QVERIFY(table.isNull(0, 0));
    QVERIFY(table.isNull(0, 999));
    for (int f = 0; f < 1000; ++f)
        QCOMPARE(table.value(1, f), QVariant::fromValue(qint64(f * 3)));
}

// Deu grows from 1 to 10 letters as i/2000 + 1 rises. Every third record leaves Rus null, and Rus
// otherwise grows to 19 я before the number. So later rows are longer than the first ones.
void PacketTest::xmlManyRowsOfUnevenLength()
{
    // Past the first few thousand rows the reader makes room for the rest at once; rows
    // that grow longer than the first ones must still arrive whole.
    TableData table({{QStringLiteral("Deu"), FieldType::String, 50},
                     {QStringLiteral("Rus"), FieldType::String, 50}});
    for (int i = 0; i < 20000; ++i) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, QString(i / 2000 + 1, QChar(u'a' + i % 26)));
        if (i % 3 != 0)
            table.setText(id, 1, QString(i / 1000, QChar(u'я')) + QString::number(i));
    }
    const TableData back = FormRegistry::readPacket(FormRegistry::xml().write(table));
    QCOMPARE(back.idCount(), table.idCount());
    for (RecordId id = 0; id < table.idCount(); ++id) {
        QCOMPARE(back.text(id, 0), table.text(id, 0));
        QCOMPARE(back.isNull(id, 1), table.isNull(id, 1));
        QCOMPARE(back.text(id, 1), table.text(id, 1));
    }
}

void PacketTest::xmlLargePacket_data()
{
    // Large enough to be read in slices; what any slice holds, and where a comment hides a
    // slice's first row, must read as a single parser reads it.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lastRus");
    // The alias keeps the row expressions short below.
    const auto rows = largeRows;
    const QString damaged = QStringLiteral("The data packet is damaged: ");
    // The comment contains a whole row and an unfinished "<ROW" around 70000 filler bytes, placed
    // after the middle row. A slice that starts inside it must not take that text for rows.
    const QByteArray comment = "<!-- <ROW Deu=\"x\"/> " + QByteArray(70000, 'c') + " <ROW -->\n";
    const QByteArray lastRow = "<ROW Deu=\"Ende\" Rus=\"конец\"/>\n";
    // Lines: declaration, DATAPACKET, METADATA, ROWDATA, then one per row.
    const int lastLine = 4 + kRows + 1;

    QTest::newRow("plain") << handPacket(kTwoFields, rows("", lastRow)) << QString() << "конец";
    QTest::newRow("a comment across the middle")
        << handPacket(kTwoFields, rows(comment, lastRow)) << QString() << "конец";
    QTest::newRow("an undeclared field at the end")
        << handPacket(kTwoFields, rows("", "<ROW Eng=\"end\"/>\n"))
        << damaged +
               QStringLiteral("line %1: a row holds the undeclared field \"Eng\"").arg(lastLine)
        << QString();
    QTest::newRow("damage in both halves: the first is told")
        << handPacket(kTwoFields, "<ROW Nr=\"1\"/>\n" + rows("", "<ROW Eng=\"end\"/>\n"))
        << damaged + "line 5: a row holds the undeclared field \"Nr\"" << QString();
    QTest::newRow("declared UTF-8, Windows-1251 text at the end")
        << handPacket(kTwoFields, rows("", "<ROW Rus=\"\xEA\xEE\xED\xE5\xF6\"/>\n"))
        << damaged + QStringLiteral("line %1: its text is not valid UTF-8").arg(lastLine)
        << QString();
    // The declaration is removed and every слово in the rows is replaced with other bytes.
    // Undeclared bytes that are not UTF-8 must then be read as Windows-1251 throughout, and the
    // last row must still give конец.
    QByteArray undeclared =
        handPacket(kTwoFields, rows("", "<ROW Rus=\"\xEA\xEE\xED\xE5\xF6\"/>\n"));
    undeclared.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>");
    undeclared.replace("слово", "\xF1\xEB\xEE\xE2\xEE");
    QTest::newRow("no declaration, Windows-1251 text at the end")
        << undeclared << QString() << "конец";
}

// A row with an expected message must fail with exactly that message. Every other row must read
// 40001 records: 40000 Wort rows plus the last one. A comment in the middle adds no record.
void PacketTest::xmlLargePacket()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, lastRus);
    QCOMPARE(readError(bytes), message);
    if (!message.isEmpty())
        return;
    const TableData table = FormRegistry::readPacket(bytes);
    QCOMPARE(table.idCount(), RecordId(40001));
    for (RecordId id = 0; id < 40000; ++id)
        QCOMPARE(table.text(id, 0), QStringLiteral("Wort%1").arg(id));
    QCOMPARE(table.text(20000, 1), u"слово");
    QCOMPARE(table.text(40000, 1), lastRus);
}

// The writer refuses characters that XML cannot carry even as references: controls other than tab,
// LF and CR, U+FFFE, U+FFFF and unpaired surrogates. It names the record, counted from 1, and the
// first offending UTF-16 unit. That is U+0001 in "a\x01\x1F", and U+DE00 in the reversed pair. A
// blank makes a field name unusable as an attribute name.
void PacketTest::xmlRefusesWhatItCannotHold_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString badText = QStringLiteral("The XML form cannot hold record 2: its field \"%1\" "
                                           "holds the character %2, which XML cannot carry");
    QTest::newRow("control character")
        << "Deu" << QStringLiteral("a\x01\x1F") << badText.arg("Deu", "U+0001");
    QTest::newRow("escape") << "Rus" << QStringLiteral("\x1B[0m") << badText.arg("Rus", "U+001B");
    QTest::newRow("U+FFFE") << "Deu" << QString(QChar(0xFFFE)) << badText.arg("Deu", "U+FFFE");
    QTest::newRow("U+FFFF") << "Deu" << QStringLiteral("x\uFFFF") << badText.arg("Deu", "U+FFFF");
    QTest::newRow("lone high surrogate")
        << "Deu" << QString(QChar(0xD800)) << badText.arg("Deu", "U+D800");
    QTest::newRow("lone low surrogate")
        << "Deu" << QStringLiteral("a") + QChar(0xDC00) << badText.arg("Deu", "U+DC00");
    QTest::newRow("reversed pair")
        << "Deu" << QString(QChar(0xDE00)) + QChar(0xD83D) << badText.arg("Deu", "U+DE00");
    QTest::newRow("blank in field name") << "Deu Wort" << QStringLiteral("x")
                                         << "The XML form cannot hold the field name \"Deu Wort\"";
}

// The bad text goes in record 2, after a valid record 1. When the field under test is Rus, the
// table is rebuilt so that the field order stays Deu, Rus. The same table must then pass through
// the binary form with its text unchanged.
void PacketTest::xmlRefusesWhatItCannotHold()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TableData table(
        {{fieldName, FieldType::String, 10}, {QStringLiteral("Rus"), FieldType::String, 10}});
    if (fieldName == QStringLiteral("Rus"))
        table = TableData(
            {{QStringLiteral("Deu"), FieldType::String, 10}, {fieldName, FieldType::String, 10}});
    const int field = table.findField(fieldName);
    table.setText(table.appendRecord(), field, u"gut");
    table.setText(table.appendRecord(), field, text);
    try {
        FormRegistry::xml().write(table);
        QFAIL("written");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
    // The binary form holds every text as it is.
    const TableData back = FormRegistry::readPacket(FormRegistry::binary().write(table));
    QCOMPARE(back.text(1, field), QStringView(text));
}

// For both forms, each XML type name is paired with a width, where 0 means no WIDTH attribute, and
// with the textual form of a value. The values include the limits of i2, i4 and i8.
void PacketTest::typesAndWidthsSurvive_data()
{
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("value");
    for (const char *form : {"binary", "xml"}) {
        const auto row = [form](const char *type, int width, const char *value) {
            QTest::addRow("%s: %s, width %d", form, type, width)
                << QString::fromLatin1(form) << QString::fromLatin1(type) << width
                << QString::fromLatin1(value);
        };
        row("i2", 0, "-32768");
        row("i2", 5, "32767");
        row("i4", 0, "-2147483648");
        row("i4", 11, "2147483647");
        row("i8", 0, "-9223372036854775808");
        row("i8", 20, "7");
        row("string", 15, "Haus");
        row("string", 0, "");
        row("r8", 8, "0.5");
        row("boolean", 0, "TRUE");
        row("date", 0, "20240229");
        row("time", 0, "23:59:59.999");
        row("dateTime", 0, "19991231T23:59:58.007");
    }
}

// Reads a one-field packet from hand-written XML, writes it with the form under test and reads it
// again. The type name, rebuilt from the type and integerBytes, must be the same, and so must the
// width and the value text. The XML writer must also emit the same fieldtype name.
void PacketTest::typesAndWidthsSurvive()
{
    QFETCH(QString, formName);
    const forms::FileForm &form = FormRegistry::byName(formName);
    QFETCH(QString, typeName);
    QFETCH(int, width);
    QFETCH(QString, value);
    // Width 0 leaves the WIDTH attribute out altogether.
    const QString widthAttribute = width ? QStringLiteral(" WIDTH=\"%1\"").arg(width) : QString();
    const QByteArray xml = QStringLiteral("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\">"
                                          "<METADATA><FIELDS><FIELD attrname=\"Wert\" "
                                          "fieldtype=\"%1\"%2/></FIELDS></METADATA><ROWDATA>"
                                          "<ROW Wert=\"%3\"/></ROWDATA></DATAPACKET>")
                               .arg(typeName, widthAttribute, value)
                               .toUtf8();
    const TableData read = FormRegistry::readPacket(xml);
    const TableData back = FormRegistry::readPacket(form.write(read));
    QCOMPARE(back.fields(), read.fields());
    QCOMPARE(ValueText::typeName(back.fields()[0].type, back.fields()[0].integerBytes), typeName);
    QCOMPARE(back.fields()[0].width, width);
    QCOMPARE(ValueText::fieldText(back, 0, 0), value);
    if (&form == &FormRegistry::xml()) {
        const QByteArray written = form.write(read);
        QVERIFY2(written.contains(QStringLiteral("fieldtype=\"%1\"").arg(typeName).toUtf8()),
                 written.constData());
    }
}

// The binary form must keep any UTF-16 sequence, including unpaired and reversed surrogates,
// controls, U+FFFE, U+FFFF and U+0000. These are all texts the XML writer refuses or cannot carry.
void PacketTest::binaryKeepsAnyUtf16Text_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lone high surrogate at the end") << QStringLiteral("Haus") + QChar(0xD83D);
    QTest::newRow("lone low surrogate first") << QString(QChar(0xDE00)) + QStringLiteral("x");
    QTest::newRow("two high surrogates") << QString(QChar(0xD800)) + QChar(0xDBFF);
    QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QChar(0xD83D);
    QTest::newRow("lone surrogate before a pair")
        << QString(QChar(0xD800)) + QStringLiteral("\U0001F600");
    QTest::newRow("pair") << QStringLiteral("\U0001F600");
    // The trailing \0 is part of the string, because QStringLiteral takes its length from the size
    // of the literal.
    QTest::newRow("controls, U+FFFE, U+FFFF") << QStringLiteral("\x01\x1B\uFFFE\uFFFF\0");
}

void PacketTest::binaryKeepsAnyUtf16Text()
{
    QFETCH(QString, text);
    TableData table = dictionary({{"Haus", "дом"}});
    table.setText(0, 1, text);
    const TableData back = FormRegistry::readPacket(FormRegistry::binary().write(table));
    QCOMPARE(back.text(0, 1), QStringView(text));
}

void PacketTest::version1IsStillRead()
{
    const TableData table = FormRegistry::readPacket(fixture("version1.db"));
    QCOMPARE(table.fields()[0], (FieldDef{QStringLiteral("Deu"), FieldType::String, 20}));
    QCOMPARE(table.text(0, 0), u"Haus");
    QCOMPARE(table.text(0, 1), u"дом");
}

void PacketTest::duplicateAmongManyFieldsIsFound()
{
    // Thousands of fields, the last a duplicate of the first in another case: the check
    // finds it through a hash, not by comparing each name with all before it.
    QVector<FieldDef> fields;
    for (int i = 0; i < 20000; ++i)
        fields.append({QStringLiteral("Feld%1").arg(i), FieldType::String, 1});
    const QByteArray good = FormRegistry::binary().write(TableData(fields));
    QCOMPARE(FormRegistry::readPacket(good).fieldCount(), 20000);
    // FELD0 differs from Feld0 only in case, and that is enough for a duplicate, so field names
    // are compared without regard to case.
    fields.last().name = QStringLiteral("FELD0");
    QCOMPARE(readError(FormRegistry::binary().write(TableData(fields))),
             QStringLiteral("The data packet is damaged: field \"FELD0\" is defined twice"));
}

namespace {

// What reading gives: the table as a binary packet, which holds all of it, or the error.
QByteArray outcomeOf(const std::function<TableData()> &read)
{
    // The binary packet serves as the comparable form of a table, since it keeps every field, null
    // and text. An error becomes "error: " plus its message, so both outcomes compare as one byte
    // array.
    try {
        return FormRegistry::binary().write(read());
    } catch (const Error &e) {
        return "error: " + e.message().toUtf8();
    }
}

// Unlike the encoded lambda above, this does not check for encoding errors. The inputs here are
// ASCII, Cyrillic and Latin text that each named encoding holds.
QByteArray encodedAs(const char *encoding, const QByteArray &utf8,
                     QStringEncoder::Flags flags = QStringEncoder::Flag::Default)
{
    QStringEncoder encoder(encoding, flags);
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

void PacketTest::readingAFileEqualsReadingItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damaged");
    const QByteArray large = handPacket(kTwoFields, largeRows("", ""));
    const QByteArray comment = "<!-- <ROW Deu=\"x\"/> " + QByteArray(70000, 'c') + " -->\n";
    QByteArray undeclared = large;
    // Removing the declaration line leaves the encoding to be found from the bytes or a byte-order
    // mark.
    undeclared.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "");
    QByteArray declared1251 = encodedAs("windows-1251", large);
    // The declaration is renamed to match the bytes, so that the packet declares Windows-1251.
    declared1251.replace("UTF-8", "windows-1251");

    QTest::newRow("small") << handPacket(kTwoFields, "<ROW Deu=\"Haus\" Rus=\"дом\"/>\n") << false;
    QTest::newRow("large, in two halves") << large << false;
    QTest::newRow("large, a comment across the middle")
        << handPacket(kTwoFields, largeRows(comment, "")) << false;
    QTest::newRow("large, damaged in the second half")
        << handPacket(kTwoFields, largeRows("", "<ROW Eng=\"end\"/>\n")) << true;
    QTest::newRow("large, damaged in the first half")
        << handPacket(kTwoFields, "<ROW Deu=\"a\"></ROW>x\n" + largeRows("", "")) << true;
    QTest::newRow("large, declared UTF-8, Windows-1251 text at the end")
        << handPacket(kTwoFields, largeRows("", "<ROW Rus=\"\xEA\xEE\xED\xE5\xF6\"/>\n")) << true;
    QTest::newRow("large, no declaration, Windows-1251")
        << encodedAs("windows-1251", undeclared) << false;
    QTest::newRow("large, declared windows-1251") << declared1251 << false;
    QTest::newRow("large, UTF-16 with byte-order mark")
        << encodedAs("UTF-16LE", undeclared, QStringEncoder::Flag::WriteBom) << false;
    // 10000 blanks before the first tag must not stop detection or change the result.
    QTest::newRow("large, blanks before the packet")
        << QByteArray(10000, ' ') + undeclared << false;
    QByteArray koi8 = encodedAs("KOI8-R", large);
    koi8.replace("UTF-8", "KOI8-R");
    QTest::newRow("declared KOI8-R") << koi8 << false;
    QTest::newRow("cut off") << fixture("truncated.xml") << true;
    QTest::newRow("binary") << FormRegistry::binary().write(dictionary({{"Haus", "дом"}})) << false;
    QTest::newRow("binary, damaged") << fixture("bad_crc.db") << true;
}

// Writes the bytes to a file and reads them from memory first; the damaged flag must agree with
// whether that failed. Reading the same path through DataFile::open and FileBytes must then give
// an identical outcome, including the exact error text.
void PacketTest::readingAFileEqualsReadingItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words"));
    writeFile(path, bytes);
    const QByteArray fromBytes = outcomeOf([&] { return FormRegistry::readPacket(bytes); });
    QVERIFY2(fromBytes.startsWith("error: ") == damaged, fromBytes.left(200).constData());
    const std::unique_ptr<FileBytes> file = DataFile::open(path);
    QCOMPARE(outcomeOf([&] { return FormRegistry::readPacket(*file); }), fromBytes);
}

void PacketTest::fileChangedWhileReadIsRefused_data()
{
    // Between opening and reading another program changes the file: before the first half,
    // in the second, after the last byte, or in place with its size kept.
    QTest::addColumn<qint64>("newSize"); // -1: the same size, other bytes
    const qint64 size = handPacket(kTwoFields, largeRows("", "")).size();
    QTest::newRow("cut to a quarter") << size / 4;
    QTest::newRow("cut to three quarters") << size * 3 / 4;
    QTest::newRow("longer") << size + 100;
    QTest::newRow("rewritten in place") << qint64(-1);
}

// The file's modification time is moved an hour back, so any change made now leaves a different
// time. The file is opened through DataFile before the change. Reading that stale FileBytes must
// then fail with the message about a changed file, while a fresh DataFile::read of the path raises
// no error.
void PacketTest::fileChangedWhileReadIsRefused()
{
    QFETCH(qint64, newSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.xml"));
    writeFile(path, handPacket(kTwoFields, largeRows("", "")));
    QFile other(path);
    QVERIFY(other.open(QIODevice::ReadWrite));
    // An hour old, so that any change leaves another modification time.
    QVERIFY(other.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
    const std::unique_ptr<FileBytes> file = DataFile::open(path);
    if (newSize < 0) {
        // Overwriting 8 bytes near the end keeps the size, so the change shows only in the content
        // and the modification time.
        QVERIFY(other.seek(other.size() - 20));
        QVERIFY(other.write("<!-- -->") == 8);
    } else {
        QVERIFY(other.resize(newSize));
    }
    other.close();
    const QString changed =
        QStringLiteral("Cannot open file \"%1\". The file changed while it was read").arg(path);
    QCOMPARE(errorOf([&] { FormRegistry::readPacket(*file); }), changed);
    QCOMPARE(errorOf([&] { DataFile::read(path); }), QString());
}

QTEST_GUILESS_MAIN(PacketTest)
#include "tst_packet.moc"
