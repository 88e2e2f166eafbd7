/*
 * Edits a GridFont in a modal dialog. exec() copies the stored value into the controls through
 * load(), runs the dialog, and on OK replaces the stored value with chosen(), which rebuilds a
 * GridFont from the controls. The size box shows points while GridFont holds pixels, and FontRules
 * converts both ways. The colour lives in m_chosenColor rather than in a control and appears as a
 * swatch on the colour button. Each change to typeface, style, size, effects or colour rebuilds
 * the preview from chosen().
 */
#include "widgets/FontDialog.h"

#include "system/FontRules.h"

#include "widgets/ColorValue.h"
#include "widgets/FontSubstitutes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvane {

namespace {

constexpr int StartPixelHeight = 11;
constexpr qint32 StartColor = ColorValue::systemColor(ColorValue::WindowText);
// The sizes offered in the list; the validator set in the constructor also lets any whole size
// from 1 to FontRules::maximumPoints be typed.
const int PointSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The style list: bit 0 is italic, bit 1 bold.
enum StyleBits { Italic = 1, Bold = 2 };

// Builds the typeface list for load(): the installed families, the designed ones and the family in
// use, without exact duplicates, sorted ignoring case.
QStringList typefaces(const QString &inUse)
{
    // The designed typefaces are offered under their own names even where a substitute
    // stands in for them.
    QStringList names = QFontDatabase::families() + FontSubstitutes::designedFamilies();
    // The family in use is added even when it is not installed, so that setCurrentText() in load()
    // finds it; a missing name would leave the first family selected.
    names.append(inUse);
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QComboBox *comboNamed(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

} // namespace

// Pairs of charset code and name, in the order of the Script box; the constructor stores each code
// as its item's data, which load() finds with findData() and chosen() reads back.
QList<QPair<int, QString>> FontDialog::charsets()
{
    return {
        {0, QStringLiteral("ANSI")},          {1, QStringLiteral("DEFAULT")},
        {2, QStringLiteral("SYMBOL")},        {77, QStringLiteral("MAC")},
        {128, QStringLiteral("SHIFTJIS")},    {129, QStringLiteral("HANGEUL")},
        {130, QStringLiteral("JOHAB")},       {134, QStringLiteral("GB2312")},
        {136, QStringLiteral("CHINESEBIG5")}, {161, QStringLiteral("GREEK")},
        {162, QStringLiteral("TURKISH")},     {163, QStringLiteral("VIETNAMESE")},
        {177, QStringLiteral("HEBREW")},      {178, QStringLiteral("ARABIC")},
        {186, QStringLiteral("BALTIC")},      {204, QStringLiteral("RUSSIAN")},
        {222, QStringLiteral("THAI")},        {238, QStringLiteral("EASTEUROPE")},
        {255, QStringLiteral("OEM")},
    };
}

// Builds the controls and layout only; they show m_value once exec() calls load(). The strikeout
// and underline boxes start without a parent and join the effects box through its layout.
FontDialog::FontDialog(QWidget *parent)
    : QDialog(parent), m_value(GridFont::of(QStringLiteral("MS Sans Serif"), StartPixelHeight,
                                            StartColor, GridFont::DefaultCharset)),
      m_typeface(comboNamed("typeface", this)), m_style(comboNamed("style", this)),
      m_size(comboNamed("size", this)), m_strikeout(new QCheckBox(QStringLiteral("Stri&keout"))),
      m_underline(new QCheckBox(QStringLiteral("&Underline"))), m_color(new QPushButton(this)),
      m_charset(comboNamed("charset", this)),
      m_preview(new QLabel(QStringLiteral("AaBbYyZz"), this))
{
    setWindowTitle(QStringLiteral("Font"));

    // The item order matches StyleBits, so an index is the bits themselves: 3 is Italic | Bold,
    // "Bold Italic".
    m_style->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                       QStringLiteral("Bold Italic")});
    m_size->setEditable(true);
    // NoInsert keeps typed sizes out of the list, and the validator refuses text that is not a
    // whole number in range, though the box can still be left empty; chosen() handles that.
    m_size->setInsertPolicy(QComboBox::NoInsert);
    m_size->setValidator(new QIntValidator(1, FontRules::maximumPoints, m_size));
    for (int points : PointSizes)
        m_size->addItem(QString::number(points));
    for (const auto &[code, name] : charsets())
        m_charset->addItem(name, code);

    m_strikeout->setObjectName(QStringLiteral("strikeout"));
    m_underline->setObjectName(QStringLiteral("underline"));
    m_color->setObjectName(QStringLiteral("color"));
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(160, 48);
    m_preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_preview->setAutoFillBackground(true);

    auto *effects = new QGroupBox(QStringLiteral("Effects"), this);
    auto *effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_strikeout);
    effectsLayout->addWidget(m_underline);
    auto *colorLabel = new QLabel(QStringLiteral("&Color:"), effects);
    colorLabel->setBuddy(m_color);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(m_color);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));

    // Labels sit in row 0 over their boxes in row 1; effects fill column 0 of rows 2 and 3, sample
    // and script sit to its right, and the buttons span row 4.
    auto *grid = new QGridLayout(this);
    const auto addLabelled = [&](const QString &text, QWidget *field, int column) {
        auto *label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, 0, column);
        grid->addWidget(field, 1, column);
    };
    addLabelled(QStringLiteral("&Font:"), m_typeface, 0);
    addLabelled(QStringLiteral("Font st&yle:"), m_style, 1);
    addLabelled(QStringLiteral("&Size:"), m_size, 2);
    grid->addWidget(effects, 2, 0, 2, 1);
    auto *sample = new QGroupBox(QStringLiteral("Sample"), this);
    (new QVBoxLayout(sample))->addWidget(m_preview);
    grid->addWidget(sample, 2, 1, 1, 2);
    auto *scriptLabel = new QLabel(QStringLiteral("Sc&ript:"), this);
    scriptLabel->setBuddy(m_charset);
    auto *script = new QVBoxLayout;
    script->addWidget(scriptLabel);
    script->addWidget(m_charset);
    grid->addLayout(script, 3, 1, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_color, &QPushButton::clicked, this, &FontDialog::chooseColor);
    // The script box is not connected here, and the colour reaches the preview through
    // showColor().
    for (QComboBox *combo : {m_typeface, m_style, m_size})
        connect(combo, &QComboBox::currentTextChanged, this, &FontDialog::updatePreview);
    for (QCheckBox *box : {m_strikeout, m_underline})
        connect(box, &QCheckBox::toggled, this, &FontDialog::updatePreview);
}

// load() runs before every showing, so edits left in the controls by a cancelled run are dropped.
int FontDialog::exec()
{
    load(m_value);
    const int result = QDialog::exec();
    if (result == QDialog::Accepted)
        m_value = chosen();
    return result;
}

GridFont FontDialog::value() const
{
    return m_value;
}

QFont FontDialog::font() const
{
    return m_value.font;
}

qint32 FontDialog::fontColor() const
{
    return m_value.color;
}

int FontDialog::charset() const
{
    return m_value.charset;
}

// m_loadedPixelSize is set first because the setCurrent calls below fire updatePreview(), whose
// chosen() falls back to it.
void FontDialog::load(const GridFont &value)
{
    m_loadedPixelSize = value.font.pixelSize();
    const QString family = value.font.family();
    m_typeface->clear();
    m_typeface->addItems(typefaces(family));
    m_typeface->setCurrentText(family);
    // For a bold, upright font: 0 | Bold = 2, the "Bold" item.
    m_style->setCurrentIndex((value.font.italic() ? Italic : 0) | (value.font.bold() ? Bold : 0));
    m_size->setCurrentText(QString::number(FontRules::pointsFromPixels(m_loadedPixelSize)));
    m_strikeout->setChecked(value.font.strikeOut());
    m_underline->setChecked(value.font.underline());
    m_chosenColor = value.color;
    const int charset = m_charset->findData(value.charset);
    m_charset->setCurrentIndex(charset >= 0 ? charset
                                            : m_charset->findData(GridFont::DefaultCharset));
    // Refreshes the preview with the loaded colour, which the previews fired above did not yet
    // have.
    showColor();
}

// Reads only the controls and m_chosenColor and changes nothing, so updatePreview() and exec() can
// both call it.
GridFont FontDialog::chosen() const
{
    bool valid = false;
    const int points = m_size->currentText().toInt(&valid);
    // A size box left empty or at 0 keeps the size the dialog started with.
    const int pixels =
        valid && points > 0 ? FontRules::pixelsFromPoints(points) : m_loadedPixelSize;
    GridFont value = GridFont::of(m_typeface->currentText(), pixels, m_chosenColor,
                                  m_charset->currentData().toInt());
    value.font.setItalic(m_style->currentIndex() & Italic);
    value.font.setBold(m_style->currentIndex() & Bold);
    value.font.setStrikeOut(m_strikeout->isChecked());
    value.font.setUnderline(m_underline->isChecked());
    return value;
}

void FontDialog::chooseColor()
{
    QColorDialog picker(ColorValue::toColor(m_chosenColor), this);
    picker.setObjectName(QStringLiteral("colorPicker"));
    picker.setOption(QColorDialog::DontUseNativeDialog);
    if (picker.exec() != QDialog::Accepted)
        return;
    m_chosenColor = ColorValue::fromColor(picker.selectedColor());
    showColor();
}

void FontDialog::showColor()
{
    QPixmap swatch(32, 12);
    swatch.fill(ColorValue::toColor(m_chosenColor));
    m_color->setIcon(QIcon(swatch));
    m_color->setIconSize(swatch.size());
    updatePreview();
}

// Only the label's font and text colour change; the charset in the value chosen() returns is not
// used here.
void FontDialog::updatePreview()
{
    const GridFont value = chosen();
    m_preview->setFont(value.font);
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::WindowText, ColorValue::toColor(value.color));
    m_preview->setPalette(palette);
}

} // namespace sorvane
