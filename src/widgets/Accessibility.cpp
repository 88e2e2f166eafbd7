#include "widgets/Accessibility.h"

#include "widgets/AccessibleTabControl.h"
#include "widgets/LinkLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>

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

/// Tells assistive technology what the toolkit's table leaves untold about the grid's rows.
/// When the data set filters or orders anew, the table announces nothing (it announces a
/// reset of the model, but not a changed layout), and a screen reader would go on with the old
/// row count and cells: one reset is announced, never an event per row, so that the table
/// stays virtual, its cells made only when asked for. When a record leaves the view or
/// moves, the current cell holds another record, or the current record stands in another
/// row, without a move of the cell: the current cell is told again.
class GridAnnouncer : public QObject {
public:
    /// Its object name, by which a grid is found to have one.
    static inline const QString kName = QStringLiteral("gridAnnouncer");

    explicit GridAnnouncer(QAbstractItemView *view) : QObject(view), m_view(view)
    {
        setObjectName(kName);
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            QAccessibleTableModelChangeEvent reset(m_view,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&reset);
            tellCurrentCell();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, &GridAnnouncer::tellCurrentCell);
        connect(model, &QAbstractItemModel::rowsMoved, this, &GridAnnouncer::tellCurrentCell);
    }

private:
    void tellCurrentCell()
    {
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
};

QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // The grid keeps the toolkit's table interface, which is asked for once accessibility is
    // on and the grid has its data: from then on what its rows do is announced.
    if (className == QLatin1String("sorvane::DBGrid")) {
        if (!widget->findChild<QObject *>(GridAnnouncer::kName, Qt::FindDirectChildrenOnly))
            new GridAnnouncer(static_cast<QAbstractItemView *>(widget));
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
