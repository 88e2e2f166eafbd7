#pragma once

#include "tools/Commands.h"

namespace sorvane::tools {

// export-stardict IN OUT.ifo: the view as a StarDict dictionary
void exportStarDict(const CommandContext &context);
// export-dictd IN BASE: the view as a dictd dictionary, BASE.index and BASE.dict.dz
void exportDictd(const CommandContext &context);
// import-stardict IN.ifo OUT: a StarDict dictionary into a Deu / Rus data packet
void importStarDict(const CommandContext &context);

} // namespace sorvane::tools
