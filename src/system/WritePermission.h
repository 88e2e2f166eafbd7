#pragma once

#include <QString>
#include <sys/types.h>

namespace sorvane {

/// Whether a file or directory may be written by the program. Permission bits that grant
/// no write access make it read-only for everyone, root included, as a read-only
/// attribute would; where some bit grants it, the system's own check decides.
class WritePermission {
public:
    /// The mode of a file or directory grants write access to someone.
    static bool granted(mode_t mode) { return (mode & 0222) != 0; }
    /// An existing file or directory that this process may write; false when it is missing.
    static bool granted(const QString &path);
};

} // namespace sorvane
