#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace sorvane::morphology {

/// The words of a hunspell .dic file with the flags each carries; a word listed several times
/// (homonyms) carries all their flags.
class StemList {
public:
    static StemList parse(QStringView text);

    bool contains(const QString &word) const { return m_flags.contains(word); }
    /// The word's flags as written; empty for a word not listed or listed without flags.
    QString flags(const QString &word) const { return m_flags.value(word); }

private:
    QHash<QString, QString> m_flags;
};

} // namespace sorvane::morphology
