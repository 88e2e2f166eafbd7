#pragma once

#include "tools/Command.h"

#include <vector>

namespace sorvane::tools {

/// Every command of sorvane-dict, in the order its help lists them.
const std::vector<Command> &commands();

} // namespace sorvane::tools
