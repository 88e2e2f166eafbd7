#pragma once

#include "system/Error.h"

namespace sorvane::tools {

/// A command that did its work and whose answer is no (a word not found, words spelled wrong):
/// the tool ends with status 1 and adds no message, the command having said what there is to say.
class NegativeAnswer : public Error {
public:
    NegativeAnswer() : Error(QString()) {}
};

} // namespace sorvane::tools
