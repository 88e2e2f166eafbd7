#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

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
    /// Whether a match looks for a run inside the value, beyond its ends.
    bool searches() const { return !m_inner.empty(); }
    /// A pattern that comes from the record itself (a field's value) rather than from the
    /// filter text: matched as it is, case counting, with nothing prepared.
    static bool matches(QStringView pattern, QStringView value);

private:
    /// A run between two "%" signs, looked for in the value: only a unit that can stand for
    /// its first character starts a closer look.
    struct Run {
        QStringView text;
        /// The units that can stand for the first character, repeated to fill the room.
        std::array<char16_t, 4> firstUnits{};
        /// The first character is "_", or more units than fit stand for it.
        bool anyFirst = false;
    };
    /// The run of pattern between two "%" signs; foldValue: the pattern is folded and
    /// each character of the value is folded on the way.
    static Run makeRun(QStringView text, bool foldValue);
    /// Where run fits first in value between from and end; -1 when it does not.
    static qsizetype find(const Run &run, QStringView value, qsizetype from, qsizetype end,
                          bool foldValue);
    /// The match of a pattern whose first and last "%" stand where given (-1 when it has
    /// none); innerRuns(visit) calls visit(run) for each run between them, in order, until
    /// it returns false, and returns whether none did.
    template <typename InnerRuns>
    static bool match(QStringView pattern, qsizetype firstPercent, qsizetype lastPercent,
                      QStringView value, bool foldValue, InnerRuns innerRuns);

    QString m_pattern;
    qsizetype m_firstPercent = -1;
    qsizetype m_lastPercent = -1;
    std::vector<Run> m_inner; // the runs between the first and the last "%", in order
    bool m_caseInsensitive = false;
    /// How many leading characters of the value take part; all when negative.
    qsizetype m_comparedLength = -1;
};

} // namespace sorvane::filter
