/*
 * Simulates typing on an X desktop by compiling XKB keymaps from layout names and sending key
 * events to the focus widget. The constructor and switchTo() compile a keymap and store it with
 * the layouts and group in shared state. keyboard() gives the program a keyboard that recompiles
 * from that state on each call, so it follows later switches. type() looks each character up in
 * the current layout, while typeAtPlaces() looks it up on a US map. Both finish in press(), which
 * reads the symbol and text from the current layout.
 */
#include "common/DesktopKeys.h"

#include "widgets/XkbKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <xkbcommon/xkbcommon.h>

namespace sorvane::test {

namespace {

using Keymap = std::unique_ptr<xkb_keymap, void (*)(xkb_keymap *)>;

Keymap compile(const QString &layouts)
{
    // One context is created on first use and shared by every keymap compiled during the run.
    static xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const QByteArray names = layouts.toLatin1();
    // Only the layout names are given. The other rule names stay null, so XKB uses its defaults
    // for them.
    const xkb_rule_names rules{nullptr, nullptr, names.constData(), nullptr, nullptr};
    Keymap keymap(xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS),
                  xkb_keymap_unref);
    if (!keymap)
        qFatal("no XKB keymap for the layouts %s", names.constData());
    return keymap;
}

// The symbol of a key at a level of a group; 0 for none.
xkb_keysym_t symbolAt(xkb_keymap *keymap, unsigned code, unsigned group, unsigned level)
{
    const xkb_keysym_t *symbols = nullptr;
    // A key with no symbol, or with more than one, at that level counts as none and gives 0.
    return xkb_keymap_key_get_syms_by_level(keymap, code, group, level, &symbols) == 1 ? symbols[0]
                                                                                       : 0;
}

} // namespace

struct DesktopKeys::State {
    Keymap keymap{nullptr, xkb_keymap_unref};
    QString layouts;
    unsigned group = 0;
};

DesktopKeys::DesktopKeys(const QString &layouts, unsigned group)
    : m_state(std::make_shared<State>())
{
    switchTo(layouts, group);
}

DesktopKeys::~DesktopKeys() = default;

void DesktopKeys::switchTo(const QString &layouts, unsigned group)
{
    m_state->keymap = compile(layouts);
    m_state->layouts = layouts;
    m_state->group = group;
}

std::unique_ptr<DesktopKeyboard> DesktopKeys::keyboard() const
{
    // The program compiles its own copy, as it reads its own from the X server.
    return std::make_unique<XkbKeyboard>(
        [state = m_state] { return compile(state->layouts).release(); });
}

void DesktopKeys::typeAtPlaces(const QString &usPlaces) const
{
    // Places are looked up once on group 0 of this US map, but press() then reads the symbol in
    // the desktop's current layout. On a German layout, the place of 'y' therefore types 'z'.
    static const Keymap us = compile(QStringLiteral("us"));
    for (const QChar place : usPlaces) {
        bool found = false;
        // The search starts at 8, the lowest X keycode. The first match wins, unshifted before
        // shifted.
        for (unsigned code = 8; code < 256 && !found; ++code) {
            for (unsigned level = 0; level < 2 && !found; ++level) {
                if (xkb_keysym_to_utf32(symbolAt(us.get(), code, 0, level)) == place.unicode()) {
                    press({code, level});
                    found = true;
                }
            }
        }
        if (!found)
            qFatal("no key for '%s' on a US keyboard", qPrintable(QString(place)));
    }
}

void DesktopKeys::type(const QString &text) const
{
    for (const QChar character : text) {
        bool found = false;
        for (unsigned code = 8; code < 256 && !found; ++code) {
            for (unsigned level = 0; level < 2 && !found; ++level) {
                const xkb_keysym_t symbol =
                    symbolAt(m_state->keymap.get(), code, m_state->group, level);
                if (xkb_keysym_to_utf32(symbol) == character.unicode()) {
                    press({code, level});
                    found = true;
                }
            }
        }
        if (!found)
            qFatal("no key for '%s' in %s", qPrintable(QString(character)),
                   qPrintable(m_state->layouts));
    }
}

void DesktopKeys::press(Key key) const
{
    const xkb_keysym_t symbol =
        symbolAt(m_state->keymap.get(), key.code, m_state->group, key.level);
    // A dead key types nothing.
    const char32_t character = xkb_keysym_to_utf32(symbol);
    const QString text = character ? QString::fromUcs4(&character, 1) : QString();
    // Only level 1, the shifted level, sets Shift.
    const bool shift = key.level == 1;
    // X's state: Shift is bit 0, the group lies in bits 13 and 14.
    const quint32 nativeModifiers = (shift ? 1u : 0u) | (m_state->group << 13);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The Qt key is the upper-case code of the typed character, or 0 for a dead key. The
        // native scan code is the X key code.
        QKeyEvent event(type, text.isEmpty() ? 0 : text.front().toUpper().unicode(),
                        shift ? Qt::ShiftModifier : Qt::NoModifier, key.code, symbol,
                        nativeModifiers, text);
        // The event goes to whichever widget has focus, so the test must set focus before typing.
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
}

} // namespace sorvane::test
