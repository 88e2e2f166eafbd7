#pragma once

#include "system/Error.h"

namespace sorvane::tools {

/// A command line the tool cannot follow: an unknown command or option, a missing argument, a
/// form it cannot tell. The tool prints the message and the command's usage line and ends with
/// status 2, where other failures end with 1.
class UsageError : public Error {
public:
    using Error::Error;
};

} // namespace sorvane::tools
