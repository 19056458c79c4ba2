/*
 * Builds a five-tab dialog where the user picks which document formatting a conversion enforces
 * (page, paragraph, font, PDF, image quality) and edits the font and paragraph values. The
 * constructor builds the widgets, then Form_Load copies the given FormattingValues into them. The
 * caller reads the result back through values() once Apply has accepted the dialog. Font and
 * paragraph edits go to private copies through replaceable opener callbacks, while page, PDF and
 * program options are handed wholly to optional openers. Each Enforce box shows or hides its own
 * controls through followBoxes, and showSummaries redraws the font and paragraph previews after
 * each accepted edit.
 */
#include "ui/frmVyxAdvancedOptions.h"

#include "core/Globals.h"
#include "ui/FormTranslation.h"
#include "ui/TextFormatDialogs.h"
#include "ui/WidgetNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* wrapped(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

// When the caller leaves the font or paragraph opener empty, it falls back to the program's own
// dialog, so those two buttons always have something to run; the other three openers stay
// optional. The widgets must exist before Form_Load fills them.
frmVyxAdvancedOptions::frmVyxAdvancedOptions(const FormattingValues& values, FormattingDialogOpeners openers,
                                             QWidget* parent)
    : OptionDialog(parent)
    , m_openers(std::move(openers))
{
    setObjectName(QStringLiteral("frmVyxAdvancedOptions"));
    setWindowTitle(QStringLiteral("Document Formatting Options"));
    // The fallback opener writes back into the value only on Accept, so a cancelled dialog leaves
    // m_font unchanged and returns false, which skips the preview refresh.
    if (!m_openers.FontDialog)
        m_openers.FontDialog = [](QWidget* owner, FontValues& font) {
            TextFontDialog dialog(font, owner);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            font = dialog.values();
            return true;
        };
    // Same rule as the font opener: the paragraph copy changes only when its dialog is accepted.
    if (!m_openers.ParagraphDialog)
        m_openers.ParagraphDialog = [](QWidget* owner, ParagraphValues& paragraph) {
            TextParagraphDialog dialog(paragraph, owner);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            paragraph = dialog.values();
            return true;
        };
    buildWidgets();
    Form_Load(values);
}

void frmVyxAdvancedOptions::buildWidgets()
{
    tsDisplay = named(new QTabWidget, "tsDisplay");
    // Room for all five tabs and the long image texts.
    setMinimumWidth(760);
    setCycledTabs(tsDisplay);
    // Each group box is the page of one tab, in the order the tabs are added below: 0 page, 1
    // paragraph, 2 font, 3 PDF, 4 image quality.
    for (int i = 0; i < 5; ++i)
        FrameArray[i] = named(new QGroupBox, "FrameArray");

    // Page and document.
    cbChangePageSettings =
        named(new QCheckBox(QStringLiteral("Enforce &Page And Document Settings")), "cbChangePageSettings");
    cmdChangePageSettings =
        named(new QPushButton(QStringLiteral("Change Page and Document Settings")), "cmdChangePageSettings");
    auto* units = named(new QGroupBox(QStringLiteral("Units")), "frameUnits");
    // Only indexes 1 and 2 of rbUnits are used, matching the values 1 and 2 that the click
    // handlers store in glnMeasurement.
    rbUnits[1] = named(new QRadioButton(QStringLiteral("English")), "rbUnits_1");
    rbUnits[2] = named(new QRadioButton(QStringLiteral("Metric")), "rbUnits_2");
    auto* unitRow = new QHBoxLayout(units);
    unitRow->addWidget(rbUnits[1]);
    unitRow->addWidget(rbUnits[2]);
    auto* page = new QVBoxLayout(FrameArray[0]);
    page->addWidget(cbChangePageSettings);
    page->addWidget(cmdChangePageSettings);
    page->addWidget(units);
    page->addStretch();

    // Paragraph.
    cbChangeParagraphSettings =
        named(new QCheckBox(QStringLiteral("Enforce Paragraph Formatting")), "cbChangeParagraphSettings");
    cmdChangeParagraphSettings =
        named(new QPushButton(QStringLiteral("Change Paragraph Formatting")), "cmdChangeParagraphSettings");
    lblParagraphSummary = wrapped(named(new QLabel, "lblParagraphSummary"));
    // The Tag marks this label, whose text showSummaries rewrites, as not for translation.
    lblParagraphSummary->setProperty("Tag", QStringLiteral("TranslateFalse"));
    auto* paragraph = new QVBoxLayout(FrameArray[1]);
    paragraph->addWidget(cbChangeParagraphSettings);
    paragraph->addWidget(cmdChangeParagraphSettings);
    paragraph->addWidget(lblParagraphSummary);
    paragraph->addStretch();

    // Font.
    cbChangeFontSettings = named(new QCheckBox(QStringLiteral("Enforce &Font")), "cbChangeFontSettings");
    cmdChangeFontSettings = named(new QPushButton(QStringLiteral("Change Font")), "cmdChangeFontSettings");
    lblFontSummary = wrapped(named(new QLabel, "lblFontSummary"));
    lblFontSummary->setProperty("Tag", QStringLiteral("TranslateFalse"));
    auto* font = new QVBoxLayout(FrameArray[2]);
    font->addWidget(cbChangeFontSettings);
    font->addWidget(cmdChangeFontSettings);
    font->addWidget(lblFontSummary);
    font->addStretch();

    // PDF.
    cbChangePDFSettings = named(new QCheckBox(QStringLiteral("Enforce PDF Settings")), "cbChangePDFSettings");
    cmdChangePDFSettings = named(new QPushButton(QStringLiteral("Change PDF Settings")), "cmdChangePDFSettings");
    auto* pdf = new QVBoxLayout(FrameArray[3]);
    pdf->addWidget(cbChangePDFSettings);
    pdf->addWidget(cmdChangePDFSettings);
    pdf->addStretch();

    // Image quality.
    cbChangeImageQuality =
        named(new QCheckBox(QStringLiteral("Enforce Image Quality Settings")), "cbChangeImageQuality");
    frameImageQuality = named(new QGroupBox, "frameImageQuality");
    comboImageCompressionQuality = named(new QComboBox, "comboImageCompressionQuality");
    txtImageResolution = named(new QLineEdit, "txtImageResolution");
    auto* quality = new QGridLayout(frameImageQuality);
    quality->addWidget(
        wrapped(new QLabel(QStringLiteral("Image Compression Quality (100 highest, 1 lowest quality. 0 for default)"))),
        0, 0);
    quality->addWidget(comboImageCompressionQuality, 0, 1, Qt::AlignTop);
    quality->addWidget(wrapped(new QLabel(QStringLiteral(
                           "Image Resolution (Sets the maximum resolution for all images in the document in dots per "
                           "inch when the document is saved. If an image's resolution is larger than this property's "
                           "value, it is reduced, otherwise it is not changed. If this property's value is zero, "
                           "which is the default value, the default resolution of each image is used.)"))),
                       1, 0);
    quality->addWidget(txtImageResolution, 1, 1, Qt::AlignTop);
    // The texts take the width; each value box stands beside the start of
    // its text, and the two texts keep a line's room between them.
    quality->setColumnStretch(0, 1);
    quality->setVerticalSpacing(fontMetrics().height());
    // Wide enough for about twelve digits in the dialog's font; the text beside it takes the rest
    // of the width.
    txtImageResolution->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12);
    cbEmbedImageIntoOutput = named(new QCheckBox(QStringLiteral("Embed Images Into Output")), "cbEmbedImageIntoOutput");
    auto* image = new QVBoxLayout(FrameArray[4]);
    image->addWidget(cbChangeImageQuality);
    image->addWidget(frameImageQuality);
    image->addWidget(cbEmbedImageIntoOutput);
    image->addStretch();

    addTab(tsDisplay, QStringLiteral("Page And Document Settings"), FrameArray[0]);
    addTab(tsDisplay, QStringLiteral("Paragraph Formatting"), FrameArray[1]);
    addTab(tsDisplay, QStringLiteral("Font"), FrameArray[2]);
    addTab(tsDisplay, QStringLiteral("PDF Options"), FrameArray[3]);
    addTab(tsDisplay, QStringLiteral("Image Quality"), FrameArray[4]);

    cmdApply = named(new QPushButton(QStringLiteral("&Apply")), "cmdApply");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel");
    cmdOptions = named(new QPushButton(QStringLiteral("Options")), "cmdOptions");
    cmdApply->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOptions);
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("The output file can be modfied by changing the settings below:")));
    column->addWidget(tsDisplay);
    column->addLayout(buttons);

    // Each Enforce box re-runs followBoxes on every toggle, so its controls appear and vanish with
    // the tick.
    for (QCheckBox* box : {cbChangePageSettings, cbChangeParagraphSettings, cbChangeFontSettings, cbChangePDFSettings,
                           cbChangeImageQuality})
        connect(box, &QCheckBox::toggled, this, [this] { followBoxes(); });
    // The units go to the global glnMeasurement at click time rather than on Apply, so a later
    // Cancel keeps the choice; Form_Load reads the same global when the dialog opens.
    connect(rbUnits[1], &QRadioButton::clicked, this, [] { glnMeasurement = 1; });
    connect(rbUnits[2], &QRadioButton::clicked, this, [] { glnMeasurement = 2; });
    // The opener edits m_font in place, and only a true return, meaning an accepted dialog,
    // redraws the preview. Nothing leaves the dialog until values() is read.
    connect(cmdChangeFontSettings, &QPushButton::clicked, this, [this] {
        if (m_openers.FontDialog(this, m_font))
            showSummaries();
    });
    connect(cmdChangeParagraphSettings, &QPushButton::clicked, this, [this] {
        if (m_openers.ParagraphDialog(this, m_paragraph))
            showSummaries();
    });
    // Page, PDF and program options have no copy here: whatever their openers change happens
    // outside this dialog, and an unset opener makes the button do nothing.
    connect(cmdChangePageSettings, &QPushButton::clicked, this, [this] {
        if (m_openers.ShowPageSetup)
            m_openers.ShowPageSetup(this);
    });
    connect(cmdChangePDFSettings, &QPushButton::clicked, this, [this] {
        if (m_openers.ShowPdfSettings)
            m_openers.ShowPdfSettings(this);
    });
    connect(cmdOptions, &QPushButton::clicked, this, [this] {
        if (m_openers.ShowProgramOptions)
            m_openers.ShowProgramOptions(this);
    });
    // Apply is the default button, so Enter accepts; the caller tells Apply from Cancel by the
    // dialog's result.
    connect(cmdApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Translation runs before any text is set from the values, and each opening starts on the first
// tab.
void frmVyxAdvancedOptions::Form_Load(const FormattingValues& v)
{
    TranslateForm(this);
    tsDisplay->setCurrentIndex(0);
    cbChangePageSettings->setChecked(v.bOverridePageSettings);
    cbChangeParagraphSettings->setChecked(v.bOverrideParagraphSettings);
    cbChangeFontSettings->setChecked(v.bOverrideFontSettings);
    cbChangeImageQuality->setChecked(v.bOverrideImageSettings);
    cbChangePDFSettings->setChecked(v.bOverridePDFSettings);
    m_paragraph = v.paragraph;
    m_font = v.font;
    // Adding items 0 to 100 in order makes each index equal its shown number. For example,
    // qualityIndex 75 selects "75", and values() returns that same index.
    for (int i = 0; i <= 100; ++i)
        comboImageCompressionQuality->addItem(QString::number(i));
    comboImageCompressionQuality->setCurrentIndex(v.qualityIndex);
    txtImageResolution->setText(v.resolutionText);
    cbEmbedImageIntoOutput->setChecked(v.bEmbedImageIntoOutput);
    // A glnMeasurement of 1 selects English; any other value, 0 included, selects Metric.
    rbUnits[glnMeasurement == 1 ? 1 : 2]->setChecked(true);
    // setChecked emits toggled only when the state changes, so a box that stays unchecked would
    // not hide its controls without this explicit call.
    followBoxes();
    showSummaries();
}

// This changes visibility only: hidden controls keep their values, and values() still returns
// them.
void frmVyxAdvancedOptions::followBoxes()
{
    cmdChangePageSettings->setVisible(cbChangePageSettings->isChecked());
    cmdChangeParagraphSettings->setVisible(cbChangeParagraphSettings->isChecked());
    cmdChangeFontSettings->setVisible(cbChangeFontSettings->isChecked());
    cmdChangePDFSettings->setVisible(cbChangePDFSettings->isChecked());
    frameImageQuality->setVisible(cbChangeImageQuality->isChecked());
    lblFontSummary->setVisible(cbChangeFontSettings->isChecked());
    lblParagraphSummary->setVisible(cbChangeParagraphSettings->isChecked());
}

// Called after loading and after each accepted font or paragraph dialog. It reads only m_font and
// m_paragraph, never the Enforce boxes.
void frmVyxAdvancedOptions::showSummaries()
{
    // A preview of what is enforced, in the fonts and layout chosen.
    lblFontSummary->setFont(FontOfValues(m_font));
    QPalette palette = lblFontSummary->palette();
    palette.setColor(QPalette::WindowText, ColorOfBgr(m_font.lVyxForeColor));
    lblFontSummary->setPalette(palette);
    lblFontSummary->setText(m_font.sVyxFontName + QStringLiteral(" ") + QString::number(m_font.lVyxFontSize)
                            + QStringLiteral(" pt"));
    static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    // The alignment is clamped to 0..3 and used as an index: 0 left, 1 right, 2 centred, 3
    // justified. So 7 falls to justified and -1 to left.
    lblParagraphSummary->setAlignment(alignments[qBound(0, m_paragraph.lVyxAlignment, 3)]);
    // The stored left indent is divided by 20 in integer division, so 720 gives 36 and 30 gives 1.
    lblParagraphSummary->setIndent(m_paragraph.lVyxIndentL / 20);
    lblParagraphSummary->setText(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit."));
}

// Builds the result from the widgets' current states plus the private font and paragraph copies;
// nothing is checked or parsed here.
FormattingValues frmVyxAdvancedOptions::values() const
{
    FormattingValues v;
    v.bOverridePageSettings = cbChangePageSettings->checkState() == Qt::Checked;
    v.bOverrideParagraphSettings = cbChangeParagraphSettings->checkState() == Qt::Checked;
    v.bOverrideFontSettings = cbChangeFontSettings->checkState() == Qt::Checked;
    v.bOverridePDFSettings = cbChangePDFSettings->checkState() == Qt::Checked;
    v.bOverrideImageSettings = cbChangeImageQuality->checkState() == Qt::Checked;
    v.paragraph = m_paragraph;
    v.font = m_font;
    // Because the items run 0 to 100, this index is the chosen quality number itself.
    v.qualityIndex = comboImageCompressionQuality->currentIndex();
    // The resolution is returned exactly as typed, without parsing.
    v.resolutionText = txtImageResolution->text();
    v.bEmbedImageIntoOutput = cbEmbedImageIntoOutput->checkState() == Qt::Checked;
    return v;
}
