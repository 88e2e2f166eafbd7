// Damaged and hostile input given to sorvane-dict: each ends in one message or the right
// result, at a cost in time and memory that a small input cannot blow up, and no input file
// is ever replaced or removed. The bounds are about ten times what each case costs, so they
// catch a cost that grows with the square of the input or without end, not a slow machine.

#include "common/DictionaryFiles.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the tool runs with this process's environment unchanged.
extern char **environ;

using sorvane::test::readFile;
using sorvane::test::writeFile;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// What a run of the tool cost, measured from here: the wall time and the child's peak
// resident memory, sampled every millisecond while it runs.
struct Cost {
    // Stays -1 when the spawn fails or the child ends by a signal, such as the SIGKILL sent at the
    // deadline, so such a run fails the exit-code check.
    int exitCode = -1;
    // All of the child's standard error as bytes; it is decoded as UTF-8 only when compared.
    QByteArray err;
    double seconds = 0;
    qint64 peakMiB = 0;
};

// The most memory a running process has held so far, from the system's high-water mark.
qint64 peakResidentMiB(pid_t pid)
{
    // A child already reaped has no such file, and the open failure yields 0, which cannot lower
    // the running maximum in runMeasured.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   123456 kB" gives, after the label and spaces, "123456"; the kB
        // count divided by 1024 is rounded down, to 120 MiB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    // No VmHWM line also counts as 0.
    return 0;
}

// Runs the tool with its standard input from input and its standard output and error in files in
// dir, which each run truncates; it returns the exit code, the standard error, the wall time and
// the sampled peak.
Cost runMeasured(const QStringList &arguments, const QString &input, const QString &dir,
                 double patienceSeconds)
{
    // An empty input means /dev/null, so the tool never waits for input that will not come.
    const QByteArray in = QFile::encodeName(input.isEmpty() ? QStringLiteral("/dev/null") : input);
    const QByteArray out = QFile::encodeName(dir + QStringLiteral("/stdout"));
    const QByteArray err = QFile::encodeName(dir + QStringLiteral("/stderr"));
    // These opens happen in the child just before the tool starts, so the test process's own
    // descriptors stay as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] must be the full path of
    // the tool.
    QByteArrayList words{QByteArray(SORVANE_DICT_TOOL)};
    for (const QString &argument : arguments)
        words.append(argument.toLocal8Bit());
    // The pointers refer into words, which lives until the function returns, past the spawn.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Cost cost;
    QElapsedTimer timer;
    // The timer starts before the spawn, so seconds include the tool's start-up.
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return cost;
    // A run that never ends is stopped, and fails on its time. The peak is sampled while the
    // child runs: the system's own count for a child also holds what this process had when
    // it started the child.
    const QDeadlineTimer deadline(qint64(patienceSeconds * 1000));
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs; the loop ends once the child is
    // reaped or waitpid fails.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        cost.peakMiB = std::max(cost.peakMiB, peakResidentMiB(pid));
        // Once past the deadline, SIGKILL is sent again on each pass until waitpid reaps the
        // child.
        if (deadline.hasExpired())
            ::kill(pid, SIGKILL);
        ::usleep(1000);
    }
    // A run stopped at the deadline measures at least patienceSeconds, which boundedCost sets to
    // twice its bound, so the time check fails too.
    cost.seconds = double(timer.nsecsElapsed()) / 1e9;
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The error file is read only after the child has ended; standard output is written but never
    // read.
    QFile errors(QString::fromLocal8Bit(err));
    if (errors.open(QIODevice::ReadOnly))
        cost.err = errors.readAll();
    return cost;
}

// StarDict index offsets and sizes are 32-bit big-endian; 1 MiB (0x00100000) is appended as the
// bytes 00 10 00 00.
void appendBe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// An XML data packet of one record whose Rus value is length bytes long.
QByteArray packetWithLongValue(qint64 length)
{
    // Two string fields, Deu and Rus; the value is made of 'x' bytes, so nothing in it needs XML
    // escaping.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"Deu\" fieldtype=\"string\" WIDTH=\"20\"/>"
                     "<FIELD attrname=\"Rus\" fieldtype=\"string\" WIDTH=\"20\"/>"
                     "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Deu=\"Haus\" Rus=\"";
    xml.append(QByteArray(qsizetype(length), 'x'));
    xml.append("\"/></ROWDATA></DATAPACKET>\n");
    return xml;
}

// A StarDict dictionary at base whose entries all point at one plain-text article.
void writeStarDictSharing(const QString &base, int entries, qint64 articleBytes)
{
    QByteArray idx;
    // Each entry is the word, a NUL, offset 0 and size articleBytes, so every entry names the same
    // article; "word0" takes 6 + 8 = 14 bytes.
    for (int i = 0; i < entries; ++i) {
        idx += "word" + QByteArray::number(i) + '\0';
        appendBe32(idx, 0);
        appendBe32(idx, quint32(articleBytes));
    }
    // wordcount and idxfilesize agree with the index written next, so only the shared article
    // makes the fixture hostile.
    writeFile(base + ".ifo",
              "StarDict's dict ifo file\nversion=2.4.2\nwordcount=" + QByteArray::number(entries) +
                  "\nidxfilesize=" + QByteArray::number(idx.size()) +
                  "\nbookname=shared\nsametypesequence=m\n");
    writeFile(base + ".idx", idx);
    writeFile(base + ".dict", QByteArray(qsizetype(articleBytes), 'x'));
}

// A dictd dictionary at base whose index lines all span its whole .dict of dictBytes.
void writeDictdSpanning(const QString &base, int lines, qint64 dictBytes)
{
    // dictd index numbers are written in base 64 with this alphabet, most significant digit first;
    // 1,000,000 = 3·64³ + 52·64² + 9·64 + 0 gives "D0JA".
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray length;
    for (qint64 n = dictBytes; n > 0; n /= 64)
        length.prepend(digits[n % 64]);
    QByteArray index;
    for (int i = 0; i < lines; ++i)
        index += "haus" + QByteArray::number(i) + "\tA\t" + length + '\n';
    writeFile(base + ".index", index);
    QByteArray dict = "Haus\n   дом, здание\n";
    // The padding leaves the .dict exactly dictBytes long, ending in a newline; size() counts the
    // UTF-8 bytes of the Cyrillic text.
    dict.append(QByteArray(qsizetype(dictBytes) - dict.size() - 1, 'x')).append('\n');
    writeFile(base + ".dict", dict);
}

} // namespace

// Each row of boundedCost builds one fixture in a fresh directory, runs the tool on it once and
// checks its standard error, exit code, time, peak memory and, where named, that one file is
// unchanged.
class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row; assigning a new QTemporaryDir deletes the previous one, so no row
    // sees another row's fixture or output.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void boundedCost_data();
    void boundedCost();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void makeFixture(const QString &fixture);

    // The directory of the current row; it holds the fixture, the tool's output files and
    // stdout/stderr.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// An empty or unknown name writes nothing, as in the row that reads /dev/zero.
void HostileInputTest::makeFixture(const QString &fixture)
{
    if (fixture == u"long value") {
        writeFile(path("long.xml"), packetWithLongValue(64 * kMiB));
    } else if (fixture == u"stardict: 60 entries, one 20 MiB article") {
        // 60 × 20 MiB = 1200 MiB of articles, above the 1024 MiB limit in the expected message,
        // though the .dict itself holds only 20 MiB.
        writeStarDictSharing(path("shared"), 60, 20 * kMiB);
    } else if (fixture == u"stardict: 50 entries, one 1 MiB article") {
        // 50 × 1 MiB = 50 MiB of articles, under the limit, so this import is expected to succeed.
        writeStarDictSharing(path("shared"), 50, kMiB);
    } else if (fixture == u"dictd: 20,000 lines over 50 MB") {
        // 20,000 × 50,000,000 bytes = 10¹² bytes of articles from a 50 MB file.
        writeDictdSpanning(path("spanning"), 20000, 50000000);
    } else if (fixture == u"dictd: 500 lines over 1 MB") {
        // 500 × 1,000,000 bytes is about 477 MiB, under the 1024 MiB limit.
        writeDictdSpanning(path("spanning"), 500, 1000000);
    } else if (fixture == u"2 GiB file") {
        QFile file(path("huge.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize extends the empty file to 2 GiB, which reads back as zero bytes.
        QVERIFY(file.resize(2048 * kMiB));
    } else if (fixture == u"tsv: carriage returns alone") {
        writeFile(path("cr.tsv"), "Deu\tRus\rHaus\tдом\r");
    } else if (fixture == u"tsv: 100,000 columns") {
        QByteArray header = "Deu\tRus";
        QByteArray row = "Haus\tдом";
        // The header gets c2 to c99999 after Deu and Rus, 100,000 names; the row gets 99,998 tabs,
        // so its 100,000 fields are Haus, дом and empty ones.
        for (int i = 2; i < 100000; ++i) {
            header += "\tc" + QByteArray::number(i);
            row += '\t';
        }
        writeFile(path("wide.tsv"), header + '\n' + row + '\n');
    } else if (fixture == u"stardict beside a packet") {
        // A two-entry dictionary with a 16-byte article; the files beside it only need known
        // bytes, which boundedCost compares before and after.
        writeStarDictSharing(path("x"), 2, 16);
        writeFile(path("x.idx.gz"), "an index compressed by someone");
        writeFile(path("x.syn"), "synonyms");
        // A small valid packet under the name y.idx.oft, used as the input of export-stardict.
        writeFile(path("y.idx.oft"), packetWithLongValue(3));
    } else if (fixture == u"dictd beside a packet") {
        // Two index lines over a 100-byte .dict, whose length 100 = 1·64 + 36 is written "Bk".
        writeDictdSpanning(path("spanning"), 2, 100);
        writeFile(path("spanning.dict.dz"), "a compressed dictionary");
    }
}

// The seconds and peakMiB columns are upper bounds, and the measured cost must stay below them.
void HostileInputTest::boundedCost_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("input"); // standard input, when not /dev/null
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");    // all of standard error
    QTest::addColumn<QString>("kept");   // a file whose bytes the command must not change
    QTest::addColumn<double>("seconds"); // bounds about ten times the cost
    QTest::addColumn<qint64>("peakMiB");

    // %1 takes the format name, StarDict or dictd.
    const QString tooMuch = QStringLiteral(
        "sorvane-dict: The %1 dictionary cannot be read: its index points at more than the 1024 "
        "MiB of articles that a data packet holds\n");
    // %DIR% stays in the text and is replaced in boundedCost by the directory of the row.
    const QString isInput = QStringLiteral(
        "sorvane-dict: Cannot create file \"%DIR%/%1\". The file is the command's input; name "
        "another file\n");
    const QString tooLarge =
        QStringLiteral("sorvane-dict: Cannot read standard input. File too large\n");

    QTest::newRow("a 64 MiB attribute value")
        << "long value" << QStringList{"info", "%DIR%/long.xml"} << "" << 0 << ""
        << "" << 60.0 << qint64(1536);
    QTest::newRow("stardict: 60 entries share a 20 MiB article, more than a packet holds")
        << "stardict: 60 entries, one 20 MiB article"
        << QStringList{"import-stardict", "%DIR%/shared.ifo", "%DIR%/out.xml"} << "" << 1
        << tooMuch.arg("StarDict") << "" << 30.0 << qint64(1024);
    QTest::newRow("stardict: 50 entries share a 1 MiB article")
        << "stardict: 50 entries, one 1 MiB article"
        << QStringList{"import-stardict", "%DIR%/shared.ifo", "%DIR%/out.xml"} << "" << 0 << ""
        << "" << 30.0 << qint64(1536);
    QTest::newRow("dictd: 20,000 lines each span a 50 MB dictionary")
        << "dictd: 20,000 lines over 50 MB"
        << QStringList{"import-dictd", "%DIR%/spanning", "%DIR%/out.xml"} << "" << 1
        << tooMuch.arg("dictd") << "" << 30.0 << qint64(1024);
    QTest::newRow("dictd: 500 lines each span a 1 MB dictionary")
        << "dictd: 500 lines over 1 MB"
        << QStringList{"import-dictd", "%DIR%/spanning", "%DIR%/out.xml"} << "" << 0
        << "sorvane-dict: 500 index lines: 1 records written, 499 merged into a headword read "
           "before, 0 without a Russian translation, 0 of the database itself\n"
        << "" << 30.0 << qint64(512);
    // /dev/zero never ends, so the tool must give up with tooLarge rather than read on.
    QTest::newRow("standard input without end") << "" << QStringList{"info", "-"} << "/dev/zero"
                                                << 1 << tooLarge << "" << 60.0 << qint64(3072);
    // A finite but 2 GiB input must meet the same refusal, within a tighter time and memory bound.
    QTest::newRow("standard input from a 2 GiB file")
        << "2 GiB file" << QStringList{"info", "-"} << "%DIR%/huge.xml" << 1 << tooLarge << ""
        << 10.0 << qint64(256);
    QTest::newRow("tsv: carriage returns alone")
        << "tsv: carriage returns alone" << QStringList{"import", "%DIR%/cr.tsv", "%DIR%/out.xml"}
        << "" << 1
        << "sorvane-dict: The TSV file cannot be read: line 1: a carriage return without a line "
           "feed\n"
        << "" << 10.0 << qint64(256);
    QTest::newRow("tsv: a header of 100,000 columns")
        << "tsv: 100,000 columns" << QStringList{"import", "%DIR%/wide.tsv", "%DIR%/out.db"} << ""
        << 0 << ""
        << "" << 30.0 << qint64(1024);
    // --force is given, so only the check that the output is an input can refuse; kept then proves
    // x.idx.gz was left byte for byte.
    QTest::newRow("import-stardict onto its compressed index")
        << "stardict beside a packet"
        << QStringList{"import-stardict", "--force", "%DIR%/x.ifo", "%DIR%/x.idx.gz"} << "" << 1
        << isInput.arg("x.idx.gz") << "x.idx.gz" << 10.0 << qint64(256);
    QTest::newRow("import-stardict onto its synonyms")
        << "stardict beside a packet"
        << QStringList{"import-stardict", "--force", "%DIR%/x.ifo", "%DIR%/x.syn"} << "" << 1
        << isInput.arg("x.syn") << "x.syn" << 10.0 << qint64(256);
    QTest::newRow("export-stardict from a file named as its cache")
        << "stardict beside a packet"
        << QStringList{"export-stardict", "%DIR%/y.idx.oft", "%DIR%/y.ifo"} << "" << 1
        << isInput.arg("y.idx.oft") << "y.idx.oft" << 10.0 << qint64(256);
    QTest::newRow("import-dictd onto its compressed dictionary")
        << "dictd beside a packet"
        << QStringList{"import-dictd", "--force", "%DIR%/spanning", "%DIR%/spanning.dict.dz"} << ""
        << 1 << isInput.arg("spanning.dict.dz") << "spanning.dict.dz" << 10.0 << qint64(256);
}

void HostileInputTest::boundedCost()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, kept);
    QFETCH(double, seconds);
    QFETCH(qint64, peakMiB);
    makeFixture(fixture);
    const QString dir = m_dir->path();
    // Only these three hold %DIR%; kept is a bare file name that path() places in the directory.
    arguments.replaceInStrings(QStringLiteral("%DIR%"), dir);
    input.replace(QStringLiteral("%DIR%"), dir);
    err.replace(QStringLiteral("%DIR%"), dir);
    // The bytes are read before the run, to compare with those left after it.
    const QByteArray before = kept.isEmpty() ? QByteArray() : readFile(path(kept));

    // Patience of twice the bound lets a run that never ends be stopped, while one that merely
    // runs over still fails only on time.
    const Cost cost = runMeasured(arguments, input, dir, 2 * seconds);
    qInfo("%.2f s, %lld MiB at the peak", cost.seconds, cost.peakMiB);
    // Standard error is compared first, so a failing run shows its message before its exit code.
    QCOMPARE(QString::fromUtf8(cost.err), err);
    QCOMPARE(cost.exitCode, exitCode);
    QVERIFY2(cost.seconds < seconds, qPrintable(QStringLiteral("%1 s").arg(cost.seconds)));
    QVERIFY2(cost.peakMiB < peakMiB, qPrintable(QStringLiteral("%1 MiB").arg(cost.peakMiB)));
    if (!kept.isEmpty()) {
        // Checked apart from the bytes, so a removed file is reported as such.
        QVERIFY(QFile::exists(path(kept)));
        QCOMPARE(readFile(path(kept)), before);
    }
}

QTEST_GUILESS_MAIN(HostileInputTest)
#include "tst_hostile_input.moc"
