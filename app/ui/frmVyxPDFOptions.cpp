/*
 * Shows and edits the PDF password and permission settings held in a PdfSecurityValues. The
 * constructor builds the widgets with English texts and wires their signals. It then calls
 * Form_Load, which translates the form, fills the controls from the values and sets which controls
 * are enabled. The two check boxes drive enabling through chkUserPassword_Click and
 * chkMasterPassword_Click. On Ok, values() reads the controls back and CheckPdfSecurity judges
 * them; the dialog closes only when the check returns Ok, and otherwise warningText supplies the
 * message shown.
 */
#include "ui/frmVyxPDFOptions.h"

#include "base/MessageSink.h"
#include "core/Translator.h"
#include "office/PdfEncryption.h"
#include "ui/FormTranslation.h"
#include "ui/WidgetNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills a translated template. QString::arg replaces the lowest-numbered placeholder first, so %1
// gets the byte count PdfPasswordBytes gives for the password and %2 gets kPdfPasswordMaxBytes.
// Translation has to happen before this, because the language file holds the text with its
// placeholders still in it.
QString withLength(const QString& text, const QString& password)
{
    return text.arg(PdfPasswordBytes(password)).arg(kPdfPasswordMaxBytes);
}

// The warning of a failed check of `v`, translated.
QString warningText(PdfSecurityCheck check, const PdfSecurityValues& v = {})
{
    // Only the two length checks read v. The default empty values serve the translation pass in
    // Form_Load, where the returned text is discarded.
    switch (check) {
    case PdfSecurityCheck::NoPermissionsPassword:
        return Translate(QStringLiteral(
            "The 'Use a password to restrict printing and editing of the document and its security settings option' "
            "is selected, but the Permissions Password field is empty. Please enter a password or deselect the "
            "security option."));
    case PdfSecurityCheck::NoOpenPassword:
        return Translate(QStringLiteral(
            "The 'Require a password to open the document' option is selected, but the Document Open Password "
            "field is empty. Please enter a password or deselect the security option."));
    case PdfSecurityCheck::SamePasswords:
        return Translate(QStringLiteral(
            "The Document Open and Permissions passwords cannot be the same. Please enter a different password in "
            "either the Document Open Password field or the Permission Password field."));
    case PdfSecurityCheck::OpenPasswordTooLong:
        return withLength(Translate(QStringLiteral(
                              "The Document Open Password is %1 bytes long (UTF-8), but PDF readers use at most %2 "
                              "bytes of a password and could not open the document with it. Please enter a "
                              "shorter password.")),
                          v.sUserPassword);
    case PdfSecurityCheck::PermissionsPasswordTooLong:
        return withLength(Translate(QStringLiteral(
                              "The Permissions Password is %1 bytes long (UTF-8), but PDF readers use at most %2 "
                              "bytes of a password and could not open the document with it. Please enter a "
                              "shorter password.")),
                          v.sMasterPassword);
    // Ok yields an empty string, as does any value outside the listed checks. cmdOK_Click only
    // asks for a text when the check is not Ok.
    case PdfSecurityCheck::Ok:
        break;
    }
    return QString();
}

} // namespace

// The labels tied by setBuddy let their & shortcut move focus into the matching password box or
// combo box.
frmVyxPDFOptions::frmVyxPDFOptions(const PdfSecurityValues& values, QWidget* parent) : OptionDialog(parent)
{
    setObjectName(QStringLiteral("frmVyxPDFOptions"));
    setWindowTitle(QStringLiteral("PDF Export Password Security Settings"));

    chkUserPassword =
        named(new QCheckBox(QStringLiteral("&Require a password to open the document")), "chkUserPassword");
    txtUserPassword = named(new QLineEdit, "txtUserPassword");
    auto* userLabel = new QLabel(QStringLiteral("&Document Open Password:"));
    userLabel->setBuddy(txtUserPassword);
    chkMasterPassword = named(new QCheckBox(QStringLiteral(
                                  "&Use a password to restrict printing and editing of the document and its security "
                                  "settings")),
                              "chkMasterPassword");
    txtMasterPassword = named(new QLineEdit, "txtMasterPassword");
    auto* masterLabel = new QLabel(QStringLiteral("&Permissions Password:"));
    masterLabel->setBuddy(txtMasterPassword);

    // The permission controls sit in their own group, and chkMasterPassword_Click enables or
    // disables them together with the permissions password.
    auto* permissions = named(new QGroupBox(QStringLiteral("Permissions")), "framePermissions");
    cboPrinting = named(new QComboBox, "cboPrinting");
    cboChangesAllowed = named(new QComboBox, "cboChangesAllowed");
    auto* printingLabel = new QLabel(QStringLiteral("Pri&nting Allowed:"));
    printingLabel->setBuddy(cboPrinting);
    auto* changesLabel = new QLabel(QStringLiteral("Changes &Allowed:"));
    changesLabel->setBuddy(cboChangesAllowed);
    chkAllowContentAccessibility = named(
        new QCheckBox(QStringLiteral("Enable text access for screen reader devices for the &visually impaired")),
        "chkAllowContentAccessibility");
    chkAllowExtractContents = named(
        new QCheckBox(QStringLiteral("&Enable copying of text, images, and other content")), "chkAllowExtractContents");
    auto* permGrid = new QGridLayout(permissions);
    permGrid->addWidget(printingLabel, 0, 0);
    permGrid->addWidget(cboPrinting, 0, 1);
    permGrid->addWidget(changesLabel, 1, 0);
    permGrid->addWidget(cboChangesAllowed, 1, 1);
    permGrid->addWidget(chkAllowContentAccessibility, 2, 0, 1, 2);
    permGrid->addWidget(chkAllowExtractContents, 3, 0, 1, 2);

    // How a PDF is encrypted once a password is set.
    lblEncryption = named(new QLabel(QStringLiteral(
                              "A PDF with a password is encrypted with AES-256 (256-bit key); readers older than "
                              "about 2013 cannot open it.")),
                          "lblEncryption");
    lblEncryption->setWordWrap(true);
    auto* pdfA = named(new QLabel(QStringLiteral(
                           "PDF/A allows no encryption: a task that writes PDF/A with a password fails. Choose "
                           "[12] Adobe (PDF) as its output type.")),
                       "lblPdfANoEncryption");
    pdfA->setWordWrap(true);

    cmdOK = named(new QPushButton(QStringLiteral("Ok")), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(chkUserPassword, 0, 0, 1, 2);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(txtUserPassword, 1, 1);
    grid->addWidget(chkMasterPassword, 2, 0, 1, 2);
    grid->addWidget(masterLabel, 3, 0);
    grid->addWidget(txtMasterPassword, 3, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(permissions);
    column->addWidget(lblEncryption);
    column->addWidget(pdfA);
    column->addLayout(buttons);

    // Signals are connected before Form_Load runs. As a result, setChecked there fires toggled,
    // and with it the click handlers, whenever a loaded flag differs from the unchecked start
    // state.
    connect(chkUserPassword, &QCheckBox::toggled, this, [this] { chkUserPassword_Click(); });
    connect(chkMasterPassword, &QCheckBox::toggled, this, [this] { chkMasterPassword_Click(); });
    // Ok runs the security check in cmdOK_Click before accepting, while Cancel rejects directly,
    // so cancelling never validates anything.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load(values);
}

void frmVyxPDFOptions::Form_Load(const PdfSecurityValues& v)
{
    TranslateForm(this);
    // The warnings reach the language file when the dialog first loads.
    for (PdfSecurityCheck check : {PdfSecurityCheck::NoPermissionsPassword, PdfSecurityCheck::NoOpenPassword,
                                   PdfSecurityCheck::SamePasswords, PdfSecurityCheck::OpenPasswordTooLong,
                                   PdfSecurityCheck::PermissionsPasswordTooLong})
        warningText(check);
    // The enabled state is set outright after each check box because setChecked emits toggled only
    // on a change. A flag loaded as false leaves the box unchecked and fires nothing, and would
    // otherwise leave the text box enabled.
    chkUserPassword->setChecked(v.bUserPassword);
    txtUserPassword->setText(v.sUserPassword);
    txtUserPassword->setEnabled(v.bUserPassword);
    chkMasterPassword->setChecked(v.bMasterPassword);
    txtMasterPassword->setText(v.sMasterPassword);
    txtMasterPassword->setEnabled(v.bMasterPassword);

    // The combo boxes are cleared first so a repeated load does not append a second set. The item
    // order is what values() stores as currentIndex: printing runs 0 None, 1 Low Resolution, 2
    // High Resolution, and changes runs 0 None through 4 Any except extracting pages.
    cboPrinting->clear();
    cboPrinting->addItems({Translate(QStringLiteral("None")), Translate(QStringLiteral("Low Resolution")),
                           Translate(QStringLiteral("High Resolution"))});
    cboPrinting->setCurrentIndex(v.printing);
    cboChangesAllowed->clear();
    cboChangesAllowed->addItems({Translate(QStringLiteral("None")),
                                 Translate(QStringLiteral("Inserting, deleting and rotating pages")),
                                 Translate(QStringLiteral("Filling in form fields and signing")),
                                 Translate(QStringLiteral("Commenting, filling in form fields and signing")),
                                 Translate(QStringLiteral("Any except extracting pages"))});
    cboChangesAllowed->setCurrentIndex(v.changes);
    chkAllowContentAccessibility->setChecked(v.bAllowContentAccessibility);
    chkAllowExtractContents->setChecked(v.bAllowExtractContents);
    // Called outright so the permission controls match the loaded flag even when no toggle fired.
    // With bMasterPassword false it also empties the permissions password just loaded, so values()
    // then returns an empty one.
    chkMasterPassword_Click();
}

// Reads the controls back exactly as they stand; all judging of the values is left to
// CheckPdfSecurity in cmdOK_Click.
PdfSecurityValues frmVyxPDFOptions::values() const
{
    PdfSecurityValues v;
    v.bUserPassword = chkUserPassword->isChecked();
    v.sUserPassword = txtUserPassword->text();
    v.bMasterPassword = chkMasterPassword->isChecked();
    v.sMasterPassword = txtMasterPassword->text();
    v.printing = cboPrinting->currentIndex();
    v.changes = cboChangesAllowed->currentIndex();
    v.bAllowContentAccessibility = chkAllowContentAccessibility->isChecked();
    v.bAllowExtractContents = chkAllowExtractContents->isChecked();
    return v;
}

// Unchecking clears the open password, so turning the option off and on again starts from an empty
// box rather than restoring the earlier text.
void frmVyxPDFOptions::chkUserPassword_Click()
{
    const bool on = chkUserPassword->isChecked();
    if (!on)
        txtUserPassword->clear();
    txtUserPassword->setEnabled(on);
}

// The permissions password and all four permission controls follow this one check box. With it
// off, the password is cleared, while the printing, changes and content choices keep their
// settings but are disabled.
void frmVyxPDFOptions::chkMasterPassword_Click()
{
    const bool on = chkMasterPassword->isChecked();
    if (!on)
        txtMasterPassword->clear();
    for (QWidget* w : {static_cast<QWidget*>(txtMasterPassword), static_cast<QWidget*>(cboPrinting),
                       static_cast<QWidget*>(cboChangesAllowed), static_cast<QWidget*>(chkAllowContentAccessibility),
                       static_cast<QWidget*>(chkAllowExtractContents)})
        w->setEnabled(on);
}

// The dialog stays open after a warning so the user can correct the fields. accept() runs only
// when CheckPdfSecurity returns Ok, so a caller that sees the dialog accepted gets values that
// passed the check.
void frmVyxPDFOptions::cmdOK_Click()
{
    const PdfSecurityValues v = values();
    const PdfSecurityCheck check = CheckPdfSecurity(v);
    if (check != PdfSecurityCheck::Ok) {
        // The failing values are passed along so the length warnings can report the byte count of
        // the password that was rejected.
        ShowMessage(warningText(check, v), QString(), MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    accept();
}
