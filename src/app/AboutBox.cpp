/*
 * Builds the About dialog by hand: a fixed-size silver window holding a white, framed panel with a
 * large title line, four caption labels, four value labels and an OK button. Two of the value
 * labels are link labels; activating them opens a mail message or a web page through Shell, and
 * each signal reaches its handler through Application::guard. OK only hides the box, so the one
 * object is shown again and again by showInFront, which centres it on its screen the first time
 * only and afterwards leaves it where it was.
 */
#include "app/AboutBox.h"

#include "widgets/Application.h"
#include "widgets/LinkLabel.h"
#include "widgets/Shell.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace sorvane;

const QString TAboutBox::kAuthor = QStringLiteral("Анна Кравец");
const QString TAboutBox::kEmail = QStringLiteral("anna@sorvane.example");
const QString TAboutBox::kWebSite = QStringLiteral("https://sorvane.example/");

namespace {

// The size is set in pixels, not points, to match the pixel geometry used for every child of the
// box.
QFont sansFont(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    return font;
}

// Shared setup of every caption and value label. Label is QLabel by default and LinkLabel for the
// two links, so LinkLabel must take the same text-and-parent constructor. The height is fixed at
// 20 pixels before adjustSize, so only the width follows the text.
template <class Label = QLabel>
Label *makeLabel(QWidget *panel, const char *name, const QString &text, QPoint at)
{
    auto *label = new Label(text, panel);
    label->setObjectName(QLatin1String(name));
    label->setFont(sansFont(16));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->move(at);
    label->setFixedHeight(20);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFont(sansFont(11));
    // Every child below is placed in absolute pixels, so the box cannot be resized.
    setFixedSize(374, 248);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    setAutoFillBackground(true);

    // The panel at 8, 8 inside the 374 × 248 box ends at y 217, leaving the strip below for OK at
    // y 220.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 361, 209);
    // A lowered outer and a raised inner bevel, one pixel each, in the button face's
    // highlight and shadow.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setFont(sansFont(13));
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Light, Qt::white);
    white.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    Panel1->setPalette(white);
    Panel1->setAutoFillBackground(true);

    ProductName = new QLabel(QStringLiteral("Vimbor 1.0"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    // Taken from the contents rectangle, so the title spans the panel's inner width without
    // covering its frame line.
    const QRect inside = Panel1->contentsRect();
    ProductName->setGeometry(inside.left(), inside.top(), inside.width(), 37);
    ProductName->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    ProductName->setFont(sansFont(32));

    // Captions sit at x 8 and values at x 144, one row every 32 pixels from y 64 to y 160, in
    // panel coordinates.
    AuthorLabel = makeLabel(Panel1, "AuthorLabel", QStringLiteral("Автор"), {8, 64});
    Comments = makeLabel(Panel1, "Comments", QStringLiteral("Дата выпуска"), {8, 96});
    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("E-mail"), {8, 128});
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral("Сайт"), {8, 160});
    Label4 = makeLabel(Panel1, "Label4", kAuthor, {144, 64});
    Label5 = makeLabel(Panel1, "Label5", QStringLiteral("30.12.2002"), {144, 96});
    Label6 = makeLabel<LinkLabel>(Panel1, "Label6", kEmail, {144, 128});
    Label7 = makeLabel<LinkLabel>(Panel1, "Label7", kWebSite, {144, 160});
    // Each link and OK reaches its handler through Application::guard; the handlers ignore the
    // sender they are given.
    connect(Label6, &LinkLabel::activated, this,
            Application::guard([this] { Label6Click(Label6); }));
    connect(Label7, &LinkLabel::activated, this,
            Application::guard([this] { Label7Click(Label7); }));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(143, 220, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this,
            Application::guard([this] { OKButtonClick(OKButton); }));
    // OK comes first, so that Enter right after F1 closes the box; the links follow it for
    // the keyboard and a screen reader. Escape closes the box as OK does.
    setTabOrder(OKButton, Label6);
    setTabOrder(Label6, Label7);
}

void TAboutBox::Label6Click(QObject *)
{
    // The address is prefixed with mailto: so that the shell opens a new mail message rather than
    // a file or page.
    Shell::instance().open(QStringLiteral("mailto:") + kEmail);
}

void TAboutBox::Label7Click(QObject *)
{
    Shell::instance().open(kWebSite);
}

void TAboutBox::OKButtonClick(QObject *)
{
    // The box is hidden, not closed or deleted, so the same object and its position serve the next
    // showInFront.
    hide();
}

void TAboutBox::showInFront()
{
    // Example: on a 1920 × 1080 screen at the origin, the 374 × 248 box moves to 773, 416.
    // m_placed is set even when there is no screen, so no later show centres it.
    if (!m_placed) {
        m_placed = true;
        if (QScreen *s = screen()) {
            const QRect area = s->geometry();
            move(area.left() + (area.width() - width()) / 2,
                 area.top() + (area.height() - height()) / 2);
        }
    }
    // The focus goes to OK before the box appears, so Enter at once activates the default button.
    OKButton->setFocus();
    show();
    raise();
    activateWindow();
}
