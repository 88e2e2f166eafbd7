/*
 * Gives a grid cell a frameless line edit as its editor, fills it from the cell's display text
 * while the user has not changed it, and writes it back through Application::run only after the
 * user has. Each user edit is forwarded as textEdited, Ctrl+Del is caught in the editor's event
 * filter before the line edit sees it, and painting cuts long texts to shownCharacters.
 */
#include "widgets/GridCellDelegate.h"

#include "widgets/Application.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace sorvane {

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    // No length limit: a text longer than its field's width widens the field when posted.
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    connect(editor, &QLineEdit::textEdited, this, &GridCellDelegate::textEdited);
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || line->isModified())
        return;
    line->setText(index.data(Qt::DisplayRole).toString());
    line->selectAll();
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // QLineEdit::setText clears the modified flag, so only typing sets it: an editor opened and
    // closed unchanged writes nothing back.
    if (!line || !line->isModified())
        return;
    Application::run([&] { model->setData(index, line->text(), Qt::EditRole); });
}

bool GridCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad bit is masked out so that Ctrl with the keypad's Del counts too, while
        // Ctrl+Shift+Del does not match.
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            emit deleteRequested();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() <= shownCharacters)
        return;
    qsizetype length = shownCharacters;
    // A character outside the basic plane is never split in two.
    if (option->text.at(length - 1).isHighSurrogate())
        --length;
    option->text.truncate(length);
}

} // namespace sorvane
