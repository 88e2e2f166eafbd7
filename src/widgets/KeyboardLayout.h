#pragma once

#include <QChar>
#include <QObject>
#include <QString>

#include <memory>

class QInputMethodQueryEvent;
class QKeyEvent;

namespace sorvane {

class DesktopKeyboard;

/// The program's own keyboard layout, English (United States) or Russian. An application
/// event filter makes the characters typed into any of the program's widgets follow the
/// active layout; the desktop's own setting is left alone.
///
/// With Russian active, every key gives the Russian character of its physical position,
/// whatever the desktop's layout puts there. With English active, the desktop's layout
/// stays in force while it writes Latin letters, so that a German layout types ä, ö, ü and
/// ß; only a layout of another script (Russian, Greek, …) gives way to the US characters of
/// the keys' positions.
///
/// Where the key event carries a key code (X11 and Wayland give XKB key codes), the key's
/// position decides; otherwise the typed character is translated: with Russian active, the
/// Latin letters and the punctuation of the US layout become the Russian characters of the
/// same keys; with English active, Cyrillic letters become the Latin ones. Keys held with
/// Ctrl, Alt or Meta are shortcuts and pass unchanged, as do the keypad and AltGr characters.
/// While Russian is active the widgets take no input method, so that the dead keys of the
/// desktop's layout reach the program as keys.
class KeyboardLayout : public QObject {
    Q_OBJECT
public:
    static const QString English; ///< "00000409"
    static const QString Russian; ///< "00000419"

    /// Starts with English active and filters the application's key events from now on;
    /// the desktop's layout is read from the platform's keyboard.
    explicit KeyboardLayout(QObject *parent = nullptr);
    ~KeyboardLayout() override;

    /// Makes a layout active; an identifier other than the two above is ignored.
    void activate(const QString &layoutId);
    QString active() const;

    /// Where the desktop's layout is read from from now on.
    void setDesktopKeyboard(std::unique_ptr<DesktopKeyboard> desktop);

    /// The character the active layout gives for a key typed as `typed` by a desktop layout
    /// that writes Latin letters or not; `keyCode` is the event's native scan code, 0 when
    /// unknown. Returns `typed` when nothing changes.
    QChar translate(QChar typed, quint32 keyCode, Qt::KeyboardModifiers modifiers,
                    bool desktopWritesLatin) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool russianActive() const;
    /// Delivers a copy of the key event with the text the active layout gives, if it differs.
    bool replace(QObject *watched, QKeyEvent *event);
    /// Tells a widget's input method queries that it takes no input method.
    bool refuseInputMethod(QObject *watched, QInputMethodQueryEvent *query);

    QString m_active;
    std::unique_ptr<DesktopKeyboard> m_desktop;
    bool m_delivering = false;
    bool m_answering = false;
};

} // namespace sorvane
