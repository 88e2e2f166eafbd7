#include "widgets/Accessibility.h"

#include "widgets/AccessibleTabControl.h"
#include "widgets/LinkLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <utility>

namespace sorvane::Accessibility {

namespace {

/// A link label: a link named by its text whose press action follows it.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<LinkLabel *>(widget())->activate();
        else
            QAccessibleWidget::doAction(name);
    }
};

/// Tells assistive technology of the current cell when records leave the grid's view or move:
/// the cell then holds another record, or the current record stands in another row, and the
/// toolkit's table tells nothing, since the cell itself did not move (a move of the cell made
/// before the rows changed, as a post does when the user leaves the record, was told for the
/// row it had then). Told once, when the command is done, however many rows it changed. A new
/// order or filter needs nothing of this: the toolkit's table announces it as a reset, and
/// then the current cell, set anew. No event is ever sent per record, and the table stays
/// virtual, its cells made only when asked for.
class CurrentCellAnnouncer : public QObject {
public:
    /// Its object name, by which a grid is found to have one.
    static inline const QString kName = QStringLiteral("currentCellAnnouncer");

    explicit CurrentCellAnnouncer(QAbstractItemView *view) : QObject(view), m_view(view)
    {
        setObjectName(kName);
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CurrentCellAnnouncer::schedule);
        connect(model, &QAbstractItemModel::rowsMoved, this, &CurrentCellAnnouncer::schedule);
    }

private:
    void schedule()
    {
        if (std::exchange(m_pending, true))
            return;
        QMetaObject::invokeMethod(this, &CurrentCellAnnouncer::tell, Qt::QueuedConnection);
    }

    void tell()
    {
        m_pending = false;
        const QModelIndex current = m_view->currentIndex();
        if (!m_view->hasFocus() || !current.isValid())
            return;
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_view);
        QAccessibleInterface *cell =
            table->tableInterface()->cellAt(current.row(), current.column());
        if (!cell)
            return;
        QAccessibleEvent focus(m_view, QAccessible::Focus);
        focus.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }

    QAbstractItemView *m_view; // the parent
    bool m_pending = false;
};

QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // The grid keeps the toolkit's table interface, which is asked for once accessibility is
    // on and the grid has its data: from then on its current cell is told when rows go or move.
    if (className == QLatin1String("sorvane::DBGrid")) {
        if (!widget->findChild<QObject *>(CurrentCellAnnouncer::kName, Qt::FindDirectChildrenOnly))
            new CurrentCellAnnouncer(static_cast<QAbstractItemView *>(widget));
        return nullptr;
    }
    if (className == QLatin1String("sorvane::TabControl"))
        return new AccessibleTabControl(widget);
    if (className == QLatin1String("sorvane::StatusBar"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (className == QLatin1String("sorvane::DBNavigator"))
        return new QAccessibleWidget(widget, QAccessible::ToolBar);
    if (className == QLatin1String("sorvane::LinkLabel"))
        return new AccessibleLink(static_cast<LinkLabel *>(widget));
    if (className == QLatin1String("sorvane::GradientCaption"))
        return new QAccessibleWidget(widget, QAccessible::TitleBar);
    return nullptr;
}

} // namespace

void registerInterfaces()
{
    static const bool registered = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(registered);
}

// Before the first widget: an interface asked for while a widget is still being built would
// be the plain widget's, and QAccessible keeps the first one it made.
Q_COREAPP_STARTUP_FUNCTION(registerInterfaces)

} // namespace sorvane::Accessibility
