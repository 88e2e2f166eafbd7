#pragma once

// The events the window's benches send: a key, a click on a letter tab and an edit ended by
// Down, delivered to the widget at once, as the user's would be by the event loop.

#include "widgets/TabControl.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace sorvane::bench {

inline void sendKey(QWidget *to, Qt::Key key, const QString &text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(to, &release);
}

inline void clickTab(TabControl *tabs, int index)
{
    const QPointF at = tabs->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tabs->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs, &release);
}

/// Writes a value into the open cell editor of a view's cell and presses Down, which posts it
/// and moves to the next record; false when no editor is open there.
inline bool editAndGoDown(const QAbstractItemView &view, const QModelIndex &cell,
                          const QString &value)
{
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(cell));
    if (!editor)
        return false;
    editor->setText(value);
    sendKey(editor, Qt::Key_Down);
    return true;
}

} // namespace sorvane::bench
