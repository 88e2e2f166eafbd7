/*
 * Answers modal dialogs from timers. Each answer is a QTimer parented to one shared QObject; it
 * polls QApplication::activeModalWidget(), hands the first dialog it finds to a callback and then
 * deletes itself. captureNextMessage and captureMessages build on that poll and store texts in
 * shared pointers that the caller reads once the dialog has run. ModalWatch keeps its own timer
 * polling for as long as it lives, answering each dialog. stopAnsweringModals deletes the timers
 * still parented to the shared object.
 */
#include "common/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace sorvane::test {

QObject &pendingAnswers()
{
    // A function-local static gives every poller the same parent for the whole run.
    static QObject pending;
    return pending;
}

void stopAnsweringModals()
{
    const auto pollers = pendingAnswers().findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    for (QTimer *poll : pollers)
        delete poll;
}

void answerNextModal(std::function<void(QWidget *)> answer)
{
    // Parenting the timer to the shared object is what lets stopAnsweringModals find it and delete
    // it.
    auto *poll = new QTimer(&pendingAnswers());
    poll->setInterval(5);
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, polls, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // 1000 polls at 5 ms each is about five seconds.
            if (++*polls > 1000) {
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        // deleteLater is used because the timer is still inside its own timeout handler.
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

std::shared_ptr<QString> captureNextMessage(std::shared_ptr<QString> caption)
{
    auto text = std::make_shared<QString>(QStringLiteral("<no box>"));
    answerNextModal([text, caption](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            *text = QStringLiteral("<not a message box: %1>").arg(modal->metaObject()->className());
            modal->close();
            return;
        }
        *text = box->text();
        if (caption)
            *caption = box->windowTitle();
        box->accept();
        box->done(QMessageBox::Ok);
    });
    return text;
}

std::shared_ptr<QStringList> captureMessages(int count)
{
    auto texts = std::make_shared<QStringList>();
    auto answerOne = std::make_shared<std::function<void()>>();
    *answerOne = [texts, count, answerOne] {
        answerNextModal([texts, count, answerOne](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            *texts << (box ? box->text() : QStringLiteral("<not a message box>"));
            modal->close();
            if (texts->size() < count)
                (*answerOne)();
            else
                *answerOne = nullptr; // ends the self-reference
        });
    };
    (*answerOne)();
    return texts;
}

ModalWatch::ModalWatch(std::function<void(QWidget *)> answer)
{
    m_poll.setInterval(2);
    QObject::connect(&m_poll, &QTimer::timeout, [this, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        // A modal widget that is not yet visible is left for a later poll.
        if (!modal || !modal->isVisible())
            return;
        const auto *box = qobject_cast<const QMessageBox *>(modal);
        m_seen << (box ? box->windowTitle() + QStringLiteral(": ") + box->text()
                       : QString::fromLatin1(modal->metaObject()->className()));
        answer(modal);
    });
    m_poll.start();
}

ModalWatch::~ModalWatch() = default;

void pressMessageBoxButton(QWidget *dialog, int standardButton)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    QAbstractButton *button =
        box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
    // A box without the wanted button falls back to its escape button, and any other dialog is
    // closed.
    if (!button && box)
        button = box->escapeButton();
    if (button)
        button->click();
    else
        dialog->close();
}

} // namespace sorvane::test
