#pragma once

#include <QObject>

class QSocketNotifier;

namespace sorvane {

/// The requests to end the program that come from outside the window: SIGTERM (a shutdown, a
/// logout, kill), SIGHUP (the terminal went away) and SIGINT (Ctrl+C), handed to the event
/// loop as a signal of this object, so that the program ends as its close button ends it.
/// The handler only writes the signal's number to a pipe; everything else runs in the event
/// loop. One object at a time; destroying it gives the signals their default action back.
class EndRequests : public QObject {
    Q_OBJECT
public:
    explicit EndRequests(QObject *parent = nullptr);
    ~EndRequests() override;

signals:
    /// One of the signals arrived.
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sorvane
