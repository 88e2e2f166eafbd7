#pragma once

#include <QString>
#include <QStringView>

namespace sorvane::filter {

/// The pattern of LIKE: "%" stands for any run of characters, "_" for any one character,
/// every other character for itself; there is no escape character. A field compared with
/// a literal ignores case, and a literal's trailing "*" (two or more characters) limits
/// the match to the beginning of the value: as many leading characters as the rest of the
/// pattern has are matched against that rest, as "=" compares the beginning.
class LikePattern {
public:
    LikePattern(QStringView pattern, bool caseInsensitive, bool partialCompare);

    bool matches(QStringView value) const;

private:
    QString m_pattern;
    bool m_caseInsensitive = false;
    /// How many leading characters of the value take part; all when negative.
    qsizetype m_comparedLength = -1;
};

} // namespace sorvane::filter
