/*
 * Qt Test cases for the StatusBar widget, each building its own bar, alone or inside a window, and
 * checking it through its panel accessors and through the child QLabels named "panel0", "panel1"
 * and so on. They cover layout after showing, the effects of the width, alignment and text
 * setters, text fitting a 19-pixel height, not forcing a wide window, and ignoring a parent's
 * font. main creates the QApplication that the widgets need before running them.
 */
#include "widgets/StatusBar.h"

#include <QApplication>
#include <QLabel>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QtTest>

using sorvane::StatusBar;

class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void panelsAsLaidOut()
    {
        StatusBar bar;
        // addPanel returns the new panel's index, counting from 0 in the order panels are added.
        QCOMPARE(bar.addPanel(50), 0);
        QCOMPARE(bar.addPanel(50), 1);
        bar.resize(713, bar.sizeHint().height());
        bar.show();
        // Waiting for exposure lets the layout give the labels real geometry before widths and
        // positions are read.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.panelCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(bar.panelWidth(i), 50);
            QCOMPARE(bar.panelAlignment(i), Qt::AlignLeft);
            QCOMPARE(bar.panelText(i), QString());
            auto *label = bar.findChild<QLabel *>(QStringLiteral("panel%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label->width(), 50);
            QCOMPARE(label->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
        }
        // Panels sit side by side in index order without overlapping, so panel1 starts past
        // panel0's last pixel.
        QVERIFY(bar.findChild<QLabel *>(QStringLiteral("panel1"))->x() >
                bar.findChild<QLabel *>(QStringLiteral("panel0"))->geometry().right());
        QCOMPARE(bar.focusPolicy(), Qt::NoFocus);
        auto *grip = bar.findChild<QSizeGrip *>();
        QVERIFY(grip);
        // The size grip ends at the bar's right edge; geometry().right() is inclusive, hence width
        // minus 1.
        QCOMPARE(grip->geometry().right(), bar.width() - 1);
    }

    void panelChanges()
    {
        StatusBar bar;
        bar.addPanel(50);
        bar.addPanel(50);
        bar.resize(721, bar.sizeHint().height());
        bar.setPanelWidth(0, 360);
        bar.setPanelWidth(1, 360);
        bar.setPanelAlignment(1, Qt::AlignHCenter | Qt::AlignTop);
        bar.setPanelText(0, QStringLiteral("Количество записей равно 3"));
        QCOMPARE(bar.panelWidth(0), 360);
        // The AlignTop passed above is not kept: the getter reports only AlignHCenter, and the
        // label is centred vertically.
        QCOMPARE(bar.panelAlignment(1), Qt::AlignHCenter);
        QCOMPARE(bar.panelText(0), QStringLiteral("Количество записей равно 3"));
        auto *second = bar.findChild<QLabel *>(QStringLiteral("panel1"));
        QCOMPARE(second->width(), 360);
        QVERIFY(second->x() >= 360);
        QCOMPARE(second->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    }

    // The window lays the bar out 19 pixels high, for a smaller font than the system's
    // status-bar font usually is: the whole text height still fits inside the panels.
    void textFitsTheDesignedHeight()
    {
        StatusBar bar;
        bar.addPanel(360);
        bar.setPanelText(0, QStringLiteral("Количество записей равно 3"));
        bar.resize(713, 19);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *label = bar.findChild<QLabel *>(QStringLiteral("panel0"));
        // The room is the contents height less the margin above and below, and it must hold a full
        // line of the font.
        const int room = label->contentsRect().height() - 2 * label->margin();
        QVERIFY2(
            room >= label->fontMetrics().height(),
            qPrintable(QStringLiteral("%1 < %2").arg(room).arg(label->fontMetrics().height())));
    }

    // Panels as wide as the whole window must not keep the window from shrinking.
    void widePanelsDoNotWidenTheWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new StatusBar;
        layout->addWidget(bar);
        bar->addPanel(50);
        bar->addPanel(50);
        bar->setPanelWidth(0, 1000);
        bar->setPanelWidth(1, 1000);
        // The minimum width must stay below the 1000-pixel panels, so the resize to 300 is
        // honoured exactly.
        QVERIFY(window.minimumSizeHint().width() < 1000);
        window.resize(300, 100);
        QCOMPARE(window.width(), 300);
    }

    void keepsTheSystemFont()
    {
        QWidget window;
        QFont windowFont(QStringLiteral("Courier New"));
        windowFont.setPixelSize(30);
        window.setFont(windowFont);
        auto *bar = new StatusBar(&window);
        // The family comes from the application's QStatusBar font, not from the 30-pixel Courier
        // New set on the parent.
        QCOMPARE(bar->font().family(), QApplication::font("QStatusBar").family());
        QVERIFY(bar->fontInfo().pixelSize() != 30);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestStatusBar test;
    // qExec runs each private slot as a test case and returns non-zero if any fail.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusbar.moc"
