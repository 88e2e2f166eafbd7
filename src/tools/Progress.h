#pragma once

#include <QString>

namespace sorvane::tools {

/// How far a long command is, on standard error: one line, rewritten in place, naming the step
/// ("Reading words.tsv...") and, where the command counts, the percentage done; cleared when
/// the command ends. Only shown on a terminal, so that logs and pipes get nothing of it.
class Progress {
public:
    /// Shown when standard error is a terminal.
    Progress();
    explicit Progress(bool shown);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    /// A new step, e.g. "Reading words.tsv".
    void step(const QString &what);
    /// The step "Reading <file name>" ("standard input" for "-").
    void reading(const QString &path);
    /// The step "Writing <file name>" ("standard output" for "-").
    void writing(const QString &path);
    /// How far the current step is; redrawn only when the whole percentage changes.
    void advance(qint64 done, qint64 total);
    /// Removes the line, before the command's own messages.
    void clear();

private:
    void draw(const QString &text);

    bool m_shown;
    bool m_drawn = false;
    QString m_step;
    int m_percent = -1;
};

} // namespace sorvane::tools
