#include "system/AtomicFile.h"

#include "system/FileDescriptor.h"
#include "system/FileError.h"
#include "system/WritePermission.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

// mkstemp() replaces these six characters with letters and digits.
const QString kTemporarySuffix = QStringLiteral("XXXXXX");

// What the sink throws when the system refuses a block: the errno of the refusal.
struct BlockRefused {
    int error;
};

// Writes a block from the file's current offset; false with errno set on failure.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes the content from the file's current offset and syncs it: 0, with its size in
// written, or the errno of the refusal.
int writeContent(int fd, const AtomicFile::Content &content, off_t *written)
{
    off_t size = 0;
    try {
        content([fd, &size](QByteArrayView block) {
            if (!writeAll(fd, block))
                throw BlockRefused{errno};
            size += off_t(block.size());
        });
    } catch (const BlockRefused &refused) {
        return refused.error;
    }
    *written = size;
    return 0;
}

void syncDirectory(const QString &directory)
{
    FileDescriptor dir(
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

bool isTemporaryOf(const QString &entry, const QString &fileName)
{
    const QString prefix = QLatin1Char('.') + fileName + QLatin1Char('.');
    if (entry.size() != prefix.size() + kTemporarySuffix.size() || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// A replacement holds its temporary file locked until it is renamed, so a temporary file
// that can be locked belongs to a write that ended without finishing.
bool isAbandoned(const QString &path)
{
    FileDescriptor fd(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    return fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

QStringList abandonedTemporaries(const QFileInfo &target)
{
    QStringList found;
    QDirIterator it(target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (isTemporaryOf(it.fileName(), target.fileName()) && isAbandoned(entry))
            found << entry;
    }
    return found;
}

/// One replacement of one file; each step returns 0 or the errno of its failure.
class Replacement {
public:
    Replacement(const QString &path, const AtomicFile::Content &content) : m_content(content)
    {
        const QFileInfo info(path);
        m_target = QFileInfo(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
        m_native = QFile::encodeName(m_target.absoluteFilePath());
    }

    int run(const AtomicFile::SafetyCopy &safetyCopy,
            const AtomicFile::BeforeReplacing &beforeReplacing)
    {
        if (const int error = checkTarget())
            return error;
        const int refused = createTemporary();
        if (refused == 0)
            return renameTemporary(beforeReplacing);
        const bool directoryRefuses = refused == EACCES || refused == EPERM || refused == EROFS;
        if (m_exists && directoryRefuses && safetyCopy)
            return rewriteInPlace(safetyCopy, beforeReplacing);
        return refused;
    }

    /// Where the new content was kept when an in-place rewrite failed.
    const QString &keptCopy() const { return m_keptCopy; }

private:
    int checkTarget()
    {
        struct stat st {};
        m_exists = ::stat(m_native.constData(), &st) == 0;
        if (!m_exists) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            m_mode = 0666 & ~mask;
            return 0;
        }
        if (!S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (!WritePermission::granted(st.st_mode))
            return EACCES;
        // Refused as it would be refused in place: read-only, or locked by another program.
        FileDescriptor probe(::open(m_native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (probe.get() < 0 || ::flock(probe.get(), LOCK_EX | LOCK_NB) != 0)
            return errno;
        m_mode = st.st_mode & 07777;
        m_owner = st.st_uid;
        m_group = st.st_gid;
        return 0;
    }

    int createTemporary()
    {
        struct stat dir {};
        const QByteArray directory = QFile::encodeName(m_target.absolutePath());
        if (::stat(directory.constData(), &dir) == 0 && S_ISDIR(dir.st_mode) &&
            !WritePermission::granted(dir.st_mode))
            return EACCES;
        m_temporary = QFile::encodeName(m_target.absolutePath() + QStringLiteral("/.") +
                                        m_target.fileName() + QLatin1Char('.') + kTemporarySuffix);
        const int fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        m_fd = std::make_unique<FileDescriptor>(fd);
        // Held until the rename, so that no other write takes the file for a leftover.
        ::flock(fd, LOCK_EX | LOCK_NB);
        return 0;
    }

    int renameTemporary(const AtomicFile::BeforeReplacing &beforeReplacing)
    {
        // Whatever ends the replacement before the rename, the temporary file goes.
        auto removeTemporary = qScopeGuard([this] { ::unlink(m_temporary.constData()); });
        const auto fail = [] { return errno; };
        if (::fchmod(m_fd->get(), m_mode) != 0)
            return fail();
        off_t written = 0;
        if (const int error = writeContent(m_fd->get(), m_content, &written))
            return error;
        if (::fsync(m_fd->get()) != 0)
            return fail();
        // The owner is kept where the system allows it (always for one's own files);
        // elsewhere the new file belongs to the writer, which is no reason to refuse.
        if (m_exists)
            (void)!::fchown(m_fd->get(), m_owner, m_group);
        if (beforeReplacing)
            beforeReplacing();
        if (::rename(m_temporary.constData(), m_native.constData()) != 0)
            return fail();
        removeTemporary.dismiss();
        // Closed only now, so that the lock covers the file until it has its name; the
        // bytes are synced already, so closing has nothing left to report.
        m_fd.reset();
        // The rename is made durable by syncing the directory; a failure here leaves a
        // complete file either way, so it is not reported.
        syncDirectory(m_target.absolutePath());
        for (const QString &leftover : abandonedTemporaries(m_target))
            QFile::remove(leftover);
        return 0;
    }

    // Writes over the old bytes from the start and then cuts the file to its new length,
    // so that space is only asked for where the new content is longer.
    int rewriteInPlace(const AtomicFile::SafetyCopy &safetyCopy,
                       const AtomicFile::BeforeReplacing &beforeReplacing)
    {
        const QString copy = safetyCopy();
        if (copy.isEmpty())
            return EACCES;
        // Until the first byte of the file is rewritten, the old file is whole and the copy
        // is not needed; from then on it stays when the rewrite does not end.
        auto removeCopy = qScopeGuard([&copy] { QFile::remove(copy); });
        if (beforeReplacing)
            beforeReplacing();
        FileDescriptor fd(::open(m_native.constData(), O_WRONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return errno;
        removeCopy.dismiss();
        off_t written = 0;
        int error = writeContent(fd.get(), m_content, &written);
        if (error == 0 &&
            (::ftruncate(fd.get(), written) != 0 || ::fsync(fd.get()) != 0 || fd.release() != 0))
            error = errno;
        if (error != 0) {
            m_keptCopy = copy;
            return error;
        }
        QFile::remove(copy);
        return 0;
    }

    const AtomicFile::Content &m_content;
    QFileInfo m_target;
    QByteArray m_native;
    QByteArray m_temporary;
    std::unique_ptr<FileDescriptor> m_fd;
    bool m_exists = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    QString m_keptCopy;
};

} // namespace

void AtomicFile::replace(const QString &path, const Content &content, const SafetyCopy &safetyCopy,
                         const BeforeReplacing &beforeReplacing)
{
    Replacement replacement(path, content);
    const int error = replacement.run(safetyCopy, beforeReplacing);
    if (error == 0)
        return;
    QString reason = FileError::systemText(error);
    if (!replacement.keptCopy().isEmpty())
        reason +=
            QStringLiteral(". The new content is kept whole in \"%1\"").arg(replacement.keptCopy());
    throw FileError::cannotCreate(path, reason);
}

void AtomicFile::replace(const QString &path, const QByteArray &bytes, const SafetyCopy &safetyCopy)
{
    replace(path, contentOf(bytes), safetyCopy);
}

bool AtomicFile::write(const QString &path, const Content &content, QString *systemText)
{
    const int error = Replacement(path, content).run({}, {});
    if (error && systemText)
        *systemText = FileError::systemText(error);
    return error == 0;
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *systemText)
{
    return write(path, contentOf(bytes), systemText);
}

AtomicFile::Content AtomicFile::contentOf(const QByteArray &bytes)
{
    return [bytes](const BlockOutput::Sink &sink) {
        if (!bytes.isEmpty())
            sink(bytes);
    };
}

QStringList AtomicFile::leftovers(const QString &path)
{
    const QFileInfo info(path);
    return abandonedTemporaries(
        QFileInfo(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath()));
}

} // namespace sorvane
