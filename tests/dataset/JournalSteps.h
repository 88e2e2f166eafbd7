#pragma once

#include "dataset/ClientDataSet.h"

#include <QRandomGenerator>
#include <QString>

namespace sorvane::test {

/// One step of a seeded run of changes on an open dictionary (Deu, Rus): an edit, an
/// insertion, a deletion, an undo or a redo, each posted. The same seed and table give the
/// same run, so a test can make again what a killed process made.
inline void journalStep(ClientDataSet &set, QRandomGenerator &random, int step)
{
    const int choice = int(random.bounded(10u));
    const int count = set.recordCount();
    const int row = count > 0 ? int(random.bounded(quint32(count))) + 1 : 1;
    if (choice < 3 && count > 0) {
        set.setRecNo(row);
        set.setValue(1, QStringLiteral("правка%1").arg(step));
        set.post();
    } else if (choice < 4 && count > 0) {
        set.setRecNo(row);
        set.setValue(0, QStringLiteral("Wort%1x").arg(step));
        set.post();
    } else if (choice < 6) {
        if (count > 0)
            set.setRecNo(row);
        set.insert();
        set.setValue(0, QStringLiteral("Neu%1").arg(step));
        set.setValue(1, QStringLiteral("новое%1").arg(step));
        set.post();
    } else if (choice < 7 && count > 1) {
        set.setRecNo(row);
        set.deleteRecord();
    } else if (choice < 9 && set.canUndo()) {
        set.undo();
    } else if (set.canRedo()) {
        set.redo();
    } else {
        set.append();
        set.setValue(0, QStringLiteral("Ende%1").arg(step));
        set.post();
    }
}

} // namespace sorvane::test
