/*
 * Loads and saves documents through a text control, retrying failed attempts, and converts between
 * twips and the user's chosen measurement unit. The control's error events reach this code through
 * the two handlers, which store the error number and text in per-thread globals. Load and save
 * clear those globals before each attempt and read them after the call returns, so an event code
 * is tied to the attempt that raised it. Raised TextControlError exceptions are handled apart from
 * event errors, each with its own retry budget.
 */
#include "engine/TextControlRouteFiles.h"

#include "core/Globals.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "textcontrol/TextControl.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <cmath>
#include <limits>

// Each thread has its own copy, so a pool worker's load never sees another thread's error; a value
// of 0 means the current attempt raised no event.
thread_local int G_lTextControlError = 0;
thread_local QString G_sTextControlError;

namespace {

// Where a retry moves a control that had no place on screen: just right of
// the main form's visible area. Without a window the form keeps its
// designed inner width (twips).
constexpr double kFormScaleWidth = 15360;

// The control's reply to a page too large for it; the load is then tried
// with the largest page.
constexpr int kErrPageTooLarge = 20009;
constexpr int kLargestPage = 32767;

// With no format swap, a load that keeps raising waits up to 100 × 100 ms, about ten seconds,
// before it reports the error.
constexpr int kLoadRetries = 100;
constexpr int kLoadRetryWaitMs = 100;

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerCentimetre = 567;

// Only Left and Visible change here; the load and save routines put Visible back before they
// return, but Left stays where it was moved.
void moveIntoView(TextControl& control, bool wasVisible)
{
    control.Left = kFormScaleWidth;
    if (!wasVisible)
        control.Visible = true;
}

void yieldOnce()
{
    // Only the main thread has events to serve; a pool worker goes on.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

bool isOfficeFailure(int number)
{
    return number == kErrOfficeTimedOut || number == kErrOfficeStopped || number == kErrOfficeUnavailable;
}

// Sets cancelDisplay to true; the load or save loop reads the stored number and text once the
// control's call returns.
void recordError(short number, const QString& description, bool& cancelDisplay)
{
    G_lTextControlError = number;
    G_sTextControlError = description;
    cancelDisplay = true;
}

// `x` rounded to the nearest whole number, a half to the even one.
double roundHalfEven(double x)
{
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // Exact halves: 2.5 has floor 2, even, giving 2; 3.5 gives 4; -2.5 has floor -3, whose fmod is
    // -1, giving -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

// This handler and the one below behave the same, one for each control, so both write into the
// same per-thread globals.
void TXTextControl1_Error(short number, const QString& description, bool& cancelDisplay)
{
    recordError(number, description, cancelDisplay);
}

void TXTextControlOutput_Error(short number, const QString& description, bool& cancelDisplay)
{
    recordError(number, description, cancelDisplay);
}

// Makes at most two attempts. After the first non-office failure the control is moved into view,
// and its page is set to the largest size when the page was too large.
bool TextControlLoadDocument(TextControl& control, const QString& file, int secondArgument, int format)
{
    const bool wasVisible = control.Visible;
    for (int attempt = 1;; ++attempt) {
        try {
            control.Load(file, secondArgument, format);
            // A retry may have shown a hidden control; its earlier visibility is restored on every
            // exit.
            control.Visible = wasVisible;
            return true;
        } catch (const TextControlError& e) {
            if (isOfficeFailure(e.number)) {
                // The office hung, died or could not start: another try
                // would only wait again. Its reason is the load's error.
                G_lTextControlError = e.number;
                G_sTextControlError = e.description;
                control.Visible = wasVisible;
                return false;
            }
            // The number is left as any error event set it, possibly 0; TextControlLoadFile then
            // supplies its own step-failed code.
            if (attempt == 2) {
                // The caller reports the failed step; this is its reason.
                G_sTextControlError = e.description;
                control.Visible = wasVisible;
                return false;
            }
            if (e.number == kErrPageTooLarge) {
                control.setPageWidth(kLargestPage);
                control.setPageHeight(kLargestPage);
            }
            moveIntoView(control, wasVisible);
        }
    }
}

// format is in and out: after a DOC/RTF swap the caller sees the format that loaded. Returns 0, or
// the error code with its message in error.
int TextControlLoadFile(const QString& file, int& format, TextControl& control, QString& error, Sleeper& sleeper)
{
    // Counts the DOC/RTF swap and the retries after raised errors alike, so
    // the swap happens only before any retry.
    int attempts = 0;
    for (;;) {
        try {
            control.Width = 26000000;
            control.Height = 260000000;
            // Cleared on every pass, so a code seen after the load belongs to this attempt and not
            // to an earlier try.
            G_lTextControlError = 0;
            G_sTextControlError.clear();
            control.setIndexedSetting(37, true);
            const int secondArgument = format == 3 ? 30 : 0;
            // A false result with no event code still needs a nonzero code, or it would be
            // reported as a success.
            if (!TextControlLoadDocument(control, file, secondArgument, format) && G_lTextControlError == 0)
                G_lTextControlError = kTextControlLoadStepFailed;
            if (G_lTextControlError == 0) {
                yieldOnce();
                return 0;
            }
            // In command-line mode the file name goes on its own paragraph; otherwise it follows
            // the message on the same line.
            const QString separator = G_bCommandLineMode ? QStringLiteral("\n\n") : QStringLiteral("  ");
            switch (G_lTextControlError) {
            case kTextControlLoadStepFailed:
                error = Translate(QStringLiteral("File Load Error. Could be sharing violation or Invalid File Type "
                                                 "specified for the Original File:"))
                        + separator + file;
                error = TextWithReason(error, G_sTextControlError);
                break;
            case kErrInvalidFileType:
                // For example, format 9 rejected as an invalid type is tried once more as 5; a
                // second rejection, or an earlier raised-error retry, leads to the message
                // instead.
                if (attempts == 0 && (format == 9 || format == 5)) {
                    attempts = 1;
                    format = format == 9 ? 5 : 9;
                    continue;
                }
                error = Translate(QStringLiteral("Invalid File Type or password specified for the Input File:"))
                        + separator + file;
                error = TextWithReason(error, G_sTextControlError);
                break;
            default:
                error = TextWithReason(Translate(QStringLiteral("OpenFile")), G_sTextControlError);
                break;
            }
            return G_lTextControlError;
        } catch (const TextControlError& e) {
            // Only raised errors are retried here; event errors have already returned through the
            // switch above.
            if (attempts < kLoadRetries) {
                sleeper.sleepMs(kLoadRetryWaitMs);
                ++attempts;
                continue;
            }
            const QString detail = e.number == kErrInvalidValue
                                       ? Translate(QStringLiteral("Invalid File Format/Type specified"))
                                       : TranslateReason(e.description);
            error = Translate(QStringLiteral("File Load Error ")) + QString::number(e.number) + QStringLiteral("\r\r")
                    + file + QStringLiteral("\r\r") + detail;
            return e.number;
        }
    }
}

// Allows one retry for a raised error and one for an event error, each counted separately, and
// moves a hidden control into view before each retry. The PDF mode is put back after every
// attempt.
int TextControlSaveFile(const QString& file, int format, TextControl& control, QString& error)
{
    const bool wasVisible = control.Visible;
    bool eventRetried = false;
    bool raiseRetried = false;
    int result = 0;
    for (;;) {
        G_lTextControlError = 0;
        G_sTextControlError.clear();
        short pdfMode = kPdfModePdf;
        // Stays false when PdfMode() itself raised, so the catch has no earlier mode to restore.
        bool modeRead = false;
        try {
            pdfMode = control.PdfMode();
            modeRead = true;
            // Formats 1, 6, 10 and 11 pass false as a fourth argument; formats 12 and 14 first
            // switch the PDF mode to plain PDF or PDF/A.
            switch (format) {
            case 1:
            case 6:
            case 10:
            case 11:
                control.Save(file, 0, format, false);
                break;
            case 4:
            case 5:
            case 9:
            case 13:
                control.Save(file, 0, format);
                break;
            case 12:
            case 14: {
                const short wanted = format == 12 ? kPdfModePdf : kPdfModePdfA;
                if (control.PdfMode() != wanted)
                    control.setPdfMode(wanted);
                control.Save(file, 0, format);
                break;
            }
            // This code is set directly, so an unknown format also takes the single event retry
            // before it fails.
            default:
                G_lTextControlError = kTextControlUnknownSaveFormat;
                G_sTextControlError = Translate(QStringLiteral("Unknown File Type"));
                break;
            }
            if (control.PdfMode() != pdfMode)
                control.setPdfMode(pdfMode);
        } catch (const TextControlError& e) {
            // A failed PDF save must not leave the PDF mode of its format
            // for the next save.
            if (modeRead && control.PdfMode() != pdfMode)
                control.setPdfMode(pdfMode);
            if (!raiseRetried) {
                raiseRetried = true;
                if (!wasVisible)
                    moveIntoView(control, wasVisible);
                continue;
            }
            control.Visible = wasVisible;
            error = TextControlSaveErrorText(file, e.number, e.description);
            return e.number;
        }
        if (G_lTextControlError != 0) {
            if (!eventRetried) {
                eventRetried = true;
                if (!wasVisible)
                    moveIntoView(control, wasVisible);
                continue;
            }
            result = G_lTextControlError;
            // Messages about a certificate or time are shown translated on their own, without the
            // numeric prefix.
            if (G_sTextControlError.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                || G_sTextControlError.contains(QLatin1String("time"), Qt::CaseInsensitive))
                error = TranslateReason(G_sTextControlError);
            else
                error = TextWithReason(QStringLiteral("ZizireR121.FileSave: Error: ") + QString::number(result),
                                       G_sTextControlError);
        }
        // result is still 0 when neither a raised nor an event error occurred.
        control.Visible = wasVisible;
        return result;
    }
}

QString TextControlSaveErrorText(const QString& file, int number, const QString& description)
{
    // Produces "File Save Error [n] ", then the file and the translated reason, with blank lines
    // between them.
    return Translate(QStringLiteral("File Save Error ")) + u'[' + QString::number(number) + QStringLiteral("] \r\r")
           + file + QStringLiteral(" \r\r") + TranslateReason(description);
}

// For example, 1440 twips in inches gives 1.0000003, written as "1.00" with the locale's decimal
// separator. An unknown unit gives an empty text.
QString TwipsToUnitText(float twips)
{
    double units;
    switch (glnMeasurement) {
    case 1:
        units = (double(twips) + 0.0005) / kTwipsPerInch;
        break;
    case 2:
        units = (double(twips) + 0.0005) / kTwipsPerCentimetre;
        break;
    default:
        return QString();
    }
    QLocale locale;
    // With no group separator, 1,440,000 twips in inches reads 1000.00, not 1,000.00.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(units, 'f', 2);
}

// Returns 0 for empty text, an unknown unit, unparsable text or a result outside int. For example,
// "2.54" cm gives 1440.18, which becomes 1440; "0.5" cm gives 283.5, which becomes 284.
int UnitTextToTwips(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int factor;
    switch (glnMeasurement) {
    case 1:
        factor = kTwipsPerInch;
        break;
    case 2:
        factor = kTwipsPerCentimetre;
        break;
    default:
        return 0;
    }
    bool ok = false;
    // Uses the current locale, the same one TwipsToUnitText writes with, so its decimal separator
    // is read back.
    const double units = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return 0;
    const double twips = roundHalfEven(units * factor);
    // NaN, infinity and values that cannot be converted to int all give 0, never an undefined
    // cast.
    if (!std::isfinite(twips) || twips > std::numeric_limits<int>::max() || twips < std::numeric_limits<int>::min())
        return 0;
    return int(twips);
}
