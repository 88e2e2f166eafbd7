/*
 * Draws a single status line on standard error. Each step, and each change of percentage, first
 * returns to the line's start and erases it. m_drawn records whether a line is on screen, so
 * clear() writes nothing otherwise, and the destructor clears any line left behind.
 */
#include "tools/Progress.h"

#include "tools/StandardStreams.h"

#include <QFileInfo>

namespace sorvane::tools {

namespace {

// Back to the start of the line and erase it.
const QByteArray kClearLine = "\r\x1b[K";

// A file as a step names it: without its folders.
QString nameOf(const QString &path, const char *standardStream)
{
    return StandardStreams::isStandardStream(path) ? QLatin1String(standardStream)
                                                   : QFileInfo(path).fileName();
}

} // namespace

Progress::Progress() : Progress(StandardStreams::errorIsTerminal()) {}

Progress::Progress(bool shown) : m_shown(shown) {}

Progress::~Progress()
{
    clear();
}

void Progress::step(const QString &what)
{
    m_step = what;
    // Resetting to -1 makes the first advance() of the new step draw, even at the percentage the
    // previous step ended on.
    m_percent = -1;
    draw(QStringLiteral("sorvane-dict: %1...").arg(what));
}

void Progress::reading(const QString &path)
{
    step(QStringLiteral("Reading %1").arg(nameOf(path, "standard input")));
}

void Progress::writing(const QString &path)
{
    step(QStringLiteral("Writing %1").arg(nameOf(path, "standard output")));
}

void Progress::advance(qint64 done, qint64 total)
{
    // The percentage is an integer and truncated: 1 of 3 done gives 33. A zero or negative total
    // counts as finished, 100.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    if (percent == m_percent)
        return;
    m_percent = percent;
    draw(QStringLiteral("sorvane-dict: %1... %2%").arg(m_step).arg(percent));
}

void Progress::clear()
{
    if (!m_drawn)
        return;
    StandardStreams::writeError(kClearLine);
    m_drawn = false;
}

void Progress::draw(const QString &text)
{
    if (!m_shown)
        return;
    StandardStreams::writeError(kClearLine + text.toUtf8());
    m_drawn = true;
}

} // namespace sorvane::tools
