/*
 * Checks IniFile against files in a temporary directory that each test gets fresh. It covers
 * case-insensitive reads with defaults for anything absent or malformed, typed reads under
 * RegionalSettings, and writes that rewrite only the touched line while comments, foreign
 * sections, line ends and encoding stay. Writes reach the disk at once unless holdWrites is
 * called: then they wait for commit, and release throws them away. release also drops the loaded
 * content, so the next read goes back to the file. Refusals arrive as sorvane::Error naming the
 * path, and a path that is no regular file is neither read nor replaced.
 */
#include "system/Error.h"
#include "system/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using sorvane::IniFile;
using sorvane::RegionalSettings;

namespace {

// Day-first settings with a dot separator, under which the hand-written LastDate 05.03.2024 reads
// as 5 March 2024 in readValues.
RegionalSettings german()
{
    RegionalSettings s;
    s.shortDatePattern = QStringLiteral("dd.mm.yyyy");
    s.dateSeparator = QStringLiteral(".");
    s.hourLeadingZero = true;
    return s;
}

// Month-first settings with a twelve-hour clock: the time 00:05:07 is written as 12:05:07 AM, and
// the dotted date of handWritten cannot be read, so its default comes back.
RegionalSettings usEnglish()
{
    RegionalSettings s;
    s.shortDatePattern = QStringLiteral("m/d/yyyy");
    s.twelveHourClock = true;
    s.amText = QStringLiteral("AM");
    s.pmText = QStringLiteral("PM");
    return s;
}

// A file as a user or an older run left it: a foreign section, comments, odd spacing.
const QByteArray handWritten = "; settings of the dictionary\r\n"
                               "[Foreign]\r\n"
                               "CountStart=99\r\n"
                               "\r\n"
                               "[start]\r\n"
                               "countstart = 0x10\r\n"
                               "LastDate=05.03.2024\r\n"
                               "; a comment=with an equals sign\r\n"
                               "LastTime=21:05:07\r\n"
                               "\r\n"
                               "[TABLE]\r\n"
                               "WT=\r\n"
                               "FontName=\"  Courier New  \"\r\n"
                               "Broken line without equals\r\n"
                               "FontSize=12abc\r\n";

} // namespace

// init and cleanup run around every slot and every data row, so each test sees an empty directory
// and its own CFG.ini path.
class TestIniFile : public QObject {
    Q_OBJECT

private:
    // Created in init and deleted in cleanup; a new directory for each test keeps the files of one
    // test out of the next.
    QTemporaryDir *m_dir = nullptr;

    // The path under test, which a test may leave missing or turn into a directory, a FIFO or a
    // link.
    QString path() const { return m_dir->filePath(QStringLiteral("CFG.ini")); }
    // Writes the bytes exactly as given, so the fixture's line ends and encoding reach IniFile
    // unchanged; a failing QVERIFY returns from put only, though the failure is still recorded.
    void put(const QByteArray &bytes) const
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives a marker rather than an empty array, so a missing file is
    // never taken for an empty one in a comparison.
    QByteArray content() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Passes only if writeText throws sorvane::Error and its message names the IniFile's own path;
    // a write that goes through fails the test.
    void expectRefusal(IniFile &ini, const QString &key)
    {
        try {
            ini.writeText(QStringLiteral("START"), key, QStringLiteral("1"));
            QFAIL("the write was not refused");
        } catch (const sorvane::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + ini.path());
        }
    }

private slots:
    void init() { m_dir = new QTemporaryDir; }
    // Gives the owner read and write back before the directory and all it holds are deleted,
    // because some tests leave the file read-only.
    void cleanup()
    {
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        delete m_dir;
    }

    // The expected texts come from handWritten. "<default>" is the default passed to readText, so
    // it appears exactly where the section or the key is absent.
    void readText_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("section and key in other case") << "START"
                                                       << "CountStart"
                                                       << "0x10";
        // Both [Foreign] and [start] hold a CountStart key in different case, and the lookup keeps
        // the sections apart: 99 here, 0x10 for START.
        QTest::newRow("foreign section has its own key") << "foreign"
                                                         << "countstart"
                                                         << "99";
        QTest::newRow("key after a comment") << "START"
                                             << "LastTime"
                                             << "21:05:07";
        // An empty value still counts as a key that is present: it gives the empty text, not the
        // default.
        QTest::newRow("empty value is empty text") << "TABLE"
                                                   << "WT"
                                                   << "";
        // The enclosing double quotes are removed, and the blanks inside them stay.
        QTest::newRow("quotes keep blanks") << "TABLE"
                                            << "FontName"
                                            << "  Courier New  ";
        QTest::newRow("missing key") << "TABLE"
                                     << "TFontName"
                                     << "<default>";
        QTest::newRow("missing section") << "MAIN"
                                         << "FormWidth"
                                         << "<default>";
        // A line starting with ';' is a comment even though it holds '=', so its left side is no
        // key.
        QTest::newRow("comment is not a key") << "START"
                                              << "; a comment"
                                              << "<default>";
    }
    // Each row writes the same fixture and opens a fresh IniFile, so no loaded content carries
    // over from the row before.
    void readText()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        put(handWritten);
        IniFile ini(path());
        QCOMPARE(ini.readText(section, key, QStringLiteral("<default>")), text);
    }

    // A typed read falls back to its default whenever the text does not parse; only well-formed
    // values give numbers, dates and times.
    void readValues()
    {
        put(handWritten);
        IniFile ini(path(), german());
        // CountStart is found as countstart in [start], and its hexadecimal text 0x10 reads as 16.
        QCOMPARE(ini.readInteger("START", "CountStart", 0), 16);
        // FontSize=12abc has letters after the digits, so the whole value is rejected rather than
        // read as 12.
        QCOMPARE(ini.readInteger("TABLE", "FontSize", 10), 10);
        QCOMPARE(ini.readInteger("TABLE", "WT", 7), 7);
        QCOMPARE(ini.readInteger("MAIN", "FormWidth", 600), 600);
        QCOMPARE(ini.readDate("START", "LastDate", QDate(2000, 1, 1)), QDate(2024, 3, 5));
        QCOMPARE(ini.readTime("START", "LastTime", QTime(1, 2)), QTime(21, 5, 7));
        // An empty value is neither a date nor a time, so both defaults come back.
        QCOMPARE(ini.readDate("TABLE", "WT", QDate(2000, 1, 1)), QDate(2000, 1, 1));
        QCOMPARE(ini.readTime("TABLE", "WT", QTime(1, 2)), QTime(1, 2));
    }

    // Under month-first settings with slashes the dotted date does not parse and the default is
    // returned. The 24-hour time 21:05:07 is still accepted under a twelve-hour clock.
    void dateWrittenUnderOtherSettingsGivesTheDefault()
    {
        put(handWritten);
        IniFile ini(path(), usEnglish());
        const QDate today(2025, 6, 1);
        QCOMPARE(ini.readDate("START", "LastDate", today), today);
        QCOMPARE(ini.readTime("START", "LastTime", QTime(8, 0)), QTime(21, 5, 7));
    }

    // Reading a missing file gives the defaults without creating the file, and release must not
    // create it either.
    void missingFileGivesDefaultsAndStaysMissing()
    {
        IniFile ini(path());
        QCOMPARE(ini.readText("START", "CountStart", "d"), QStringLiteral("d"));
        QCOMPARE(ini.readInteger("START", "CountStart", 0), 0);
        ini.release();
        QVERIFY(!QFile::exists(path()));
    }

    // Values are cut to 2047 characters. WT holds 3000 'a's and comes back as 2047 of them.
    // FontName is 'b' plus 2046 'c's, exactly 2047, so it keeps its full length.
    void textIsCutTo2047Characters()
    {
        const QByteArray longValue(3000, 'a');
        put("[TABLE]\nWT=" + longValue + "\nFontName=b" + QByteArray(2046, 'c') + "\n");
        IniFile ini(path());
        QCOMPARE(ini.readText("TABLE", "WT", QString()), QString(2047, u'a'));
        QCOMPARE(ini.readText("TABLE", "FontName", QString()).size(), 2047);
    }

    // Each write changes or adds one line and leaves every other byte as it was, CRLF ends
    // included.
    void writesKeepEverythingElse()
    {
        put(handWritten);
        IniFile ini(path(), german());
        ini.writeInteger("START", "CountStart", 17);
        ini.writeText("TABLE", "FontName", "Arial Narrow");
        ini.writeText("START", "NewKey", "x");
        ini.writeText("MAIN", "FormWidth", "640");
        // countstart keeps its own spelling but loses the blanks around '='. NewKey goes after the
        // last key of [start], before its blank line. The absent MAIN section is appended at the
        // end of the file.
        const QByteArray expected = "; settings of the dictionary\r\n"
                                    "[Foreign]\r\n"
                                    "CountStart=99\r\n"
                                    "\r\n"
                                    "[start]\r\n"
                                    "countstart=17\r\n"
                                    "LastDate=05.03.2024\r\n"
                                    "; a comment=with an equals sign\r\n"
                                    "LastTime=21:05:07\r\n"
                                    "NewKey=x\r\n"
                                    "\r\n"
                                    "[TABLE]\r\n"
                                    "WT=\r\n"
                                    "FontName=Arial Narrow\r\n"
                                    "Broken line without equals\r\n"
                                    "FontSize=12abc\r\n"
                                    "[MAIN]\r\n"
                                    "FormWidth=640\r\n";
        QCOMPARE(content(), expected);
    }

    // A file that does not exist yet is created with CRLF ends and its sections in the order of
    // their first write, and what usEnglish() wrote reads back under the same settings.
    void newFileHoldsSectionsInWriteOrder()
    {
        IniFile ini(path(), usEnglish());
        ini.writeInteger("START", "CountStart", 1);
        ini.writeDate("START", "LastDate", QDate(2024, 3, 5));
        // On a twelve-hour clock hour 0 is written as 12 with AM, and it reads back as 0.
        ini.writeTime("START", "LastTime", QTime(0, 5, 7));
        ini.writeText("TABLE", "WT", QString());
        ini.writeInteger("TABLE", "FontColor", -16777208);
        ini.writeInteger("MAIN", "FormWidth", 640);
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\nLastDate=3/5/2024\r\n"
                                       "LastTime=12:05:07 AM\r\n[TABLE]\r\nWT=\r\n"
                                       "FontColor=-16777208\r\n[MAIN]\r\nFormWidth=640\r\n"));
        IniFile reader(path(), usEnglish());
        QCOMPARE(reader.readDate("START", "LastDate", QDate()), QDate(2024, 3, 5));
        QCOMPARE(reader.readTime("START", "LastTime", QTime()), QTime(0, 5, 7));
        QCOMPARE(reader.readInteger("TABLE", "FontColor", 0), -16777208);
    }

    // The new line takes the file's own line end, and the last line gets one first so that the new
    // key starts a line of its own.
    void fileConventionsAreKept()
    {
        // Unix line ends, and a last line without one.
        put("[START]\nCountStart=1");
        IniFile ini(path());
        ini.writeText("START", "LastDate", "d");
        QCOMPARE(content(), QByteArray("[START]\nCountStart=1\nLastDate=d\n"));
    }

    // A second IniFile on the same path reads the file anew, so it sees only what has reached the
    // disk.
    void writesReachTheDiskAtOnce()
    {
        IniFile ini(path());
        ini.writeText("START", "CountStart", "1");
        QCOMPARE(IniFile(path()).readText("START", "CountStart", QString()), QStringLiteral("1"));
        ini.writeText("START", "CountStart", "2");
        QCOMPARE(IniFile(path()).readText("START", "CountStart", QString()), QStringLiteral("2"));
    }

    // Between holdWrites and commit, reads on the same IniFile see the held values while the file
    // keeps its old bytes. commit then writes both changes, including the new TABLE section, in
    // one go.
    void heldWritesReachTheDiskAtCommit()
    {
        put("[START]\r\nCountStart=1\r\n");
        IniFile ini(path());
        ini.holdWrites();
        ini.writeText("START", "CountStart", "2");
        ini.writeText("TABLE", "WT", "/tmp/a.db");
        // Read back at once, but not on the disk before the commit.
        QCOMPARE(ini.readText("TABLE", "WT", QString()), QStringLiteral("/tmp/a.db"));
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\n"));
        ini.commit();
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=2\r\n[TABLE]\r\nWT=/tmp/a.db\r\n"));
        // After the commit every write reaches the disk at once again.
        ini.writeText("START", "CountStart", "3");
        QCOMPARE(IniFile(path()).readText("START", "CountStart", QString()), QStringLiteral("3"));
    }

    // release discards the held change, so the commit after it has nothing left to write. The read
    // that follows goes back to the file and gives the old value.
    void releaseDropsHeldWrites()
    {
        put("[START]\r\nCountStart=1\r\n");
        IniFile ini(path());
        ini.holdWrites();
        ini.writeText("START", "CountStart", "2");
        ini.release();
        ini.commit();
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\n"));
        QCOMPARE(ini.readText("START", "CountStart", QString()), QStringLiteral("1"));
    }

    // With the file read-only, commit throws and neither of the two held writes reaches the file:
    // no partial update.
    void refusedCommitLeavesTheFile()
    {
        put("[START]\r\nCountStart=1\r\n");
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
        IniFile ini(path());
        ini.holdWrites();
        ini.writeText("START", "CountStart", "2");
        ini.writeText("START", "LastDate", "x");
        try {
            ini.commit();
            QFAIL("the commit was not refused");
        } catch (const sorvane::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + ini.path());
        }
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\n"));
    }

    // The content is read once and kept. A change on the disk stays unseen until release, after
    // which the next read loads the file again.
    void releaseReadsTheFileAgain()
    {
        put("[START]\nCountStart=1\n");
        IniFile ini(path());
        QCOMPARE(ini.readInteger("START", "CountStart", 0), 1);
        put("[START]\nCountStart=2\n");
        QCOMPARE(ini.readInteger("START", "CountStart", 0), 1);
        ini.release();
        QCOMPARE(ini.readInteger("START", "CountStart", 0), 2);
    }

    // Values that look like file syntax: blanks at the ends, quotes, '=', ';', a bracketed section
    // name and the empty text. Each must be written so that it reads back unchanged.
    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "/home/user/Словарь.db";
        QTest::newRow("blanks at the ends") << "  two  ";
        QTest::newRow("enclosing quotes") << "\"quoted\"";
        QTest::newRow("single quotes") << "'x'";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("equals and semicolon") << "a=b;c";
        QTest::newRow("brackets") << "[MAIN]";
        QTest::newRow("empty") << "";
    }
    // FontName is written after WT, so a WT value that spilled into the next line or made a
    // section would show up here.
    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        IniFile ini(path());
        ini.writeText("TABLE", "WT", value);
        ini.writeText("TABLE", "FontName", "after");
        IniFile reader(path());
        QCOMPARE(reader.readText("TABLE", "WT", "<default>"), value);
        QCOMPARE(reader.readText("TABLE", "FontName", "<default>"), QStringLiteral("after"));
    }

    // The file stays in Windows-1251 while every text fits it. One text outside it turns the whole
    // file into UTF-8 with a byte order mark, and the Cyrillic value already stored is rewritten
    // in UTF-8 too.
    void textsOutsideWindows1251GoToUtf8WithMark()
    {
        const QString dictionary = QStringLiteral("/home/user/Wörterbuch/ß.xml");
        IniFile ini(path());
        ini.writeText("TABLE", "FontName", "Шрифт");
        // Windows-1251 bytes, one per letter, with no mark in front.
        QCOMPARE(content(), QByteArray("[TABLE]\r\nFontName=\xD8\xF0\xE8\xF4\xF2\r\n"));
        ini.writeText("TABLE", "WT", dictionary);
        QCOMPARE(content(), QByteArray("\xEF\xBB\xBF[TABLE]\r\nFontName=Шрифт\r\n"
                                       "WT=/home/user/Wörterbuch/ß.xml\r\n"));
        IniFile reader(path());
        QCOMPARE(reader.readText("TABLE", "WT", QString()), dictionary);
        QCOMPARE(reader.readText("TABLE", "FontName", QString()), QStringLiteral("Шрифт"));
        // Once the text fits again, the file goes back to Windows-1251.
        reader.writeText("TABLE", "WT", "/tmp/a.db");
        // Only the start is compared: the file now begins with the section line, not with the
        // mark.
        QCOMPARE(content().left(9), QByteArray("[TABLE]\r\n"));
    }

    // A value holding a line break would add a line of its own, here a second CountStart. The
    // write is refused, and the file keeps its bytes.
    void lineBreakInValueIsRefused()
    {
        put("[START]\r\nCountStart=1\r\n");
        IniFile ini(path());
        try {
            ini.writeText("TABLE", "WT", "a\nCountStart=5");
            QFAIL("the write was not refused");
        } catch (const sorvane::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + path());
        }
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\n"));
    }

    // The refusal is checked twice: after one failed write the same IniFile reports the next one
    // the same way, and the file is never touched.
    void readOnlyFileRefusesWrites()
    {
        put("[START]\r\nCountStart=1\r\n");
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
        IniFile ini(path());
        expectRefusal(ini, "CountStart");
        expectRefusal(ini, "CountStart");
        QCOMPARE(content(), QByteArray("[START]\r\nCountStart=1\r\n"));
    }

    void unwritablePlaceRefusesWrites()
    {
        // Below a plain file nothing can be created, whoever runs the test.
        put("[START]\r\n");
        // The path lies below CFG.ini, which is a plain file, so no directory of that name can
        // exist. Reads give defaults, and the write is refused without touching the blocking file.
        IniFile ini(path() + QStringLiteral("/CFG.ini"));
        QCOMPARE(ini.readInteger("START", "CountStart", 5), 5);
        expectRefusal(ini, "CountStart");
        QCOMPARE(content(), QByteArray("[START]\r\n"));
    }

    // Only a regular file is read: in its place a directory has nothing to read, a FIFO
    // would wait for a writer and a device would give bytes without end. Each gives the
    // defaults at once and is never replaced.
    void whatIsNoRegularFileIsNeitherReadNorOverwritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("directory") << "directory";
        QTest::newRow("FIFO") << "FIFO";
        // A symbolic link whose target is a device, not a regular file.
        QTest::newRow("link to /dev/zero") << "device";
    }
    // Each kind is made at the file's path. Reads must give the defaults at once, and the write
    // must be refused. Comparing the QFileInfo taken before and after shows that nothing was
    // replaced by a regular file.
    void whatIsNoRegularFileIsNeitherReadNorOverwritten()
    {
        QFETCH(QString, kind);
        // mkfifo takes the name in the file system's encoding.
        const QByteArray native = QFile::encodeName(path());
        if (kind == u"directory")
            QVERIFY(QDir().mkpath(path()));
        else if (kind == u"FIFO")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path()));
        const QFileInfo before(path());
        IniFile ini(path());
        QCOMPARE(ini.readText("START", "CountStart", "d"), QStringLiteral("d"));
        QCOMPARE(ini.readInteger("TABLE", "FontSize", 10), 10);
        expectRefusal(ini, "CountStart");
        const QFileInfo after(path());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isFile(), before.isFile());
    }

    // Two keys are written, then the file is swapped for a directory, and the third write is
    // refused. rmdir succeeds only on an empty directory, so it also shows that the refused write
    // put nothing inside it.
    void refusalKeepsEarlierKeys()
    {
        IniFile ini(path());
        ini.writeText("START", "CountStart", "1");
        ini.writeText("START", "LastDate", "x");
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkpath(path()));
        expectRefusal(ini, "LastTime");
        QVERIFY(QDir().rmdir(path()));
        QVERIFY(!QFile::exists(path()));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
