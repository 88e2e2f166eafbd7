/*
 * Keeps only the captions and the selected index; every size hint, hit test and paint recomputes
 * the tab rectangles from them, the font and a width through layOut. The height follows the width
 * through heightForWidth, so wrapping into more rows makes the widget taller. Mouse and arrow keys
 * select through clickTab, which emits changed, and setCurrentIndex selects silently; both end in
 * select, which repaints and informs assistive technology.
 */
#include "widgets/TabControl.h"

#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace sorvane {

namespace {
constexpr int TabHorizontalPadding = 6;
constexpr int TabVerticalPadding = 3;
// The space kept free beside the outermost tabs, so the raised selected tab fits.
constexpr int StripMargin = 2;
} // namespace

TabControl::TabControl(QWidget *parent) : QWidget(parent)
{
    Accessibility::registerInterfaces();
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TabControl::addTab(const QString &caption)
{
    m_captions.append(caption);
    if (m_current < 0)
        m_current = 0;
    // Needed because sizeHint and heightForWidth grow with each caption.
    updateGeometry();
    update();
    return int(m_captions.size()) - 1;
}

int TabControl::count() const
{
    return int(m_captions.size());
}

QString TabControl::tabText(int index) const
{
    return m_captions.value(index);
}

int TabControl::currentIndex() const
{
    return m_current;
}

void TabControl::setCurrentIndex(int index)
{
    // -1 clears the selection; the same index again does nothing, so there is no repaint or
    // accessibility event.
    if (index < -1 || index >= count() || index == m_current)
        return;
    select(index);
}

void TabControl::clickTab(int index)
{
    // Unlike setCurrentIndex, -1 is refused: a click always lands on a tab.
    if (index < 0 || index >= count() || index == m_current)
        return;
    select(index);
    emit changed();
}

void TabControl::select(int index)
{
    m_current = index;
    update();
    // -1 has no child to report.
    if (index < 0 || !QAccessible::isActive())
        return;
    // Tells a screen reader which tab is selected now, as the toolkit's own tab bar does.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
}

QRect TabControl::tabRect(int index) const
{
    // QVector::value gives an empty QRect out of range; the whole layout is computed for this one
    // rectangle.
    return layOut(width()).value(index);
}

QSize TabControl::tabSize(int index) const
{
    const QFontMetrics metrics = fontMetrics();
    // Example: a caption 40 pixels wide in a font 13 high gives a tab of 52 × 19.
    return QSize(metrics.horizontalAdvance(m_captions.at(index)) + 2 * TabHorizontalPadding,
                 metrics.height() + 2 * TabVerticalPadding);
}

QVector<QRect> TabControl::layOut(int width) const
{
    QVector<QRect> rects;
    const int right = width - StripMargin;
    int x = StripMargin;
    int y = StripMargin;
    for (int i = 0; i < count(); ++i) {
        const QSize size = tabSize(i);
        // A tab wider than the whole strip still gets a row of its own.
        if (x > StripMargin && x + size.width() > right) {
            x = StripMargin;
            y += size.height();
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width();
    }
    return rects;
}

int TabControl::tabsHeight(int width) const
{
    const QVector<QRect> rects = layOut(width);
    // bottom() + 1 is the first pixel below the last row: 21 + 19 = 40 in the example; an empty
    // strip gives StripMargin.
    return rects.isEmpty() ? StripMargin : rects.last().bottom() + 1;
}

QSize TabControl::sizeHint() const
{
    // All tabs in one row: at this width the last tab ends exactly at the right margin, so layOut
    // wraps nothing.
    int width = 2 * StripMargin;
    for (int i = 0; i < count(); ++i)
        width += tabSize(i).width();
    return QSize(width, heightForWidth(width));
}

QSize TabControl::minimumSizeHint() const
{
    // The first tab alone; no room is kept for the page frame that heightForWidth adds.
    const QSize tab = count() > 0 ? tabSize(0) : QSize(0, fontMetrics().height());
    return QSize(tab.width() + 2 * StripMargin, tab.height() + 2 * StripMargin);
}

bool TabControl::hasHeightForWidth() const
{
    return true;
}

int TabControl::heightForWidth(int width) const
{
    // Room below the tabs for the page frame the strip sits on.
    return tabsHeight(width) + 2 * TabVerticalPadding;
}

void TabControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QVector<QRect> rects = layOut(width());
    const int pageTop = tabsHeight(width());

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, pageTop, width(), height() - pageTop);
    frame.shape = QTabBar::RoundedNorth;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab tab;
        tab.initFrom(this);
        tab.rect = rects.at(i);
        tab.text = m_captions.at(i);
        tab.shape = QTabBar::RoundedNorth;
        // initFrom marks every tab focused while the widget has the focus; only the selected one
        // keeps it.
        tab.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (i == m_current) {
            tab.state |= QStyle::State_Selected;
            if (hasFocus())
                tab.state |= QStyle::State_HasFocus;
        }
        // The shape from the style, the caption drawn here: the style's label would shorten
        // a caption that the tab's own padding fits.
        painter.drawControl(QStyle::CE_TabBarTabShape, tab);
        painter.drawItemText(tab.rect, Qt::AlignCenter, tab.palette, isEnabled(), tab.text,
                             QPalette::WindowText);
    }
}

void TabControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QVector<QRect> rects = layOut(width());
    for (int i = 0; i < count(); ++i) {
        // A press between or below the tabs selects nothing.
        if (rects.at(i).contains(event->position().toPoint())) {
            clickTab(i);
            return;
        }
    }
}

void TabControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_current > 0)
            clickTab(m_current - 1);
        break;
    case Qt::Key_Right:
        // From no selection, Right selects the first tab, while Left does nothing.
        if (m_current + 1 < count())
            clickTab(m_current + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TabControl::changeEvent(QEvent *event)
{
    // Both change tabSize, so the size hints and the rows change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace sorvane
