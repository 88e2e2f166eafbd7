/*
 * Writability of an existing path: stat must succeed and some mode bit grant write before
 * access(W_OK) decides.
 */
#include "system/WritePermission.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

bool WritePermission::granted(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && granted(st.st_mode) &&
           ::access(native.constData(), W_OK) == 0;
}

} // namespace sorvane
