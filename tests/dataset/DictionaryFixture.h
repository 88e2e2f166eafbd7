#pragma once

// The dataset tests build their dictionaries, read their views and log their signals with
// the shared test support.
#include "common/DataSetSignalLog.h"
#include "common/Dictionary.h"
#include "system/Error.h"
