#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvane::test {

/// The pollers still waiting for a dialog, so that a test can end them.
QObject &pendingAnswers();

/// Ends every answer still waiting: one left over would answer a later test's dialog.
void stopAnsweringModals();

/// Answers the next modal dialog: polls until one is open, then hands it to answer(). Call
/// it before the code that opens the dialog. A poll that finds no dialog within five seconds
/// gives up, so it cannot answer a later test's dialog.
void answerNextModal(std::function<void(QWidget *)> answer);

/// The text of the next modal message box, answered with OK (or its only button).
std::shared_ptr<QString> captureNextMessage(std::shared_ptr<QString> caption = nullptr);

/// The texts of the next `count` message boxes, each answered with OK as it appears.
std::shared_ptr<QStringList> captureMessages(int count);

/// Answers every modal dialog that opens while it lives, one after the other, and keeps a
/// line for each: "caption: text" for a message box, the class name for another dialog.
class ModalWatch {
public:
    /// answer() gets each dialog and must close it.
    explicit ModalWatch(std::function<void(QWidget *)> answer);
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    const QStringList &seen() const { return m_seen; }

private:
    QTimer m_poll;
    QStringList m_seen;
};

/// Presses a message box's button of the given standard kind (QMessageBox::Ok, ::Cancel);
/// a box without it is closed with its escape button.
void pressMessageBoxButton(QWidget *dialog, int standardButton);

} // namespace sorvane::test
