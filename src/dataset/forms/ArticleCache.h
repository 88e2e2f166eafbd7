#pragma once

#include "dataset/DataFile.h"
#include "system/Error.h"

#include <QHash>
#include <QString>
#include <utility>

namespace sorvane::forms {

/// The articles of a viewer's dictionary as its index points at them: each offset and length
/// is read once, and every further entry pointing there shares what was read. The entries
/// together may point at no more article bytes than a data packet holds, so a small index
/// cannot make an import without end: each of its entries may become a record of its own.
template <typename Article> class ArticleCache {
public:
    /// errorPrefix begins the message for an index that points at too much.
    explicit ArticleCache(QString errorPrefix) : m_errorPrefix(std::move(errorPrefix)) {}

    /// The article at offset and length, made by read() the first time it is asked for;
    /// Article is a value that copies share, as Qt's containers are.
    /// Throws sorvane::Error once the entries so far point at more than a data packet holds.
    template <typename Read> Article at(qint64 offset, qint64 length, Read read)
    {
        m_pointedAt += length;
        if (m_pointedAt > DataFile::maximumSize)
            throw Error(m_errorPrefix +
                        QStringLiteral("its index points at more than the %1 MiB of articles "
                                       "that a data packet holds")
                            .arg(DataFile::maximumSize >> 20));
        const std::pair<qint64, qint64> key(offset, length);
        auto found = m_articles.constFind(key);
        if (found == m_articles.constEnd())
            found = m_articles.insert(key, read());
        return *found;
    }

private:
    QString m_errorPrefix;
    qint64 m_pointedAt = 0;
    QHash<std::pair<qint64, qint64>, Article> m_articles;
};

} // namespace sorvane::forms
