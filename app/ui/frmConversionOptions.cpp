/*
 * Shows image conversion options on three tabs, General, TIFF and Document Format, and moves them
 * in and out of the text held in sDataTransfer. Setup parses sDataTransfer with LoadImageOptions,
 * keeps the parsed record in m_loaded and fills the controls. On Apply, cmdDone_Click reads the
 * controls back through values(), which starts from m_loaded. It then writes BuildImageOptions'
 * text back to sDataTransfer and accepts, while Cancel rejects and leaves sDataTransfer as it was.
 * The Program Options and document formatting buttons call ShowProgramOptions and
 * ShowDocumentFormatting only when those are set.
 */
#include "ui/frmConversionOptions.h"

#include "ui/FormTranslation.h"
#include "ui/WidgetNames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

frmConversionOptions::frmConversionOptions(QWidget* parent) : OptionDialog(parent)
{
    setObjectName(QStringLiteral("frmConversionOptions"));
    setWindowTitle(QStringLiteral("Conversion Options"));
    SSTab1 = named(new QTabWidget, QStringLiteral("SSTab1"));
    setCycledTabs(SSTab1);

    // General.
    auto* general = new QWidget;
    auto* pages = named(new QGroupBox(QStringLiteral("Pages to convert (e.g. \"5\" or \"4,7-10\")")),
                        QStringLiteral("framePages"));
    txtTiffPagesToDo = named(new QLineEdit, QStringLiteral("txtTiffPagesToDo"));
    auto* pagesColumn = new QVBoxLayout(pages);
    pagesColumn->addWidget(txtTiffPagesToDo);
    pagesColumn->addWidget(new QLabel(QStringLiteral("Use * or blank for all pages.")));
    auto* image = named(new QGroupBox(QStringLiteral("Image Properties")), QStringLiteral("frameImage"));
    txtWidth = named(new QLineEdit, QStringLiteral("txtWidth"));
    txtHeight = named(new QLineEdit, QStringLiteral("txtHeight"));
    txtResolution = named(new QLineEdit, QStringLiteral("txtResolution"));
    // Quality runs from 1 to 100 and starts at 75 until Setup loads the stored value; LabelValue
    // shows the number beside the bar.
    HScrollValue = named(new QScrollBar(Qt::Horizontal), QStringLiteral("HScrollValue"));
    HScrollValue->setRange(1, 100);
    HScrollValue->setValue(75);
    // A scroll bar takes no focus of its own; this one is a setting, which
    // Tab reaches and the arrow, Page Up and Down, Home and End keys move.
    HScrollValue->setFocusPolicy(Qt::StrongFocus);
    // Right and Up raise the quality (a scroll bar's keys run the other way).
    HScrollValue->setInvertedControls(false);
    LabelValue = named(new QLabel, QStringLiteral("LabelValue"));
    LabelValue->setText(QString::number(HScrollValue->value()));
    // The label holds only a number, so form translation leaves it alone.
    LabelValue->setProperty("Tag", QStringLiteral("TranslateFalse"));
    auto* imageGrid = new QGridLayout(image);
    imageGrid->addWidget(new QLabel(QStringLiteral("Width")), 0, 0);
    imageGrid->addWidget(txtWidth, 0, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("Set to 0 for autosize")), 0, 2);
    imageGrid->addWidget(new QLabel(QStringLiteral("Height")), 1, 0);
    imageGrid->addWidget(txtHeight, 1, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("Set to 0 for autosize")), 1, 2);
    imageGrid->addWidget(new QLabel(QStringLiteral("Resolution")), 2, 0);
    imageGrid->addWidget(txtResolution, 2, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("DPI")), 2, 2);
    imageGrid->addWidget(new QLabel(QStringLiteral("Quality")), 3, 0);
    imageGrid->addWidget(HScrollValue, 3, 1);
    imageGrid->addWidget(LabelValue, 3, 2);
    auto* generalColumn = new QVBoxLayout(general);
    generalColumn->addWidget(pages);
    generalColumn->addWidget(image);
    generalColumn->addStretch();

    // TIFF.
    auto* tiff = new QWidget;
    auto* tiffColumn = new QVBoxLayout(tiff);
    tiffColumn->addWidget(new QLabel(QStringLiteral("Compression Method")));
    const QString compressions[] = {QStringLiteral("No compression"), QStringLiteral("LZW Compression"),
                                    QStringLiteral("RLE Compression (1bpp)"), QStringLiteral("CCITT3 Compression (1bpp)"),
                                    QStringLiteral("CCITT4 Compression (1bpp)")};
    // Button i is named rbTiffCompressionMethod_i, and i is the stored compression value, from 0
    // for no compression to 4 for CCITT4.
    for (int i = 0; i < 5; ++i) {
        rbTiffCompressionMethod[i] =
            named(new QRadioButton(compressions[i]), QStringLiteral("rbTiffCompressionMethod_%1").arg(i));
        tiffColumn->addWidget(rbTiffCompressionMethod[i]);
    }
    auto* appendFrame = named(new QGroupBox(QStringLiteral("Converting TO a TIFF file")), QStringLiteral("frameAppend"));
    cbTiffAppendTo = named(new QCheckBox(QStringLiteral("Append to an existing TIFF file")), QStringLiteral("cbTiffAppendTo"));
    (new QVBoxLayout(appendFrame))->addWidget(cbTiffAppendTo);
    auto* layoutFrame = named(new QGroupBox(QStringLiteral("When Converting Create")), QStringLiteral("frameLayout"));
    // Index 0 is stored layout 0, multiple files; index 1 is layout 1, a single file.
    rbSingleFile[0] = named(new QRadioButton(QStringLiteral("Multiple files")), QStringLiteral("rbSingleFile_0"));
    rbSingleFile[1] = named(new QRadioButton(QStringLiteral("Single file")), QStringLiteral("rbSingleFile_1"));
    auto* layoutColumn = new QVBoxLayout(layoutFrame);
    layoutColumn->addWidget(rbSingleFile[0]);
    layoutColumn->addWidget(rbSingleFile[1]);
    tiffColumn->addWidget(appendFrame);
    tiffColumn->addWidget(layoutFrame);
    tiffColumn->addStretch();
    // The compression buttons are one group, the layout buttons another.
    // Left to Qt's grouping by parent, the compression buttons would take
    // the layout buttons below them into their group too, and choosing a
    // compression would clear "Single file".
    auto* compressionGroup = new QButtonGroup(this);
    for (QRadioButton* button : rbTiffCompressionMethod)
        compressionGroup->addButton(button);
    auto* layoutGroup = new QButtonGroup(this);
    for (QRadioButton* button : rbSingleFile)
        layoutGroup->addButton(button);

    // Document format.
    auto* document = new QWidget;
    cmdApplyDocumentFormatting = named(new QPushButton(QStringLiteral("Apply document formatting")),
                                       QStringLiteral("cmdApplyDocumentFormatting"));
    auto* note = new QLabel(QStringLiteral(
        "Here you can apply formatting to a document before converting to an image. NOTE: This does not apply to "
        "input files that are PDF files."));
    note->setWordWrap(true);
    auto* documentColumn = new QVBoxLayout(document);
    documentColumn->addWidget(cmdApplyDocumentFormatting);
    documentColumn->addWidget(note);
    documentColumn->addStretch();

    addTab(SSTab1, QStringLiteral("General"), general);
    addTab(SSTab1, QStringLiteral("TIFF"), tiff);
    addTab(SSTab1, QStringLiteral("Document Format"), document);

    cmdOptions = named(new QPushButton(QStringLiteral("Program Options")), QStringLiteral("cmdOptions"));
    // The & marks Alt+A and Alt+C as the buttons' shortcuts.
    cmdDone = named(new QPushButton(QStringLiteral("&Apply")), QStringLiteral("cmdDone"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel")), QStringLiteral("cmdCancel"));
    cmdDone->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOptions);
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(SSTab1);
    column->addLayout(buttons);

    // The label follows the bar on every change, whether made by mouse or by keys.
    connect(HScrollValue, &QScrollBar::valueChanged, this, [this](int value) { LabelValue->setText(QString::number(value)); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    // Cancel closes without writing anything back to sDataTransfer.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOptions, &QPushButton::clicked, this, [this] {
        // A null callback makes the button do nothing.
        if (ShowProgramOptions)
            ShowProgramOptions(this);
    });
    connect(cmdApplyDocumentFormatting, &QPushButton::clicked, this, [this] {
        if (ShowDocumentFormatting)
            ShowDocumentFormatting(this);
    });
    // Translation runs once every widget and tab exists.
    TranslateForm(this);
}

void frmConversionOptions::Setup()
{
    m_loaded = LoadImageOptions(sDataTransfer);
    const ImageOptionsValues& v = m_loaded;
    // The stored compression value indexes the button array directly, as the layout value does
    // below.
    rbTiffCompressionMethod[v.compression]->setChecked(true);
    txtTiffPagesToDo->setText(v.pages);
    cbTiffAppendTo->setChecked(v.append);
    HScrollValue->setValue(v.quality);
    // setValue emits valueChanged only when the value changes, so the label is set directly too.
    // It shows the bar's value after clamping, so a stored 150 shows 100.
    LabelValue->setText(QString::number(HScrollValue->value()));
    txtResolution->setText(v.resolution);
    txtWidth->setText(v.width);
    txtHeight->setText(v.height);
    rbSingleFile[v.layout]->setChecked(true);
}

ImageOptionsValues frmConversionOptions::values() const
{
    // Starting from m_loaded keeps any field the form does not show exactly as it was loaded.
    ImageOptionsValues v = m_loaded;
    // Compression stays 0 if no compression button is checked.
    v.compression = 0;
    for (int i = 0; i < 5; ++i)
        if (rbTiffCompressionMethod[i]->isChecked()) {
            v.compression = i;
            break;
        }
    v.pages = txtTiffPagesToDo->text();
    v.append = cbTiffAppendTo->isChecked();
    v.quality = HScrollValue->value();
    v.resolution = txtResolution->text();
    v.width = txtWidth->text();
    v.height = txtHeight->text();
    // Layout is 1 only when Single file is checked and 0 otherwise, including when neither button
    // is checked.
    v.layout = rbSingleFile[1]->isChecked() ? 1 : 0;
    return v;
}

void frmConversionOptions::cmdDone_Click()
{
    QString pages = txtTiffPagesToDo->text();
    // Every '^' is dropped, so "4^,7-10" becomes "4,7-10". Writing the text back makes the box
    // show what values() then reads.
    pages.remove(u'^');
    txtTiffPagesToDo->setText(pages);
    // values() runs after the box is rewritten, so the stored pages carry no '^'; accept comes
    // only after sDataTransfer is written.
    sDataTransfer = BuildImageOptions(values());
    accept();
}
