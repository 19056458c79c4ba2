/*
 * Builds two dialogs for editing text formatting, one for characters and one for paragraphs, plus
 * helpers that convert between stored values and Qt fonts and colours. Each dialog is filled from
 * a FontValues or ParagraphValues in its constructor and hands the edited record back through
 * values(). It also shows a sample that updatePreview redraws from values() whenever a control
 * changes. Lengths are stored as whole twips, twenty to a point, and shown in point boxes with one
 * decimal. Colours are stored as integers with red in the low byte, green in the second and blue
 * in the third.
 */
#include "ui/TextFormatDialogs.h"

#include "core/Translator.h"
#include "ui/FontChooserKeys.h"
#include "ui/FormTranslation.h"
#include "ui/WidgetNames.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Every length crosses between stored twips and shown points through this factor, in pointsBox,
// twipsOf and the paragraph preview.
constexpr int kTwipsPerPoint = 20;

// Makes a point box for a length stored in twips, so twips 250 shows as 12.5 pt. The minimum is 0
// for lengths that cannot be negative and -1584 where a negative value lowers or hangs; a value
// outside the range is clamped by the spin box when set.
QDoubleSpinBox* pointsBox(const char* name, double minimum, int twips)
{
    auto* box = named(new QDoubleSpinBox, name);
    box->setRange(minimum, 1584.0);   // 22 inches
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" pt"));
    box->setValue(double(twips) / kTwipsPerPoint);
    return box;
}

// Reads a point box back as twips, rounded to the nearest whole twip: 12.5 pt gives 250, and with
// one decimal each 0.1 pt step is 2 twips.
int twipsOf(const QDoubleSpinBox* box)
{
    return int(std::lround(box->value() * kTwipsPerPoint));
}

// A swatch of the colour beside the button's text; none for "no colour".
void setButtonColor(QPushButton* button, int bgr, bool none = false)
{
    // A 16 by 16 pixmap filled with the colour becomes the button's icon; a transparent fill
    // leaves the icon blank for "none".
    QPixmap swatch(16, 16);
    swatch.fill(none ? Qt::transparent : ColorOfBgr(bgr));
    button->setIcon(QIcon(swatch));
}

// Adds a right-aligned Ok and Cancel row at the bottom of the column and hands both buttons back
// through the references, Ok also as the result. Ok is the default button, so Enter accepts. The
// lambdas cast the widget to QDialog, so callers pass their dialog.
QPushButton* okButton(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel, QVBoxLayout* column)
{
    ok = named(new QPushButton(QStringLiteral("Ok")), "cmdOK");
    cancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // The dialog is the connection context, so these connections end when it is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
    return ok;
}

} // namespace

// Builds a QFont from stored values; any nonzero flag turns its style on, so 1 and -1 both mean
// bold.
QFont FontOfValues(const FontValues& v)
{
    QFont font(v.sVyxFontName);
    // A size of 0 or less leaves QFont's default point size in place.
    if (v.lVyxFontSize > 0)
        font.setPointSize(v.lVyxFontSize);
    font.setBold(v.lVyxFontBold != 0);
    font.setItalic(v.lVyxFontItalic != 0);
    font.setStrikeOut(v.lVyxFontStrikethru != 0);
    font.setUnderline(v.lVyxFontUnderline != 0);
    return font;
}

// Writes a font back into stored values, setting each style flag to exactly 0 or 1.
void SetFontValues(const QFont& font, FontValues& v)
{
    v.sVyxFontName = font.family();
    // pointSize() is -1 when the font's size was set in pixels; the stored size is kept then
    // rather than storing -1.
    v.lVyxFontSize = font.pointSize() > 0 ? font.pointSize() : v.lVyxFontSize;
    v.lVyxFontBold = font.bold() ? 1 : 0;
    v.lVyxFontItalic = font.italic() ? 1 : 0;
    v.lVyxFontStrikethru = font.strikeOut() ? 1 : 0;
    v.lVyxFontUnderline = font.underline() ? 1 : 0;
}

// Splits a stored colour with red in the low byte: 0x123456 gives red 0x56, green 0x34, blue 0x12.
QColor ColorOfBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Inverse of ColorOfBgr, dropping alpha: red 0x56, green 0x34, blue 0x12 give 0x123456.
int BgrOfColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// ---- Font -----------------------------------------------------------------

TextFontDialog::TextFontDialog(const FontValues& values, QWidget* parent) : OptionDialog(parent), m_values(values)
{
    // m_values holds the colours between clicks; the chooser and the boxes hold everything else
    // until values() reads them.
    setObjectName(QStringLiteral("TextFontDialog"));
    setWindowTitle(QStringLiteral("Font"));

    // The chooser starts on the stored font and is embedded as a child widget: NoButtons leaves Ok
    // and Cancel to this dialog, and Qt::Widget stops it being a window of its own.
    fontChooser = named(new QFontDialog(FontOfValues(values)), "fontChooser");
    fontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fontChooser->setWindowFlags(Qt::Widget);
    // Escape in the embedded chooser cancels this dialog, not the chooser alone.
    connect(fontChooser, &QDialog::rejected, this, &QDialog::reject);
    // The chooser's boxes hold the font's name, style and size and a
    // sample: values, which the form's translation leaves alone.
    for (QLineEdit* box : fontChooser->findChildren<QLineEdit*>())
        box->setProperty("Tag", QStringLiteral("TranslateFalse"));

    auto* extras = named(new QGroupBox(QStringLiteral("Colour, underline and baseline")), "frameEffects");
    cmdForeColor = named(new QPushButton(QStringLiteral("Text colour..")), "cmdForeColor");
    chkTextBackground = named(new QCheckBox(QStringLiteral("Text background")), "chkTextBackground");
    cmdTextBkColor = named(new QPushButton(QStringLiteral("Background colour..")), "cmdTextBkColor");
    cboUnderlineStyle = named(new QComboBox, "cboUnderlineStyle");
    // Items follow the stored underline styles 1 to 5, so the combo index is the style minus one.
    cboUnderlineStyle->addItems({Translate(QStringLiteral("Single")), Translate(QStringLiteral("Double")),
                                 Translate(QStringLiteral("Dotted")), Translate(QStringLiteral("Dashed")),
                                 Translate(QStringLiteral("Wave"))});
    // The baseline offset may go negative down to -1584 pt.
    spnBaseLine = pointsBox("spnBaseLine", -1584.0, values.lVyxBaseLine);
    auto* extraGrid = new QFormLayout(extras);
    extraGrid->addRow(cmdForeColor);
    extraGrid->addRow(chkTextBackground, cmdTextBkColor);
    extraGrid->addRow(new QLabel(QStringLiteral("Underline style:")), cboUnderlineStyle);
    extraGrid->addRow(new QLabel(QStringLiteral("Baseline (raised; negative lowers):")), spnBaseLine);

    lblPreview = named(new QLabel, "lblPreview");
    lblPreview->setText(QStringLiteral("AaBbYyZz 0123"));
    lblPreview->setProperty("Tag", QStringLiteral("TranslateFalse"));
    lblPreview->setMinimumHeight(60);
    lblPreview->setAlignment(Qt::AlignCenter);
    lblPreview->setFrameShape(QFrame::StyledPanel);
    lblPreview->setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->addWidget(fontChooser);
    column->addWidget(extras);
    column->addWidget(lblPreview);
    okButton(this, cmdOK, cmdCancel, column);
    new FontChooserKeys(fontChooser, cmdOK);

    // Initial state is set before any signal is connected, so none of these calls reaches the
    // lambdas below or changes m_values.
    chkTextBackground->setChecked(values.lVyxTextBkColor != 0);
    cmdTextBkColor->setEnabled(values.lVyxTextBkColor != 0);
    const int style = values.lVyxFontUnderlineStyle;
    // Stored style 3 selects index 2, "Dotted"; 0, 6 or any other value outside 1..5 falls back to
    // "Single".
    cboUnderlineStyle->setCurrentIndex(style >= 1 && style <= 5 ? style - 1 : 0);
    setButtonColor(cmdForeColor, values.lVyxForeColor);
    // A zero background shows the blank "none" swatch.
    setButtonColor(cmdTextBkColor, values.lVyxTextBkColor, values.lVyxTextBkColor == 0);

    // Every change redraws the sample from values(), so the preview matches what the caller would
    // get.
    connect(fontChooser, &QFontDialog::currentFontChanged, this, [this] { updatePreview(); });
    connect(cmdForeColor, &QPushButton::clicked, this, [this] {
        pickColor(m_values.lVyxForeColor);
        setButtonColor(cmdForeColor, m_values.lVyxForeColor);
    });
    connect(cmdTextBkColor, &QPushButton::clicked, this, [this] {
        pickColor(m_values.lVyxTextBkColor);
        setButtonColor(cmdTextBkColor, m_values.lVyxTextBkColor, m_values.lVyxTextBkColor == 0);
    });
    connect(chkTextBackground, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking stores 0 and so forgets the chosen colour: a background of 0x00FF00 unchecked
        // becomes 0, and checking again gives 0xFFFFFF.
        cmdTextBkColor->setEnabled(on);
        // 0 is the control's "no background"; white is a background to start from.
        m_values.lVyxTextBkColor = on ? (m_values.lVyxTextBkColor ? m_values.lVyxTextBkColor : 0xFFFFFF) : 0;
        setButtonColor(cmdTextBkColor, m_values.lVyxTextBkColor, !on);
        updatePreview();
    });
    connect(cboUnderlineStyle, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(spnBaseLine, &QDoubleSpinBox::valueChanged, this, [this] { updatePreview(); });
    // Translation runs once every widget exists. The closing updatePreview draws the starting
    // values, since no signal fired during setup.
    TranslateForm(this);
    updatePreview();
}

void TextFontDialog::pickColor(int& bgr)
{
    // The colour dialog opens on the current colour; cancelling returns an invalid colour, which
    // leaves bgr unchanged.
    const QColor chosen = QColorDialog::getColor(ColorOfBgr(bgr), this);
    if (chosen.isValid())
        bgr = BgrOfColor(chosen);
    // The preview is redrawn whether or not a colour was chosen.
    updatePreview();
}

FontValues TextFontDialog::values() const
{
    // Starting from m_values carries the colours, and any field no control edits, into the result
    // unchanged.
    FontValues v = m_values;
    SetFontValues(fontChooser->currentFont(), v);
    // Index 0..4 goes back to stored style 1..5.
    v.lVyxFontUnderlineStyle = cboUnderlineStyle->currentIndex() + 1;
    // A baseline of -3.0 pt is stored as -60 twips.
    v.lVyxBaseLine = twipsOf(spnBaseLine);
    return v;
}

void TextFontDialog::updatePreview()
{
    // The preview reads values() rather than the controls, so the preview and the result go
    // through one conversion.
    const FontValues v = values();
    lblPreview->setFont(FontOfValues(v));
    QPalette palette = lblPreview->palette();
    palette.setColor(QPalette::WindowText, ColorOfBgr(v.lVyxForeColor));
    // With no background the label takes the palette's Base colour, that of an empty text field,
    // rather than the window's.
    if (v.lVyxTextBkColor != 0)
        palette.setColor(QPalette::Window, ColorOfBgr(v.lVyxTextBkColor));
    else
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Base));
    lblPreview->setPalette(palette);
    // A raised or lowered baseline moves the sample up or down.
    lblPreview->setAlignment(Qt::AlignHCenter | (v.lVyxBaseLine > 0 ? Qt::AlignTop : v.lVyxBaseLine < 0 ? Qt::AlignBottom : Qt::AlignVCenter));
}

// ---- Paragraph ------------------------------------------------------------

TextParagraphDialog::TextParagraphDialog(const ParagraphValues& values, QWidget* parent) : OptionDialog(parent)
{
    setObjectName(QStringLiteral("TextParagraphDialog"));
    setWindowTitle(QStringLiteral("Paragraph"));

    cboAlignment = named(new QComboBox, "cboAlignment");
    cboAlignment->addItems({Translate(QStringLiteral("Left")), Translate(QStringLiteral("Right")),
                            Translate(QStringLiteral("Centred")), Translate(QStringLiteral("Justified"))});
    // Stored alignment 0..3 is the combo index directly; any other value shows Left.
    cboAlignment->setCurrentIndex(values.lVyxAlignment >= 0 && values.lVyxAlignment <= 3 ? values.lVyxAlignment : 0);
    spnIndentL = pointsBox("spnIndentL", 0.0, values.lVyxIndentL);
    spnIndentR = pointsBox("spnIndentR", 0.0, values.lVyxIndentR);
    // The first-line indent may be negative, down to -1584 pt, for a first line that hangs out to
    // the left.
    spnIndentFL = pointsBox("spnIndentFL", -1584.0, values.lVyxIndentFL);
    spnIndentT = pointsBox("spnIndentT", 0.0, values.lVyxIndentT);
    spnIndentB = pointsBox("spnIndentB", 0.0, values.lVyxIndentB);
    spnLineSpacing = named(new QSpinBox, "spnLineSpacing");
    // A percentage of the normal line height, 0..1000; 150 is one and a half lines.
    spnLineSpacing->setRange(0, 1000);
    spnLineSpacing->setSuffix(QStringLiteral(" %"));
    spnLineSpacing->setValue(values.lVyxLineSpacing);
    spnLineSpacingT = pointsBox("spnLineSpacingT", 0.0, values.lVyxLineSpacingT);

    auto* layout = named(new QGroupBox(QStringLiteral("Indents and spacing")), "frameIndents");
    auto* form = new QFormLayout(layout);
    form->addRow(new QLabel(QStringLiteral("Alignment:")), cboAlignment);
    form->addRow(new QLabel(QStringLiteral("Left indent:")), spnIndentL);
    form->addRow(new QLabel(QStringLiteral("Right indent:")), spnIndentR);
    form->addRow(new QLabel(QStringLiteral("First line:")), spnIndentFL);
    form->addRow(new QLabel(QStringLiteral("Space above:")), spnIndentT);
    form->addRow(new QLabel(QStringLiteral("Space below:")), spnIndentB);
    form->addRow(new QLabel(QStringLiteral("Line spacing (0 keeps the document's):")), spnLineSpacing);
    form->addRow(new QLabel(QStringLiteral("Exact line spacing (0 keeps the document's):")), spnLineSpacingT);

    auto* frame = named(new QGroupBox(QStringLiteral("Frame")), "frameFrame");
    chkFrame[0] = named(new QCheckBox(QStringLiteral("Left line")), "chkFrameLeft");
    chkFrame[1] = named(new QCheckBox(QStringLiteral("Right line")), "chkFrameRight");
    chkFrame[2] = named(new QCheckBox(QStringLiteral("Top line")), "chkFrameTop");
    chkFrame[3] = named(new QCheckBox(QStringLiteral("Bottom line")), "chkFrameBottom");
    chkFrame[4] = named(new QCheckBox(QStringLiteral("Box")), "chkFrameBox");
    spnFrameLineWidth = pointsBox("spnFrameLineWidth", 0.0, values.lVyxFrameLineWidth);
    spnFrameDistance = pointsBox("spnFrameDistance", 0.0, values.lVyxFrameDistance);
    auto* frameGrid = new QGridLayout(frame);
    for (int i = 0; i < 5; ++i) {
        // Bit i of lVyxFrameStyle ticks box i: 5 (binary 101) ticks Left line and Top line.
        chkFrame[i]->setChecked((values.lVyxFrameStyle & (1 << i)) != 0);
        // i / 3 and i % 3 place boxes 0-2 in row 0 and boxes 3-4 in row 1, leaving rows 2 and 3
        // for the width and distance boxes.
        frameGrid->addWidget(chkFrame[i], i / 3, i % 3);
        connect(chkFrame[i], &QCheckBox::toggled, this, [this] { updatePreview(); });
    }
    frameGrid->addWidget(new QLabel(QStringLiteral("Line width:")), 2, 0);
    frameGrid->addWidget(spnFrameLineWidth, 2, 1);
    frameGrid->addWidget(new QLabel(QStringLiteral("Distance to text:")), 3, 0);
    frameGrid->addWidget(spnFrameDistance, 3, 1);

    txtPreview = named(new QTextEdit, "txtPreview");
    txtPreview->setReadOnly(true);
    txtPreview->setMinimumHeight(120);

    auto* column = new QVBoxLayout(this);
    column->addWidget(layout);
    column->addWidget(frame);
    column->addWidget(txtPreview);
    okButton(this, cmdOK, cmdCancel, column);

    connect(cboAlignment, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    for (QDoubleSpinBox* box : {spnIndentL, spnIndentR, spnIndentFL, spnIndentT, spnIndentB, spnLineSpacingT,
                                spnFrameLineWidth, spnFrameDistance})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { updatePreview(); });
    connect(spnLineSpacing, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    TranslateForm(this);
    updatePreview();
}

ParagraphValues TextParagraphDialog::values() const
{
    // Every field set below comes from a control, not from the constructor's values; any other
    // field keeps what ParagraphValues' default construction gives.
    ParagraphValues v;
    v.lVyxAlignment = cboAlignment->currentIndex();
    v.lVyxIndentL = twipsOf(spnIndentL);
    v.lVyxIndentR = twipsOf(spnIndentR);
    v.lVyxIndentFL = twipsOf(spnIndentFL);
    v.lVyxIndentT = twipsOf(spnIndentT);
    v.lVyxIndentB = twipsOf(spnIndentB);
    v.lVyxLineSpacing = spnLineSpacing->value();
    v.lVyxLineSpacingT = twipsOf(spnLineSpacingT);
    // Right line and Bottom line give 2 | 8 = 10.
    v.lVyxFrameStyle = 0;
    for (int i = 0; i < 5; ++i)
        if (chkFrame[i]->isChecked())
            v.lVyxFrameStyle |= 1 << i;
    v.lVyxFrameLineWidth = twipsOf(spnFrameLineWidth);
    v.lVyxFrameDistance = twipsOf(spnFrameDistance);
    return v;
}

void TextParagraphDialog::updatePreview()
{
    const ParagraphValues v = values();
    // In combo order, so the stored alignment indexes it; qBound keeps an out-of-range index
    // inside the table.
    static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    QTextBlockFormat format;
    format.setAlignment(alignments[qBound(0, v.lVyxAlignment, 3)]);
    // Twips to points: 360 twips is an 18 pt left margin.
    format.setLeftMargin(v.lVyxIndentL / double(kTwipsPerPoint));
    format.setRightMargin(v.lVyxIndentR / double(kTwipsPerPoint));
    format.setTextIndent(v.lVyxIndentFL / double(kTwipsPerPoint));
    format.setTopMargin(v.lVyxIndentT / double(kTwipsPerPoint));
    format.setBottomMargin(v.lVyxIndentB / double(kTwipsPerPoint));
    // Exact spacing wins over the percentage: 240 twips gives a fixed 12 pt line. Only when it is
    // 0 does a percentage such as 150 give 150% proportional height; both at 0 leave the default
    // spacing.
    if (v.lVyxLineSpacingT > 0)
        format.setLineHeight(v.lVyxLineSpacingT / double(kTwipsPerPoint), QTextBlockFormat::FixedHeight);
    else if (v.lVyxLineSpacing > 0)
        format.setLineHeight(v.lVyxLineSpacing, QTextBlockFormat::ProportionalHeight);
    const QString sample = QStringLiteral(
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris.");
    // The sample document is cleared and rebuilt on every change, not edited in place.
    txtPreview->clear();
    QTextCursor cursor(txtPreview->document());
    // Two paragraphs let space above and below and the first-line indent show between them; each
    // block gets the format before its text.
    for (int i = 0; i < 2; ++i) {
        if (i)
            cursor.insertBlock();
        cursor.setBlockFormat(format);
        cursor.insertText(sample);
    }
    // Any ticked frame box draws one border on all four sides of the preview. Its width is the
    // line width in whole points, used as pixels, and at least 1: 30 twips gives 1 px, and 10
    // twips gives 0, raised to 1.
    txtPreview->setStyleSheet(v.lVyxFrameStyle ? QStringLiteral("QTextEdit { border: %1px solid palette(text); }")
                                                     .arg(qMax(1, v.lVyxFrameLineWidth / kTwipsPerPoint))
                                               : QString());
}
