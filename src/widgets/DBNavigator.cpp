/*
 * A row of tool buttons, one per Button value, that moves through and edits the dataset of a
 * DataSource; each glyph is painted at run time in the palette's button-text colours.
 * setDataSource follows the source's dataSetChanged signal, and bindDataSet connects the dataset's
 * reset, post, row and state notifications to updateButtons. updateButtons enables each button
 * from the active flag, the record count, RecNo and the state. A click runs perform, which first
 * asks the source to have bound controls write their pending editor text, then calls the matching
 * dataset method.
 */
#include "widgets/DBNavigator.h"

#include "widgets/Accessibility.h"
#include "widgets/Application.h"
#include "widgets/DataSource.h"
#include "widgets/DeleteConfirmation.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace sorvane {

namespace {

// Glyphs are drawn on a 16 × 16 logical square, which is also the icon size set on every button.
constexpr int kIconSide = 16;

// Object name and tooltip of one button. kLooks is indexed by Button value, so its order must
// match the Button enumeration and the enabled table in updateButtons.
struct ButtonLook {
    const char *name;
    const char *hint;
};

const ButtonLook kLooks[DBNavigator::kButtonCount] = {
    {"First", "Первая запись"},
    {"Prior", "Предыдущая запись"},
    {"Next", "Следующая запись"},
    {"Last", "Последняя запись"},
    {"Insert", "Вставить запись"},
    {"Delete", "Стереть запись"},
    {"Edit", "Редактировать запись"},
    {"Post", "Утвердить"},
    {"Cancel", "Отменить редактирование"},
    {"Refresh", "Обновить данные"},
};

/// A triangle pointing left or right, its base at x.
QPainterPath triangle(qreal x, bool pointsRight)
{
    // The tip lies 6 units from the base at mid-height y 8. For example, triangle(12, false) spans
    // x 6 to 12 and y 3 to 13.
    const qreal tip = pointsRight ? x + 6 : x - 6;
    QPainterPath path;
    path.moveTo(x, 3);
    path.lineTo(tip, 8);
    path.lineTo(x, 13);
    path.closeSubpath();
    return path;
}

void paintGlyph(QPainter &painter, DBNavigator::Button button, const QColor &ink)
{
    // Solid glyphs fill paths and bars; line glyphs use a 2-unit pen with round caps and joins.
    // First and Last add a 2-wide bar at x 3 to 5 and 11 to 13 beside their triangles.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen line(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (button) {
    case DBNavigator::First:
        painter.fillRect(QRectF(3, 3, 2, 10), ink);
        painter.fillPath(triangle(12, false), ink);
        break;
    case DBNavigator::Prior:
        painter.fillPath(triangle(11, false), ink);
        break;
    case DBNavigator::Next:
        painter.fillPath(triangle(5, true), ink);
        break;
    case DBNavigator::Last:
        painter.fillPath(triangle(4, true), ink);
        painter.fillRect(QRectF(11, 3, 2, 10), ink);
        break;
    case DBNavigator::Insert:
        painter.setPen(line);
        painter.drawLine(QPointF(8, 3), QPointF(8, 13));
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case DBNavigator::Delete:
        painter.setPen(line);
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case DBNavigator::Edit: {
        QPainterPath up;
        up.moveTo(8, 3);
        up.lineTo(13, 12);
        up.lineTo(3, 12);
        up.closeSubpath();
        painter.fillPath(up, ink);
        break;
    }
    case DBNavigator::Post:
        painter.setPen(line);
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    case DBNavigator::Cancel:
        painter.setPen(line);
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case DBNavigator::Refresh: {
        painter.setPen(line);
        // Qt takes arc angles in sixteenths of a degree. Starting at 90° (the top), a 270°
        // counter-clockwise sweep leaves the top-right quarter open, and the filled head is drawn
        // at the top end.
        painter.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 1);
        head.lineTo(12, 3);
        head.lineTo(8, 6);
        head.closeSubpath();
        painter.fillPath(head, ink);
        break;
    }
    }
}

QPixmap glyph(DBNavigator::Button button, const QColor &ink, qreal ratio)
{
    // The pixmap holds ratio times as many device pixels and is then tagged with that ratio, so it
    // still paints as 16 logical units; ratio 2 gives 32 × 32 pixels.
    QPixmap pixmap(QSize(kIconSide, kIconSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A transparent background lets only the glyph show over the button face.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintGlyph(painter, button, ink);
    return pixmap;
}

QIcon buttonIcon(DBNavigator::Button button, const QPalette &palette, qreal ratio)
{
    QIcon icon;
    // The Normal and Disabled modes use the Active and Disabled ButtonText colours, so a disabled
    // button shows its glyph in the palette's disabled ink.
    icon.addPixmap(glyph(button, palette.color(QPalette::Active, QPalette::ButtonText), ratio),
                   QIcon::Normal);
    icon.addPixmap(glyph(button, palette.color(QPalette::Disabled, QPalette::ButtonText), ratio),
                   QIcon::Disabled);
    return icon;
}

} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    Accessibility::registerInterfaces();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < kButtonCount; ++index) {
        const auto which = Button(index);
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kLooks[index].name));
        button->setToolTip(QString::fromUtf8(kLooks[index].hint));
        button->setAccessibleName(button->toolTip());
        // The icon is built once here, from the palette and pixel ratio in effect at construction.
        button->setIcon(buttonIcon(which, palette(), devicePixelRatioF()));
        button->setIconSize(QSize(kIconSide, kIconSide));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A click leaves the focus where it is, so a grid keeps its open editor until the
        // action writes it into the record; the Tab key still reaches every button.
        button->setFocusPolicy(Qt::TabFocus);
        // Each lambda captures its own Button value, so every button performs its own action.
        connect(button, &QToolButton::clicked, this,
                Application::guard([this, which] { perform(which); }));
        row->addWidget(button);
        m_buttons[index] = button;
    }
    // With no dataset bound yet, every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataSource(DataSource *source)
{
    // Binding the same source again would only repeat the same connections.
    if (source == m_source)
        return;
    // Removes every connection from the old source to this navigator, dataSetChanged included.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, &DBNavigator::bindDataSet);
    // This also runs for a null source, which clears the dataset pointer and disables the buttons.
    bindDataSet();
}

void DBNavigator::bindDataSet()
{
    // The old dataset is disconnected first, so its notifications no longer touch these buttons.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = m_source ? m_source->dataSet() : nullptr;
    if (m_dataSet) {
        for (auto signal : {&ClientDataSet::viewReset, &ClientDataSet::afterPost})
            connect(m_dataSet, signal, this, &DBNavigator::updateButtons);
        for (auto signal : {&ClientDataSet::rowInserted, &ClientDataSet::rowRemoved,
                            &ClientDataSet::currentRowChanged})
            connect(m_dataSet, signal, this, &DBNavigator::updateButtons);
        connect(m_dataSet, &ClientDataSet::stateChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::updateButtons()
{
    const bool active = m_dataSet && m_dataSet->active();
    const int count = active ? m_dataSet->recordCount() : 0;
    const int recNo = active ? m_dataSet->recNo() : 0;
    const ClientDataSet::State state = active ? m_dataSet->state() : ClientDataSet::State::Inactive;
    const bool editing =
        state == ClientDataSet::State::Edit || state == ClientDataSet::State::Insert;
    // RecNo counts from 1, and 0 means there is no current record, so notLast is then false. With
    // 5 records, RecNo 1 disables First and Prior, and RecNo 5 disables Next and Last.
    const bool notFirst = recNo > 1;
    const bool notLast = recNo > 0 && recNo < count;
    // The entries are in Button order. Edit needs a record and no edit under way, Post and Cancel
    // need Edit or Insert state, and Insert and Refresh only need an active dataset.
    const bool enabled[kButtonCount] = {
        notFirst, notFirst, notLast, notLast, active, count > 0, count > 0 && !editing,
        editing,  editing,  active,
    };
    for (int index = 0; index < kButtonCount; ++index)
        m_buttons[index]->setEnabled(enabled[index]);
}

void DBNavigator::perform(Button which)
{
    // Nothing runs once either the dataset or the source is gone.
    if (!m_dataSet || !m_source)
        return;
    // A grid's open editor holds the latest text of the record.
    m_source->updateRecord();
    ClientDataSet &table = *m_dataSet;
    switch (which) {
    case First:
        table.first();
        break;
    case Prior:
        table.prior();
        break;
    case Next:
        table.next();
        break;
    case Last:
        table.last();
        break;
    case Insert:
        table.insert();
        break;
    case Delete:
        // The record is deleted only when the user confirms.
        if (DeleteConfirmation::ask(this))
            table.deleteRecord();
        break;
    case Edit:
        table.edit();
        break;
    case Post:
        table.post();
        break;
    case Cancel:
        table.cancel();
        break;
    case Refresh:
        table.refresh();
        break;
    }
}

} // namespace sorvane
