#pragma once

#include "tools/Command.h"

namespace sorvane::tools {

/// --name, --reverse, --plain, --filter and --force: what export-stardict and export-dictd take.
QList<QCommandLineOption> viewerExportOptions();

// export-stardict IN OUT.ifo: the view as a StarDict dictionary
void exportStarDict(const CommandContext &context);
// export-dictd IN BASE: the view as a dictd dictionary, BASE.index and BASE.dict.dz
void exportDictd(const CommandContext &context);
// import-stardict IN.ifo OUT: a StarDict dictionary into a Deu / Rus data packet
void importStarDict(const CommandContext &context);

} // namespace sorvane::tools
