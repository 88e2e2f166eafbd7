#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace sorvane {

class TabControl;

/// The tab strip as assistive technology sees it: a page tab list whose children are its
/// tabs, each a page tab named by its caption that says whether it is selected and is
/// selected by its press action as a click selects it.
class AccessibleTabControl : public QAccessibleWidget {
public:
    explicit AccessibleTabControl(QWidget *widget);
    ~AccessibleTabControl() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    TabControl *tabControl() const;

private:
    /// The tabs' interfaces, made when first asked for and registered with QAccessible,
    /// which hands out their ids; they go when the strip's interface goes.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

} // namespace sorvane
