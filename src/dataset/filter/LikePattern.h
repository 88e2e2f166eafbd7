#pragma once

#include <QString>
#include <QStringView>

namespace sorvane::filter {

/// The pattern of LIKE: "%" stands for any run of characters, "_" for any one character,
/// every other character for itself; there is no escape character. A field compared with
/// a literal ignores case, and a literal's trailing "*" (two or more characters) limits
/// the match to the beginning of the value: as many leading characters as the rest of the
/// pattern has are matched against that rest, as "=" compares the beginning.
///
/// Matching never backs up: the pattern is read as the runs between its "%" signs; the
/// first run must stand at the beginning of the value and the last at its end, which are
/// checked before anything else, and each run between them is looked for from where the
/// one before it ended, taking the first place it fits.
class LikePattern {
public:
    LikePattern(QStringView pattern, bool caseInsensitive, bool partialCompare);

    bool matches(QStringView value) const;
    /// A pattern that comes from the record itself (a field's value) rather than from the
    /// filter text: matched as it is, case counting, with nothing prepared.
    static bool matches(QStringView pattern, QStringView value)
    {
        return match(pattern, pattern.indexOf(u'%'), pattern.lastIndexOf(u'%'), value, false);
    }

private:
    /// firstPercent and lastPercent: where the pattern's first and last "%" stand, -1 when
    /// it has none. foldValue: the pattern is folded and each character of the value is
    /// folded on the way.
    static bool match(QStringView pattern, qsizetype firstPercent, qsizetype lastPercent,
                      QStringView value, bool foldValue);

    QString m_pattern;
    qsizetype m_firstPercent = -1;
    qsizetype m_lastPercent = -1;
    bool m_caseInsensitive = false;
    /// How many leading characters of the value take part; all when negative.
    qsizetype m_comparedLength = -1;
};

} // namespace sorvane::filter
