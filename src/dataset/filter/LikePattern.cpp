#include "dataset/filter/LikePattern.h"

#include "dataset/filter/CaseFold.h"

namespace sorvane::filter {

namespace {

// Whether a run of the pattern without "%" matches the value's characters from at on; the
// value has room for the whole run there.
bool runMatchesAt(QStringView run, QStringView value, qsizetype at, bool foldValue)
{
    const char16_t *p = run.utf16();
    const char16_t *v = value.utf16() + at;
    for (qsizetype i = 0, n = run.size(); i < n; ++i) {
        if (p[i] != u'_' && p[i] != v[i] && !(foldValue && p[i] == CaseFold::fold(v[i])))
            return false;
    }
    return true;
}

} // namespace

LikePattern::LikePattern(QStringView pattern, bool caseInsensitive, bool partialCompare)
    : m_caseInsensitive(caseInsensitive)
{
    if (partialCompare && pattern.size() >= 2 && pattern.endsWith(u'*')) {
        pattern.chop(1);
        m_comparedLength = pattern.size();
    }
    m_pattern = caseInsensitive ? CaseFold::folded(pattern) : pattern.toString();
    m_firstPercent = m_pattern.indexOf(u'%');
    m_lastPercent = m_pattern.lastIndexOf(u'%');
}

bool LikePattern::matches(QStringView value) const
{
    if (m_comparedLength >= 0)
        value = value.left(m_comparedLength);
    return match(m_pattern, m_firstPercent, m_lastPercent, value, m_caseInsensitive);
}

bool LikePattern::match(QStringView pattern, qsizetype firstPercent, qsizetype lastPercent,
                        QStringView value, bool foldValue)
{
    if (firstPercent < 0)
        return value.size() == pattern.size() && runMatchesAt(pattern, value, 0, foldValue);
    const QStringView head = pattern.left(firstPercent);
    const QStringView tail = pattern.mid(lastPercent + 1);
    if (value.size() < head.size() + tail.size() || !runMatchesAt(head, value, 0, foldValue) ||
        !runMatchesAt(tail, value, value.size() - tail.size(), foldValue))
        return false;
    // The runs between the first and the last "%", each at the first place it fits: a run
    // found further on could only leave less room for the runs after it.
    qsizetype from = head.size();
    const qsizetype end = value.size() - tail.size();
    qsizetype start = firstPercent + 1;
    while (start < lastPercent) {
        const qsizetype stop = pattern.indexOf(u'%', start);
        const QStringView run = pattern.mid(start, stop - start);
        start = stop + 1;
        if (run.isEmpty())
            continue;
        while (from + run.size() <= end && !runMatchesAt(run, value, from, foldValue))
            ++from;
        if (from + run.size() > end)
            return false;
        from += run.size();
    }
    return true;
}

} // namespace sorvane::filter
