/*
 * Tests KeyboardLayout, which changes the characters of key events to suit the active layout,
 * Russian or English, through the application's event filtering. It is guided by a desktop
 * keyboard model that tells where a key sits and whether the desktop's layout in use writes Latin.
 * The tests install either TypedLetters, which judges only by the letters typed, or the keyboard
 * of a DesktopKeys fixture built for named X layouts. They then activate a layout, deliver keys to
 * a QLineEdit and compare the resulting text. Other tests check the active id, the input method
 * answer, modifier keys passing unchanged, and events left alone once the layout object is gone.
 */
#include "widgets/KeyboardLayout.h"

#include "common/DesktopKeys.h"
#include "widgets/DesktopKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

using sorvane::KeyboardLayout;
using sorvane::TypedLetters;
using sorvane::test::DesktopKeys;

namespace {

// The key a desktop reports for a typed character: its upper-case code.
int keyFor(QChar typed)
{
    // For a Latin letter this equals its Qt key code, 'q' giving 'Q', as Qt::Key_Q is 0x51; a
    // Cyrillic letter gives its upper-case Unicode value.
    return typed.toUpper().unicode();
}

// Types one character as the desktop would deliver it: press and release through the
// application, so that application event filters see both.
void type(QWidget *target, QChar typed, quint32 scanCode, Qt::KeyboardModifiers modifiers)
{
    // sendEvent passes both events through the application's event filters first. Native virtual
    // key and native modifiers are 0, so the scan code is the only native position given.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, keyFor(typed), modifiers, scanCode, 0, 0, QString(typed));
        QApplication::sendEvent(target, &event);
    }
}

// The window must be active and the edit focused, because typeAtPlaces is given no target widget.
void showFocused(QWidget &widget)
{
    widget.show();
    widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&widget));
    widget.setFocus();
    QCOMPARE(QApplication::focusWidget(), &widget);
}

} // namespace

class TestKeyboardLayout : public QObject {
    Q_OBJECT

private slots:
    // The default active id is the one English gives back. An id not taken, here 00000407, and an
    // empty string both leave the active layout as it was.
    void activation()
    {
        KeyboardLayout layout;
        QCOMPARE(layout.active(), QStringLiteral("00000409"));
        layout.activate(QStringLiteral("00000419"));
        QCOMPARE(layout.active(), QStringLiteral("00000419"));
        layout.activate(QStringLiteral("00000407"));
        layout.activate(QString());
        QCOMPARE(layout.active(), QStringLiteral("00000419"));
        layout.activate(KeyboardLayout::English);
        QCOMPARE(layout.active(), QStringLiteral("00000409"));
    }

    // An empty desktop means TypedLetters, which judges the desktop only by the letters typed;
    // otherwise DesktopKeys models the named X layouts. A scan code of 0 gives no key position, so
    // these rows are translated by the typed character.
    void typing_data()
    {
        // The desktop's layouts as X names them; none: told by the letters typed.
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("layoutId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("scanCode");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("expected");

        const QString ru = KeyboardLayout::Russian;
        const QString en = KeyboardLayout::English;
        // A US desktop with Russian active.
        QTest::newRow("q") << "" << ru << "q" << 0u << false << "й";
        QTest::newRow("Q") << "" << ru << "Q" << 0u << true << "Й";
        QTest::newRow("a") << "" << ru << "a" << 0u << false << "ф";
        QTest::newRow("m") << "" << ru << "m" << 0u << false << "ь";
        QTest::newRow("z") << "" << ru << "z" << 0u << false << "я";
        QTest::newRow("[") << "" << ru << "[" << 0u << false << "х";
        QTest::newRow("{") << "" << ru << "{" << 0u << true << "Х";
        QTest::newRow("]") << "" << ru << "]" << 0u << false << "ъ";
        QTest::newRow("}") << "" << ru << "}" << 0u << true << "Ъ";
        QTest::newRow(";") << "" << ru << ";" << 0u << false << "ж";
        QTest::newRow(":") << "" << ru << ":" << 0u << true << "Ж";
        QTest::newRow("'") << "" << ru << "'" << 0u << false << "э";
        QTest::newRow("\"") << "" << ru << "\"" << 0u << true << "Э";
        QTest::newRow(",") << "" << ru << "," << 0u << false << "б";
        QTest::newRow("<") << "" << ru << "<" << 0u << true << "Б";
        QTest::newRow(".") << "" << ru << "." << 0u << false << "ю";
        QTest::newRow(">") << "" << ru << ">" << 0u << true << "Ю";
        QTest::newRow("`") << "" << ru << "`" << 0u << false << "ё";
        QTest::newRow("~") << "" << ru << "~" << 0u << true << "Ё";
        // The replacement is final: "." is not turned into "ю" on its way.
        QTest::newRow("/") << "" << ru << "/" << 0u << false << ".";
        QTest::newRow("?") << "" << ru << "?" << 0u << true << ",";
        QTest::newRow("@") << "" << ru << "@" << 0u << true << "\"";
        QTest::newRow("#") << "" << ru << "#" << 0u << true << "№";
        QTest::newRow("digit stays") << "" << ru << "5" << 0u << false << "5";
        QTest::newRow("Cyrillic stays") << "" << ru << "ж" << 0u << false << "ж";
        QTest::newRow("blank stays") << "" << ru << " " << 0u << false << " ";
        // A Russian desktop with English active.
        QTest::newRow("й") << "" << en << "й" << 0u << false << "q";
        QTest::newRow("Й") << "" << en << "Й" << 0u << true << "Q";
        QTest::newRow("х") << "" << en << "х" << 0u << false << "[";
        QTest::newRow("Х") << "" << en << "Х" << 0u << true << "{";
        QTest::newRow("ъ") << "" << en << "ъ" << 0u << false << "]";
        QTest::newRow("ж") << "" << en << "ж" << 0u << false << ";";
        QTest::newRow("Ж") << "" << en << "Ж" << 0u << true << ":";
        QTest::newRow("э") << "" << en << "э" << 0u << false << "'";
        QTest::newRow("Э") << "" << en << "Э" << 0u << true << "\"";
        QTest::newRow("б") << "" << en << "б" << 0u << false << ",";
        QTest::newRow("Б") << "" << en << "Б" << 0u << true << "<";
        QTest::newRow("ю") << "" << en << "ю" << 0u << false << ".";
        QTest::newRow("Ю") << "" << en << "Ю" << 0u << true << ">";
        QTest::newRow("ё") << "" << en << "ё" << 0u << false << "`";
        QTest::newRow("Ё") << "" << en << "Ё" << 0u << true << "~";
        QTest::newRow("я") << "" << en << "я" << 0u << false << "z";
        // With only № typed, no letter shows that the desktop is Russian, so this row names the
        // Russian desktop.
        QTest::newRow("№, no letter to tell the desktop by")
            << "ru" << en << "№" << 0u << true << "#";
        // Without the key's position a Latin desktop's own punctuation must stay.
        QTest::newRow("US .") << "" << en << "." << 0u << false << ".";
        QTest::newRow("US \"") << "" << en << "\"" << 0u << true << "\"";
        QTest::newRow("US q") << "" << en << "q" << 0u << false << "q";
        QTest::newRow("umlaut stays") << "" << en << "ü" << 0u << false << "ü";
        // With the key's position, the position decides whatever the desktop typed.
        QTest::newRow("German z at Y, Russian") << "de" << ru << "z" << 29u << false << "н";
        // English on a Latin desktop keeps the desktop's own letter even when the position is
        // known.
        QTest::newRow("German y at Z, English: the desktop's letter")
            << "de" << en << "y" << 52u << false << "y";
        QTest::newRow("Russian . at /, English") << "ru" << en << "." << 61u << false << "/";
        QTest::newRow("Russian , at /, English") << "ru" << en << "," << 61u << true << "?";
        QTest::newRow("US / at /, Russian") << "" << ru << "/" << 61u << false << ".";
        QTest::newRow("Caps Lock Q, Russian") << "" << ru << "Q" << 24u << false << "Й";
        QTest::newRow("Shift 2, Russian") << "" << ru << "@" << 11u << true << "\"";
        QTest::newRow("Shift 2 on Russian desktop, English")
            << "ru" << en << "\"" << 11u << true << "@";
        // The keypad's decimal key keeps its character under Russian.
        QTest::newRow("keypad decimal, Russian") << "" << ru << "," << 91u << false << ",";
    }
    void typing()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, layoutId);
        QFETCH(QString, typed);
        QFETCH(uint, scanCode);
        QFETCH(bool, shift);
        QFETCH(QString, expected);
        KeyboardLayout layout;
        if (desktop.isEmpty())
            layout.setDesktopKeyboard(std::make_unique<TypedLetters>());
        else
            layout.setDesktopKeyboard(DesktopKeys(desktop).keyboard());
        layout.activate(layoutId);
        QLineEdit edit;
        // Only the first character of typed is sent, with Shift when the row asks for it.
        type(&edit, typed.front(), scanCode, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(edit.text(), expected);
    }

    // Whether the desktop's layout in use writes Latin letters: the group the key event
    // reports chooses among the keymap's layouts.
    void desktopLayoutWritesLatin_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<uint>("group");
        QTest::addColumn<bool>("latin");
        QTest::newRow("German") << "de" << 0u << true;
        QTest::newRow("US") << "us" << 0u << true;
        QTest::newRow("French") << "fr" << 0u << true;
        QTest::newRow("Russian") << "ru" << 0u << false;
        QTest::newRow("Ukrainian") << "ua" << 0u << false;
        QTest::newRow("Greek") << "gr" << 0u << false;
        QTest::newRow("US and Russian, US in use") << "us,ru" << 0u << true;
        QTest::newRow("US and Russian, Russian in use") << "us,ru" << 1u << false;
        QTest::newRow("Russian and German, German in use") << "ru,de" << 1u << true;
        QTest::newRow("a group beyond the layouts wraps round") << "us,ru" << 3u << false;
    }
    void desktopLayoutWritesLatin()
    {
        QFETCH(QString, layouts);
        QFETCH(uint, group);
        QFETCH(bool, latin);
        const auto keyboard = DesktopKeys(layouts).keyboard();
        // The key's scan code is 38, and group is shifted left by 13 into the event's native
        // modifiers, where writesLatin finds the layout in use. Group 3 over us,ru wraps to 3 mod
        // 2 = 1, Russian, so the answer is not Latin.
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, group << 13,
                              QStringLiteral("a"));
        QCOMPARE(keyboard->writesLatin(event), latin);
    }

    // Keys pressed at their places (as on a US keyboard) on a desktop with the given layouts:
    // English leaves a Latin layout's letters alone and maps another script's keys by place;
    // Russian always maps by place.
    void typingOnDesktopLayouts_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<uint>("group");
        QTest::addColumn<QString>("layoutId");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("expected");
        const QString ru = KeyboardLayout::Russian;
        const QString en = KeyboardLayout::English;
        // places are the characters printed at those key positions on a US keyboard. On a German
        // desktop with English, [ - ' give ü ß ä, so M[-igg'nger becomes Müßiggänger.
        QTest::newRow("German, English: umlauts and sharp s") << "de" << 0u << en << "M[-igg'nger"
                                                              << "Müßiggänger";
        QTest::newRow("German, English: Z and Y as printed") << "de" << 0u << en << "Yoo zy"
                                                             << "Zoo yz";
        QTest::newRow("German, English: punctuation as printed") << "de" << 0u << en << "/<@"
                                                                 << "-;\"";
        QTest::newRow("German, Russian") << "de" << 0u << ru << "ghbdtn"
                                         << "привет";
        QTest::newRow("German, Russian: я where a US keyboard has Z") << "de" << 0u << ru << "z"
                                                                      << "я";
        QTest::newRow("German, Russian: the umlaut keys") << "de" << 0u << ru << "[;'"
                                                          << "хжэ";
        QTest::newRow("German, Russian: the dead keys' places") << "de" << 0u << ru << "`=~+"
                                                                << "ё=Ё+";
        QTest::newRow("German, English: a dead key types nothing") << "de" << 0u << en << "=e"
                                                                   << "e";
        QTest::newRow("US, English") << "us" << 0u << en << "M[-igg'nger"
                                     << "M[-igg'nger";
        QTest::newRow("US, Russian") << "us" << 0u << ru << "ghbdtn"
                                     << "привет";
        QTest::newRow("Russian, English: by place") << "ru" << 0u << en << "M[-igg'nger"
                                                    << "M[-igg'nger";
        QTest::newRow("Russian, English: by place, shifted") << "ru" << 0u << en << "Zoo@?"
                                                             << "Zoo@?";
        QTest::newRow("Russian, Russian") << "ru" << 0u << ru << "ghbdtn"
                                          << "привет";
        QTest::newRow("Greek, English") << "gr" << 0u << en << "Zoo"
                                        << "Zoo";
        QTest::newRow("US and Russian, Russian in use, English") << "us,ru" << 1u << en << "qwe"
                                                                 << "qwe";
        // Group 1 over ru,de is German, so [ gives ü with English, while over us,ru it is Russian
        // and the letters pass by place.
        QTest::newRow("Russian and German, German in use, English") << "ru,de" << 1u << en << "["
                                                                    << "ü";
    }
    void typingOnDesktopLayouts()
    {
        QFETCH(QString, layouts);
        QFETCH(uint, group);
        QFETCH(QString, layoutId);
        QFETCH(QString, places);
        QFETCH(QString, expected);
        // DesktopKeys gets the layouts and the group in use; its keyboard goes to the layout, and
        // its typeAtPlaces types into the focused edit.
        DesktopKeys keys(layouts, group);
        KeyboardLayout layout;
        layout.setDesktopKeyboard(keys.keyboard());
        layout.activate(layoutId);
        QLineEdit edit;
        showFocused(edit);
        keys.typeAtPlaces(places);
        QCOMPARE(edit.text(), expected);
    }

    // The desktop loads other layouts, or switches among its layouts, while the program runs.
    void followsTheDesktopsLayoutChanges()
    {
        // English is active from the start. [ gives ü on German, stays [ once the desktop switches
        // to Russian and while group 1 of de,ru, Russian, is in use, and gives ü again with group
        // 0, hence ü[[ü.
        DesktopKeys keys(QStringLiteral("de"));
        KeyboardLayout layout;
        layout.setDesktopKeyboard(keys.keyboard());
        QLineEdit edit;
        showFocused(edit);
        keys.typeAtPlaces(QStringLiteral("["));
        keys.switchTo(QStringLiteral("ru"));
        keys.typeAtPlaces(QStringLiteral("["));
        keys.switchTo(QStringLiteral("de,ru"), 1);
        keys.typeAtPlaces(QStringLiteral("["));
        keys.switchTo(QStringLiteral("de,ru"), 0);
        keys.typeAtPlaces(QStringLiteral("["));
        QCOMPARE(edit.text(), QStringLiteral("ü[[ü"));
    }

    // With Russian active the widgets take no input method, which would otherwise take the
    // desktop's dead keys for composing; with English they keep it.
    void inputMethodOnlyWithEnglish_data()
    {
        QTest::addColumn<QString>("layoutId");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("English") << KeyboardLayout::English << true;
        QTest::newRow("Russian") << KeyboardLayout::Russian << false;
    }
    void inputMethodOnlyWithEnglish()
    {
        QFETCH(QString, layoutId);
        QFETCH(bool, enabled);
        KeyboardLayout layout;
        layout.activate(layoutId);
        QLineEdit edit;
        // Both properties are asked at once, so the check can show that only ImEnabled is changed.
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
        QApplication::sendEvent(&edit, &query);
        QCOMPARE(query.value(Qt::ImEnabled).toBool(), enabled);
        // The widget's other answers stay.
        QCOMPARE(query.value(Qt::ImHints).toInt(), int(edit.inputMethodHints()));
    }

    void typingThroughTheTestKeyboard()
    {
        KeyboardLayout layout;
        layout.activate(KeyboardLayout::Russian);
        QLineEdit edit;
        // QTest::keyClicks goes through the same filtering: the Latin letters become привет мир
        // while the blank and ! are kept, and Shift+Z then gives Я.
        QTest::keyClicks(&edit, QStringLiteral("ghbdtn vbh!"));
        QCOMPARE(edit.text(), QStringLiteral("привет мир!"));
        QTest::keyClick(&edit, 'Z', Qt::ShiftModifier);
        QCOMPARE(edit.text(), QStringLiteral("привет мир!Я"));
        // Shortcuts reach the widget with their own letter: Ctrl+A selects all.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit.selectedText(), edit.text());
    }

    void shortcutsAndKeypadPass_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Alt") << int(Qt::AltModifier);
        QTest::newRow("Meta") << int(Qt::MetaModifier);
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("keypad") << int(Qt::KeypadModifier);
        QTest::newRow("AltGr") << int(Qt::GroupSwitchModifier);
    }
    void shortcutsAndKeypadPass()
    {
        QFETCH(int, modifiers);
        KeyboardLayout layout;
        layout.activate(KeyboardLayout::Russian);
        const auto held = Qt::KeyboardModifiers(modifiers);
        // With any of these modifiers held, translate returns the character unchanged under
        // Russian and English alike, with or without a scan code.
        QCOMPARE(layout.translate(u'a', 0, held, true), QChar(u'a'));
        QCOMPARE(layout.translate(u'.', 60, held, true), QChar(u'.'));
        layout.activate(KeyboardLayout::English);
        QCOMPARE(layout.translate(u'ф', 0, held, false), QChar(u'ф'));
        QCOMPARE(layout.translate(u'.', 61, held, false), QChar(u'.'));
    }

    // The layout is destroyed at the end of the inner block, so a key typed afterwards reaches the
    // edit as typed.
    void eventsAreLeftAloneAfterTheLayoutIsGone()
    {
        QLineEdit edit;
        {
            KeyboardLayout layout;
            layout.activate(KeyboardLayout::Russian);
        }
        type(&edit, u'q', 0, Qt::NoModifier);
        QCOMPARE(edit.text(), QStringLiteral("q"));
    }
};

int main(int argc, char **argv)
{
    // QApplication is needed for the widgets and for the application-wide event filtering that the
    // tests rely on.
    QApplication app(argc, argv);
    TestKeyboardLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboardlayout.moc"
