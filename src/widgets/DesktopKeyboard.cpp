/*
 * Chooses the platform's keyboard probe, falling back to judging the layout from the letters
 * typed.
 */
#include "widgets/DesktopKeyboard.h"

#include "widgets/XkbKeyboard.h"

#include <QKeyEvent>

namespace sorvane {

std::unique_ptr<DesktopKeyboard> DesktopKeyboard::forPlatform()
{
    if (std::unique_ptr<DesktopKeyboard> x = XkbKeyboard::fromXServer())
        return x;
    return std::make_unique<TypedLetters>();
}

bool TypedLetters::writesLatin(const QKeyEvent &event)
{
    const QString text = event.text();
    // Only a one-character text counts; a text of two or more characters leaves the finding
    // unchanged.
    if (text.size() == 1 && text.front().isLetter())
        m_latin = text.front().script() == QChar::Script_Latin;
    return m_latin;
}

} // namespace sorvane
