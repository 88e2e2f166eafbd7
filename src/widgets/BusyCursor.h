#pragma once

namespace sorvane {

/// Shows the busy cursor over the program's windows for as long as it lives: a handler
/// holds one around work that may take longer than a blink (reading or writing the
/// dictionary, building an order, the report), never around a dialog. Nested ones stack.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace sorvane
