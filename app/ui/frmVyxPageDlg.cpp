/*
 * Edits page setup values: paper size and orientation, four margins and the HTML stylesheet
 * option, with lengths shown in the unit chosen by glnMeasurement. Length boxes are written
 * through setLength, which remembers the PageLength behind each text in m_shown. They are read
 * through lengthOf, so values() returns those exact lengths until the user retypes a box. Choosing
 * a paper fills width and height, and leaving either box detects the paper from them. Each text
 * change reruns checkValidity, which enables Apply only for values PageSetupIsValid accepts;
 * m_filling mutes it while Form_Load loads.
 */
#include "ui/frmVyxPageDlg.h"

#include "core/Globals.h"
#include "engine/TextControlRouteFiles.h"
#include "ui/FormTranslation.h"
#include "ui/WidgetNames.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmVyxPageDlg::frmVyxPageDlg(const PageSetupValues& values, QWidget* parent) : OptionDialog(parent)
{
    setObjectName(QStringLiteral("frmVyxPageDlg"));
    setWindowTitle(QStringLiteral("Page Setup"));

    auto* paper = named(new QGroupBox(QStringLiteral("&Paper size")), QStringLiteral("framePaper"));
    cboPaperSize = named(new QComboBox, QStringLiteral("cboPaperSize"));
    txtPaperWidth = named(new QLineEdit, QStringLiteral("txtPaperWidth"));
    txtPaperHeight = named(new QLineEdit, QStringLiteral("txtPaperHeight"));
    rbPortrait = named(new QRadioButton(QStringLiteral("Portrait")), QStringLiteral("rbPortrait"));
    rbLandscape = named(new QRadioButton(QStringLiteral("Landscape")), QStringLiteral("rbLandscape"));
    // Six unit labels: indices 0 to 3 follow the left, top, right and bottom margins, and 4 and 5
    // follow the width and height.
    for (int i = 0; i < 6; ++i)
        lblMeasurement[i] = named(new QLabel, QStringLiteral("lblMeasurement_%1").arg(i));
    auto* paperGrid = new QGridLayout(paper);
    paperGrid->addWidget(cboPaperSize, 0, 0, 1, 3);
    auto* widthLabel = new QLabel(QStringLiteral("&Width:"));
    widthLabel->setBuddy(txtPaperWidth);
    auto* heightLabel = new QLabel(QStringLiteral("&Height:"));
    heightLabel->setBuddy(txtPaperHeight);
    paperGrid->addWidget(widthLabel, 1, 0);
    paperGrid->addWidget(txtPaperWidth, 1, 1);
    paperGrid->addWidget(lblMeasurement[4], 1, 2);
    paperGrid->addWidget(heightLabel, 2, 0);
    paperGrid->addWidget(txtPaperHeight, 2, 1);
    paperGrid->addWidget(lblMeasurement[5], 2, 2);
    paperGrid->addWidget(rbPortrait, 3, 0);
    paperGrid->addWidget(rbLandscape, 3, 1);

    auto* margins = named(new QGroupBox(QStringLiteral("Page margins")), QStringLiteral("frameMargins"));
    txtLeftMargin = named(new QLineEdit, QStringLiteral("txtLeftMargin"));
    txtTopMargin = named(new QLineEdit, QStringLiteral("txtTopMargin"));
    txtRightMargin = named(new QLineEdit, QStringLiteral("txtRightMargin"));
    txtBottomMargin = named(new QLineEdit, QStringLiteral("txtBottomMargin"));
    auto* marginGrid = new QGridLayout(margins);
    // Labels, boxes and unit labels share an index, so row i pairs the i-th margin with
    // lblMeasurement[i]. This order must match the first four entries of lblMeasurement.
    QLabel* marginLabels[] = {new QLabel(QStringLiteral("&Left:")), new QLabel(QStringLiteral("&Top:")),
                              new QLabel(QStringLiteral("&Right:")), new QLabel(QStringLiteral("&Bottom:"))};
    QLineEdit* marginBoxes[] = {txtLeftMargin, txtTopMargin, txtRightMargin, txtBottomMargin};
    for (int i = 0; i < 4; ++i) {
        marginLabels[i]->setBuddy(marginBoxes[i]);
        marginGrid->addWidget(marginLabels[i], i, 0);
        marginGrid->addWidget(marginBoxes[i], i, 1);
        marginGrid->addWidget(lblMeasurement[i], i, 2);
    }

    auto* styles = named(new QGroupBox(QStringLiteral("HTML stylesheet save options")), QStringLiteral("frameStylesheet"));
    optStylesheetOptions[0] = new QRadioButton(QStringLiteral("No stylesheet"));
    optStylesheetOptions[1] = new QRadioButton(QStringLiteral("Inline stylesheet"));
    optStylesheetOptions[2] = new QRadioButton(QStringLiteral("Save but do not overwirte existing file"));
    optStylesheetOptions[3] = new QRadioButton(QStringLiteral("Save stylesheet in seperate file"));
    lblStylesheetFile = named(new QLabel(QStringLiteral("Stylesheet file:")), QStringLiteral("lblStylesheetFile"));
    txtStylesheetFile = named(new QLineEdit, QStringLiteral("txtStylesheetFile"));
    lblStylesheetFile->setBuddy(txtStylesheetFile);
    auto* styleColumn = new QVBoxLayout(styles);
    // Each button's toggled signal reruns optStylesheetOptions_Click. Toggled fires for the button
    // being unchecked as well as the one being checked, but the handler only reads the current
    // states, so both calls end with the same result.
    for (int i = 0; i < 4; ++i) {
        optStylesheetOptions[i]->setObjectName(QStringLiteral("optStylesheetOptions_%1").arg(i));
        styleColumn->addWidget(optStylesheetOptions[i]);
        connect(optStylesheetOptions[i], &QRadioButton::toggled, this, [this] { optStylesheetOptions_Click(); });
    }
    styleColumn->addWidget(lblStylesheetFile);
    styleColumn->addWidget(txtStylesheetFile);
    // Outputs here are PDF and images: nothing carries a style sheet.
    auto* ignored = named(new QLabel(QStringLiteral(
                              "The stylesheet settings are kept, but PDF and image outputs carry no stylesheet, "
                              "so they have no effect on them.")),
                          QStringLiteral("lblStylesheetIgnored"));
    ignored->setWordWrap(true);
    styleColumn->addWidget(ignored);

    // Hidden at the start; checkValidity shows it whenever the current values fail
    // PageSetupIsValid.
    lblInvalidData = named(new QLabel(QStringLiteral("A setting is invalid.  Please correct before applying.")),
                           QStringLiteral("lblInvalidData"));
    lblInvalidData->hide();
    btnOK = named(new QPushButton(QStringLiteral("&Apply")), QStringLiteral("btnOK"));
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblInvalidData);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(paper, 0, 0);
    grid->addWidget(margins, 0, 1);
    grid->addWidget(styles, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // activated fires only on a user's choice, not on setCurrentIndex, which is why
    // detectPaperSize calls cboPaperSize_Click itself.
    connect(cboPaperSize, &QComboBox::activated, this, [this] { cboPaperSize_Click(); });
    connect(rbPortrait, &QRadioButton::clicked, this, [this] { UpdateForPortraitLandscape(false); });
    connect(rbLandscape, &QRadioButton::clicked, this, [this] { UpdateForPortraitLandscape(true); });
    // textChanged fires for text set by code as well as typed text, which is why Form_Load raises
    // m_filling around its writes.
    for (QLineEdit* box : {txtLeftMargin, txtTopMargin, txtRightMargin, txtBottomMargin, txtPaperWidth, txtPaperHeight})
        connect(box, &QLineEdit::textChanged, this, [this] { checkValidity(); });
    // Leaving the width or the height box detects the paper again.
    txtPaperWidth->installEventFilter(this);
    txtPaperHeight->installEventFilter(this);
    // Apply accepts without another check; checkValidity keeps it disabled while any value is
    // invalid.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load(values);
}

void frmVyxPageDlg::Form_Load(const PageSetupValues& v)
{
    TranslateForm(this);
    // Any glnMeasurement other than 1 is shown as cm.
    for (QLabel* label : lblMeasurement)
        label->setText(glnMeasurement == 1 ? QStringLiteral("inch") : QStringLiteral("cm"));
    // The combo index equals the index into PaperSizes(), with User Defined appended after the
    // last table entry; cboPaperSize_Click relies on this order.
    for (const PaperSize& size : PaperSizes())
        cboPaperSize->addItem(QString::fromLatin1(size.name));
    cboPaperSize->addItem(QStringLiteral("User Defined"));
    // m_filling stops checkValidity, which each setText triggers through textChanged, from judging
    // a half-loaded set of lengths.
    m_filling = true;
    setLength(txtLeftMargin, v.left);
    setLength(txtTopMargin, v.top);
    setLength(txtRightMargin, v.right);
    setLength(txtBottomMargin, v.bottom);
    setLength(txtPaperWidth, v.width);
    setLength(txtPaperHeight, v.height);
    (v.bVyxPortrait ? rbPortrait : rbLandscape)->setChecked(true);
    m_filling = false;
    // Runs once the width and height are loaded. It selects the paper DetectPaperSize finds for
    // them, and for a table paper the texts are rewritten from the table and turned to landscape
    // if that button is checked.
    detectPaperSize();
    // An option outside 0 to 3 checks no button, and values() then reports -1.
    if (v.lVyxStyleSheetOption >= 0 && v.lVyxStyleSheetOption <= 3)
        optStylesheetOptions[v.lVyxStyleSheetOption]->setChecked(true);
    optStylesheetOptions_Click();
    txtStylesheetFile->setText(v.sVyxStyleSheetFile);
    // Called once at the end because the earlier changes were either muted or ran before the
    // stylesheet settings were in place.
    checkValidity();
}

PageSetupValues frmVyxPageDlg::values() const
{
    PageSetupValues v;
    v.left = lengthOf(txtLeftMargin);
    v.top = lengthOf(txtTopMargin);
    v.right = lengthOf(txtRightMargin);
    v.bottom = lengthOf(txtBottomMargin);
    v.width = lengthOf(txtPaperWidth);
    v.height = lengthOf(txtPaperHeight);
    v.lVyxStyleSheetOption = -1;   // none selected: the old option stays
    for (int i = 0; i < 4; ++i)
        if (optStylesheetOptions[i]->isChecked()) {
            v.lVyxStyleSheetOption = i;
            break;
        }
    v.sVyxStyleSheetFile = txtStylesheetFile->text();
    v.bVyxPortrait = rbPortrait->isChecked();
    return v;
}

bool frmVyxPageDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus leaving the width or height box matters here; every event, including that one,
    // still passes to the base filter.
    if (event->type() == QEvent::FocusOut && (watched == txtPaperWidth || watched == txtPaperHeight))
        detectPaperSize();
    return OptionDialog::eventFilter(watched, event);
}

void frmVyxPageDlg::detectPaperSize()
{
    // Selecting the index in code does not emit activated, so the click handler is called directly
    // to bring the texts and orientation in line.
    cboPaperSize->setCurrentIndex(DetectPaperSize(lengthOf(txtPaperWidth), lengthOf(txtPaperHeight)));
    cboPaperSize_Click();
}

void frmVyxPageDlg::cboPaperSize_Click()
{
    const int index = cboPaperSize->currentIndex();
    // Only table entries fill the boxes; User Defined, or no selection at index -1, keeps the
    // typed width and height. A table entry writes ShownLength of its width and height through
    // setLength, so lengthOf later returns those values rather than a parse of their text.
    if (index >= 0 && index < kUserDefinedPaper) {
        const PaperSize& size = PaperSizes()[index];
        setLength(txtPaperWidth, ShownLength(size.width));
        setLength(txtPaperHeight, ShownLength(size.height));
    }
    // With Landscape checked, the freshly written size is passed through
    // UpdateForPortraitLandscape(true) so it matches the chosen orientation.
    if (rbLandscape->isChecked())
        UpdateForPortraitLandscape(true);
}

void frmVyxPageDlg::UpdateForPortraitLandscape(bool bDoLandscape)
{
    // Reading through lengthOf and writing through setLength keeps m_shown current. The leading ::
    // calls the free function of the same name instead of recursing into this member.
    PageLength width = lengthOf(txtPaperWidth);
    PageLength height = lengthOf(txtPaperHeight);
    ::UpdateForPortraitLandscape(width, height, bDoLandscape);
    setLength(txtPaperWidth, width);
    setLength(txtPaperHeight, height);
}

void frmVyxPageDlg::setLength(QLineEdit* box, const PageLength& length)
{
    // insert replaces any earlier entry for the box. The entry is stored before setText so the
    // textChanged handlers, which read through lengthOf, already see the new length with a
    // matching text.
    m_shown.insert(box, length);
    box->setText(length.text);
}

PageLength frmVyxPageDlg::lengthOf(const QLineEdit* box) const
{
    // A box never written by setLength gets a default-constructed PageLength from value().
    // Example: if setLength stored a length shown as 21.0 and the box still reads 21.0, the stored
    // length is returned; after the user types 21.5, PageLength("21.5") is built from the text.
    const PageLength shown = m_shown.value(box);
    return box->text() == shown.text ? shown : PageLength(box->text());
}

void frmVyxPageDlg::optStylesheetOptions_Click()
{
    // Only options 2 and 3 use the stylesheet file, so only they enable its name. Options 0 and 1
    // keep the name but disable it.
    const bool file = optStylesheetOptions[2]->isChecked() || optStylesheetOptions[3]->isChecked();
    txtStylesheetFile->setEnabled(file);
    lblStylesheetFile->setEnabled(file);
}

void frmVyxPageDlg::checkValidity()
{
    if (m_filling)
        return;
    // values() is rebuilt on each change, so validity covers every field at once, not only the one
    // just edited.
    const bool valid = PageSetupIsValid(values());
    btnOK->setEnabled(valid);
    lblInvalidData->setVisible(!valid);
}
