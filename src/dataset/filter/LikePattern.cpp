#include "dataset/filter/LikePattern.h"

#include "dataset/filter/CaseFold.h"

#include <algorithm>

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

// Calls run(text) for each run between the first and the last "%" of pattern, in order,
// the empty ones left out, until it returns false; returns whether none did.
template <typename Visit>
bool eachInnerRun(QStringView pattern, qsizetype firstPercent, qsizetype lastPercent, Visit run)
{
    qsizetype start = firstPercent + 1;
    while (start < lastPercent) {
        const qsizetype stop = pattern.indexOf(u'%', start);
        const QStringView text = pattern.mid(start, stop - start);
        start = stop + 1;
        if (!text.isEmpty() && !run(text))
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
    // The runs are views of m_pattern, which is not changed after this.
    eachInnerRun(m_pattern, m_firstPercent, m_lastPercent, [&](QStringView text) {
        m_inner.push_back(makeRun(text, caseInsensitive));
        return true;
    });
}

LikePattern::Run LikePattern::makeRun(QStringView text, bool foldValue)
{
    Run run;
    run.text = text;
    const char16_t first = text.front().unicode();
    run.firstUnits.fill(first);
    run.anyFirst = first == u'_';
    if (foldValue && !run.anyFirst) {
        const std::vector<char16_t> others = CaseFold::unfoldings(first);
        run.anyFirst = others.size() >= run.firstUnits.size();
        if (!run.anyFirst)
            std::copy(others.begin(), others.end(), run.firstUnits.begin() + 1);
    }
    return run;
}

qsizetype LikePattern::find(const Run &run, QStringView value, qsizetype from, qsizetype end,
                            bool foldValue)
{
    const char16_t *v = value.utf16();
    const std::array<char16_t, 4> &u = run.firstUnits;
    for (qsizetype at = from, last = end - run.text.size(); at <= last; ++at) {
        const char16_t c = v[at];
        // Most units of a value cannot start the run: four comparisons tell them apart.
        if ((run.anyFirst || c == u[0] || c == u[1] || c == u[2] || c == u[3]) &&
            runMatchesAt(run.text, value, at, foldValue))
            return at;
    }
    return -1;
}

template <typename InnerRuns>
bool LikePattern::match(QStringView pattern, qsizetype firstPercent, qsizetype lastPercent,
                        QStringView value, bool foldValue, InnerRuns innerRuns)
{
    if (firstPercent < 0)
        return value.size() == pattern.size() && runMatchesAt(pattern, value, 0, foldValue);
    const QStringView head = pattern.left(firstPercent);
    const QStringView tail = pattern.mid(lastPercent + 1);
    if (value.size() < head.size() + tail.size() || !runMatchesAt(head, value, 0, foldValue) ||
        !runMatchesAt(tail, value, value.size() - tail.size(), foldValue))
        return false;
    // Each run at the first place it fits: a run found further on could only leave less
    // room for the runs after it.
    qsizetype from = head.size();
    const qsizetype end = value.size() - tail.size();
    return innerRuns([&](const Run &run) {
        const qsizetype at = find(run, value, from, end, foldValue);
        from = at + run.text.size();
        return at >= 0;
    });
}

bool LikePattern::matches(QStringView value) const
{
    if (m_comparedLength >= 0)
        value = value.left(m_comparedLength);
    return match(
        m_pattern, m_firstPercent, m_lastPercent, value, m_caseInsensitive,
        [this](const auto &visit) { return std::all_of(m_inner.begin(), m_inner.end(), visit); });
}

bool LikePattern::matches(QStringView pattern, QStringView value)
{
    const qsizetype firstPercent = pattern.indexOf(u'%');
    const qsizetype lastPercent = pattern.lastIndexOf(u'%');
    return match(pattern, firstPercent, lastPercent, value, false, [&](const auto &visit) {
        return eachInnerRun(pattern, firstPercent, lastPercent,
                            [&](QStringView text) { return visit(makeRun(text, false)); });
    });
}

} // namespace sorvane::filter
