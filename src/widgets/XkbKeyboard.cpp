#include "widgets/XkbKeyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace sorvane {

namespace {

// The 26 letter keys of the main block by their XKB key codes (Q to P, A to L, Z to M on a
// US keyboard), which every layout fills with the letters of its script.
constexpr xkb_keycode_t LetterKeys[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                        41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};

// The modifier bits of an X key event's state; the group lies above them.
constexpr quint32 ModifierBits = 0xFF;

} // namespace

XkbKeyboard::XkbKeyboard(KeymapSource source) : m_source(std::move(source)) {}

XkbKeyboard::~XkbKeyboard() = default;

void XkbKeyboard::KeymapFree::operator()(xkb_keymap *keymap) const
{
    xkb_keymap_unref(keymap);
}

void XkbKeyboard::StateFree::operator()(xkb_state *state) const
{
    xkb_state_unref(state);
}

unsigned XkbKeyboard::groupOf(quint32 nativeModifiers)
{
    return (nativeModifiers >> 13) & 3;
}

void XkbKeyboard::load()
{
    m_keymap.reset(m_source());
    m_state.reset(m_keymap ? xkb_state_new(m_keymap.get()) : nullptr);
    m_latinByGroup.assign(m_keymap ? xkb_keymap_num_layouts(m_keymap.get()) : 0, std::nullopt);
}

bool XkbKeyboard::writesLatin(const QKeyEvent &event)
{
    if (!m_keymap || !givesSymbolOf(event))
        load();
    // Without a keymap nothing is known, and the keys are left as the desktop types them.
    return !m_keymap || groupWritesLatin(groupOf(event.nativeModifiers()));
}

bool XkbKeyboard::givesSymbolOf(const QKeyEvent &event) const
{
    if (event.nativeScanCode() == 0 || event.nativeVirtualKey() == 0)
        return true;
    const quint32 modifiers = event.nativeModifiers();
    xkb_state_update_mask(m_state.get(), modifiers & ModifierBits, 0, 0, 0, 0, groupOf(modifiers));
    return xkb_state_key_get_one_sym(m_state.get(), event.nativeScanCode()) ==
           event.nativeVirtualKey();
}

bool XkbKeyboard::groupWritesLatin(unsigned group)
{
    if (m_latinByGroup.empty())
        return true;
    // A group beyond the keymap's layouts wraps round, as X does.
    const unsigned layout = group % m_latinByGroup.size();
    std::optional<bool> &known = m_latinByGroup[layout];
    if (!known) {
        int latin = 0;
        int other = 0;
        for (xkb_keycode_t key : LetterKeys) {
            const xkb_keysym_t *symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap.get(), key, layout, 0, &symbols) != 1)
                continue;
            const char32_t character = xkb_keysym_to_utf32(symbols[0]);
            if (QChar::isLetter(character))
                ++(QChar::script(character) == QChar::Script_Latin ? latin : other);
        }
        known = latin >= other;
    }
    return *known;
}

std::unique_ptr<XkbKeyboard> XkbKeyboard::fromXServer()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                    nullptr, nullptr, nullptr))
        return nullptr;
    std::shared_ptr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    if (!context)
        return nullptr;
    return std::make_unique<XkbKeyboard>([connection, context]() -> xkb_keymap * {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0)
            return nullptr;
        return xkb_x11_keymap_new_from_device(context.get(), connection, device,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS);
    });
}

} // namespace sorvane
