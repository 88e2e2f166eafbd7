#pragma once

#include <QString>
#include <memory>

namespace sorvane {
class ClientDataSet;
}

namespace sorvane::tools {

class Progress;

/// The dictionary named by a path (or standard input) in a dataset named as the program's, so
/// that messages are the program's own; opened with filtering off, then filtered by
/// `expression` when given.
std::unique_ptr<ClientDataSet> openDictionary(const QString &path, const QString &expression,
                                              Progress &progress);

} // namespace sorvane::tools
