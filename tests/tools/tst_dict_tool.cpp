/*
 * Runs the sorvane-dict executable as a child process and checks its exit code, standard output
 * and standard error for each command: import, export, convert, info, filter, report and the dictd
 * and StarDict commands. runTool feeds standard input from bytes or from a file and waits up to a
 * minute. init gives every test and data row a fresh temporary directory, and rows write %DIR%
 * where its path belongs, replaced when the row runs. The rows expect 0 on success, 1 for a
 * failure while working and 2 for a usage error. Outputs must never replace inputs, and failed
 * writes to standard output must be reported.
 */
#include "dataset/forms/FormRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::forms::FormRegistry;

namespace {

// exitCode is -1 when the process crashed instead of exiting, so it never equals an expected code.
struct Run {
    int exitCode;
    QByteArray out;
    QString err;
};

/// What the tool's standard streams are connected to besides pipes.
struct Streams {
    // Written to the tool's standard input, after which the channel is closed so that the tool
    // sees end of file; it is ignored when inputFile is set.
    QByteArray input;
    /// Standard input from this file instead of `input`.
    QString inputFile;
    /// Standard output into this file instead of a pipe.
    QString outputFile;
};

// The input and output files must be set before start. Without an input file, input is written and
// the channel closed even when it is empty, so a tool reading '-' does not wait for more. A run
// longer than 60 seconds aborts the whole test program.
Run runTool(const QStringList &arguments, const Streams &streams = {})
{
    QProcess process;
    if (!streams.inputFile.isEmpty())
        process.setStandardInputFile(streams.inputFile);
    if (!streams.outputFile.isEmpty())
        process.setStandardOutputFile(streams.outputFile);
    process.start(QStringLiteral(SORVANE_DICT_TOOL), arguments);
    if (streams.inputFile.isEmpty()) {
        process.write(streams.input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(60000))
        qFatal("sorvane-dict did not finish");
    // Standard output is kept as bytes, since commands write binary packets and Windows-1251
    // reports there; standard error is read as UTF-8.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Five records after the header, with backslash escapes, a backslash-N value, blanks at the ends,
// quotes, markup characters and a combining accent. An import followed by an export must give all
// of them back byte for byte.
const QByteArray kTsv = "Deu\tRus\n"
                        "Haus\tдом\n"
                        "  Straße \t\\tулица\\n\n"
                        "\\N\t\n"
                        "C:\\\\N\t\\\\N\n"
                        "\"Ärger\" <&>\tдоса\xcc\x81да, ёж\n";

} // namespace

class DictToolTest : public QObject {
    Q_OBJECT

private slots:
    // Replacing the pointer deletes the previous test's directory, so each test and data row
    // starts empty.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void exportOfImportGivesBackTheSameFile_data();
    void exportOfImportGivesBackTheSameFile();
    void convertBetweenForms();
    void info();
    void existingOutputNeedsForce();
    void failures_data();
    void failures();
    void viewerExportReplacesOnlyWithForce();
    void importDictd_data();
    void importDictd();
    void sampleIsWrittenByTheTool();
    void filter_data();
    void filter();
    void report_data();
    void report();
    void commandLine_data();
    void commandLine();
    void helpIsTheSameEverywhere_data();
    void helpIsTheSameEverywhere();
    void standardStreams_data();
    void standardStreams();
    void worksInAPipe();
    void failedWriteToStandardOutput_data();
    void failedWriteToStandardOutput();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void importWarnsWhenTheProgramCannotOpen_data();
    void importWarnsWhenTheProgramCannotOpen();
    void progressOnlyOnATerminal_data();
    void progressOnlyOnATerminal();

private:
    // A path inside the current test's directory.
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each text form is paired with both packet forms. The CSV rows hold quoted commas, doubled
// quotes, a line break inside a field, blanks and empty fields, and the last row has one field
// whose values are empty, both quoted and bare.
void DictToolTest::exportOfImportGivesBackTheSameFile_data()
{
    QTest::addColumn<QString>("textName");
    QTest::addColumn<QString>("packetName");
    QTest::addColumn<QByteArray>("text");

    const QByteArray csv = "Deu,Rus\r\n"
                           "Haus,дом\r\n"
                           "\"Komma, drin\",\"Zitat \"\"so\"\" hier\"\r\n"
                           "\"zwei\r\nZeilen\",\"\"\r\n"
                           ",  Blanks  \r\n"
                           "\"\",\"\"\"\"\r\n";
    for (const char *packet : {"words.db", "words.xml"}) {
        QTest::addRow("tsv, %s", packet) << "in.tsv" << packet << kTsv;
        QTest::addRow("csv, %s", packet) << "in.csv" << packet << csv;
        QTest::addRow("header only, %s", packet) << "in.tsv" << packet << QByteArray("Deu\tRus\n");
        QTest::addRow("one field with empty values, %s", packet)
            << "in.csv" << packet << QByteArray("Deu\r\n\"\"\r\n\r\nx\r\n");
    }
}

// A round trip: the export must give back the imported text byte for byte, and importing that
// export again must give a packet equal to the first.
void DictToolTest::exportOfImportGivesBackTheSameFile()
{
    QFETCH(QString, textName);
    QFETCH(QString, packetName);
    QFETCH(QByteArray, text);
    const QString in = m_dir->filePath(textName);
    const QString packet = m_dir->filePath(packetName);
    // The output keeps the input's suffix, because the text form is told from the file name.
    const QString out = m_dir->filePath(QStringLiteral("out.") + QFileInfo(textName).suffix());
    writeAll(in, text);

    QCOMPARE(runTool({"import", in, packet}).exitCode, 0);
    const Run exported = runTool({"export", packet, out});
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(readAll(out), text);

    const QString again =
        m_dir->filePath(QStringLiteral("again.") + QFileInfo(packetName).suffix());
    QCOMPARE(runTool({"import", out, again}).exitCode, 0);
    QCOMPARE(readAll(again), readAll(packet));
}

// b.XML is written as XML despite the upper-case suffix, and c.dbf must equal the binary packet
// a.db byte for byte after passing through XML.
void DictToolTest::convertBetweenForms()
{
    writeAll(path("in.tsv"), kTsv);
    QCOMPARE(runTool({"import", path("in.tsv"), path("a.db")}).exitCode, 0);
    QCOMPARE(runTool({"convert", path("a.db"), path("b.XML")}).exitCode, 0);
    QCOMPARE(FormRegistry::packetForm(readAll(path("b.XML"))).name, u"xml");
    QCOMPARE(runTool({"convert", path("b.XML"), path("c.dbf")}).exitCode, 0);
    QCOMPARE(readAll(path("c.dbf")), readAll(path("a.db")));
}

// info prints the packet's form, then one line per field with its type and a number, then the
// record count: five for kTsv. The binary packet made from it shows the same field lines.
void DictToolTest::info()
{
    writeAll(path("in.tsv"), kTsv);
    QCOMPARE(runTool({"import", path("in.tsv"), path("a.xml")}).exitCode, 0);
    const Run run = runTool({"info", path("a.xml")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("xml\nDeu\tstring\t11\nRus\tstring\t11\nrecords\t5\n"));

    QCOMPARE(runTool({"convert", path("a.xml"), path("a.db")}).exitCode, 0);
    QVERIFY(runTool({"info", path("a.db")}).out.startsWith("binary\nDeu\tstring\t11\n"));
}

// An existing output is refused with exit code 1 and left untouched; with --force it is replaced
// by a packet of five records.
void DictToolTest::existingOutputNeedsForce()
{
    writeAll(path("in.tsv"), kTsv);
    writeAll(path("out.db"), "old content");
    const Run refused = runTool({"import", path("in.tsv"), path("out.db")});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err,
             QStringLiteral("sorvane-dict: Cannot create file \"%1\". The file exists; "
                            "give --force to replace it\n")
                 .arg(path("out.db")));
    QCOMPARE(readAll(path("out.db")), QByteArray("old content"));

    QCOMPARE(runTool({"import", "--force", path("in.tsv"), path("out.db")}).exitCode, 0);
    QCOMPARE(FormRegistry::readPacket(readAll(path("out.db"))).liveCount(), RecordId(5));
}

// Rows with code 2 are command-line errors and also print a usage line. Messages are compared as
// prefixes, so a row may stop before the system text.
void DictToolTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The folder of each run is only known when it runs.
    const QString dir = QStringLiteral("%DIR%/");
    const QString data = QStringLiteral(SORVANE_TEST_DATA "/");
    QTest::newRow("missing packet")
        << QStringList{"info", dir + "none.db"} << 1
        << "sorvane-dict: Table1: Missing data provider or data packet\n";
    QTest::newRow("empty packet") << QStringList{"info", dir + "empty.db"} << 1
                                  << "sorvane-dict: Table1: Missing data provider or data packet\n";
    QTest::newRow("damaged packet")
        << QStringList{"convert", data + "bad_crc.db", dir + "x.xml"} << 1
        << "sorvane-dict: The data packet is damaged: its checksum does not match\n";
    QTest::newRow("not a packet") << QStringList{"info", dir + "text.db"} << 1
                                  << "sorvane-dict: The file is not a dictionary data packet\n";
    QTest::newRow("missing text file")
        << QStringList{"import", dir + "none.tsv", dir + "x.db"} << 1
        << QStringLiteral(
               "sorvane-dict: Cannot open file \"%1none.tsv\". No such file or directory\n")
               .arg(dir);
    QTest::newRow("not tsv or csv: the name tells no form")
        << QStringList{"import", dir + "text.db", dir + "x.db"} << 2
        << QStringLiteral("sorvane-dict: \"%1text.db\" is neither a .tsv nor a .csv file\n"
                          "Usage: sorvane-dict import [options] IN OUT\n")
               .arg(dir);
    QTest::newRow("tsv with a short row")
        << QStringList{"import", dir + "short.tsv", dir + "x.db"} << 1
        << "sorvane-dict: The TSV file cannot be read: line 3: 1 "
           "values, but the header names 2 fields\n";
    // Only the part up to the system text is compared.
    QTest::newRow("no directory for the output")
        << QStringList{"convert", data + "handwritten.xml", dir + "none/x.db"} << 1
        << QStringLiteral("sorvane-dict: Cannot create file \"%1none/x.db\". ").arg(dir);
    // A FIFO is refused at once instead of being waited on, as is the link to /dev/zero below.
    QTest::newRow("FIFO as a packet")
        << QStringList{"info", dir + "fifo.db"} << 1
        << QStringLiteral("sorvane-dict: Cannot open file \"%1fifo.db\". Not a regular file\n")
               .arg(dir);
    QTest::newRow("device as a text file")
        << QStringList{"import", dir + "zero.tsv", dir + "x.db"} << 1
        << QStringLiteral("sorvane-dict: Cannot open file \"%1zero.tsv\". Not a regular file\n")
               .arg(dir);
    QTest::newRow("stardict without files")
        << QStringList{"import-stardict", dir + "none.ifo", dir + "x.db"} << 1
        << QStringLiteral("sorvane-dict: Cannot open file \"%1none.ifo\".").arg(dir);
    QTest::newRow("not a stardict description")
        << QStringList{"import-stardict", dir + "short.tsv", dir + "x.db"} << 1
        << "sorvane-dict: The StarDict dictionary cannot be read: the .ifo file does not "
           "describe a StarDict dictionary\n";
    // The filter is checked before anything is written, so neither x.index nor x.dict.dz may
    // appear.
    QTest::newRow("export with a rejected filter")
        << QStringList{"export-dictd", data + "handwritten.xml", dir + "x", "--filter", "Deu ="}
        << 1 << "sorvane-dict: Expression expected but nothing found\n";
    // A viewer's dictionary is several files, so '-' is a usage error here, with code 2.
    QTest::newRow("a viewer's dictionary on standard output")
        << QStringList{"export-stardict", data + "handwritten.xml", "-"} << 2
        << "sorvane-dict: A dictionary for a viewer is several files; give their name, not -\n";
    QTest::newRow("dictd without files")
        << QStringList{"import-dictd", dir + "none", dir + "x.db"} << 1
        << QStringLiteral("sorvane-dict: Cannot open file \"%1none.index\".").arg(dir);
}

// Makes the fixtures that rows may name: an empty file, a TSV under a packet's name, a TSV whose
// third line is short, a FIFO and a link to /dev/zero. The directory is new for each row, so %DIR%
// is replaced with this row's path.
void DictToolTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("%DIR%"), m_dir->path());
    message.replace(QStringLiteral("%DIR%"), m_dir->path());
    writeAll(path("empty.db"), QByteArray());
    writeAll(path("text.db"), "Deu\tRus\n");
    writeAll(path("short.tsv"), "Deu\tRus\nHaus\tдом\nBaum\n");
    if (!QFileInfo::exists(path("fifo.db")))
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.db")).constData(), 0600), 0);
    if (!QFileInfo(path("zero.tsv")).isSymLink())
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path("zero.tsv")));
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Whatever the failure, standard output stays empty and none of the possible output files is
    // left behind.
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    for (const char *name : {"x.db", "x.xml", "x.ifo", "x.idx", "x.index", "x.dict.dz"})
        QVERIFY2(!QFile::exists(path(name)), name);
}

// Without --force, an existing words.dict blocks the export before any of its files is written.
// With --force, the written files are listed on standard output, and the old words.dict is
// removed.
void DictToolTest::viewerExportReplacesOnlyWithForce()
{
    const QString in = QStringLiteral(SORVANE_TEST_DATA "/handwritten.xml");
    writeAll(path("words.dict"), "an old plain dictionary");
    const Run refused = runTool({"export-dictd", in, path("words")});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(path("words.dict") + "\". The file exists"),
             qPrintable(refused.err));
    QVERIFY(!QFile::exists(path("words.index")) && !QFile::exists(path("words.dict.dz")));

    const Run replaced = runTool({"export-dictd", "--force", in, path("words")});
    QCOMPARE(replaced.err, QString());
    // Two described files plus the empty piece after the last line feed make three parts.
    const QStringList written = QString::fromUtf8(replaced.out).split(u'\n');
    QCOMPARE(written.size(), 3);
    QVERIFY2(written[0].startsWith(path("words.index") + "\t(") &&
                 written[0].endsWith(" lines for aliases: folded and inflected forms)"),
             qPrintable(written[0]));
    QCOMPARE(written[1], path("words.dict.dz") + "\t(dictzip: compressed with random access)");
    // The old plain dictionary would stand beside the new one: it is gone.
    QVERIFY(!QFile::exists(path("words.dict")));
}

void DictToolTest::importDictd_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "tiny";
    QTest::newRow("compressed") << "tinygz";
}

// The plain and the compressed fixture must give the same summary on standard error and the same
// records after a TSV export.
void DictToolTest::importDictd()
{
    QFETCH(QString, base);
    const QString fixture = QStringLiteral(SORVANE_TEST_DATA "/dictd/") + base;
    const Run run = runTool({"import-dictd", fixture, path("d.xml")});
    // Every index line is accounted for: "leer" has no translation, "Bank" a second entry.
    QCOMPARE(run.err, QStringLiteral("sorvane-dict: 9 index lines: 5 records written, 1 merged "
                                     "into a headword read before, 1 without a Russian "
                                     "translation, 2 of the database itself\n"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(runTool({"export", path("d.xml"), path("d.tsv")}).exitCode, 0);
    // Every numbered sense's translations, in order; neither the explanations nor the numbers
    // of sub-senses that only have an explanation.
    QCOMPARE(QString::fromUtf8(readAll(path("d.tsv"))),
             QStringLiteral("Deu\tRus\n"
                            "Abend\tвечер; запад\n"
                            "Bank\tскамья, скамейка, лавка; банк; прилавок, стойка; отмель\n"
                            "Gott sei Dank\tслава богу\n"
                            "Straße\tулица, дорога\n"
                            "Ärger\tдосада; гнев\n"));
}

// The sample XML kept with the program must be exactly what the tool makes from the sample TSV, so
// the two cannot drift apart.
void DictToolTest::sampleIsWrittenByTheTool()
{
    const QString sample = QStringLiteral(SORVANE_SAMPLE_DATA "/sample");
    QCOMPARE(runTool({"import", sample + ".tsv", path("sample.xml")}).exitCode, 0);
    QCOMPARE(readAll(path("sample.xml")), readAll(sample + ".xml"));
    QVERIFY(FormRegistry::readPacket(readAll(sample + ".xml")).liveCount() >= 300);
}

namespace {

// A small dictionary for the view commands, in file order Haus, Baum, Straße, haus-hoch.
QString writeViewDictionary(const QString &dir)
{
    const QString tsv = dir + QStringLiteral("/view.tsv");
    writeAll(tsv, "Deu\tRus\nHaus\tдом\nBaum\tдерево\nStraße\tулица\nhaushoch\tогромный\n");
    const QString xml = dir + QStringLiteral("/view.xml");
    // qFatal stops the whole run, because QVERIFY cannot be used in a function that returns a
    // value.
    if (runTool({QStringLiteral("import"), tsv, xml}).exitCode != 0)
        qFatal("import failed");
    return xml;
}

} // namespace

// 'H*' matches by prefix and ignores case, giving Haus and haushoch in file order. Rus<>'дом'
// keeps three records, and the empty expression keeps all four.
void DictToolTest::filter_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("letter filter, file order, case ignored")
        << QStringList() << "Deu = 'H*'" << 0
        << QByteArray("Deu\tRus\nHaus\tдом\nhaushoch\tогромный\n") << "";
    QTest::newRow("count") << QStringList{"--count"} << "Rus<>'дом'" << 0 << QByteArray("3\n")
                           << "";
    QTest::newRow("empty expression: every record")
        << QStringList{"--count"} << "" << 0 << QByteArray("4\n") << "";
    QTest::newRow("rejected: the program's message")
        << QStringList() << "Deu =" << 1 << QByteArray()
        << "sorvane-dict: Expression expected but nothing found\n";
    QTest::newRow("unknown field") << QStringList() << "Xyz = 'a'" << 1 << QByteArray()
                                   << "sorvane-dict: Table1: Field 'Xyz' not found\n";
    // After the file, a word that begins with "-" and names no option is the expression.
    QTest::newRow("expression beginning with -, true")
        << QStringList{"--count"} << "-1 < 0" << 0 << QByteArray("4\n") << "";
    QTest::newRow("expression beginning with -, false")
        << QStringList{"--count"} << "-1 > 0" << 0 << QByteArray("0\n") << "";
    // This word is taken as the expression and rejected by the expression parser, not as an
    // unknown option.
    QTest::newRow("expression beginning with -, rejected")
        << QStringList() << "-Deu" << 1 << QByteArray()
        << "sorvane-dict: Filter expression incorrectly terminated\n";
}

// The options come after the expression, which puts a dashed expression where it is read as the
// expression.
void DictToolTest::filter()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expression);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    const QString xml = writeViewDictionary(m_dir->path());
    // The file and the expression come first, then any options.
    const Run run = runTool(QStringList{QStringLiteral("filter"), xml, expression} + options);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
}

// Every value, header included, is followed by eight blanks, and lines end in CRLF. The whole view
// is ordered by Deu ignoring case, so haushoch comes before Straße, and the ß makes the report
// UTF-8 with a mark.
void DictToolTest::report_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray s8 = "        ";
    QTest::newRow("whole view in Deu;Rus order, UTF-8 for ß")
        << QStringList()
        << "\xEF\xBB\xBF" + ("Deu" + s8 + "Rus" + s8 + "\r\n") +
               ("Baum" + s8 + "дерево" + s8 + "\r\n") + ("Haus" + s8 + "дом" + s8 + "\r\n") +
               ("haushoch" + s8 + "огромный" + s8 + "\r\n") +
               ("Straße" + s8 + "улица" + s8 + "\r\n");
    // Filtered to Haus, the text fits Windows-1251, so there is no mark and each Cyrillic letter
    // is one byte.
    QTest::newRow("filtered, Windows-1251 when it fits")
        << QStringList{"--filter", "Deu='haus'"}
        << "Deu" + s8 + "Rus" + s8 + "\r\n" + "Haus" + s8 + "\xE4\xEE\xEC" + s8 + "\r\n";
    // An empty view writes no bytes at all, not even the header.
    QTest::newRow("empty view: zero bytes")
        << QStringList{"--filter", "Deu='Zug'"} << QByteArray("");
}

void DictToolTest::report()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    const QString xml = writeViewDictionary(m_dir->path());
    const QString out = m_dir->path() + QStringLiteral("/report.txt");
    // The report file name comes right after the dictionary, and the options after both.
    const Run run = runTool(QStringList{QStringLiteral("report"), xml, out} + options);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(out), expected);
}

namespace {

// The general usage line follows errors that name no known command; a command's own usage line
// follows errors within that command.
const QString kUsage = QStringLiteral("Usage: sorvane-dict [options] COMMAND [ARGUMENTS]\n");
const QString kImportUsage = QStringLiteral("Usage: sorvane-dict import [options] IN OUT\n");

// Works on its own copy of the list and returns it, so the caller's list keeps %DIR%.
QStringList inDir(QStringList arguments, const QString &dir)
{
    return arguments.replaceInStrings(QStringLiteral("%DIR%"), dir);
}

} // namespace

// outStart is compared as a prefix of standard output, and an empty one demands no output at all;
// standard error is compared whole.
void DictToolTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outStart");
    QTest::addColumn<QString>("err");
    const QByteArray help = "Usage: sorvane-dict [options] COMMAND [ARGUMENTS]\nMakes";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
    QTest::newRow("help") << QStringList{"help"} << 0 << help << "";
    QTest::newRow("help COMMAND") << QStringList{"help", "import"} << 0
                                  << QByteArray(
                                         "Usage: sorvane-dict import [options] IN OUT\nReads a TSV")
                                  << "";
    QTest::newRow("COMMAND --help")
        << QStringList{"filter", "--help"} << 0
        << QByteArray("Usage: sorvane-dict filter [options] IN EXPR\n") << "";
    QTest::newRow("--help before the command")
        << QStringList{"--help", "report"} << 0
        << QByteArray("Usage: sorvane-dict report [options] IN OUT\n") << "";
    // The version line uses the same SORVANE_VERSION the tool is built with.
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("sorvane-dict " SORVANE_VERSION "\n") << "";
    QTest::newRow("no command") << QStringList() << 2 << QByteArray()
                                << "sorvane-dict: No command given.\n" + kUsage;
    QTest::newRow("unknown option, no command")
        << QStringList{"--bogus"} << 2 << QByteArray()
        << "sorvane-dict: Unknown option 'bogus'.\n" + kUsage;
    QTest::newRow("unknown command") << QStringList{"merge", "a", "b"} << 2 << QByteArray()
                                     << "sorvane-dict: Unknown command 'merge'.\n" + kUsage;
    QTest::newRow("unknown option")
        << QStringList{"--bogus", "info", "a.db"} << 2 << QByteArray()
        << "sorvane-dict: Unknown option 'bogus'.\nUsage: sorvane-dict info [options] IN\n";
    QTest::newRow("another command's option")
        << QStringList{"filter", "a.xml", "Deu='a'", "--force"} << 2 << QByteArray()
        << "sorvane-dict: Unknown option 'force'.\n"
           "Usage: sorvane-dict filter [options] IN EXPR\n";
    // Before the file name, a word starting with '-' is read as a bundle of one-letter options,
    // and each character after the dash counts as an unknown option.
    QTest::newRow("a dashed word before the file is an option")
        << QStringList{"filter", "-1 < 0", "a.xml"} << 2 << QByteArray()
        << "sorvane-dict: Unknown options: 1,  , <,  , 0.\n"
           "Usage: sorvane-dict filter [options] IN EXPR\n";
    // After a dashed expression the command takes no further word.
    QTest::newRow("a word after a dashed expression")
        << QStringList{"filter", "a.xml", "-1 < 0", "Deu"} << 2 << QByteArray()
        << "sorvane-dict: Unexpected argument 'Deu'.\n"
           "Usage: sorvane-dict filter [options] IN EXPR\n";
    QTest::newRow("missing argument") << QStringList{"import", "a.tsv"} << 2 << QByteArray()
                                      << "sorvane-dict: Missing argument OUT.\n" + kImportUsage;
    QTest::newRow("one argument too many")
        << QStringList{"info", "a.db", "b.db"} << 2 << QByteArray()
        << "sorvane-dict: Unexpected argument 'b.db'.\nUsage: sorvane-dict info [options] IN\n";
    // --filter at the end has no value, which is a usage error, not an empty filter.
    QTest::newRow("option without its value")
        << QStringList{"report", "a.db", "r.txt", "--filter"} << 2 << QByteArray()
        << "sorvane-dict: Missing value after '--filter'.\n"
           "Usage: sorvane-dict report [options] IN OUT\n";
    QTest::newRow("help of an unknown command")
        << QStringList{"help", "merge"} << 2 << QByteArray()
        << "sorvane-dict: Unknown command 'merge'.\n" + kUsage;
    // '-' stands for standard input or output; since it has no name, the text form must come from
    // --form.
    QTest::newRow("standard input without --form")
        << QStringList{"import", "-", "x.db"} << 2 << QByteArray()
        << "sorvane-dict: Standard input or output has no name to tell its form; give --form "
           "tsv or --form csv\n" +
               kImportUsage;
    QTest::newRow("standard output without --form")
        << QStringList{"export", "a.xml", "-"} << 2 << QByteArray()
        << "sorvane-dict: Standard input or output has no name to tell its form; give --form "
           "tsv or --form csv\n"
           "Usage: sorvane-dict export [options] IN OUT\n";
    // --form accepts only the text forms, so a packet form is rejected.
    QTest::newRow("unknown form") << QStringList{"import", "--form", "xml", "-", "x.db"} << 2
                                  << QByteArray()
                                  << "sorvane-dict: --form takes tsv or csv, not \"xml\"\n" +
                                         kImportUsage;
}

// Usage errors must print nothing on standard output; help and version must print nothing on
// standard error.
void DictToolTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, outStart);
    QFETCH(QString, err);
    const Run run = runTool(arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(outStart.isEmpty() ? run.out.isEmpty() : run.out.startsWith(outStart),
             run.out.constData());
}

void DictToolTest::helpIsTheSameEverywhere_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command :
         {"import", "export", "convert", "info", "import-dictd", "filter", "report"})
        QTest::newRow(command) << command;
}

// The command list names each command, and its help reads the same however it is asked for.
void DictToolTest::helpIsTheSameEverywhere()
{
    QFETCH(QString, command);
    const QByteArray help = runTool({"--help"}).out;
    // In the command list each command name stands after a line feed and two blanks and is
    // followed by a blank.
    QVERIFY(help.contains("\n  " + command.toUtf8() + ' '));
    QCOMPARE(runTool({"help"}).out, help);

    const Run asked = runTool({"help", command});
    QCOMPARE(asked.exitCode, 0);
    QVERIFY(asked.out.startsWith("Usage: sorvane-dict " + command.toUtf8() + " [options] "));
    QVERIFY(asked.out.contains("\n  -h, --help "));
    // The help for a command must be the same whether it is asked for by help COMMAND, by COMMAND
    // --help or by --help COMMAND.
    QCOMPARE(runTool({command, "--help"}).out, asked.out);
    QCOMPARE(runTool({"--help", command}).out, asked.out);
}

// input names a file in the test directory whose bytes go to standard input. outLikeFile names a
// file that standard output must equal, for rows whose output is a whole packet.
void DictToolTest::standardStreams_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("outLikeFile");
    const QByteArray tsv = "Deu\tRus\nHaus\tдом\nBaum\tдерево\nStraße\tулица\nhaushoch\tогромный\n";
    const QByteArray s8 = "        ";
    QTest::newRow("export to standard output, csv")
        << QStringList{"export", "%DIR%/view.xml", "-", "--form", "csv"} << ""
        << QByteArray("Deu,Rus\r\nHaus,дом\r\nBaum,дерево\r\nStraße,улица\r\nhaushoch,огромный\r\n")
        << "";
    // Both ends are '-': the packet's form is told from its bytes, and the text form comes from
    // --form.
    QTest::newRow("export from standard input, tsv")
        << QStringList{"export", "-", "-", "--form", "tsv"} << "view.xml" << tsv << "";
    // --form may come before the file names, and its value is read regardless of case.
    QTest::newRow("--form before the name's suffix")
        << QStringList{"export", "--form", "TSV", "%DIR%/view.xml", "-"} << "" << tsv << "";
    QTest::newRow("filter from standard input")
        << QStringList{"filter", "-", "Deu='Baum'"} << "view.xml"
        << QByteArray("Deu\tRus\nBaum\tдерево\n") << "";
    QTest::newRow("count from standard input")
        << QStringList{"filter", "-", "", "--count"} << "view.xml" << QByteArray("4\n") << "";
    QTest::newRow("report to standard output")
        << QStringList{"report", "%DIR%/view.xml", "-", "--filter", "Deu='haus'"} << ""
        << "Deu" + s8 + "Rus" + s8 + "\r\n" + "Haus" + s8 + "\xE4\xEE\xEC" + s8 + "\r\n"
        << "";
    QTest::newRow("report from standard input")
        << QStringList{"report", "-", "-", "--filter", "Deu='Baum'"} << "view.xml"
        << "Deu" + s8 + "Rus" + s8 + "\r\n" + "Baum" + s8 + "\xE4\xE5\xF0\xE5\xE2\xEE" + s8 + "\r\n"
        << "";
    // A packet written to standard output is XML, with the same bytes as view.xml.
    QTest::newRow("import from and to standard output: XML")
        << QStringList{"import", "--form", "tsv", "-", "-"} << "view.tsv" << QByteArray()
        << "view.xml";
    // Converting binary input to standard output also gives XML.
    QTest::newRow("convert to standard output: XML")
        << QStringList{"convert", "-", "-"} << "view.db" << QByteArray() << "view.xml";
}

void DictToolTest::standardStreams()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QByteArray, out);
    QFETCH(QString, outLikeFile);
    // view.db is made from view.xml so that binary input is available. The expected bytes of
    // file-like rows are read only after both files exist.
    writeViewDictionary(m_dir->path());
    QCOMPARE(runTool({"convert", path("view.xml"), path("view.db")}).exitCode, 0);
    if (!outLikeFile.isEmpty())
        out = readAll(m_dir->filePath(outLikeFile));
    // The two empty members leave standard input and output connected to pipes.
    const Run run =
        runTool(inDir(arguments, m_dir->path()),
                {input.isEmpty() ? QByteArray() : readAll(m_dir->filePath(input)), {}, {}});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
}

// The import's standard output feeds the filter's standard input, so the filter has to tell the
// packet's form from the bytes of a stream.
void DictToolTest::worksInAPipe()
{
    QProcess import;
    QProcess filter;
    import.setStandardOutputProcess(&filter);
    import.start(QStringLiteral(SORVANE_DICT_TOOL), {"import", "--form", "csv", "-", "-"});
    filter.start(QStringLiteral(SORVANE_DICT_TOOL), {"filter", "-", "Rus='дом'"});
    import.write("Deu,Rus\r\nHaus,дом\r\nBaum,дерево\r\n");
    import.closeWriteChannel();
    // Each process waits for its own end with the default timeout of waitForFinished.
    QVERIFY(import.waitForFinished() && filter.waitForFinished());
    QCOMPARE(import.exitCode(), 0);
    QCOMPARE(filter.exitCode(), 0);
    QCOMPARE(filter.readAllStandardError(), QByteArray());
    QCOMPARE(filter.readAllStandardOutput(), QByteArray("Deu\tRus\nHaus\tдом\n"));
}

// Every command that writes to standard output is run with it redirected to /dev/full, where
// writes fail for lack of space, and two of them run with standard output closed.
void DictToolTest::failedWriteToStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("reason");
    const QList<QPair<const char *, QStringList>> commands = {
        {"help", {"--help"}},
        {"info", {"info", "%DIR%/view.xml"}},
        {"filter", {"filter", "%DIR%/view.xml", "Deu='H*'"}},
        {"filter --count", {"filter", "%DIR%/view.xml", "", "--count"}},
        {"export", {"export", "%DIR%/view.xml", "-", "--form", "tsv"}},
        {"report", {"report", "%DIR%/view.xml", "-"}},
        {"convert", {"convert", "%DIR%/view.xml", "-"}},
    };
    for (const auto &[name, arguments] : commands)
        QTest::addRow("%s, full disk", name) << arguments << "> /dev/full"
                                             << "No space left on device";
    // Indexes 2 and 5 pick the filter and report entries from the list above.
    QTest::newRow("filter, closed") << commands[2].second << ">&-"
                                    << "Bad file descriptor";
    QTest::newRow("report, closed") << commands[5].second << ">&-"
                                    << "Bad file descriptor";
}

// The output is lost, and the tool says so instead of ending as if it were done.
void DictToolTest::failedWriteToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirection);
    QFETCH(QString, reason);
    // The row is skipped, not failed, where /dev/full is absent or cannot be written.
    if (redirection.contains(u"/dev/full") && !QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("This system has no /dev/full");
    writeViewDictionary(m_dir->path());
    QProcess shell;
    // The shell applies the redirection; $0 is the tool and "$@" its arguments, each passed as a
    // word of its own, so no quoting is needed.
    shell.start(QStringLiteral("/bin/sh"),
                QStringList{"-c", "\"$0\" \"$@\" " + redirection, SORVANE_DICT_TOOL} +
                    inDir(arguments, m_dir->path()));
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             "sorvane-dict: Cannot write to standard output. " + reason + "\n");
    // A lost write counts as a failure while working, with exit code 1, not as success.
    QCOMPARE(shell.exitCode(), 1);
}

// kept names the file whose bytes must be unchanged afterwards. Symbolic links, a hard link and a
// standard input read from the output file must all be caught, so another name for the same file
// is not enough to replace it.
void DictToolTest::outputThatIsAnInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inputFile");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    const QString isInput = QStringLiteral(
        "sorvane-dict: Cannot create file \"%DIR%/%1\". The file is the command's input; name "
        "another file\n");
    QTest::newRow("import onto its text file")
        << QStringList{"import", "--force", "%DIR%/view.tsv", "%DIR%/view.tsv"} << ""
        << "view.tsv" << 1 << isInput.arg("view.tsv");
    QTest::newRow("import onto a link to its text file")
        << QStringList{"import", "--force", "%DIR%/view.tsv", "%DIR%/tsv-link.db"} << ""
        << "view.tsv" << 1 << isInput.arg("tsv-link.db");
    QTest::newRow("import onto a hard link of its text file")
        << QStringList{"import", "--force", "%DIR%/view.tsv", "%DIR%/hard.db"} << ""
        << "view.tsv" << 1 << isInput.arg("hard.db");
    QTest::newRow("import from standard input onto the file it reads")
        << QStringList{"import", "--force", "--form", "tsv", "-", "%DIR%/view.tsv"} << "view.tsv"
        << "view.tsv" << 1 << isInput.arg("view.tsv");
    QTest::newRow("export onto a link to its packet")
        << QStringList{"export", "--force", "%DIR%/view.xml", "%DIR%/xml-link.tsv"} << ""
        << "view.xml" << 1 << isInput.arg("xml-link.tsv");
    QTest::newRow("report onto its dictionary")
        << QStringList{"report", "--force", "%DIR%/view.xml", "%DIR%/view.xml"} << ""
        << "view.xml" << 1 << isInput.arg("view.xml");
    QTest::newRow("convert into the other form through a link")
        << QStringList{"convert", "--force", "%DIR%/view.xml", "%DIR%/xml-link.db"} << ""
        << "view.xml" << 1 << isInput.arg("xml-link.db");
    QTest::newRow("import-dictd onto its index")
        << QStringList{"import-dictd", "--force", "%DIR%/tiny", "%DIR%/tiny.index"} << ""
        << "tiny.index" << 1 << isInput.arg("tiny.index");
    // Converting a file onto itself in its own form is allowed with --force and leaves its bytes
    // unchanged.
    QTest::newRow("convert in its own form: XML")
        << QStringList{"convert", "--force", "%DIR%/view.xml", "%DIR%/view.xml"} << ""
        << "view.xml" << 0 << "";
    QTest::newRow("convert in its own form: binary")
        << QStringList{"convert", "--force", "%DIR%/view.db", "%DIR%/view.db"} << ""
        << "view.db" << 0 << "";
    QTest::newRow("convert in its own form needs --force")
        << QStringList{"convert", "%DIR%/view.xml", "%DIR%/view.xml"} << ""
        << "view.xml" << 1
        << "sorvane-dict: Cannot create file \"%DIR%/view.xml\". The file exists; give --force "
           "to replace it\n";
}

// --force replaces an output, never turns an input into something else.
void DictToolTest::outputThatIsAnInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, inputFile);
    QFETCH(QString, kept);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    writeViewDictionary(m_dir->path());
    QCOMPARE(runTool({"convert", path("view.xml"), path("view.db")}).exitCode, 0);
    // The links carry a suffix that asks for another form than the file they point to, so the
    // output would turn an input into something else.
    QVERIFY(QFile::link(path("view.tsv"), path("tsv-link.db")));
    QVERIFY(QFile::link(path("view.xml"), path("xml-link.tsv")));
    QVERIFY(QFile::link(path("view.xml"), path("xml-link.db")));
    // QFile::link makes symbolic links, so the POSIX link call makes the hard link.
    QCOMPARE(::link(QFile::encodeName(path("view.tsv")).constData(),
                    QFile::encodeName(path("hard.db")).constData()),
             0);
    // Copies the tiny dictd fixture's index and dictionary into the test directory, so that its
    // index can be named as an output.
    for (const char *suffix : {".index", ".dict"})
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_TEST_DATA "/dictd/tiny") + suffix,
                            m_dir->path() + "/tiny" + suffix));
    // The kept file's bytes are taken after every fixture exists and before the tool runs.
    const QByteArray before = readAll(m_dir->filePath(kept));

    Streams streams;
    if (!inputFile.isEmpty())
        streams.inputFile = m_dir->filePath(inputFile);
    const Run run = runTool(inDir(arguments, m_dir->path()), streams);
    // The expected message gets this test's directory in place of %DIR%.
    QCOMPARE(run.err, err.replace(QStringLiteral("%DIR%"), m_dir->path()));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readAll(m_dir->filePath(kept)), before);
}

// Field names are matched regardless of case and position. When Deu or Rus is missing, or a Deu
// value is repeated, a warning names the reason, and the exit code stays 0.
void DictToolTest::importWarnsWhenTheProgramCannotOpen_data()
{
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QString>("warning");
    const QString cannot =
        QStringLiteral("sorvane-dict: warning: Sorvane cannot open the result: ");
    QTest::newRow("Deu and Rus") << QByteArray("Deu\tRus\nHaus\tдом\n") << "";
    QTest::newRow("names in another case, more fields")
        << QByteArray("Nr\trus\tDEU\n1\tдом\tHaus\n") << "";
    QTest::newRow("no Rus") << QByteArray("Deu\tEng\nHaus\thouse\n")
                            << cannot + "Table1: Field 'Rus' not found\n";
    QTest::newRow("no Deu") << QByteArray("Eng\tRus\nhouse\tдом\n")
                            << cannot + "Table1: Field 'Deu' not found\n";
    // The repeated word means the key index cannot be built, yet the packet still holds all three
    // records.
    QTest::newRow("a word twice")
        << QByteArray("Deu\tRus\nHaus\tдом\nBaum\tдерево\nHaus\tздание\n")
        << cannot + "Key violation: index 'indD' cannot be built, two records have Deu 'Haus'\n";
}

// The dictionary is written all the same: it may be meant for something else.
void DictToolTest::importWarnsWhenTheProgramCannotOpen()
{
    QFETCH(QByteArray, tsv);
    QFETCH(QString, warning);
    writeAll(path("in.tsv"), tsv);
    const Run run = runTool({"import", path("in.tsv"), path("out.xml")});
    QCOMPARE(run.err, warning);
    QCOMPARE(run.exitCode, 0);
    // Every line after the header becomes one record: two lines in the Deu and Rus row, three in
    // the row with a repeated word.
    QCOMPARE(FormRegistry::readPacket(readAll(path("out.xml"))).liveCount(),
             RecordId(tsv.count('\n') - 1));
}

// steps are the messages expected in order on the terminal, and out is what must follow the last
// cleared line.
void DictToolTest::progressOnlyOnATerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArray>("out");
    // Writing to a file: only the steps appear, and nothing follows the cleared line.
    QTest::newRow("import into a file")
        << QStringList{"import", "%DIR%/view.tsv", "%DIR%/tty.xml"}
        << QByteArrayList{"Reading view.tsv...", "Writing tty.xml...", "Checking the dictionary..."}
        << QByteArray();
    // When the output goes to the same terminal, the final step shows 100% before the line is
    // cleared and the CSV follows.
    QTest::newRow("export, counted, to the same terminal")
        << QStringList{"export", "--form", "csv", "%DIR%/view.xml", "-"}
        << QByteArrayList{"Reading view.xml...", "Writing standard output...",
                          "Writing standard output... 100%"}
        << QByteArray(
               "Deu,Rus\r\nHaus,дом\r\nBaum,дерево\r\nStraße,улица\r\nhaushoch,огромный\r\n");
    QTest::newRow("report") << QStringList{"report", "%DIR%/view.xml", "%DIR%/tty.txt"}
                            << QByteArrayList{"Reading view.xml...", "Writing tty.txt..."}
                            << QByteArray();
}

// The steps of a long command are drawn over each other on a terminal's line, and the line is
// cleared before the output or the end; a pipe or a log file gets none of it.
void DictToolTest::progressOnlyOnATerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArray, out);
    // The test needs a real terminal, so it is skipped where script(1) is missing.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    writeViewDictionary(m_dir->path());
    arguments = inDir(arguments, m_dir->path());

    // script runs the command on a terminal of its own and copies what it shows.
    QString command = QStringLiteral(SORVANE_DICT_TOOL);
    // Each argument is wrapped in single quotes for the shell that script runs the command in.
    for (const QString &argument : arguments)
        command += QStringLiteral(" '%1'").arg(argument);
    QProcess terminal;
    // -q keeps script's own messages out, -e passes on the command's exit code and -c gives the
    // command. The typescript goes to /dev/null, so only what the terminal shows reaches standard
    // output.
    terminal.start(script, {"-qec", command, "/dev/null"});
    QVERIFY(terminal.waitForFinished(60000));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray shown = terminal.readAllStandardOutput();
    qsizetype at = 0;
    for (const QByteArray &step : steps) {
        // Each step must come after the previous one, led by a carriage return and the escape
        // sequence that clears what was drawn before.
        at = shown.indexOf("\r\x1b[Ksorvane-dict: " + step, at);
        QVERIFY2(at >= 0, (step + " not in " + shown).constData());
    }
    // The output follows the cleared line; the terminal shows each line feed as CR LF.
    QVERIFY2(shown.endsWith("\r\x1b[K" + out.replace("\n", "\r\n")), shown.constData());

    // The piped run writes other file names, so it is not refused for an existing output. Its
    // empty standard error shows that no progress is written away from a terminal.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("tty."), QStringLiteral("piped."));
    const Run piped = runTool(arguments);
    QCOMPARE(piped.err, QString());
    QCOMPARE(piped.exitCode, 0);
}

QTEST_GUILESS_MAIN(DictToolTest)
#include "tst_dict_tool.moc"
