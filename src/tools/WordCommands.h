#pragma once

#include "tools/Command.h"

namespace sorvane::tools {

/// --html and --reverse: what lookup takes.
QList<QCommandLineOption> lookupOptions();
/// --column and --filter: what check takes.
QList<QCommandLineOption> checkOptions();

// lookup IN WORD: the articles a word finds in the dictionary, as a viewer would show them
void lookup(const CommandContext &context);
// check IN: the words of the dictionary that the hunspell dictionaries do not know
void check(const CommandContext &context);

} // namespace sorvane::tools
