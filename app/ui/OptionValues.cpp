/*
 * Each option dialog gets plain-value helpers here that copy fields between MainFormState and a
 * value struct, check the edited values and write them back. The usual order is Load, the user
 * edits the struct, a Check for the sections that have one, then Apply. CheckProgramOptions can
 * itself change the values, so Apply must get the struct it returns through. Page lengths go from
 * twips to page-unit text and back, and keep the twips they were shown from so an untouched box
 * writes back exactly. PDF-to-image options instead go through the task's option string.
 */
#include "ui/OptionValues.h"

#include "core/Globals.h"
#include "engine/TextControlRouteFiles.h"
#include "jobs/MainFormState.h"
#include "jobs/OptionString.h"
#include "jobs/OverrideSettingsCheck.h"
#include "jobs/TextNumbers.h"
#include "office/PdfEncryption.h"
#include "textcontrol/TextControlUnits.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

// Nothing when TextToWholeNumber rejects the text or the number is below zero, so "-3" and "abc"
// give nothing and "250" gives 250; callers then keep their old value.
std::optional<int> NonNegativeNumber(const QString& text)
{
    int value = 0;
    if (!TextToWholeNumber(text, value) || value < 0)
        return std::nullopt;
    return value;
}

// ---- Program options ------------------------------------------------------

ProgramOptionsValues LoadProgramOptions(const MainFormState& form)
{
    ProgramOptionsValues v;
    v.bRetainInputFileTimeStamp = form.bRetainInputFileTimeStamp;
    v.bMoveOriginalFileAfterProcessing = form.bMoveOriginalFileAfterProcessing;
    v.sMoveFileToFolder = form.sMoveFileToFolder;
    v.bDeleteOriginalFileAfterProcessing = form.bDeleteOriginalFileAfterProcessing;
    // Ticked only when the form's conversion method is 1 and its flag is set; method 2 with the
    // flag set still loads as unticked.
    v.bUseMSWord = form.lConversionMethod == 1 && form.bUserMSWordToConvert;
    v.bOptimizeForSpeed = form.bOptimizeForSpeed;
    v.sInputFile_Password = form.sInputFile_Password;
    v.sInputFile_Password_TW = form.sInputFile_Password_TW;
    v.sInputFileTemplate_Password = form.sInputFileTemplate_Password;
    v.sInputFileTemplate_Password_TW = form.sInputFileTemplate_Password_TW;
    return v;
}

ProgramOptionsCheck CheckProgramOptions(ProgramOptionsValues& values,
                                        const std::function<bool(const QString&)>& folderExists)
{
    // A folder of blanks is emptied and moving is switched off here, in the caller's struct, so
    // the existence check below never sees "   " and the result is Ok.
    if (values.sMoveFileToFolder.trimmed().isEmpty()) {
        values.sMoveFileToFolder.clear();
        values.bMoveOriginalFileAfterProcessing = false;
    }
    // The existence test comes from the caller, so this check touches no file system itself.
    if (values.bMoveOriginalFileAfterProcessing && !folderExists(values.sMoveFileToFolder))
        return ProgramOptionsCheck::MoveFolderMissing;
    return ProgramOptionsCheck::Ok;
}

void ApplyProgramOptions(const ProgramOptionsValues& values, MainFormState& form)
{
    form.bRetainInputFileTimeStamp = values.bRetainInputFileTimeStamp;
    form.bMoveOriginalFileAfterProcessing = values.bMoveOriginalFileAfterProcessing;
    // Only whitespace-only folders are emptied by the check; other folders lose their outer blanks
    // here.
    form.sMoveFileToFolder = values.sMoveFileToFolder.trimmed();
    form.bDeleteOriginalFileAfterProcessing = values.bDeleteOriginalFileAfterProcessing;
    const int method = values.bUseMSWord ? 1 : 2;
    // The old method must be compared before it is overwritten two lines below, or a switch of
    // engine would never mark the task as changed.
    if (form.lConversionMethod != method)
        form.bCurrentActionItemDirty = true;
    form.lConversionMethod = method;
    form.bUserMSWordToConvert = values.bUseMSWord;
    form.sInputFile_Password = values.sInputFile_Password;
    form.sInputFile_Password_TW = values.sInputFile_Password_TW;
    form.sInputFileTemplate_Password = values.sInputFileTemplate_Password;
    form.sInputFileTemplate_Password_TW = values.sInputFileTemplate_Password_TW;
    form.bOptimizeForSpeed = values.bOptimizeForSpeed;
}

// ---- Document formatting --------------------------------------------------

ParagraphValues ParagraphOf(const MainFormState& form)
{
    // Brace initialisation is positional, so this order must match the field order of
    // ParagraphValues; a reordered struct would silently swap members.
    return {form.lVyxAlignment, form.lVyxFrameDistance, form.lVyxFrameLineWidth, form.lVyxFrameStyle,
            form.lVyxIndentB,   form.lVyxIndentFL,      form.lVyxIndentL,        form.lVyxIndentR,
            form.lVyxIndentT,   form.lVyxLineSpacing,   form.lVyxLineSpacingT};
}

FontValues FontOf(const MainFormState& form)
{
    // Same positional rule as ParagraphOf, matching FontValues field for field.
    return {form.lVyxBaseLine,      form.lVyxFontBold,      form.lVyxFontItalic,
            form.lVyxFontSize,      form.lVyxFontStrikethru, form.lVyxFontUnderline,
            form.lVyxFontUnderlineStyle, form.lVyxForeColor, form.lVyxTextBkColor,
            form.sVyxFontName};
}

FormattingValues LoadFormatting(const MainFormState& form)
{
    FormattingValues v;
    v.bOverridePageSettings = form.bOverridePageSettings;
    v.bOverrideParagraphSettings = form.bOverrideParagraphSettings;
    v.bOverrideFontSettings = form.bOverrideFontSettings;
    v.bOverridePDFSettings = form.bOverridePDFSettings;
    v.bOverrideImageSettings = form.bOverrideImageSettings;
    v.paragraph = ParagraphOf(form);
    v.font = FontOf(form);
    // A stored quality the list does not hold selects no entry.
    v.qualityIndex = form.lImageComparessionQuality >= 0 && form.lImageComparessionQuality <= 100
                         ? form.lImageComparessionQuality
                         : -1;
    // The resolution is kept as text so ApplyFormatting can tell a number from a typed entry that
    // is not one.
    v.resolutionText = QString::number(form.lImageMaxResolution);
    v.bEmbedImageIntoOutput = form.bEmbedImageIntoOutput;
    return v;
}

void ApplyFormatting(const FormattingValues& v, MainFormState& form)
{
    form.bOverridePageSettings = v.bOverridePageSettings;

    form.bOverrideParagraphSettings = v.bOverrideParagraphSettings;
    // With the flag off the form's paragraph members stay as they were, and any edits in the
    // working values are dropped.
    if (v.bOverrideParagraphSettings) {
        const ParagraphValues& p = v.paragraph;
        form.lVyxAlignment = p.lVyxAlignment;
        form.lVyxFrameDistance = p.lVyxFrameDistance;
        form.lVyxFrameLineWidth = p.lVyxFrameLineWidth;
        form.lVyxFrameStyle = p.lVyxFrameStyle;
        form.lVyxIndentB = p.lVyxIndentB;
        form.lVyxIndentFL = p.lVyxIndentFL;
        form.lVyxIndentL = p.lVyxIndentL;
        form.lVyxIndentR = p.lVyxIndentR;
        form.lVyxIndentT = p.lVyxIndentT;
        form.lVyxLineSpacing = p.lVyxLineSpacing;
        form.lVyxLineSpacingT = p.lVyxLineSpacingT;
    }

    form.bOverrideFontSettings = v.bOverrideFontSettings;
    if (v.bOverrideFontSettings) {
        const FontValues& f = v.font;
        form.lVyxBaseLine = f.lVyxBaseLine;
        form.lVyxFontBold = f.lVyxFontBold;
        form.lVyxFontItalic = f.lVyxFontItalic;
        form.lVyxFontSize = f.lVyxFontSize;
        form.lVyxFontStrikethru = f.lVyxFontStrikethru;
        form.lVyxFontUnderline = f.lVyxFontUnderline;
        form.lVyxFontUnderlineStyle = f.lVyxFontUnderlineStyle;
        form.lVyxForeColor = f.lVyxForeColor;
        form.lVyxTextBkColor = f.lVyxTextBkColor;
        form.sVyxFontName = f.sVyxFontName;
    }

    form.bOverrideImageSettings = v.bOverrideImageSettings;
    if (v.bOverrideImageSettings) {
        // A qualityIndex of -1, set on load for a stored quality outside 0 to 100, leaves the
        // stored quality unchanged.
        if (v.qualityIndex >= 0 && v.qualityIndex <= 100)
            form.lImageComparessionQuality = v.qualityIndex;
        // A resolution text such as "abc" or "-5" leaves the old resolution in place.
        if (const std::optional<int> resolution = NonNegativeNumber(v.resolutionText))
            form.lImageMaxResolution = *resolution;
    }
    // Written whatever bOverrideImageSettings says, unlike the image values above.
    form.bEmbedImageIntoOutput = v.bEmbedImageIntoOutput;
    form.bOverridePDFSettings = v.bOverridePDFSettings;
}

// ---- Page setup -----------------------------------------------------------

const std::array<PaperSize, 5>& PaperSizes()
{
    // Portrait width then height in twips; the position in this array is the index DetectPaperSize
    // returns, and kUserDefinedPaper (5) is one past the last entry.
    static const std::array<PaperSize, 5> sizes = {{
        {"A4", 11906, 16837},
        {"A5", 8418, 11906},
        {"B5", 9978, 14174},
        {"Letter", 12240, 15840},
        {"Legal", 12240, 20160},
    }};
    return sizes;
}

PageLength ShownLength(int twips)
{
    // The text is rounded, so shownTwips is what keeps an unedited length exact.
    PageLength length(TwipsToUnitText(float(twips)));
    length.shownTwips = twips;
    return length;
}

PageSetupValues LoadPageSetup(const MainFormState& form)
{
    PageSetupValues v;
    v.left = ShownLength(form.lVyxPageMarginL);
    v.top = ShownLength(form.lVyxPageMarginT);
    v.right = ShownLength(form.lVyxPageMarginR);
    v.bottom = ShownLength(form.lVyxPageMarginB);
    v.width = ShownLength(form.lVyxPageWidth);
    v.height = ShownLength(form.lVyxPageHeight);
    v.lVyxStyleSheetOption = form.lVyxStyleSheetOption;
    v.sVyxStyleSheetFile = form.sVyxStyleSheetFile;
    v.bVyxPortrait = form.bVyxPortrait;
    return v;
}

namespace {

// A text in the page unit as a number, read as the user's locale reads it.
std::optional<double> unitNumber(const QString& text)
{
    bool ok = false;
    // QLocale() is the default locale, so a decimal separator the user's locale does not use makes
    // the read fail.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool near(int a, int b)
{
    // Strictly under 10: sides 10 twips away no longer match.
    return std::abs(a - b) < 10;
}

} // namespace

std::optional<int> PageLengthTwips(const QString& text)
{
    // An empty box counts as 0 twips, not as unreadable.
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<double> units = unitNumber(text);
    if (!units || *units < 0)
        return std::nullopt;
    // Guards the int conversion before UnitTextToTwips runs: with factor 1440, 2000000 units would
    // be 2.88e9 twips, past the int maximum of 2147483647, so nothing is returned.
    const double factor = glnMeasurement == 2 ? 567.0 : 1440.0;
    if (*units * factor > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return UnitTextToTwips(text);
}

std::optional<int> LengthTwips(const PageLength& length)
{
    // This tests whether the optional holds a value, not whether it is non-zero, so a length shown
    // from 0 twips still returns 0.
    if (length.shownTwips)
        return length.shownTwips;
    return PageLengthTwips(length.text);
}

int DetectPaperSize(const PageLength& width, const PageLength& height)
{
    const std::optional<int> w = LengthTwips(width);
    const std::optional<int> h = LengthTwips(height);
    if (!w || !h)
        return kUserDefinedPaper;
    // Sides are sorted first, so landscape input matches too: width 16837 and height 11906 give
    // short 11906 and long 16837, index 0.
    const int longSide = std::max(*w, *h);
    const int shortSide = std::min(*w, *h);
    const auto& sizes = PaperSizes();
    for (int i = 0; i < int(sizes.size()); ++i)
        if (near(shortSide, sizes[i].width) && near(longSide, sizes[i].height))
            return i;
    return kUserDefinedPaper;
}

void UpdateForPortraitLandscape(PageLength& width, PageLength& height, bool landscape)
{
    const std::optional<double> w = unitNumber(width.text);
    const std::optional<double> h = unitNumber(height.text);
    // An unreadable text swaps the pair unconditionally; otherwise a landscape page with h above
    // w, or a portrait page with h below w, is swapped, so "21" by "29.7" in landscape becomes
    // "29.7" by "21".
    if (!w || !h || (landscape && *h > *w) || (!landscape && *h < *w))
        std::swap(width, height);
}

bool PageSetupIsValid(const PageSetupValues& v)
{
    const auto l = LengthTwips(v.left), t = LengthTwips(v.top), r = LengthTwips(v.right), b = LengthTwips(v.bottom),
               w = LengthTwips(v.width), h = LengthTwips(v.height);
    // Any unreadable length makes the whole setup invalid, before the layout rule runs.
    if (!l || !t || !r || !b || !w || !h)
        return false;
    // The rule a run holds the stored settings to.
    return CheckPageLayout(*w, *h, *l, *t, *r, *b) == PageLayoutFault::None;
}

void ApplyPageSetup(const PageSetupValues& v, MainFormState& form)
{
    const std::pair<const PageLength*, int*> lengths[] = {
        {&v.left, &form.lVyxPageMarginL},  {&v.top, &form.lVyxPageMarginT},  {&v.right, &form.lVyxPageMarginR},
        {&v.bottom, &form.lVyxPageMarginB}, {&v.width, &form.lVyxPageWidth}, {&v.height, &form.lVyxPageHeight},
    };
    // Each length that reads is written; an unreadable one leaves its form member as it was.
    for (const auto& [length, member] : lengths)
        if (const std::optional<int> twips = LengthTwips(*length))
            *member = *twips;
    // A style-sheet option outside 0 to 3 keeps the stored option.
    if (v.lVyxStyleSheetOption >= 0 && v.lVyxStyleSheetOption <= 3)
        form.lVyxStyleSheetOption = v.lVyxStyleSheetOption;
    form.sVyxStyleSheetFile = v.sVyxStyleSheetFile;
    form.bVyxPortrait = v.bVyxPortrait;
}

// ---- PDF security ---------------------------------------------------------

void PermissionsToChoices(int bits, PdfSecurityValues& v)
{
    // As the text control reads them when it saves the PDF.
    const PdfPermissionChoices choices = PdfPermissionChoicesOf(bits);
    // PdfPermissionChoicesOf does the decoding; this only copies its four results into the
    // dialog's values.
    v.printing = choices.printing;
    v.changes = choices.changes;
    v.bAllowContentAccessibility = choices.allowAccessibility;
    v.bAllowExtractContents = choices.allowCopying;
}

int PermissionBits(const PdfSecurityValues& v)
{
    // Each choice indexes its table and adds the entry; an index out of range adds nothing.
    // Printing 2, changes 1 and accessibility give 64 + 8 + 4 = 76.
    static constexpr int printingBits[] = {0, 128, 64};
    static constexpr int changesBits[] = {0, 8, 2, 1, 41};
    int bits = 0;
    if (v.printing >= 0 && v.printing < 3)
        bits += printingBits[v.printing];
    if (v.changes >= 0 && v.changes < 5)
        bits += changesBits[v.changes];
    if (v.bAllowContentAccessibility)
        bits += 4;
    if (v.bAllowExtractContents)
        bits += 16;
    return bits;
}

PdfSecurityValues LoadPdfSecurity(const MainFormState& form)
{
    PdfSecurityValues v;
    // A password's tick is derived from a non-empty stored text; the stored form has no separate
    // flag.
    v.bUserPassword = !form.sVyxPDFUserPassword.isEmpty();
    v.sUserPassword = form.sVyxPDFUserPassword;
    v.bMasterPassword = !form.sVyxPDFMasterPassword.isEmpty();
    v.sMasterPassword = form.sVyxPDFMasterPassword;
    PermissionsToChoices(form.lDocAccessPermissions, v);
    return v;
}

PdfSecurityCheck CheckPdfSecurity(const PdfSecurityValues& v)
{
    // The order fixes which message shows first: an empty permissions password is reported before
    // an empty open password, and both before the equality and length checks.
    if (v.bMasterPassword && v.sMasterPassword.isEmpty())
        return PdfSecurityCheck::NoPermissionsPassword;
    if (v.bUserPassword && v.sUserPassword.isEmpty())
        return PdfSecurityCheck::NoOpenPassword;
    if (v.bUserPassword && v.bMasterPassword && v.sUserPassword == v.sMasterPassword)
        return PdfSecurityCheck::SamePasswords;
    if (v.bUserPassword && PdfPasswordBytes(v.sUserPassword) > kPdfPasswordMaxBytes)
        return PdfSecurityCheck::OpenPasswordTooLong;
    if (v.bMasterPassword && PdfPasswordBytes(v.sMasterPassword) > kPdfPasswordMaxBytes)
        return PdfSecurityCheck::PermissionsPasswordTooLong;
    return PdfSecurityCheck::Ok;
}

void ApplyPdfSecurity(const PdfSecurityValues& v, MainFormState& form)
{
    // An unticked password is stored empty even if its box still holds text.
    form.sVyxPDFUserPassword = v.bUserPassword ? v.sUserPassword : QString();
    form.sVyxPDFMasterPassword = v.bMasterPassword ? v.sMasterPassword : QString();
    form.lDocAccessPermissions = PermissionBits(v);
}

// ---- PDF to image ---------------------------------------------------------

ImageOptionsValues LoadImageOptions(const QString& sDataTransfer)
{
    QString pages;
    int compression = 0, quality = 0, resolution = 0, width = 0, height = 0, layout = 0;
    bool append = false;
    // The outputs start at zero, so a string the parser leaves untouched has quality 0 and falls
    // to the defaults below.
    ParseConversionOptionString(sDataTransfer, pages, compression, append, quality, resolution, width, height,
                                layout);
    ImageOptionsValues v;
    if (quality < 1 || quality > 100 || compression < 0 || compression > 4 || layout < 0 || layout > 1)
        return v;   // options the controls cannot show: the defaults
    v.pages = pages;
    v.compression = compression;
    v.append = append;
    v.quality = quality;
    v.resolution = QString::number(resolution);
    v.width = QString::number(width);
    v.height = QString::number(height);
    v.layout = layout;
    // The numbers as parsed, so BuildImageOptions can fall back to them when a box's text is no
    // number.
    v.loadedResolution = resolution;
    v.loadedWidth = width;
    v.loadedHeight = height;
    return v;
}

QString BuildImageOptions(ImageOptionsValues v)
{
    // Carets are dropped so the pages text cannot split into extra fields of the built string.
    v.pages.remove(u'^');
    // For example, resolution "abc" loaded from 150 is written as 150.
    const int resolution = NonNegativeNumber(v.resolution).value_or(v.loadedResolution);
    const int width = NonNegativeNumber(v.width).value_or(v.loadedWidth);
    const int height = NonNegativeNumber(v.height).value_or(v.loadedHeight);
    return BuildConversionOptionString(v.pages, v.compression, v.append, QString::number(v.quality), resolution,
                                       width, height, v.layout);
}

bool SameImageOptions(const QString& before, const QString& after)
{
    // Both strings go through the same parse and build, so differences that normalise away count
    // as equal, and two strings that both load as defaults compare equal too.
    return BuildImageOptions(LoadImageOptions(before)) == BuildImageOptions(LoadImageOptions(after));
}

// ---- Search and replace ---------------------------------------------------

SearchOptionsValues LoadSearchOptions(const MainFormState& form)
{
    // Positional, in the field order of SearchOptionsValues.
    return {form.bRXHDCaseSensitive, form.bRXHDUseRegularExpression, form.bRXHDWholeWordOnly,
            form.bRXHDBeginningOfLine, form.bRXHDEndOfLine, form.bRXHDMultiLine,
            form.bRXHDGenerateReportWhenDone, form.sRXHDReportFileName};
}

void ApplySearchOptions(const SearchOptionsValues& v, MainFormState& form)
{
    form.bRXHDCaseSensitive = v.bRXHDCaseSensitive;
    form.bRXHDUseRegularExpression = v.bRXHDUseRegularExpression;
    form.bRXHDWholeWordOnly = v.bRXHDWholeWordOnly;
    form.bRXHDBeginningOfLine = v.bRXHDBeginningOfLine;
    form.bRXHDEndOfLine = v.bRXHDEndOfLine;
    form.bRXHDMultiLine = v.bRXHDMultiLine;
    form.bRXHDGenerateReportWhenDone = v.bRXHDGenerateReportWhenDone;
    form.sRXHDReportFileName = v.sRXHDReportFileName;
}

bool SearchTypeHasAllOptions(int inputType)
{
    // Every other input type yields false.
    return inputType == 1 || inputType == 2 || inputType == 6;
}
