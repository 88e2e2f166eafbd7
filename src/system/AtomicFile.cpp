#include "system/AtomicFile.h"

#include "system/FileDescriptor.h"
#include "system/FileError.h"
#include "system/RewriteMarker.h"
#include "system/WritePermission.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sorvane {

namespace {

// mkstemp() replaces these six characters with letters and digits.
const QString kTemporarySuffix = QStringLiteral("XXXXXX");

// What the sink throws when the system refuses a block: the errno of the refusal.
struct BlockRefused {
    int error;
};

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

// The abandoned temporary files in a directory of the files whose names pass a test.
QStringList abandonedTemporaries(const QString &directory,
                                 const std::function<bool(const QString &)> &ofFile)
{
    QStringList found;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1Char('.')) || name.size() < kTemporarySuffix.size() + 3)
            continue;
        const QString file = name.mid(1, name.size() - kTemporarySuffix.size() - 2);
        if (isTemporaryOf(name, file) && ofFile(file) && isAbandoned(entry))
            found << entry;
    }
    return found;
}

QStringList abandonedTemporaries(const QFileInfo &target)
{
    const QString fileName = target.fileName();
    return abandonedTemporaries(target.absolutePath(),
                                [&fileName](const QString &file) { return file == fileName; });
}

/// What putting a complete copy's bytes over a file in place came to.
struct InPlaceCopy {
    int error = 0;
    /// Some byte of the file was overwritten: after a failure it is neither old nor new.
    bool touched = false;
};

// Puts the copy's bytes over the file from its start and cuts it to their length. The new
// size is reserved first, so that a full disk refuses before any old byte is overwritten.
InPlaceCopy copyInPlace(const QByteArray &target, const QString &copy, qint64 size)
{
    InPlaceCopy result;
    const auto fail = [&result] {
        result.error = errno;
        return result;
    };
    FileDescriptor in(::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return fail();
    FileDescriptor out(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    if (out.get() < 0 || ::flock(out.get(), LOCK_EX | LOCK_NB) != 0)
        return fail();
    if (size > 0) {
        const int reserved = ::posix_fallocate(out.get(), 0, off_t(size));
        // A file system that cannot reserve space still takes the bytes, or refuses them.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            result.error = reserved;
            return result;
        }
    }
    std::unique_ptr<char[]> block(new char[BlockOutput::kBlockSize]);
    for (qint64 offset = 0; offset < size;) {
        const ssize_t n = ::pread(
            in.get(), block.get(),
            std::size_t(std::min<qint64>(BlockOutput::kBlockSize, size - offset)), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result.error = n < 0 ? errno : EIO;
            return result;
        }
        result.touched = true;
        if (!writeAll(out.get(), QByteArrayView(block.get(), n)))
            return fail();
        offset += n;
    }
    result.touched = true;
    if (::ftruncate(out.get(), off_t(size)) != 0 || ::fsync(out.get()) != 0 || out.release() != 0)
        return fail();
    return result;
}

// Replacements in one directory take their turns, also between processes: each holds the
// directory locked from the check of its target to the rename. Two windows that write one
// dictionary back at the same moment then end as they do one after the other: the second
// finds the first one's file as another program's version and keeps it as a conflict copy,
// instead of finding it locked half-way. A replacement inside another one (that conflict
// copy) has the turn already. A turn that does not come within some seconds (a process that
// hangs) is not waited for longer.
class DirectoryTurn {
public:
    explicit DirectoryTurn(const QString &directory)
        : m_fd(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        struct stat st {};
        if (m_fd.get() < 0 || ::fstat(m_fd.get(), &st) != 0)
            return;
        m_key = {st.st_dev, st.st_ino};
        if (held().count(m_key) != 0)
            return;
        for (int tries = 0; tries < 1000; ++tries) {
            if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0) {
                held().insert(m_key);
                m_own = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(10000);
        }
    }
    ~DirectoryTurn()
    {
        if (m_own)
            held().erase(m_key);
    }
    DirectoryTurn(const DirectoryTurn &) = delete;
    DirectoryTurn &operator=(const DirectoryTurn &) = delete;

private:
    // The turns this process holds: the user-interface thread is the only one that writes.
    static std::set<std::pair<dev_t, ino_t>> &held()
    {
        static std::set<std::pair<dev_t, ino_t>> turns;
        return turns;
    }

    FileDescriptor m_fd;
    std::pair<dev_t, ino_t> m_key{};
    bool m_own = false;
};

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
        const DirectoryTurn turn(m_target.absolutePath());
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

    // Puts the new content in place from a complete copy of it, under a marker that lets the
    // next open complete an interrupted rewrite; until the first byte is overwritten, a
    // failure (a full disk, too) leaves the old file whole, and neither copy nor marker.
    int rewriteInPlace(const AtomicFile::SafetyCopy &safetyCopy,
                       const AtomicFile::BeforeReplacing &beforeReplacing)
    {
        const QString copy = safetyCopy();
        if (copy.isEmpty())
            return EACCES;
        auto removeCopy = qScopeGuard([&copy] { QFile::remove(copy); });
        const qint64 size = QFileInfo(copy).size();
        const std::optional<RewriteMarker> marker =
            RewriteMarker::write(m_target.absoluteFilePath(), copy, size);
        if (!marker)
            return EACCES;
        auto removeMarker = qScopeGuard([&marker] { marker->remove(); });
        if (beforeReplacing)
            beforeReplacing();
        const InPlaceCopy done = copyInPlace(m_native, copy, size);
        if (done.error != 0) {
            if (done.touched) {
                // The copy and the marker stay: the next open completes the rewrite.
                removeMarker.dismiss();
                removeCopy.dismiss();
                m_keptCopy = copy;
            }
            return done.error;
        }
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

bool AtomicFile::completeRewrite(const QString &path, const QStringList &copyDirectories)
{
    const QFileInfo info(path);
    const QFileInfo target(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    // A rewrite that another program runs now holds the turn until it ends.
    const DirectoryTurn turn(target.absolutePath());
    const std::optional<RewriteMarker> marker =
        RewriteMarker::find(target.absoluteFilePath(), copyDirectories);
    if (!marker)
        return false;
    const QString halfWay = QStringLiteral("The file was left half rewritten");
    if (marker->copy.isEmpty() || QFileInfo(marker->copy).size() != marker->size ||
        !QFileInfo(marker->copy).isFile())
        throw FileError::cannotOpen(
            path, halfWay + QStringLiteral(", and no whole copy of its new content is left"));
    const InPlaceCopy done =
        copyInPlace(QFile::encodeName(target.absoluteFilePath()), marker->copy, marker->size);
    if (done.error != 0)
        throw FileError::cannotOpen(
            path,
            halfWay + QStringLiteral(" (%1); its new content is kept whole in \"%2\"")
                          .arg(FileError::trimmedSystemText(FileError::systemText(done.error)),
                               marker->copy));
    marker->remove();
    QFile::remove(marker->copy);
    return true;
}

QStringList AtomicFile::leftoversOf(const QString &directory, const QString &namePrefix)
{
    return abandonedTemporaries(
        directory, [&namePrefix](const QString &file) { return file.startsWith(namePrefix); });
}

QStringList AtomicFile::leftovers(const QString &path)
{
    const QFileInfo info(path);
    return abandonedTemporaries(
        QFileInfo(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath()));
}

} // namespace sorvane
