#pragma once

#include "dataset/TableData.h"

#include <QString>

namespace sorvane::tools {

class Progress;

/// Whether the program can open a table as its dictionary, which it opens with a unique index
/// on Deu and an index on Rus (both by name, in any case).
class DictionaryCheck {
public:
    /// The program's message for the table, as it would show it; empty when it opens.
    static QString whyTheProgramCannotOpen(TableData table);
    /// After an import: a dictionary the program cannot open is kept (it may be meant for
    /// something else), with a warning on standard error that says why.
    static void warnWhenTheProgramCannotOpen(TableData table, Progress &progress);
};

} // namespace sorvane::tools
