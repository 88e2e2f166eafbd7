/*
 * Lays sunken text panels of fixed widths side by side from the left edge, with a size grip in the
 * bottom-right corner. Adding a panel, changing a width and every resize call placePanels, which
 * sets all geometry again from m_panels. A panel's index is its place in the order of adding.
 */
#include "widgets/StatusBar.h"

#include "widgets/Accessibility.h"

#include <QApplication>
#include <QLabel>
#include <QSizeGrip>

namespace sorvane {

namespace {
constexpr int PanelSpacing = 2;
constexpr int TextPadding = 2;
} // namespace

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), m_grip(new QSizeGrip(this))
{
    Accessibility::registerInterfaces();
    setFocusPolicy(Qt::NoFocus);
    // Marking every property as set keeps the window's own font from being inherited.
    QFont font = QApplication::font("QStatusBar");
    font.setResolveMask(QFont::AllPropertiesResolved);
    setFont(font);
    // The layout decides the width; the height is fixed at sizeHint's.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

int StatusBar::addPanel(int width)
{
    auto *label = new QLabel(this);
    // Named panel0, panel1 and so on from the count before appending, which matches the index
    // returned.
    label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    // Padding at the sides only: a panel laid out for a smaller font than the system's
    // would cut the text's descenders.
    label->setContentsMargins(TextPadding, 0, TextPadding, 0);
    label->show();
    m_panels.append({label, width});
    placePanels();
    return int(m_panels.size()) - 1;
}

int StatusBar::panelCount() const
{
    return int(m_panels.size());
}

const StatusBar::Panel &StatusBar::panel(int index) const
{
    Q_ASSERT(index >= 0 && index < m_panels.size());
    return m_panels.at(index);
}

void StatusBar::setPanelWidth(int index, int width)
{
    Q_ASSERT(index >= 0 && index < m_panels.size());
    m_panels[index].width = width;
    placePanels();
}

int StatusBar::panelWidth(int index) const
{
    return panel(index).width;
}

void StatusBar::setPanelAlignment(int index, Qt::Alignment alignment)
{
    // Only the horizontal bits are taken; vertical centring is always put back.
    panel(index).label->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

Qt::Alignment StatusBar::panelAlignment(int index) const
{
    return panel(index).label->alignment() & Qt::AlignHorizontal_Mask;
}

void StatusBar::setPanelText(int index, const QString &text)
{
    panel(index).label->setText(text);
}

QString StatusBar::panelText(int index) const
{
    return panel(index).label->text();
}

QSize StatusBar::sizeHint() const
{
    // Example: a font 13 pixels high gives 13 + 2 × (2 + 2) = 21.
    return QSize(0, fontMetrics().height() + 2 * (TextPadding + PanelSpacing));
}

QSize StatusBar::minimumSizeHint() const
{
    return sizeHint();
}

void StatusBar::resizeEvent(QResizeEvent *)
{
    placePanels();
}

void StatusBar::placePanels()
{
    int x = 0;
    // Panels start PanelSpacing down and reach the bottom edge: in a bar 21 high they are 19 high
    // from y = 2.
    const int panelHeight = height() - PanelSpacing;
    for (const Panel &panel : std::as_const(m_panels)) {
        panel.label->setGeometry(x, PanelSpacing, qMax(0, panel.width), panelHeight);
        // A negative width counts as 0. Widths 100 and 50 put the panels at x = 0 and x = 102;
        // nothing keeps x within the bar.
        x += qMax(0, panel.width) + PanelSpacing;
    }
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                        grip.height());
    // Raised so that the grip stays above a panel that reaches the corner.
    m_grip->raise();
}

} // namespace sorvane
