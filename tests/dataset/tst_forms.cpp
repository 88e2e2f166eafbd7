/*
 * Exercises the dictionary file forms. It covers FormRegistry lookup by name, suffix and content,
 * writing kWords through each form and reading it back, the viewer forms' articles, StarDict
 * headword order, dictd index keys, dictzip chunking and the messages for a damaged StarDict.
 * WrittenFiles plays the part of a directory: it keeps the files a form wrote, keyed by suffix,
 * and answers the sibling requests FileForm::read makes through its callback, so a test can remove
 * or replace one file before reading back. chunkSizes and inflateRaw read a dictzip file without
 * Dictzip's help, to check that every chunk inflates on its own.
 */
#include "DictionaryFixture.h"

#include "dataset/forms/DictdDictionary.h"
#include "dataset/forms/Dictzip.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/StarDictDictionary.h"
#include "dataset/forms/ViewerArticles.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <map>
#include <zlib.h>

using namespace sorvane;
using namespace sorvane::forms;
using sorvane::test::dictionary;
using sorvane::test::errorOf;

namespace {

const QStringList kWords = {"Haus=дом", "Bär=медведь", "Gott sei Dank=слава богу",
                            "Bank=скамейка; банк", "Straße=улица"};

// The records as "Deu=Rus" lines in id order.
QStringList records(const TableData &table)
{
    QStringList lines;
    // Walks every id, deleted ones included, and keeps only live records, so the lines follow id
    // order.
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!table.isDeleted(id))
            lines.append(table.text(id, 0).toString() + u'=' + table.text(id, 1).toString());
    }
    return lines;
}

// A form's files as the siblings of its main file, which is the first.
struct WrittenFiles {
    explicit WrittenFiles(const FormFiles &files)
    {
        // Each file is keyed by its suffix; the only file of a one-file form has the empty suffix,
        // as the registry test checks.
        for (const FormFile &file : files)
            bySuffix[file.suffix] = file.bytes;
    }
    TableData readBack(const FileForm &form, const FormFiles &files) const
    {
        // The main file is read from files.front(), not from the map, so a test that changes the
        // main file must change files too, as damagedStarDict does for .ifo.
        return form.read(files.front().bytes, [this](const QString &suffix, bool required) {
            const auto found = bySuffix.find(suffix);
            if (found != bySuffix.end())
                return found->second;
            // A missing sibling is an error only when the form asks for it as required; otherwise
            // the form receives empty bytes. The 'x' in the message matches the texts
            // damagedStarDict expects.
            if (required)
                throw Error(QStringLiteral("Cannot open file \"x%1\"").arg(suffix));
            return QByteArray();
        });
    }
    std::map<QString, QByteArray> bySuffix;
};

QString articleText(const std::vector<Article> &articles)
{
    QStringList out;
    // Each article becomes one line: the headword, a colon, then its lines joined by '|'. Articles
    // are separated by line breaks, the layout articles_data writes its expectations in.
    for (const Article &article : articles)
        out.append(article.headword + u':' + article.lines.join(u'|'));
    return out.join(u'\n');
}

// The chunk sizes of a dictzip header, or an empty list when it has none.
QList<quint16> chunkSizes(const QByteArray &dz, qsizetype &dataStart)
{
    const auto le16 = [&dz](qsizetype at) {
        return qFromLittleEndian<quint16>(dz.constData() + at);
    };
    QList<quint16> sizes;
    // Sizes are read only from a gzip header with the extra-field flag (bit 0x04 of the flags
    // byte) and an extra subfield tagged RA, as dictzip writes it; a header too short to hold the
    // chunk count gives no sizes.
    if (dz.size() < 22 || !(dz[3] & 0x04) || dz.sliced(12, 2) != "RA")
        return sizes;
    // The chunk count is the two bytes at offset 20, little-endian, and each chunk's compressed
    // size follows from offset 22, two bytes apiece.
    const quint16 count = le16(20);
    for (quint16 i = 0; i < count; ++i)
        sizes.append(le16(22 + 2 * i));
    // The compressed data is taken to start right after the extra field, whose length is the two
    // bytes at offset 10, counted from offset 12.
    dataStart = 12 + le16(10);
    return sizes;
}

QByteArray inflateRaw(const QByteArray &compressed)
{
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib or gzip wrapper, so a chunk's bytes
    // can be inflated with nothing before them.
    inflateInit2(&stream, -MAX_WBITS);
    // The output buffer holds one chunk length, the most that one chunk may inflate to.
    QByteArray out(Dictzip::kChunkLength, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_SYNC_FLUSH inflates what the chunk holds without needing the stream's end. Success means
    // Z_OK with every input byte consumed; any other result returns a marker text that the chunk
    // comparison reports as a mismatch.
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - qsizetype(stream.avail_out));
    inflateEnd(&stream);
    return result == Z_OK && stream.avail_in == 0 ? out : QByteArray("(chunk does not inflate)");
}

} // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    void registry_data();
    void registry();
    void packetFormsForTheProgram();
    void articles_data();
    void articles();
    void starDictOrder_data();
    void starDictOrder();
    void dictdIndexWord_data();
    void dictdIndexWord();
    void dictzipChunksInflateOnTheirOwn_data();
    void dictzipChunksInflateOnTheirOwn();
    void damagedStarDict_data();
    void damagedStarDict();
};

void FormsTest::registry_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("backAgain");
    // What a form gives back of kWords: the viewers' forms sort their headwords.
    const QStringList sortedByHeadword = {"Bank=скамейка; банк", "Bär=медведь",
                                          "Gott sei Dank=слава богу", "Haus=дом", "Straße=улица"};
    // Lookup by file name ignores case and the directory part, and the binary form answers to both
    // .db and .dbf.
    QTest::newRow("binary") << "binary"
                            << "/home/u/Words.DB" << kWords;
    QTest::newRow("binary, second suffix") << "binary"
                                           << "words.dbf" << kWords;
    QTest::newRow("xml") << "xml"
                         << "words.Xml" << kWords;
    QTest::newRow("tsv") << "tsv"
                         << "words.tsv" << kWords;
    QTest::newRow("csv") << "csv"
                         << "WORDS.CSV" << kWords;
    QTest::newRow("stardict") << "stardict"
                              << "words.ifo" << sortedByHeadword;
    QTest::newRow("dictd") << "dictd"
                           << "words.index" << sortedByHeadword;
}

void FormsTest::registry()
{
    QFETCH(QString, form);
    QFETCH(QString, fileName);
    QFETCH(QStringList, backAgain);
    // The form found by name must also be the one found from the file name and, after writing,
    // from its main file's bytes alone.
    const FileForm &entry = FormRegistry::byName(form);
    QCOMPARE(entry.name, form);
    QCOMPARE(FormRegistry::bySuffix(fileName), &entry);
    // Text tables are also written record by record, through their dialect.
    QCOMPARE(entry.dialect != nullptr, entry.kind == FileForm::Kind::TextTable);

    ViewerOptions options;
    options.name = QStringLiteral("Wörter");
    // writeFiles gives the main file first and any siblings after it; readBack passes them to the
    // form through WrittenFiles.
    const FormFiles files = entry.writeFiles(dictionary(kWords), options);
    QCOMPARE(FormRegistry::byContent(files.front().bytes), &entry);
    QCOMPARE(records(WrittenFiles(files).readBack(entry, files)), backAgain);

    // The one writer gives a form of one file whole or in blocks alike; a form of several
    // files names each of them among its files, so the tool guards every one.
    if (entry.fileSuffixes.isEmpty()) {
        QCOMPARE(files.size(), std::size_t(1));
        QCOMPARE(files.front().suffix, QString());
        // For a one-file form, the single-array write must give exactly the bytes writeFiles
        // produced.
        QCOMPARE(entry.write(dictionary(kWords)), files.front().bytes);
    } else {
        // A form of several files cannot be written as one byte array, so write throws, and
        // filesAt for a base path must include base plus suffix for every file written.
        QVERIFY_THROWS_EXCEPTION(Error, entry.write(dictionary(kWords)));
        const QStringList known = entry.filesAt(QStringLiteral("/d/words"));
        for (const FormFile &file : files)
            QVERIFY2(known.contains(QStringLiteral("/d/words") + file.suffix),
                     qPrintable(file.suffix));
    }
}

void FormsTest::packetFormsForTheProgram()
{
    // Only the binary and xml forms count as data packets, with these file-dialog patterns in this
    // order.
    QCOMPARE(
        FormRegistry::packetNameFilters(),
        QStringList({QStringLiteral("*.db"), QStringLiteral("*.xml"), QStringLiteral("*.dbf")}));
    // The program writes back only forms that hold its whole table.
    QCOMPARE(FormRegistry::writeBackForm(QStringLiteral("words.ifo")).name, u"binary");
    QCOMPARE(FormRegistry::writeBackForm(QStringLiteral("words.tsv")).name, u"binary");
    QCOMPARE(FormRegistry::writeBackForm(QStringLiteral("words.XML")).name, u"xml");
    // Nor does it open them: a StarDict description is no data packet.
    const QByteArray ifo =
        FormRegistry::starDict().writeFiles(dictionary(kWords), {}).front().bytes;
    QCOMPARE(errorOf([&] { FormRegistry::packetForm(ifo); }),
             QStringLiteral("The file is not a dictionary data packet"));
    // Content that matches no form gives null rather than throwing, and only the last path part is
    // taken for the suffix, so a directory named data.ifo does not count.
    QCOMPARE(FormRegistry::byContent("neither\nform"), nullptr);
    QCOMPARE(FormRegistry::bySuffix(QStringLiteral("/data.ifo/words")), nullptr);
}

void FormsTest::articles_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("articles");
    QTest::newRow("one article per headword")
        << QStringList{"Haus=дом", "Baum=дерево"} << false << "Haus:дом\nBaum:дерево";
    // Bank's repeated скамейка appears once, and Bank's article stands where Bank first appears,
    // ahead of Haus.
    QTest::newRow("a headword twice: one article, both lines, in record order")
        << QStringList{"Bank=скамейка", "Haus=дом", "Bank=банк", "Bank=скамейка"} << false
        << "Bank:скамейка|банк\nHaus:дом";
    // A record without '=' gives a headword with no line, and runs of blanks, tabs and line breaks
    // inside a text collapse to one space.
    QTest::newRow("blanks simplified, tabs and line breaks too")
        << QStringList{"  Gott \t sei Dank ", "x=zwei\nZeilen"} << false
        << "Gott sei Dank:\nx:zwei Zeilen";
    // ' =дом' has only blanks before '=', so it makes no article; 'Haus=' makes an article with no
    // lines.
    QTest::newRow("no headword: left out, an empty line: none")
        << QStringList{" =дом", "Haus="} << false << "Haus:";
    QTest::newRow("reverse: several Deu for one Rus in one article")
        << QStringList{"Haus=дом", "Heim=дом", "Baum=дерево"} << true
        << "дом:Haus|Heim\nдерево:Baum";
    // Rus is split at ';' into separate headwords, but the comma inside the parentheses does not
    // split 'пожалуйста (ну, в ответ)'.
    QTest::newRow("reverse: each word a headword, not inside parentheses")
        << QStringList{"Bank=скамейка; банк", "bitte=пожалуйста (ну, в ответ)"} << true
        << "скамейка:Bank\nбанк:Bank\nпожалуйста (ну, в ответ):bitte";
}

void FormsTest::articles()
{
    QFETCH(QStringList, words);
    QFETCH(bool, reverse);
    QFETCH(QString, articles);
    QCOMPARE(articleText(ViewerArticles::build(dictionary(words), reverse)), articles);
}

void FormsTest::starDictOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("ASCII letters without case") << "apfel"
                                                << "Baum";
    QTest::newRow("same letters: upper case first") << "Haus"
                                                    << "haus";
    QTest::newRow("a prefix first") << "ab"
                                    << "Abend";
    // Ä's UTF-8 bytes lie above every ASCII byte, so Ärger sorts after Zug.
    QTest::newRow("other letters by their UTF-8 bytes") << "Zug"
                                                        << "Ärger";
    QTest::newRow("Cyrillic by bytes") << "банк"
                                       << "дом";
    // The blank after 'Gott' has a lower byte than the letter e, so 'Gott sei' sorts first.
    QTest::newRow("blank before letters") << "Gott sei"
                                          << "Gottes";
}

void FormsTest::starDictOrder()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Both directions are checked, so a pair that compared equal would fail as surely as a
    // reversed one.
    QVERIFY(StarDictDictionary::headwordLess(before.toUtf8(), after.toUtf8()));
    QVERIFY(!StarDictDictionary::headwordLess(after.toUtf8(), before.toUtf8()));
}

void FormsTest::dictdIndexWord_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("indexWord");
    QTest::newRow("lower case") << "Haus"
                                << "haus";
    QTest::newRow("umlauts folded too") << "ÄRGER"
                                        << "ärger";
    QTest::newRow("spaces kept") << "Gott sei Dank"
                                 << "gott sei dank";
    // Dots and hyphens are dropped, while digits stay: '00-database-short' becomes
    // '00databaseshort'.
    QTest::newRow("punctuation out") << "z.B."
                                     << "zb";
    QTest::newRow("database entry") << "00-database-short"
                                    << "00databaseshort";
}

void FormsTest::dictdIndexWord()
{
    QFETCH(QString, headword);
    QFETCH(QString, indexWord);
    // sortKey returns UTF-8 bytes, which are decoded here for the comparison.
    QCOMPARE(QString::fromUtf8(DictdDictionary::sortKey(headword)), indexWord);
}

void FormsTest::dictzipChunksInflateOnTheirOwn_data()
{
    QTest::addColumn<QByteArray>("data");
    // Random bytes compress poorly; the fixed seed makes every run use the same bytes.
    QByteArray noise(Dictzip::kChunkLength * 2 + 1000, Qt::Uninitialized);
    QRandomGenerator generator(15);
    for (char &c : noise)
        c = char(generator.bounded(256));
    // Empty input must give a dictzip with no chunk sizes at all.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text, one chunk") << QByteArray("Haus\n   дом\n").repeated(100);
    // Exactly kChunkLength bytes must give one chunk, not a second, empty one.
    QTest::newRow("text, exactly one chunk") << QByteArray(Dictzip::kChunkLength, 'a');
    QTest::newRow("noise, three chunks") << noise;
}

void FormsTest::dictzipChunksInflateOnTheirOwn()
{
    QFETCH(QByteArray, data);
    const QByteArray dz = Dictzip::compress(data);
    // The whole file first makes the round trip through Dictzip itself.
    QCOMPARE(Dictzip::inflate(dz), data);
    qsizetype at = 0;
    const QList<quint16> sizes = chunkSizes(dz, at);
    // The count is the size divided by kChunkLength, rounded up: 2 chunk lengths plus 1000 bytes
    // give 3, one chunk length gives 1, and empty data gives 0.
    QCOMPARE(sizes.size(), (data.size() + Dictzip::kChunkLength - 1) / Dictzip::kChunkLength);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Each chunk is inflated from its own offset with a fresh stream and must equal its slice
        // of the input; the last slice is shorter when the size is not a multiple of kChunkLength.
        QCOMPARE(inflateRaw(dz.sliced(at, sizes[i])),
                 data.sliced(i * Dictzip::kChunkLength,
                             std::min<qsizetype>(Dictzip::kChunkLength,
                                                 data.size() - i * Dictzip::kChunkLength)));
        at += sizes[i];
    }
    // Dropping the last 9 bytes removes the 8-byte gzip trailer and one byte of compressed data,
    // which inflate must report as damage.
    QCOMPARE(errorOf([&] { Dictzip::inflate(dz.first(dz.size() - 9)); }),
             QStringLiteral("The compressed dictionary is damaged"));
}

void FormsTest::damagedStarDict_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("The StarDict dictionary cannot be read: ");
    QTest::newRow("not a description")
        << ".ifo" << QByteArray("Deu\tRus\n")
        << prefix + "the .ifo file does not describe a StarDict dictionary";
    QTest::newRow("unknown version")
        << ".ifo" << QByteArray("StarDict's dict ifo file\nversion=9\n")
        << prefix + "version \"9\" is not known";
    // Arrays that hold zero bytes are given their length explicitly, because the char-pointer
    // constructor would stop at the first zero.
    QTest::newRow("index of another size")
        << ".idx" << QByteArray("Haus\0\0\0\0\0\0\0\0\6\0\0\0\0", 17)
        << prefix + "the .idx file is not as large as the .ifo file says";
    // Each entry of the written index is 13 bytes: the size stays, the content breaks.
    QTest::newRow("index cut short")
        << ".idx" << QByteArray("Bank\0\0\0\0\0\0\0\0\x08Haus123456789", 26)
        << prefix + "the .idx file is cut short";
    QTest::newRow("article beyond the end")
        << ".idx" << QByteArray("Bank\0\0\0\0\0\0\0\0\x08Haus\0\0\0\0\x08\0\0\1\0", 26)
        << prefix + "the article of \"Haus\" lies beyond the end of the .dict file";
    // This row removes the .dict sibling instead of replacing bytes, so the read fails through
    // WrittenFiles' error for a required file.
    QTest::newRow("no .dict") << ".dict.dz" << QByteArray() << "Cannot open file \"x.dict\"";
}

void FormsTest::damagedStarDict()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const FileForm &form = FormRegistry::starDict();
    ViewerOptions options;
    options.plain = true;
    FormFiles files = form.writeFiles(dictionary({"Bank=банк", "Haus=дом"}), options);
    WrittenFiles written(files);
    if (suffix == u".dict.dz")
        written.bySuffix.erase(QStringLiteral(".dict"));
    else
        written.bySuffix[suffix] = bytes;
    // The main file passed to read is files.front(), so the .ifo bytes, replaced or as written,
    // are copied there too.
    files.front().bytes = written.bySuffix[QStringLiteral(".ifo")];
    QCOMPARE(errorOf([&] { written.readBack(form, files); }), message);
}

QTEST_GUILESS_MAIN(FormsTest)
#include "tst_forms.moc"
