/*
 * Checks the main form's override settings against one conversion task before it runs. When a
 * setting would give an unusable output, it records a translated reason and a non-zero code in the
 * task and returns that code. ValidateOverrideSettings chooses the checks by route. Special tasks
 * pass untouched, and the Word route is only checked for PDF passwords it would drop. The other
 * routes get a byte limit on both PDF passwords and, for a non-PDF input, a page layout check
 * through CheckPageLayout. The helpers in the anonymous namespace only build messages and write
 * lErr and sErr.
 */
#include "jobs/OverrideSettingsCheck.h"

#include "core/FileTypes.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "jobs/MainFormState.h"
#include "office/PdfEncryption.h"

namespace {

// The Word route renders with the word processor's own page layout and
// writes no PDF password: the text control's overrides are not its own.
constexpr int kWordMethod = 1;

// Takes a UTF-8 literal, so the messages below can be written as plain C strings and still go
// through the program's translator.
QString tr(const char* text)
{
    return Translate(QString::fromUtf8(text));
}

// Writes the code to lErr and the text to sErr and hands the same code back, so a caller can
// refuse in one return statement. The codes passed here are the negative values -113 to -115,
// which stay apart from the 0 that means passed.
int refuse(clsConversionOptions& o, int code, const QString& text)
{
    o.lErr = code;
    o.sErr = text;
    return code;
}

// Builds "field: reason where". The byte count and kPdfPasswordMaxBytes are filled into %1 and %2
// after translation, so a translated text keeps its placeholders.
QString passwordTooLongText(const QString& field, int bytes, const QString& where)
{
    return field + QStringLiteral(": ")
           + tr("%1 bytes (UTF-8) are too long; PDF readers use at most %2 bytes of a password, so the PDF would "
                "not open with it.")
                 .arg(bytes)
                 .arg(kPdfPasswordMaxBytes)
           + u' ' + where;
}

QString pageLayoutText(PageLayoutFault fault, const MainFormState& f)
{
    // Names the fault and quotes the offending twip values from the form, so the user can see
    // which setting to change. None gives an empty string, but ValidateOverrideSettings only calls
    // this for a real fault.
    QString reason;
    switch (fault) {
    case PageLayoutFault::NoPageSize:
        reason = tr("a page needs a width and a height above 0 (lVyxPageWidth %1, lVyxPageHeight %2 twips).")
                     .arg(f.lVyxPageWidth)
                     .arg(f.lVyxPageHeight);
        break;
    case PageLayoutFault::NegativeMargin:
        reason = tr("a margin cannot be negative (lVyxPageMarginL %1, lVyxPageMarginT %2, lVyxPageMarginR %3, "
                    "lVyxPageMarginB %4 twips).")
                     .arg(f.lVyxPageMarginL)
                     .arg(f.lVyxPageMarginT)
                     .arg(f.lVyxPageMarginR)
                     .arg(f.lVyxPageMarginB);
        break;
    case PageLayoutFault::NoRoomAcross:
        reason = tr("the left and right margins (lVyxPageMarginL %1 + lVyxPageMarginR %2 twips) leave no room for "
                    "text on a page %3 twips wide (lVyxPageWidth).")
                     .arg(f.lVyxPageMarginL)
                     .arg(f.lVyxPageMarginR)
                     .arg(f.lVyxPageWidth);
        break;
    case PageLayoutFault::NoRoomDown:
        reason = tr("the top and bottom margins (lVyxPageMarginT %1 + lVyxPageMarginB %2 twips) leave no room for "
                    "text on a page %3 twips high (lVyxPageHeight).")
                     .arg(f.lVyxPageMarginT)
                     .arg(f.lVyxPageMarginB)
                     .arg(f.lVyxPageHeight);
        break;
    case PageLayoutFault::None:
        return QString();
    }
    // Every real fault ends with the same pointer to Page Setup or the settings file.
    return tr("Page Setup") + QStringLiteral(": ") + reason + u' '
           + tr("Correct the page settings in Page Setup or in the settings file.");
}

} // namespace

PageLayoutFault CheckPageLayout(int width, int height, int left, int top, int right, int bottom)
{
    // The faults are tested in a fixed order and the first one found is returned. A page with a
    // zero width and a negative margin reports NoPageSize.
    if (width <= 0 || height <= 0)
        return PageLayoutFault::NoPageSize;
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return PageLayoutFault::NegativeMargin;
    // The sums are taken in 64 bits, so two large int margins cannot overflow before the
    // comparison. Equality counts as no room: width 12240 with margins 6120 + 6120 leaves 0 twips
    // and is refused, while 6120 + 6119 passes.
    if (qint64(left) + right >= width)
        return PageLayoutFault::NoRoomAcross;
    if (qint64(top) + bottom >= height)
        return PageLayoutFault::NoRoomDown;
    return PageLayoutFault::None;
}

int ValidateOverrideSettings(const MainFormState& form, clsConversionOptions& o)
{
    // A task with 'S' in sActionToDo is never checked here. It gets 0, with lErr and sErr
    // untouched.
    if (o.sActionToDo.contains(u'S'))
        return 0;
    if (o.lConversionMethod == kWordMethod) {
        // A PDF asked for with a password must not come out open to all.
        const bool pdfOutput = o.lTargetFileType == filetype::Pdf || o.lTargetFileType == filetype::PdfA;
        // Either password alone is enough to refuse. The message names the open password when it
        // is set and the permissions password otherwise.
        if (pdfOutput && form.bOverridePDFSettings
            && (!form.sVyxPDFUserPassword.isEmpty() || !form.sVyxPDFMasterPassword.isEmpty()))
            return refuse(o, kErrPdfPasswordOnWordRoute,
                          (form.sVyxPDFUserPassword.isEmpty() ? tr("PDF Permissions Password")
                                                              : tr("PDF Document Open Password"))
                              + QStringLiteral(": ")
                              + tr("the Word route (conversion method 1) writes PDFs without a password, so this PDF "
                                   "would open without one. Convert it with another method, or leave out the PDF "
                                   "passwords."));
        // A Word-route task that passes the password test skips the length and page checks below.
        return 0;
    }

    // Only a PDF output keeps the passwords: the PDF an image is made from
    // is written without them.
    if (form.bOverridePDFSettings && o.lTargetFileType == filetype::Pdf) {
        // The length is measured as PdfPasswordBytes counts it, not in characters, and a count
        // exactly at kPdfPasswordMaxBytes still passes. The open password is tested first, so when
        // both are too long only it is reported.
        const int open = PdfPasswordBytes(form.sVyxPDFUserPassword);
        if (open > kPdfPasswordMaxBytes)
            return refuse(o, kErrPdfPasswordTooLong,
                          passwordTooLongText(tr("PDF Document Open Password"), open,
                                              tr("Enter a shorter password with /W, in the PDF security settings "
                                                 "or as sVyxPDFUserPassword in the settings file.")));
        // The permissions password is only reached when the open password fits; its message leaves
        // out /W.
        const int permissions = PdfPasswordBytes(form.sVyxPDFMasterPassword);
        if (permissions > kPdfPasswordMaxBytes)
            return refuse(o, kErrPdfPasswordTooLong,
                          passwordTooLongText(tr("PDF Permissions Password"), permissions,
                                              tr("Enter a shorter password in the PDF security settings or as "
                                                 "sVyxPDFMasterPassword in the settings file.")));
    }

    // A PDF input goes to the rasteriser as it is: no page is laid out.
    if (form.bOverridePageSettings && o.lOriginalFileType != filetype::Pdf) {
        // The check runs only when the page override is on and the input is not a PDF.
        const PageLayoutFault fault = CheckPageLayout(form.lVyxPageWidth, form.lVyxPageHeight, form.lVyxPageMarginL,
                                                      form.lVyxPageMarginT, form.lVyxPageMarginR,
                                                      form.lVyxPageMarginB);
        // Any fault other than None is refused, with the text naming that fault's values.
        if (fault != PageLayoutFault::None)
            return refuse(o, kErrPageLeavesNoRoom, pageLayoutText(fault, form));
    }
    // Reaching here means every check that applied passed; lErr and sErr are left as they were.
    return 0;
}
