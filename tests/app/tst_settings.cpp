/*
 * Tests how the program reads, mends and writes its settings file, counts its starts, reports its
 * last run and record count, and shows its About box. Each test builds a SorvaneFixture and may
 * seed the settings text with writeSettings or writeFile. It then starts a window and checks the
 * window's state or the message a command shows. Closing the window is what writes the file, which
 * readSettings returns for checking with keysOf and valueOf. Message boxes are caught through
 * captureNextMessage, which is called before the action that shows the box.
 */
#include "SorvaneFixture.h"

#include "app/AboutBox.h"
#include "system/FontRules.h"
#include "widgets/DBGrid.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/GridFont.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Sections and keys in the exact order a first run writes them. keysOf keeps sections with their
// brackets, so the two lists compare entry by entry.
const QStringList kKeyOrder = {
    QStringLiteral("[START]"),      QStringLiteral("CountStart"),  QStringLiteral("LastDate"),
    QStringLiteral("LastTime"),     QStringLiteral("[TABLE]"),     QStringLiteral("WT"),
    QStringLiteral("FontColor"),    QStringLiteral("FontName"),    QStringLiteral("TableColor"),
    QStringLiteral("FontSize"),     QStringLiteral("FontCharset"), QStringLiteral("TFontColor"),
    QStringLiteral("TFontName"),    QStringLiteral("FColor"),      QStringLiteral("TFontSize"),
    QStringLiteral("TFontCharset"), QStringLiteral("[MAIN]"),      QStringLiteral("FormWidth"),
    QStringLiteral("FormHeight"),   QStringLiteral("FormTop"),     QStringLiteral("FormLeft")};

// The key (or section) of each non-empty line of a settings text.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    // Lines are split on CR LF only, so text with bare LF line ends comes out as one line, and
    // empty lines are dropped. A line starting with a bracket is kept whole as a section name. Any
    // other line gives the text before its first '=', or the whole line when it has none.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        keys << (line.startsWith(QLatin1Char('[')) ? line : line.section(QLatin1Char('='), 0, 0));
    return keys;
}

// Returns everything after the first '=' of the first line whose key matches, in any section, so a
// value may itself hold '='. A key with nothing after '=' gives an empty string, and an absent key
// gives the <missing> marker, so the two cases can be told apart.
QString valueOf(const QString &text, const QString &key)
{
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.section(QLatin1Char('='), 0, 0) == key)
            return line.section(QLatin1Char('='), 1);
    }
    return QStringLiteral("<missing>");
}

// Triggers a menu command and returns the text of the message box it shows.
QString messageOf(QAction *action)
{
    // The capture is armed before the trigger because the box may be shown while trigger() is
    // still running.
    auto shown = captureNextMessage();
    action->trigger();
    // Polls at most 300 times, 10 ms apart (about three seconds), while the capture still holds
    // the <no box> marker. On timeout that marker is returned, so the caller's comparison fails
    // and shows it.
    for (int wait = 0; wait < 300 && *shown == QStringLiteral("<no box>"); ++wait)
        QTest::qWait(10);
    return *shown;
}

} // namespace

// The settings file, the usage statistics and the information commands.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // The typefaces as the program registers them, so that texts measure as they show.
    void initTestCase() { FontSubstitutes::install(); }

    // With no settings file, one start and close writes every key in kKeyOrder. It writes a start
    // count of 1, the same fixed start moment that lastRun expects when nothing is stored, an
    // empty WT, and the designed fonts, colours and window size.
    void aFirstRunWritesAllKeysInOrder()
    {
        SorvaneFixture fixture;
        {
            // The window lives only in this scope, so it is closed and released before the file is
            // read.
            auto window = fixture.start();
            window->close();
        }
        const QString text = fixture.readSettings();
        QCOMPARE(keysOf(text), kKeyOrder);
        QCOMPARE(valueOf(text, QStringLiteral("CountStart")), QStringLiteral("1"));
        QCOMPARE(valueOf(text, QStringLiteral("LastDate")), QStringLiteral("11.12.2026"));
        QCOMPARE(valueOf(text, QStringLiteral("LastTime")), QStringLiteral("10:30:15"));
        QCOMPARE(valueOf(text, QStringLiteral("WT")), QString());
        QCOMPARE(valueOf(text, QStringLiteral("FontColor")), QStringLiteral("0"));
        QCOMPARE(valueOf(text, QStringLiteral("FontName")), QStringLiteral("Courier New"));
        QCOMPARE(valueOf(text, QStringLiteral("TableColor")), QStringLiteral("16777215"));
        QCOMPARE(valueOf(text, QStringLiteral("FontSize")), QStringLiteral("10"));
        QCOMPARE(valueOf(text, QStringLiteral("FontCharset")), QStringLiteral("204"));
        QCOMPARE(valueOf(text, QStringLiteral("TFontColor")), QStringLiteral("16777215"));
        QCOMPARE(valueOf(text, QStringLiteral("TFontName")), QStringLiteral("Bookman Old Style"));
        QCOMPARE(valueOf(text, QStringLiteral("FColor")), QStringLiteral("0"));
        QCOMPARE(valueOf(text, QStringLiteral("TFontSize")), QStringLiteral("14"));
        QCOMPARE(valueOf(text, QStringLiteral("TFontCharset")), QStringLiteral("204"));
        QCOMPARE(valueOf(text, QStringLiteral("FormWidth")), QStringLiteral("721"));
        QCOMPARE(valueOf(text, QStringLiteral("FormHeight")), QStringLiteral("566"));
    }

    // Each row gives the stored CountStart text, the count the message shows and the value written
    // at close. A 0x prefix reads as hexadecimal, so 0x10 shows 16 and writes 17. Text with
    // trailing junk reads as 0 and writes 1. The largest 32-bit int is shown as it is, and the
    // increment wraps to the smallest.
    void countStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "5"
                               << "5"
                               << "6";
        QTest::newRow("hex") << "0x10"
                             << "16"
                             << "17";
        QTest::newRow("unreadable") << "12abc"
                                    << "0"
                                    << "1";
        QTest::newRow("wraps") << "2147483647"
                               << "2147483647"
                               << "-2147483648";
    }
    // The message shows the count as read, not yet incremented, and a second trigger gives the
    // same text. The incremented count reaches the file only when the window closes.
    void countStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        SorvaneFixture fixture;
        // Only the [START] section is seeded; every other key takes its designed value.
        fixture.writeSettings(QStringLiteral("[START]\r\nCountStart=%1\r\n").arg(stored));
        {
            auto window = fixture.start();
            QCOMPARE(messageOf(window->N10), QStringLiteral("Количество запусков равно ") + shown);
            // The same text every time within a run.
            QCOMPARE(messageOf(window->N10), QStringLiteral("Количество запусков равно ") + shown);
            window->close();
        }
        QCOMPARE(valueOf(fixture.readSettings(), QStringLiteral("CountStart")), written);
    }

    // A stored time is shown with two digits per field, so 7:05:09 becomes 07:05:09. With no
    // stored values, or values that do not parse, the message shows the moment of the current
    // start instead.
    void lastRun_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored") << "LastDate=03.04.2025\r\nLastTime=7:05:09"
                                << "Последний запуск программы был 03.04.2025 в 07:05:09";
        QTest::newRow("none: this start") << ""
                                          << "Последний запуск программы был 11.12.2026 в 10:30:15";
        QTest::newRow("unreadable under these settings: this start")
            << "LastDate=4/3/2025\r\nLastTime=25:00"
            << "Последний запуск программы был 11.12.2026 в 10:30:15";
    }
    void lastRun()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SorvaneFixture fixture;
        // An empty row still writes a bare [START] section.
        fixture.writeSettings(QStringLiteral("[START]\r\n") + stored + QStringLiteral("\r\n"));
        auto window = fixture.start();
        // The window is never closed here, so nothing is written back.
        QCOMPARE(messageOf(window->N9), shown);
    }

    // Before any dictionary is open, the command shows the table's closed-dataset error as its
    // message. Once a two-entry dictionary is opened, it reports 2.
    void recordCountCommand()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QCOMPARE(messageOf(window->N3),
                 QStringLiteral("Table1: Cannot perform this operation on a closed dataset."));
        const QString path = fixture.writeDictionary(QStringLiteral("w.db"),
                                                     {{QStringLiteral("Ab"), QStringLiteral("а")},
                                                      {QStringLiteral("Cd"), QStringLiteral("б")}});
        window->Table1->setFileName(path);
        window->Table1->open();
        QCOMPARE(messageOf(window->N3), QStringLiteral("Количество слов и выражений равно 2"));
    }

    // A dictionary path with non-ASCII characters, a font, a charset, colours, an empty title font
    // name and a window size are all applied on start. FontSize 12 gives a pixel size of 16.
    // Charset 460 is replaced by 204 in the grid and in the written file. The empty TFontName
    // falls back to the designed title font, which is also written back.
    void aRestartAppliesLooksSizeAndDictionary()
    {
        SorvaneFixture fixture;
        const QString path =
            fixture.writeDictionary(QStringLiteral("Wörterbuch ß.xml"),
                                    {{QStringLiteral("Straße"), QStringLiteral("улица")}});
        fixture.writeSettings(
            QStringLiteral("[TABLE]\r\nWT=%1\r\nFontName=Arial\r\nFontSize=12\r\n"
                           "FontCharset=460\r\nTableColor=255\r\nFColor=-16777208\r\n"
                           "TFontName=\r\n[MAIN]\r\nFormWidth=800\r\n"
                           "FormHeight=600\r\n")
                .arg(path));
        {
            auto window = fixture.start();
            // The dictionary named by WT is opened during start, with no further call.
            QVERIFY(window->Table1->active());
            QCOMPARE(window->size(), QSize(800, 600));
            QCOMPARE(window->DBGrid1->gridFont().font.family(), QStringLiteral("Arial"));
            QCOMPARE(window->DBGrid1->gridFont().font.pixelSize(), 16);
            QCOMPARE(window->DBGrid1->gridFont().charset, 204);
            QCOMPARE(window->DBGrid1->colorValue(), 255);
            QCOMPARE(window->DBGrid1->fixedColorValue(), -16777208);
            QCOMPARE(window->DBGrid1->titleGridFont().font.family(),
                     QStringLiteral("Bookman Old Style"));
            window->close();
        }
        const QString text = fixture.readSettings();
        QCOMPARE(valueOf(text, QStringLiteral("WT")), path);
        QCOMPARE(valueOf(text, QStringLiteral("FontCharset")), QStringLiteral("204"));
        QCOMPARE(valueOf(text, QStringLiteral("TFontName")), QStringLiteral("Bookman Old Style"));
        QCOMPARE(valueOf(text, QStringLiteral("FontSize")), QStringLiteral("12"));
        QCOMPARE(valueOf(text, QStringLiteral("FormWidth")), QStringLiteral("800"));
    }

    // A settings file without a byte-order mark, as a setup script or an editor writes it,
    // is UTF-8 when it is valid UTF-8: the remembered path is not mangled.
    void settingsInUtf8WithoutMarkOpenTheirDictionary_data()
    {
        // The folder holds non-ASCII characters, so a wrong guess of the file's encoding would
        // change the path and the open would fail.
        QTest::addColumn<QString>("folder");
        QTest::newRow("German") << "home/jürgen/Wörter";
        QTest::newRow("Russian") << "Словари";
    }
    void settingsInUtf8WithoutMarkOpenTheirDictionary()
    {
        QFETCH(QString, folder);
        SorvaneFixture fixture;
        // The folder is created under the fixture's directory before the dictionary is written
        // into it.
        QVERIFY(QDir().mkpath(fixture.path(folder)));
        const QString path =
            fixture.writeDictionary(folder + QStringLiteral("/Wörterbuch.xml"),
                                    {{QStringLiteral("Straße"), QStringLiteral("улица")}});
        // Unlike writeSettings, this writes the path as raw UTF-8 bytes with no byte-order mark,
        // so the program must recognise the encoding on its own.
        writeFile(fixture.settingsPath(), "[TABLE]\r\nWT=" + path.toUtf8() + "\r\n");
        {
            auto window = fixture.start();
            QVERIFY(window->Table1->active());
            QCOMPARE(window->Table1->fileName(), path);
            window->close();
        }
        // Writing back keeps the same path, so the characters survive the round trip.
        QCOMPARE(valueOf(fixture.readSettings(), QStringLiteral("WT")), path);
    }

    // A font size the grid cannot be drawn with is mended as it is read, and the mended size
    // is what every later close writes: it never drifts.
    void anUnusableFontSizeIsMended_data()
    {
        QTest::addColumn<QString>("stored");
        // Sizes above 999 are clamped to 999 for both fonts. Zero and negatives are not clamped.
        // Instead they leave each font at its designed size, 10 for the grid and 14 for the title.
        QTest::addColumn<int>("points"); // of both fonts, read and written
        QTest::addColumn<int>("titlePoints");
        QTest::newRow("usable") << "20" << 20 << 20;
        QTest::newRow("the largest") << "999" << 999 << 999;
        QTest::newRow("one beyond") << "1000" << 999 << 999;
        QTest::newRow("the largest integer") << "2147483647" << 999 << 999;
        QTest::newRow("zero keeps the designed size") << "0" << 10 << 14;
        QTest::newRow("negative keeps the designed size") << "-2147483648" << 10 << 14;
    }
    void anUnusableFontSizeIsMended()
    {
        QFETCH(QString, stored);
        QFETCH(int, points);
        QFETCH(int, titlePoints);
        SorvaneFixture fixture;
        fixture.writeSettings(
            QStringLiteral("[TABLE]\r\nFontSize=%1\r\nTFontSize=%1\r\n").arg(stored));
        // The second run starts from the file the first one wrote, which shows that the mended
        // size stays put.
        for (int run = 0; run < 2; ++run) {
            auto window = fixture.start();
            // Compared through FontRules::pixelsFromPoints, so the check holds whatever that
            // conversion gives.
            QCOMPARE(window->DBGrid1->gridFont().font.pixelSize(),
                     FontRules::pixelsFromPoints(points));
            QCOMPARE(window->DBGrid1->titleGridFont().font.pixelSize(),
                     FontRules::pixelsFromPoints(titlePoints));
            window->close();
            const QString text = fixture.readSettings();
            QCOMPARE(valueOf(text, QStringLiteral("FontSize")), QString::number(points));
            QCOMPARE(valueOf(text, QStringLiteral("TFontSize")), QString::number(titlePoints));
        }
    }

    // A stored size that the screen cannot show, or no size at all, is mended to the nearest
    // size between the designed 721 × 566 and the screen's available area, and written back.
    void anUnusableWindowSizeIsMended_data()
    {
        // Expectations depend on the primary screen's available area, read when the data is built.
        // The designed 721 × 566 is capped by that area.
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        const int designedWidth = qMin(721, area.width());
        const int designedHeight = qMin(566, area.height());
        QTest::addColumn<QString>("stored"); // FormWidth, FormHeight
        QTest::addColumn<QSize>("expected");
        QTest::newRow("a size that fits is kept") << "750,500" << QSize(750, 500);
        QTest::newRow("a small size that fits is kept") << "721,400" << QSize(721, 400);
        // An empty expected size: the smallest the window can be.
        QTest::newRow("smaller than the window can be") << "400,300" << QSize();
        QTest::newRow("the whole area is kept")
            << QStringLiteral("%1,%2").arg(area.width()).arg(area.height()) << area;
        // Only the dimension that overflows is clamped to the area; the other is kept.
        QTest::newRow("too wide") << "100000,500" << QSize(area.width(), 500);
        QTest::newRow("too high") << "750,100000" << QSize(750, area.height());
        QTest::newRow("one pixel beyond")
            << QStringLiteral("%1,%2").arg(area.width() + 1).arg(area.height() + 1) << area;
        // Zero or negative sizes fall back to the designed size, capped by the screen.
        QTest::newRow("zero") << "0,0" << QSize(designedWidth, designedHeight);
        QTest::newRow("negative") << "-5,-2147483648" << QSize(designedWidth, designedHeight);
    }
    void anUnusableWindowSizeIsMended()
    {
        QFETCH(QString, stored);
        QFETCH(QSize, expected);
        SorvaneFixture fixture;
        // stored holds "width,height", and section splits it at the comma into the two keys.
        fixture.writeSettings(QStringLiteral("[MAIN]\r\nFormWidth=%1\r\nFormHeight=%2\r\n")
                                  .arg(stored.section(QLatin1Char(','), 0, 0),
                                       stored.section(QLatin1Char(','), 1, 1)));
        {
            auto window = fixture.start();
            // An empty expected size stands for the window's minimum size, read from the started
            // window.
            if (expected.isEmpty())
                expected = window->minimumSize();
            QCOMPARE(window->size(), expected);
            // The grid stays visible at the mended size.
            QVERIFY(window->DBGrid1->isVisible());
            window->close();
        }
        const QString text = fixture.readSettings();
        QCOMPARE(valueOf(text, QStringLiteral("FormWidth")), QString::number(expected.width()));
        QCOMPARE(valueOf(text, QStringLiteral("FormHeight")), QString::number(expected.height()));
    }

    // A refused write shows "Unable to write to <path>." and leaves the window open. The second
    // attempt shows that a later close is refused the same way.
    void aRefusedWriteKeepsTheWindowOpenEveryTime()
    {
        SorvaneFixture fixture;
        // A directory in the place of the file: every write of it is refused.
        QVERIFY(QDir().mkpath(fixture.settingsPath()));
        auto window = fixture.start();
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A fresh capture for each attempt, since each close shows its own box.
            auto shown = captureNextMessage();
            window->close();
            // QTRY_COMPARE polls, as the box may appear after close() returns.
            QTRY_COMPARE(*shown, QStringLiteral("Unable to write to ") + fixture.settingsPath() +
                                     QLatin1Char('.'));
            QVERIFY(window->isVisible());
        }
    }

    // With the file read-only, close is refused, and the file keeps its seeded text with the count
    // not incremented. Once write permission is restored, a second close succeeds and hides the
    // window.
    void aReadOnlySettingsFileKeepsTheWindowOpen()
    {
        SorvaneFixture fixture;
        fixture.writeSettings(QStringLiteral("[START]\r\nCountStart=4\r\n"));
        QVERIFY(QFile::setPermissions(fixture.settingsPath(), QFileDevice::ReadOwner));
        auto window = fixture.start();
        auto shown = captureNextMessage();
        window->close();
        QTRY_COMPARE(*shown, QStringLiteral("Unable to write to ") + fixture.settingsPath() +
                                 QLatin1Char('.'));
        QVERIFY(window->isVisible());
        QCOMPARE(fixture.readSettings(), QStringLiteral("[START]\r\nCountStart=4\r\n"));
        QVERIFY(QFile::setPermissions(fixture.settingsPath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        window->close();
        QVERIFY(!window->isVisible());
    }

    // The box opens modeless. Clicking the address label and then Label7 asks the fixture's shell
    // to open a mailto link and the site, in that order. OK only hides the box, so reopening it
    // keeps the position it was moved to.
    void aboutBox()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        TAboutBox about(window.get());
        window->setAboutBox(&about);
        window->N2->trigger();
        QVERIFY(about.isVisible());
        QVERIFY(!about.isModal());
        QCOMPARE(about.windowTitle(), QStringLiteral("О..."));
        QCOMPARE(about.ProductName->text(), QStringLiteral("Vimbor 1.0"));
        QCOMPARE(about.Label5->text(), QStringLiteral("30.12.2002"));
        QCOMPARE(about.Label6->text(), TAboutBox::kEmail);
        QTest::mouseClick(about.Label6, Qt::LeftButton);
        QTest::mouseClick(about.Label7, Qt::LeftButton);
        QCOMPARE(fixture.shell.opened,
                 QStringList({QStringLiteral("mailto:") + TAboutBox::kEmail, TAboutBox::kWebSite}));
        // The box is moved by a known offset so that reopening can be checked against a position
        // other than its first one.
        about.move(about.pos() + QPoint(30, 20));
        const QPoint moved = about.pos();
        about.OKButton->click();
        QVERIFY(!about.isVisible());
        window->N2->trigger();
        QVERIFY(about.isVisible());
        QCOMPARE(about.pos(), moved);
    }

    // Every text of the About box stands whole inside the panel's bevel, the e-mail address
    // too; the bevel is lowered outside and raised inside.
    void aboutBoxTextsFitInsideTheBevelledPanel()
    {
        // The box is built and shown on its own, with no main window.
        TAboutBox about;
        about.showInFront();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QRect inside = about.Panel1->contentsRect();
        const QList<QLabel *> labels = about.Panel1->findChildren<QLabel *>();
        // Exactly nine labels are expected inside the panel, so adding or removing one changes
        // this count.
        QCOMPARE(labels.size(), 9);
        for (const QLabel *label : labels) {
            QVERIFY2(inside.contains(label->geometry()), qPrintable(label->objectName()));
            // A width of at least the size hint means no label text is clipped.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        }

        // The grab is sampled at the middle of each edge. Pixel 0 and the last pixel form the
        // outer ring, and pixel 1 and the one before the last form the inner ring, each one pixel
        // wide.
        const QImage panel = about.Panel1->grab().toImage();
        const QColor light = about.Panel1->palette().color(QPalette::Light);
        const QColor dark = about.Panel1->palette().color(QPalette::Dark);
        // Light and Dark must differ, or the ring checks below would pass whichever colour was
        // drawn where.
        QVERIFY(light != dark);
        const int middleX = panel.width() / 2;
        const int middleY = panel.height() / 2;
        const int right = panel.width() - 1;
        const int bottom = panel.height() - 1;
        // Outer ring lowered: dark at the top and left, light at the bottom and right.
        QCOMPARE(panel.pixelColor(0, middleY), dark);
        QCOMPARE(panel.pixelColor(middleX, 0), dark);
        QCOMPARE(panel.pixelColor(right, middleY), light);
        QCOMPARE(panel.pixelColor(middleX, bottom), light);
        // Inner ring raised: light at the top and left, dark at the bottom and right.
        QCOMPARE(panel.pixelColor(1, middleY), light);
        QCOMPARE(panel.pixelColor(middleX, 1), light);
        QCOMPARE(panel.pixelColor(right - 1, middleY), dark);
        QCOMPARE(panel.pixelColor(middleX, bottom - 1), dark);
    }
};

// QTEST_MAIN creates the application that the fixtures and the screen query need, then runs every
// private slot in turn.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
