#pragma once

#include "dataset/ClientDataSet.h"

#include <QObject>
#include <QStringList>

namespace sorvane::test {

/// Every signal a dataset emits, as one line each ("removed 3", "state Browse").
class SignalLog : public QObject {
public:
    explicit SignalLog(ClientDataSet &set);
    /// The lines so far, then forgets them.
    QStringList take();

private:
    void add(const char *what, int row);
    QStringList lines;
};

} // namespace sorvane::test
