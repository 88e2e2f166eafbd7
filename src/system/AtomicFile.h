#pragma once

#include "system/BlockOutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace sorvane {

/// Replaces a file's content whole: the bytes go to a hidden temporary file in the same
/// directory (".name.XXXXXX"), block by block as their writer produces them, are synced to
/// the disk and then renamed over the old file, which keeps its permissions and, where the
/// system allows, its owner; a link is followed.
/// A crash or a refusal at any point leaves the old file as it was, and temporary files
/// that an interrupted replacement left behind are removed by the next one that succeeds.
/// Only a regular file is replaced. A file or directory whose permission bits grant no
/// write access is read-only, also for root, and so is a file another program holds locked.
/// It carries out rules (1), (2), (4) and (9) of the write rules in dataset/DataFile.h.
class AtomicFile {
public:
    /// Puts a complete, synced copy of the new content outside the file's directory and
    /// returns its path; an empty path when no place took it.
    using SafetyCopy = std::function<QString()>;
    /// Produces the whole new content through the sink it is given, in blocks. It may throw,
    /// and lets through what the sink throws when the disk refuses a block: the replacement
    /// is then abandoned with the old file whole. It runs again for each copy written.
    using Content = std::function<void(const BlockOutput::Sink &sink)>;
    /// Runs once the new content is complete and synced, just before it takes the file's
    /// place; it may throw, which abandons the replacement with the old file whole.
    using BeforeReplacing = std::function<void()>;

    /// Throws FileError::cannotCreate with the system's reason.
    ///
    /// Where the directory takes no new file but the file itself is writable, the file can
    /// only be rewritten in place. That happens only when safetyCopy is given, and only
    /// after it has put the new content elsewhere and a RewriteMarker names it: an
    /// interruption at any moment then leaves the old file, the new one, or a marked half
    /// rewritten file that completeRewrite() completes. The new size is reserved before the
    /// first byte is overwritten. The copy and the marker are removed once the file is whole
    /// again; when the rewrite fails half-way, the error names the copy. Without safetyCopy
    /// such a file is refused.
    static void replace(const QString &path, const Content &content,
                        const SafetyCopy &safetyCopy = {},
                        const BeforeReplacing &beforeReplacing = {});
    static void replace(const QString &path, const QByteArray &bytes,
                        const SafetyCopy &safetyCopy = {});

    /// As replace() without a safety copy, answering a refusal of the system instead of
    /// throwing (what content throws still goes through): true when the bytes are on the
    /// disk; on refusal systemText (when given) receives the reason.
    static bool write(const QString &path, const Content &content, QString *systemText = nullptr);
    static bool write(const QString &path, const QByteArray &bytes, QString *systemText = nullptr);

    /// The content that is the given bytes.
    static Content contentOf(const QByteArray &bytes);

    /// The hidden temporary files beside path that replacements of it have left: those no
    /// running replacement holds any more.
    static QStringList leftovers(const QString &path);
    /// The same in a directory, for every file whose name starts with namePrefix.
    static QStringList leftoversOf(const QString &directory, const QString &namePrefix);

    /// Completes an in-place rewrite of the file that was interrupted (see RewriteMarker),
    /// from the copy of its new content in one of copyDirectories: true when there was one.
    /// Where it cannot be completed, throws FileError::cannotOpen naming the copy, so that
    /// the half rewritten file is never read.
    static bool completeRewrite(const QString &path, const QStringList &copyDirectories);
};

} // namespace sorvane
