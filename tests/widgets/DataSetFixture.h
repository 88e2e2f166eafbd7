#pragma once

// The widget tests build their dictionaries and read their views with the shared test
// support.
#include "common/Dictionary.h"
