/*
 * Checks DesktopEntry, which parses desktop entry text and turns its Exec key into the argument
 * list for opening one file. command passes each entry from command_data to parse and compares
 * commandFor(kFile) with the expected list, where an empty list stands for an invalid entry or one
 * with no usable command. foundInTheApplicationsDirectories writes an entry into a temporary
 * XDG_DATA_HOME and looks it up by file name with find.
 */
#include "widgets/DesktopEntry.h"

#include <QTemporaryDir>
#include <QtTest>

using sorvane::DesktopEntry;

namespace {

// Spaces and non-ASCII letters in the path show that the file is passed as one argument, unquoted
// and unsplit.
const QString kFile = QStringLiteral("/home/jürgen/Мои файлы/Отчёт.txt");

// Name and Icon give what %c and %i expand to; more is appended within the same [Desktop Entry]
// group.
QByteArray entryWith(const QByteArray &exec, const QByteArray &more = QByteArray())
{
    return "[Desktop Entry]\nType=Application\nName=Text Editor\nIcon=editor\nExec=" + exec + "\n" +
           more;
}

} // namespace

// The command a desktop entry gives for opening a file with its program.
class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void command_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("expected"); // empty: the entry gives no command
        QTest::newRow("files") << entryWith("mousepad %F") << QStringList{"mousepad", kFile};
        QTest::newRow("one file") << entryWith("edit --new %f")
                                  << QStringList{"edit", "--new", kFile};
        QTest::newRow("addresses") << entryWith("gedit %U") << QStringList{"gedit", kFile};
        QTest::newRow("no field code: the file at the end")
            << entryWith("leafpad") << QStringList{"leafpad", kFile};
        QTest::newRow("blanks between words")
            << entryWith("  ed   %f  ") << QStringList{"ed", kFile};
        QTest::newRow("quoted program path")
            << entryWith("\"/opt/My Editor/edit\" %f") << QStringList{"/opt/My Editor/edit", kFile};
        // Two escape levels apply: the string unescaping turns \\" into \", then the quoting rule
        // turns \" into ", so the quoted argument becomes echo "$1" `x`.
        QTest::newRow("escapes inside quotes") << entryWith(R"(sh -c "echo \\"\\$1\\" \\`x\\`" %f)")
                                               << QStringList{"sh", "-c", "echo \"$1\" `x`", kFile};
        QTest::newRow("icon and name")
            << entryWith("kate %i --title=%c %u")
            << QStringList{"kate", "--icon", "editor", "--title=Text Editor", kFile};
        // %% gives a literal percent sign and %k is dropped, leaving only the file from %f.
        QTest::newRow("percent sign and dropped codes")
            << entryWith("zoom --scale=100%% %k %f") << QStringList{"zoom", "--scale=100%", kFile};
        QTest::newRow("value escapes")
            << entryWith("\"my\\sedit\" %f") << QStringList{"my edit", kFile};
        QTest::newRow("in a terminal") << entryWith("vim %F", "Terminal=true\n")
                                       << QStringList{"x-terminal-emulator", "-e", "vim", kFile};
        QTest::newRow("quote not closed") << entryWith("\"edit %f") << QStringList();
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=x\n") << QStringList();
        QTest::newRow("Exec of another group")
            << QByteArray("[Desktop Entry]\nName=x\n[Desktop Action new]\nExec=other %f\n")
            << QStringList();
        QTest::newRow("localized keys and comments are not Exec")
            << entryWith("ed %f", "# Exec=wrong\nName[de]=Texteditor\n")
            << QStringList{"ed", kFile};
    }
    void command()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, expected);
        // A command is asked for only when parse reports the entry valid; otherwise the result is
        // an empty list.
        const DesktopEntry parsed = DesktopEntry::parse(entry);
        QCOMPARE(parsed.isValid() ? parsed.commandFor(kFile) : QStringList(), expected);
    }

    void foundInTheApplicationsDirectories()
    {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("applications")));
        QFile file(data.filePath(QStringLiteral("applications/test-editor.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entryWith("test-editor %f"));
        file.close();
        // The variable stays set for the rest of the process; find looks in its applications
        // subdirectory.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        QCOMPARE(DesktopEntry::find(QStringLiteral("test-editor.desktop")).commandFor(kFile),
                 QStringList({"test-editor", kFile}));
        QVERIFY(!DesktopEntry::find(QStringLiteral("missing.desktop")).isValid());
        QVERIFY(!DesktopEntry::find(QString()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
