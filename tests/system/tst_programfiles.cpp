/*
 * Checks where ProgramFiles puts its files: beside the executable when that directory can take
 * them, otherwise in the user's configuration directory, which QStandardPaths test mode redirects.
 * setDirectory overrides the choice until it gets an empty string, which cleanup passes after
 * every test. settingsReadPath decides which existing settings file is read when the program
 * directory is read-only.
 */
#include "system/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using sorvane::ProgramFiles;

class TestProgramFiles : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so the removals of the configuration
    // directory below touch no real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // An override left by one test would change directory() in the next.
    void cleanup() { ProgramFiles::setDirectory(QString()); }

    // Passes only where the directory holding the test executable is writable, since that is the
    // directory expected to be chosen.
    void filesGoBesideTheWritableExecutable()
    {
        const QString programDir = QCoreApplication::applicationDirPath();
        QCOMPARE(ProgramFiles::directory(), programDir);
        QCOMPARE(ProgramFiles::settingsPath(), programDir + QStringLiteral("/CFG.ini"));
        QCOMPARE(ProgramFiles::reportPath(), programDir + QStringLiteral("/Отчёт.txt"));
    }

    void overriddenDirectory()
    {
        QTemporaryDir dir;
        ProgramFiles::setDirectory(dir.path());
        QCOMPARE(ProgramFiles::settingsPath(), dir.filePath(QStringLiteral("CFG.ini")));
        ProgramFiles::setDirectory(QString());
        QCOMPARE(ProgramFiles::directory(), QCoreApplication::applicationDirPath());
    }

    // chooseDirectory falls back to the configuration directory and creates it; the isDir check
    // after removeRecursively shows that it is created.
    void unusableProgramDirectoryFallsBackToConfiguration()
    {
        QTemporaryDir dir;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir(config).removeRecursively();
        // A directory that does not exist cannot take the files, whoever runs the test.
        const QString chosen = ProgramFiles::chooseDirectory(dir.filePath(QStringLiteral("gone")));
        QCOMPARE(chosen, config);
        QVERIFY(QFileInfo(chosen).isDir());
        // An existing writable directory is taken as it is.
        QCOMPARE(ProgramFiles::chooseDirectory(dir.path()), dir.path());
        // Without write permission bits the directory is read-only, also for root.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(ProgramFiles::chooseDirectory(dir.path()), config);
        // Restores the owner's write bit before the temporary directory is removed.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void settingsBesideAnInstalledProgramAreRead_data()
    {
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("usersOwn");
        QTest::addColumn<QString>("read");
        QTest::newRow("only beside the program") << true << false << "program";
        QTest::newRow("both: the user's own wins") << true << true << "config";
        QTest::newRow("only the user's own") << false << true << "config";
        QTest::newRow("none: where they will be written") << false << false << "config";
    }

    // Settings files are placed first, then the program directory is made read-only, so the choice
    // depends only on which files exist: the user's own wins, and with none the path where
    // settings will be written is given.
    void settingsBesideAnInstalledProgramAreRead()
    {
        QFETCH(bool, besideProgram);
        QFETCH(bool, usersOwn);
        QFETCH(QString, read);
        QTemporaryDir dir;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // Every row starts from an empty configuration directory, so a file left by an earlier row
        // cannot decide the result.
        QDir(config).removeRecursively();
        QVERIFY(QDir().mkpath(config));
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        const auto put = [](const QString &path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[START]\r\n");
        };
        if (besideProgram)
            put(program + QStringLiteral("/CFG.ini"));
        if (usersOwn)
            put(config + QStringLiteral("/CFG.ini"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        const QString expected =
            (read == QStringLiteral("program") ? program : config) + QStringLiteral("/CFG.ini");
        QCOMPARE(ProgramFiles::settingsReadPath(program), expected);
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A writable program directory keeps its own, whatever the configuration holds.
        QCOMPARE(ProgramFiles::settingsReadPath(program), program + QStringLiteral("/CFG.ini"));
    }
};

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
