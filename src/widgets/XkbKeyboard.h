#pragma once

#include "widgets/DesktopKeyboard.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct xkb_keymap;
struct xkb_state;

namespace sorvane {

/// The desktop's keyboard as an XKB keymap describes it. A key event of X carries the
/// keymap's group (the desktop's layout in use) in its native modifiers; the letters that
/// the keys of the main block give in that group tell whether the layout writes Latin. Each
/// event is checked against the keymap: when the keymap no longer gives the event's symbol,
/// the desktop has loaded another one, and it is read again.
class XkbKeyboard : public DesktopKeyboard {
public:
    /// Gives the desktop's keymap as it is now, a new reference, or nullptr.
    using KeymapSource = std::function<xkb_keymap *()>;

    explicit XkbKeyboard(KeymapSource source);
    ~XkbKeyboard() override;

    bool writesLatin(const QKeyEvent &event) override;

    /// The keyboard of the X server the application is connected to; nullptr where the
    /// application has no X connection or the server has no keyboard extension.
    static std::unique_ptr<XkbKeyboard> fromXServer();

    /// The group of a key event's native modifiers, as X reports it (bits 13 and 14).
    static unsigned groupOf(quint32 nativeModifiers);

private:
    void load();
    bool givesSymbolOf(const QKeyEvent &event) const;
    bool groupWritesLatin(unsigned group);

    struct KeymapFree {
        void operator()(xkb_keymap *keymap) const;
    };
    struct StateFree {
        void operator()(xkb_state *state) const;
    };

    KeymapSource m_source;
    std::unique_ptr<xkb_keymap, KeymapFree> m_keymap;
    std::unique_ptr<xkb_state, StateFree> m_state;
    std::vector<std::optional<bool>> m_latinByGroup;
};

} // namespace sorvane
