/*
 * Pushes the wait cursor when built and pops it when destroyed.
 */
#include "widgets/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace sorvane {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace sorvane
