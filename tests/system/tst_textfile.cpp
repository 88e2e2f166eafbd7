/*
 * Checks the text and file layer. Windows1251 encodes and reports whether a text fits, and
 * TextFile chooses between Windows-1251 and UTF-8 with a byte order mark and reads either back.
 * AtomicFile replaces a file so that the old content stays whole when anything fails, and
 * FileError builds its messages from a path and a system text. The file tests run in temporary
 * directories and restore any permission they take away.
 */
#include "common/FileSizeLimit.h"
#include "system/AtomicFile.h"
#include "system/FileError.h"
#include "system/TextFile.h"
#include "system/Windows1251.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <optional>
#include <unistd.h>

using namespace sorvane;
using sorvane::test::FileSizeLimit;

namespace {

// A file that is missing or cannot be read compares as empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    // Rows that do not fit carry empty bytes, which are never compared. A lone surrogate is no
    // character at all, so it does not fit either.
    void windows1251_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fits");
        QTest::newRow("ASCII") << "CFG.ini" << QByteArray("CFG.ini") << true;
        QTest::newRow("Cyrillic") << "Отчёт" << QByteArray("\xCE\xF2\xF7\xB8\xF2") << true;
        QTest::newRow("Ё, №, euro") << "Ё№€" << QByteArray("\xA8\xB9\x88") << true;
        QTest::newRow("empty") << "" << QByteArray() << true;
        QTest::newRow("umlaut") << "Wörterbuch" << QByteArray() << false;
        QTest::newRow("sharp s") << "ß" << QByteArray() << false;
        QTest::newRow("outside the basic plane") << "😀" << QByteArray() << false;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray() << false;
    }
    void windows1251()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fits);
        // encode gives no value as soon as a character has no Windows-1251 byte, and fits must
        // give the same answer.
        const auto encoded = Windows1251::encode(text);
        QCOMPARE(encoded.has_value(), fits);
        QCOMPARE(Windows1251::fits(text), fits);
        if (fits) {
            QCOMPARE(*encoded, bytes);
            QCOMPARE(Windows1251::decode(bytes), text);
        }
    }

    // One character outside Windows-1251 sends the whole text to UTF-8, as the mixed row shows:
    // its Cyrillic letter is written in UTF-8 too.
    void encodeChoosesTheEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("fits Windows-1251") << "Слово" << QByteArray("\xD1\xEB\xEE\xE2\xEE");
        QTest::newRow("UTF-8 with mark")
            << "Wörterbuch/ß.xml" << QByteArray("\xEF\xBB\xBFW\xC3\xB6rterbuch/\xC3\x9F.xml");
        QTest::newRow("mixed: the whole text in UTF-8")
            << "Ä Я" << QByteArray("\xEF\xBB\xBF\xC3\x84 \xD0\xAF");
    }
    void encodeChoosesTheEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextFile::encode(text), bytes);
        QCOMPARE(TextFile::decode(bytes), text);
    }

    // A mark decides; without one, valid UTF-8 is UTF-8 and anything else Windows-1251.
    void decodeTellsTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 without mark: a German path")
            << QByteArray("WT=/home/j\xC3\xBCrgen/W\xC3\xB6rter/w.xml")
            << "WT=/home/jürgen/Wörter/w.xml";
        QTest::newRow("UTF-8 without mark: a Russian path")
            << QByteArray("WT=~/\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD0\xB8/w.db")
            << "WT=~/Словари/w.db";
        QTest::newRow("Windows-1251 without mark")
            << QByteArray("WT=~/\xD1\xEB\xEE\xE2\xE0\xF0\xE8/w.db") << "WT=~/Словари/w.db";
        // The lead byte has no continuation byte, so the bytes are not valid UTF-8 and each one is
        // read as Windows-1251.
        QTest::newRow("a UTF-8 sequence cut short is Windows-1251") << QByteArray("a\xC3") << "aГ";
        QTest::newRow("ASCII") << QByteArray("FontSize=10") << "FontSize=10";
        // A mark with nothing after it gives the empty text.
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << "";
        // A UTF-16 little-endian mark is honoured as well; the explicit length keeps the zero byte
        // inside the array.
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE\x41\x00", 4) << "A";
    }
    void decodeTellsTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextFile::decode(bytes), text);
    }

    // TextFile::write replaces an existing, longer file completely and keeps its permissions. Only
    // one file remains in the directory, so no temporary file is left beside it.
    void writeReplacesTheFileAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Отчёт.txt"));
        putFile(path, "old content that is longer than the new one");
        const auto permissions =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));
        TextFile::write(path, QStringLiteral("Я"));
        QCOMPARE(contentOf(path), QByteArray("\xDF"));
        QCOMPARE(QFile::permissions(path) & ~QFileDevice::Permissions(0x0F00), permissions);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The message starts with the quoted path and carries a system text after it, with no full
    // stop at the end; error.path() gives the path as it was written. The blocking file keeps its
    // content.
    void refusedWriteRaisesCannotCreate()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        putFile(blocker, "x");
        // A path below a plain file cannot be created by anyone, root included.
        const QString path = blocker + QStringLiteral("/Отчёт.txt");
        try {
            TextFile::write(path, QStringLiteral("text"));
            QFAIL("the write was not refused");
        } catch (const FileError &error) {
            const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(path);
            QVERIFY2(error.message().startsWith(prefix), qPrintable(error.message()));
            QVERIFY(error.message().size() > prefix.size());
            QVERIFY(!error.message().endsWith(u'.'));
            QCOMPARE(error.path(), path);
        }
        QCOMPARE(contentOf(blocker), QByteArray("x"));
    }

    // AtomicFile::write reports failure by returning false and filling systemText. In the
    // read-only directory the replacement is refused, and the old content stays.
    void readOnlyDirectoryKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("CFG.ini"));
        putFile(path, "[START]\r\nCountStart=3\r\n");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString systemText;
        const bool written = AtomicFile::write(path, "replaced", &systemText);
        // Permissions are restored before the checks, because a failing QVERIFY returns at once
        // and would skip the restore.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QVERIFY(!written);
        QVERIFY(!systemText.isEmpty());
        QCOMPARE(contentOf(path), QByteArray("[START]\r\nCountStart=3\r\n"));
    }

    // replace calls safetyCopy, which writes the copy in another directory and only then emplaces
    // a FileSizeLimit, so the limit strikes after the copy exists. The directory is read-only
    // throughout.
    void fullDiskAfterTheCopyLeavesTheOldFileWhole()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString path = dir.filePath(QStringLiteral("words.db"));
        putFile(path, "old");
        const QByteArray bytes(4096, 'n');
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The guard gives write permission back on every way out of the test, including a failed
        // QVERIFY or QFAIL.
        const auto reopen = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        });
        // The disk fills up right after the copy was written: the new size is reserved before
        // the first byte is overwritten, so the rewrite is refused with the old file whole.
        std::optional<FileSizeLimit> full;
        const QString copy = elsewhere.filePath(QStringLiteral("copy"));
        const auto safetyCopy = [&] {
            putFile(copy, bytes);
            full.emplace(1000);
            return copy;
        };
        try {
            AtomicFile::replace(path, bytes, safetyCopy);
            QFAIL("the write did not fail");
        } catch (const FileError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Cannot create file \"%1\". File too large").arg(path));
        }
        // The limit is lifted before the checks, so that reading the file and the second replace
        // are not refused.
        full.reset();
        QCOMPARE(contentOf(path), QByteArray("old"));
        // Even when it fails, replace removes the safety copy and leaves nothing else in its
        // directory.
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // With room again, the file is written whole and the copy is gone.
        AtomicFile::replace(path, bytes, [&] {
            putFile(copy, bytes);
            return copy;
        });
        QCOMPARE(contentOf(path), bytes);
        QVERIFY(!QFile::exists(copy));
    }

    // The system text loses its trailing line ends, blanks and full stops. With no system text,
    // the message ends at the quoted path.
    void fileErrorTexts_data()
    {
        QTest::addColumn<QString>("systemText");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("create");
        QTest::newRow("plain") << "Permission denied"
                               << "Cannot open file \"/d/a.db\". Permission denied"
                               << "Cannot create file \"/d/a.db\". Permission denied";
        QTest::newRow("trailing full stop, line end")
            << "Access is denied.\r\n"
            << "Cannot open file \"/d/a.db\". Access is denied"
            << "Cannot create file \"/d/a.db\". Access is denied";
        QTest::newRow("dots and blanks") << "Broken . . "
                                         << "Cannot open file \"/d/a.db\". Broken"
                                         << "Cannot create file \"/d/a.db\". Broken";
        QTest::newRow("no system text") << ""
                                        << "Cannot open file \"/d/a.db\""
                                        << "Cannot create file \"/d/a.db\"";
    }
    void fileErrorTexts()
    {
        QFETCH(QString, systemText);
        const QString path = QStringLiteral("/d/a.db");
        QTEST(FileError::cannotOpen(path, systemText).message(), "open");
        QTEST(FileError::cannotCreate(path, systemText).message(), "create");
    }

    // A relative path is made absolute against the current directory.
    void fileErrorNamesTheFullPath()
    {
        const FileError error = FileError::cannotOpen(QStringLiteral("a.db"), QString());
        QCOMPARE(error.path(), QDir::current().absoluteFilePath(QStringLiteral("a.db")));
    }

    // Expects the standard English texts for these two errno values.
    void systemTextOfErrno()
    {
        QCOMPARE(FileError::systemText(ENOENT), QStringLiteral("No such file or directory"));
        QCOMPARE(FileError::systemText(EACCES), QStringLiteral("Permission denied"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
