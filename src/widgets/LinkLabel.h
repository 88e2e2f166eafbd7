#pragma once

#include <QLabel>

namespace sorvane {

/// A label that works as a link: a left click on it, or Enter or Space while it has the
/// focus, activates it. It is drawn as a plain label, only the cursor marks it; the Tab key
/// reaches it, and a focus frame shows while it holds the focus, so it can be followed
/// without a mouse.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    /// Activates the link as a click does.
    void activate();

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvane
