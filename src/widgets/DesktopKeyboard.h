#pragma once

#include <memory>

class QKeyEvent;

namespace sorvane {

/// The desktop's own keyboard layout, as far as the program needs to know it: whether the
/// layout that typed a key writes Latin letters (German, English, French, …) or another
/// script (Russian, Greek, …).
class DesktopKeyboard {
public:
    virtual ~DesktopKeyboard() = default;

    /// Whether the desktop's layout that typed `event` writes Latin letters.
    virtual bool writesLatin(const QKeyEvent &event) = 0;

    /// The X server's keyboard where the program runs on X11; elsewhere the letters typed
    /// tell.
    static std::unique_ptr<DesktopKeyboard> forPlatform();
};

/// Tells the desktop's layout by the letters it types: a Latin letter shows a Latin layout,
/// a letter of another script another layout; a key that types no letter keeps the last
/// finding, Latin before the first letter.
class TypedLetters : public DesktopKeyboard {
public:
    bool writesLatin(const QKeyEvent &event) override;

private:
    bool m_latin = true;
};

} // namespace sorvane
