#pragma once

#include "widgets/DesktopKeyboard.h"

#include <QString>

#include <memory>

struct xkb_keymap;

namespace sorvane::test {

/// An X desktop's keyboard with XKB layouts of the system's keyboard data, for typing into the
/// program offscreen: each key reaches the focus widget as X delivers it, with the key code of
/// its place, the symbol and the text of the desktop's layout, and the group in the native
/// modifiers.
class DesktopKeys {
public:
    /// layouts: as the desktop names them, "de" or "us,ru"; group: the one in use, from 0.
    explicit DesktopKeys(const QString &layouts, unsigned group = 0);
    ~DesktopKeys();

    /// The desktop loads other layouts while the program runs.
    void switchTo(const QString &layouts, unsigned group = 0);

    /// The keyboard as the program reads it from the X server: it follows switchTo().
    std::unique_ptr<DesktopKeyboard> keyboard() const;

    /// Presses and releases the keys that stand where the characters of `usPlaces` are on a
    /// US keyboard (Shift for the shifted ones).
    void typeAtPlaces(const QString &usPlaces) const;
    /// Presses and releases the keys on which the desktop's layout writes `text`.
    void type(const QString &text) const;

private:
    struct Key {
        unsigned code;
        unsigned level;
    };
    void press(Key key) const;

    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace sorvane::test
