/*
 * Keeps a crash journal of a dictionary's posted changes. The file is the magic bytes, then a
 * header frame naming the dictionary and the version opened, then one frame per change; each frame
 * carries a little-endian length and a CRC-32 of its payload, so a torn tail is told apart from
 * damage. start creates a fresh file, beside the dictionary or in the state directory, and holds
 * it under an exclusive flock; resume cuts a file that was read back to its last whole entry.
 * append and sync then alternate, and remove deletes the file once the dictionary holds the
 * changes.
 */
#include "dataset/Journal.h"

#include "system/FileError.h"
#include "system/WritePermission.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace sorvane {

namespace {

// file   = magic header-frame entry-frame*
// frame  = length:u32le crc32(payload):u32le payload
constexpr char kMagic[8] = {'S', 'o', 'r', 'v', 'J', 'r', 'n', '1'};
// Length and CRC, four bytes each, before every payload.
constexpr qint64 kFrameHead = 8;
// A journal holds posted changes; one that is larger is no journal of ours.
constexpr quint32 kMaxPayload = 1u << 30;

// Pinned so that writer and reader encode QString, QVector and QVariant alike.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

quint32 crcOf(const char *data, qint64 size)
{
    // The inner call gives zlib's initial CRC value, which the outer call extends over the data.
    return quint32(
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

QByteArray headerPayload(const QString &fileName, const FileVersion &version)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Written in the order read() reads it back: path, device, inode, size, modification time in
    // ns.
    out << QFileInfo(fileName).absoluteFilePath() << quint64(version.device)
        << quint64(version.inode) << qint64(version.size) << qint64(version.modifiedNs);
    return payload;
}

QByteArray entryPayload(const JournalEntry &entry)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // The kind goes out as one byte and both ids as 32 bits, which readEntry mirrors.
    out << quint8(entry.kind) << quint32(entry.id) << quint32(entry.anchor) << entry.before
        << entry.after;
    return payload;
}

bool readEntry(const QByteArray &payload, JournalEntry *entry)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint8 kind = 0;
    quint32 id = 0;
    quint32 anchor = 0;
    in >> kind >> id >> anchor >> entry->before >> entry->after;
    // Trailing bytes or a kind outside Update..Written (1..6) make the entry unreadable, even when
    // every field decoded.
    if (in.status() != QDataStream::Ok || !in.atEnd() ||
        kind < quint8(JournalEntry::Kind::Update) || kind > quint8(JournalEntry::Kind::Written))
        return false;
    entry->kind = JournalEntry::Kind(kind);
    entry->id = id;
    entry->anchor = anchor;
    return true;
}

// The payload of the frame at offset, or false when no complete, intact frame is there.
bool frameAt(const QByteArray &bytes, qint64 offset, QByteArray *payload, qint64 *next)
{
    // The length is checked against the bytes left before the CRC is taken, so neither read goes
    // past the buffer; offset and payload are untouched when false is returned.
    if (bytes.size() - offset < kFrameHead)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + offset);
    const quint32 crc = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
    if (length > kMaxPayload || bytes.size() - offset - kFrameHead < qint64(length))
        return false;
    const char *data = bytes.constData() + offset + kFrameHead;
    if (crcOf(data, length) != crc)
        return false;
    *payload = QByteArray(data, length);
    *next = offset + kFrameHead + length;
    return true;
}

Error damaged(const QString &path, const QString &why)
{
    return Error(QStringLiteral("The journal \"%1\" cannot be read: %2").arg(path, why));
}

void syncDirectoryOf(const QString &path)
{
    // Syncing the directory makes the creation or removal of a name in it durable; a directory
    // that cannot be opened is passed over.
    FileDescriptor dir(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

Journal::Journal(QString path, FileDescriptor fd) : m_path(std::move(path)), m_fd(std::move(fd)) {}

QString Journal::besidePath(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".journal");
}

QString Journal::stateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Sorvane");
}

QString Journal::statePath(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Sixteen hex digits of the path's SHA-256 keep apart two dictionaries of one name in
    // different folders, e.g. "words.dic-" followed by those digits and ".journal".
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(info.absoluteFilePath()),
                                                     QCryptographicHash::Sha256);
    return stateDirectory() + QLatin1Char('/') + info.fileName() + QLatin1Char('-') +
           QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".journal");
}

QString Journal::find(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    for (const QString &path : {besidePath(fileName), statePath(fileName)}) {
        if (!QFileInfo(path).isFile())
            continue;
        // A journal that its program holds locked is in use: another window on the same
        // dictionary, still running.
        FileDescriptor fd(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // Only a refusal because another descriptor holds the lock exclusively skips a file; one
        // that cannot be opened is still returned.
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        return path;
    }
    return {};
}

Journal::Contents Journal::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > qint64(kMaxPayload))
        throw damaged(path, QStringLiteral("it is too large"));
    const QByteArray bytes = file.readAll();
    Contents contents;
    if (bytes.size() < qsizetype(sizeof kMagic) ||
        !bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic)))
        throw damaged(path, QStringLiteral("it is no journal of Sorvane"));
    QByteArray payload;
    qint64 offset = sizeof kMagic;
    // On failure offset stays at 8, just past the magic.
    if (!frameAt(bytes, offset, &payload, &offset)) {
        // A kill while the journal was started leaves its header torn: it holds no change.
        const bool torn = bytes.size() < offset + kFrameHead ||
                          bytes.size() - offset - kFrameHead <
                              qint64(qFromLittleEndian<quint32>(bytes.constData() + offset));
        if (torn)
            return contents;
        throw damaged(path, QStringLiteral("its header is damaged"));
    }
    {
        QDataStream in(payload);
        in.setVersion(kStreamVersion);
        quint64 device = 0;
        quint64 inode = 0;
        in >> contents.dictionary >> device >> inode >> contents.version.size >>
            contents.version.modifiedNs;
        if (in.status() != QDataStream::Ok || contents.dictionary.isEmpty())
            throw damaged(path, QStringLiteral("its header is damaged"));
        contents.version.device = device;
        contents.version.inode = inode;
    }
    // From here completeLength only moves to the end of a frame that decoded, which is where
    // resume cuts the file.
    contents.completeLength = offset;
    // Entries up to the first one that is not whole: a kill in the middle of an append
    // leaves the last one torn.
    while (frameAt(bytes, offset, &payload, &offset)) {
        JournalEntry entry;
        if (!readEntry(payload, &entry))
            throw damaged(path, QStringLiteral("an entry is damaged"));
        contents.entries.push_back(std::move(entry));
        contents.completeLength = offset;
    }
    return contents;
}

std::unique_ptr<Journal> Journal::start(const QString &fileName, const FileVersion &version)
{
    const QString beside = besidePath(fileName);
    const QString folder = QFileInfo(beside).absolutePath();
    // Starts as EACCES so that a folder refused by WritePermission falls through to the state
    // directory.
    int error = EACCES;
    QString path;
    int fd = -1;
    // Never one that exists: it belongs to another window on this dictionary, or to one
    // that stopped after this one opened it. A directory whose permission bits refuse
    // writing takes no journal, also for root.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    if (WritePermission::granted(folder)) {
        path = beside;
        fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
        error = errno;
    }
    // EEXIST is among the fallbacks because O_EXCL refuses a journal another window already holds
    // beside the dictionary.
    if (fd < 0 && (error == EACCES || error == EPERM || error == EROFS || error == EEXIST)) {
        path = statePath(fileName);
        // Failing to make the directory is not checked here; the open below then fails and is
        // reported.
        QDir().mkpath(stateDirectory());
        fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
        error = errno;
    }
    if (fd < 0)
        throw FileError::cannotCreate(path, FileError::systemText(error));
    // Held locked while it is in use, so that no other open replays it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    std::unique_ptr<Journal> journal(new Journal(path, FileDescriptor(fd)));
    QByteArray head(kMagic, sizeof kMagic);
    const QByteArray payload = headerPayload(fileName, version);
    // The magic goes out in the same buffer as the header frame, so both are written together.
    journal->writeFrame(head, payload);
    // The new name must survive a power cut as well as the entries.
    journal->sync();
    syncDirectoryOf(path);
    return journal;
}

std::unique_ptr<Journal> Journal::resume(const QString &path, qint64 completeLength)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw FileError::cannotOpen(path, FileError::systemText(errno));
    std::unique_ptr<Journal> journal(new Journal(path, FileDescriptor(fd)));
    // Fails while another program holds the journal, so two never append to one file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw FileError::cannotOpen(path, FileError::systemText(errno));
    // Cutting and seeking make new frames follow the last complete entry, dropping any torn one.
    if (::ftruncate(fd, completeLength) != 0 || ::lseek(fd, completeLength, SEEK_SET) < 0)
        throw FileError::cannotCreate(path, FileError::systemText(errno));
    return journal;
}

void Journal::append(const JournalEntry &entry)
{
    writeFrame({}, entryPayload(entry));
}

void Journal::writeFrame(const QByteArray &prefix, const QByteArray &payload)
{
    QByteArray frame = prefix;
    frame.reserve(prefix.size() + kFrameHead + payload.size());
    char head[kFrameHead];
    // The frame is assembled in one buffer so that it goes out in a single write whenever the
    // system accepts it whole.
    qToLittleEndian<quint32>(quint32(payload.size()), head);
    qToLittleEndian<quint32>(crcOf(payload.constData(), payload.size()), head + 4);
    frame.append(head, kFrameHead);
    frame.append(payload);
    const char *p = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd.get(), p, std::size_t(left));
        // A write interrupted by a signal is retried; a partial write continues from where it
        // stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw FileError::cannotCreate(m_path, FileError::systemText(n < 0 ? errno : ENOSPC));
        p += n;
        left -= n;
    }
    // Marks the data for the next sync, which otherwise returns at once.
    m_unsynced = true;
}

void Journal::sync()
{
    if (!m_unsynced)
        return;
    // fdatasync is enough: the entries must reach the disk, not the file's times.
    if (::fdatasync(m_fd.get()) != 0)
        throw FileError::cannotCreate(m_path, FileError::systemText(errno));
    m_unsynced = false;
}

void Journal::remove()
{
    ::unlink(QFile::encodeName(m_path).constData());
    // Without this the removed name could reappear after a power cut, and its journal be replayed
    // again.
    syncDirectoryOf(m_path);
}

} // namespace sorvane
