/*
 * Exposes a TabControl to assistive technology as a page tab list. The first request for a tab
 * index makes an AccessibleTab, registers it with QAccessible and caches its id, so later requests
 * return the same interface. Each tab keeps only a guarded pointer to the strip and its index, and
 * reads its name, rectangle and state from the strip on every call. The strip's interface deletes
 * the registered tab interfaces when it is destroyed.
 */
#include "widgets/AccessibleTabControl.h"

#include "widgets/TabControl.h"

#include <QPointer>

namespace sorvane {

namespace {

/// One tab of the strip. It has no QObject of its own, so it asks the strip for everything
/// and is invalid once the strip is gone or has fewer tabs.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTab(TabControl *tabs, int index) : m_tabs(tabs), m_index(index) {}

    // Indexes never shift: after tabs are removed, a tab past the new count is invalid, while a
    // lower one describes whichever tab now stands there.
    bool isValid() const override { return m_tabs && m_index < m_tabs->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_tabs ? m_tabs->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        // m_tabs.data() is null once the strip has been deleted.
        return QAccessible::queryAccessibleInterface(m_tabs.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_tabs->tabText(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_tabs->tabRect(m_index);
        // tabRect is in the strip's coordinates, so its top-left corner is mapped to global
        // coordinates and its size is kept.
        return QRect(m_tabs->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        const bool current = m_tabs->currentIndex() == m_index;
        state.selected = current;
        // Only the current tab can be focused, and only while the strip holds focus.
        state.focused = current && m_tabs->hasFocus();
        state.disabled = !m_tabs->isEnabled();
        state.invisible = !m_tabs->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // A stale tab or a disabled strip ignores the press; otherwise it goes through clickTab.
        if (name == pressAction() && isValid() && m_tabs->isEnabled())
            m_tabs->clickTab(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isTabOf(const TabControl *tabs) const { return m_tabs == tabs; }
    int index() const { return m_index; }

private:
    QPointer<TabControl> m_tabs;
    int m_index;
};

} // namespace

AccessibleTabControl::AccessibleTabControl(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::PageTabList)
{
}

AccessibleTabControl::~AccessibleTabControl()
{
    for (QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
}

TabControl *AccessibleTabControl::tabControl() const
{
    return static_cast<TabControl *>(widget());
}

int AccessibleTabControl::childCount() const
{
    return tabControl()->count();
}

QAccessibleInterface *AccessibleTabControl::child(int index) const
{
    // Out-of-range indexes give null, so no interface is made for a missing tab.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_tabs.constFind(index); found != m_tabs.cend())
        return QAccessible::accessibleInterface(*found);
    auto *tab = new AccessibleTab(tabControl(), index);
    // The id is kept so that the destructor can delete the interface.
    m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int AccessibleTabControl::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *tab = dynamic_cast<const AccessibleTab *>(child);
    // A tab of another strip, or any other interface, gives -1.
    return tab && tab->isTabOf(tabControl()) ? tab->index() : -1;
}

QAccessibleInterface *AccessibleTabControl::childAt(int x, int y) const
{
    // x and y are global; the first tab whose rectangle holds the mapped point wins.
    const QPoint local = tabControl()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        if (tabControl()->tabRect(index).contains(local))
            return child(index);
    }
    return nullptr;
}

QAccessibleInterface *AccessibleTabControl::focusChild() const
{
    // A current index of -1 gives null through child()'s range check.
    return tabControl()->hasFocus() ? child(tabControl()->currentIndex()) : nullptr;
}

} // namespace sorvane
