/*
 * Reads and writes the main form's section of the settings file at G_IniFilePath, mapping each key
 * onto a MainFormState member through tables of member pointers. ReadIniFile reads the keys in a
 * fixed order and calls the window's hooks between them; outside command-line mode it also creates
 * the recently-used lists, with mruTarget last and under G_bSuppressControlEvents.
 * ShowSettingsInWindow repeats the window steps from values already held. SaveIniFile first copies
 * the controls' values back, then writes the same keys and closes the lists. It returns the keys
 * and list names that could not be stored.
 */
#include "MainFormSettings.h"

#include "core/Globals.h"
#include "jobs/EditorTypeLists.h"
#include "jobs/IniValues.h"
#include "jobs/MainFormState.h"
#include "jobs/TextNumbers.h"

#include <QFile>

#include <optional>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace {

using FlagMember = bool MainFormState::*;
using NumberMember = int MainFormState::*;
using TextMember = QString MainFormState::*;

// A key whose target is a member of the form: a flag (bool), a number
// (int) or a text (QString), with the default of a first run.
struct MemberKey
{
    // Name of the key within the section.
    const char* key;
    // Default as text: a flag counts as set only when it equals "TRUE" in any letter case, and a
    // number default is parsed with QByteArray::toInt, so text that is not a number gives 0.
    const char* defaultValue;
    // The alternative held here decides how SectionReader::member and SectionWriter::member read
    // and write the key.
    std::variant<FlagMember, NumberMember, TextMember> member;
};

// Written whatever else is set.
const MemberKey kPlainKeys[] = {
    {"bRetainInputFileTimeStamp", "FALSE", &MainFormState::bRetainInputFileTimeStamp},
    {"bMoveOriginalFileAfterProcessing", "FALSE", &MainFormState::bMoveOriginalFileAfterProcessing},
    {"sMoveFileToFolder", "", &MainFormState::sMoveFileToFolder},
    {"bContinueFileListingOnError", "TRUE", &MainFormState::bContinueFileListingOnError},
    {"cbAddPageBrake", "FALSE", &MainFormState::cbAddPageBrake},
    {"cbPlacePathAtTopOfEachFile", "FALSE", &MainFormState::cbPlacePathAtTopOfEachFile},
    {"bConv_DontShowFileMismatchAgain", "FALSE", &MainFormState::bConv_DontShowFileMismatchAgain},
    {"bSP_DontShowFileMismatchAgain", "FALSE", &MainFormState::bSP_DontShowFileMismatchAgain},
    {"bWPD_DontShowFileMismatchAgain", "FALSE", &MainFormState::bWPD_DontShowFileMismatchAgain},
    {"bEmbedImageIntoOutput", "FALSE", &MainFormState::bEmbedImageIntoOutput},
    {"bDeleteOriginalFileAfterProcessing", "FALSE", &MainFormState::bDeleteOriginalFileAfterProcessing},
    {"bOptimizeForSpeed", "TRUE", &MainFormState::bOptimizeForSpeed},
    {"sInputFile_Password", "", &MainFormState::sInputFile_Password},
    {"sInputFile_Password_TW", "", &MainFormState::sInputFile_Password_TW},
    {"sInputFileTemplate_Password", "", &MainFormState::sInputFileTemplate_Password},
    {"sInputFileTemplate_Password_TW", "", &MainFormState::sInputFileTemplate_Password_TW},
    {"sActionToDO", "C", &MainFormState::sActionToDo},
    {"sImageConversionOptions", "*^0^FALSE^75^100^0^0^0^^", &MainFormState::sImageConversionOptions},
};

// Search-and-replace options. They are read after the editor choices are applied and before the
// type choices, and are written after the type selections.
const MemberKey kSearchKeys[] = {
    {"bRXHDCaseSensitive", "FALSE", &MainFormState::bRXHDCaseSensitive},
    {"bRXHDUseRegularExpression", "FALSE", &MainFormState::bRXHDUseRegularExpression},
    {"bRXHDWholeWordOnly", "FALSE", &MainFormState::bRXHDWholeWordOnly},
    {"bRXHDBeginningOfLine", "FALSE", &MainFormState::bRXHDBeginningOfLine},
    {"bRXHDEndOfLine", "FALSE", &MainFormState::bRXHDEndOfLine},
    {"bRXHDMultiLine", "FALSE", &MainFormState::bRXHDMultiLine},
    {"bRXHDGenerateReportWhenDone", "FALSE", &MainFormState::bRXHDGenerateReportWhenDone},
};

// A group of settings that is forced onto outputs only while its flag is
// on; its members are read whatever the flag says and written only while
// it is on.
struct OverrideGroup
{
    // Must hold a FlagMember, because SaveIniFile reads it with std::get, which throws
    // std::bad_variant_access for any other alternative.
    MemberKey flag;
    // Read in this order after the flag; written only while the flag is on.
    std::vector<MemberKey> members;
};

// Each flag is read and written unconditionally. In SaveIniFile, the flag's value in the form
// decides whether its members are written.
const OverrideGroup kOverrideGroups[] = {
    {{"bOverrideFontSettings", "FALSE", &MainFormState::bOverrideFontSettings},
     {
         {"lVyxBaseLine", "1", &MainFormState::lVyxBaseLine},
         {"lVyxFontBold", "0", &MainFormState::lVyxFontBold},
         {"lVyxFontItalic", "0", &MainFormState::lVyxFontItalic},
         {"lVyxFontSize", "12", &MainFormState::lVyxFontSize},
         {"lVyxFontStrikethru", "0", &MainFormState::lVyxFontStrikethru},
         {"lVyxFontUnderline", "0", &MainFormState::lVyxFontUnderline},
         {"lVyxFontUnderlineStyle", "1", &MainFormState::lVyxFontUnderlineStyle},
         {"lVyxForeColor", "1", &MainFormState::lVyxForeColor},
         {"lVyxTextBkColor", "0", &MainFormState::lVyxTextBkColor},
         {"sVyxFontName", "Courier New", &MainFormState::sVyxFontName},
     }},
    {{"bOverridePageSettings", "FALSE", &MainFormState::bOverridePageSettings},
     {
         {"lVyxPageMarginL", "1440", &MainFormState::lVyxPageMarginL},
         {"lVyxPageMarginT", "1440", &MainFormState::lVyxPageMarginT},
         {"lVyxPageMarginR", "1440", &MainFormState::lVyxPageMarginR},
         {"lVyxPageMarginB", "1440", &MainFormState::lVyxPageMarginB},
         {"lVyxPageWidth", "12240", &MainFormState::lVyxPageWidth},
         {"lVyxPageHeight", "15840", &MainFormState::lVyxPageHeight},
         {"lVyxStyleSheetOption", "0", &MainFormState::lVyxStyleSheetOption},
         {"sVyxStyleSheetFile", "", &MainFormState::sVyxStyleSheetFile},
         {"bVyxPortrait", "TRUE", &MainFormState::bVyxPortrait},
     }},
    {{"bOverrideParagraphSettings", "FALSE", &MainFormState::bOverrideParagraphSettings},
     {
         {"lVyxAlignment", "0", &MainFormState::lVyxAlignment},
         {"lVyxFrameDistance", "0", &MainFormState::lVyxFrameDistance},
         {"lVyxFrameLineWidth", "0", &MainFormState::lVyxFrameLineWidth},
         {"lVyxFrameStyle", "0", &MainFormState::lVyxFrameStyle},
         {"lVyxIndentB", "0", &MainFormState::lVyxIndentB},
         {"lVyxIndentFL", "0", &MainFormState::lVyxIndentFL},
         {"lVyxIndentL", "0", &MainFormState::lVyxIndentL},
         {"lVyxIndentR", "0", &MainFormState::lVyxIndentR},
         {"lVyxIndentT", "0", &MainFormState::lVyxIndentT},
         {"lVyxLineSpacing", "0", &MainFormState::lVyxLineSpacing},
         {"lVyxLineSpacingT", "0", &MainFormState::lVyxLineSpacingT},
     }},
    {{"bOverridePDFSettings", "FALSE", &MainFormState::bOverridePDFSettings},
     {
         {"sVyxPDFUserPassword", "", &MainFormState::sVyxPDFUserPassword},
         {"sVyxPDFMasterPassword", "", &MainFormState::sVyxPDFMasterPassword},
         {"lDocAccessPermissions", "0", &MainFormState::lDocAccessPermissions},
     }},
    {{"bOverrideImageSettings", "FALSE", &MainFormState::bOverrideImageSettings},
     {
         {"lImageComparessionQuality", "0", &MainFormState::lImageComparessionQuality},
         {"lImageMaxResolution", "0", &MainFormState::lImageMaxResolution},
     }},
};

// The font size older settings stand on where nobody chose one: the
// first-run value that sessions wrote back. Read as the readable size of a
// first run, so that a font enforced by its family alone does not make
// text a point high.
constexpr int kUnchosenFontSize = 1;
// Replaces a stored font size of exactly kUnchosenFontSize after the font group is read: a stored
// 1 becomes 12, while a stored 2 stays 2.
constexpr int kReadableFontSize = 12;

// Read, never written: a value put in by hand stays.
const MemberKey kTopBottomDistanceKey = {"bOverrideTopBottomParagraphDistance", "TRUE",
                                         &MainFormState::bOverrideTopBottomParagraphDistance};

// The one flag written in another letter case.
const char* const kCapitalisedFlag = "bVyxPortrait";

// fgLog column numbers, matched by position to MainFormControlSettings::fgLogColWidth; column 7 is
// at position 2, so its default width is 3875.
const int kLogColumnsKept[5] = {2, 3, 7, 9, 10};
// fgToDo column numbers, matched by position to fgToDoColWidth in the same way.
const int kToDoColumnsKept[5] = {2, 3, 6, 9, 10};

// Lengths of the window's fixed lists of the launch editor.
constexpr int kWindowStateCount = 4;
// Bounds passed to listIndex: with a count of 4, the accepted values are -1 to 3.
constexpr int kThreadPriorityCount = 4;

// Recently-used lists of the editor, in the order they are created, with
// their capacity; mruTarget comes last, once the output type is selected.
struct ListOfForm
{
    // Key name handed to clsMRU::Setup.
    const char* name;
    // Number of entries the list keeps.
    int capacity;
    // Slot in the form that createList fills.
    std::optional<clsMRU> MainFormState::*member;
};
// The last entry must stay mruTarget: ReadIniFile and ShowSettingsInWindow take it by index
// std::size - 1 and create it after the type choices, and the loops skip it by comparing member
// pointers.
const ListOfForm kEditorLists[] = {
    {"mruSourceSpecialized", 10, &MainFormState::mruSourceSpecialized},
    {"mruTargetSpecialized", 10, &MainFormState::mruTargetSpecialized},
    {"mruSource", 10, &MainFormState::mruSource},
    {"mruCommandLine", 5, &MainFormState::mruCommandLine},
    {"mruCommandLineArguments", 5, &MainFormState::mruCommandLineArguments},
    {"mruFindString", 5, &MainFormState::mruFindString},
    {"mruReplaceString", 5, &MainFormState::mruReplaceString},
    {"mruTarget", 10, &MainFormState::mruTarget},
};

// Closed by SaveIniFile, in this order.
std::optional<clsMRU> MainFormState::* const kListsToClose[] = {
    &MainFormState::mruSource,          &MainFormState::mruTarget,
    &MainFormState::mruSourceSpecialized, &MainFormState::mruTargetSpecialized,
    &MainFormState::mruCommandLine,     &MainFormState::mruCommandLineArguments,
    &MainFormState::mruReplaceString,   &MainFormState::mruFindString,
    &MainFormState::mruFileOpen,
};

// Builds the key of a column width: columnKey("fgLog", 7) gives "fgLog.ColWidth(7)".
QString columnKey(const char* grid, int column)
{
    return QString::fromLatin1(grid) + QStringLiteral(".ColWidth(") + QString::number(column) + u')';
}

class SectionReader
{
public:
    // The path is taken once, so a later change to G_IniFilePath does not affect this reader.
    SectionReader() : m_file(G_IniFilePath) {}

    // Reads from the main form's section unless another section is given, as happens for the
    // scheduler flag.
    QString text(const QString& key, const QString& defaultValue, const QString& section = kMainFormSection) const
    {
        return ReadIniText(section, key, defaultValue, m_file);
    }

    bool flag(const QString& key, const char* defaultValue) const
    {
        // Stored "True" and "true" both read as set; "1", "yes" or any other text reads as unset.
        return text(key, QString::fromLatin1(defaultValue)).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }

    // No value when the stored text is not a whole number in range.
    std::optional<int> number(const QString& key, int defaultValue, bool sixteenBit = false,
                              const QString& section = kMainFormSection) const
    {
        // The default is passed as text, so the value that ReadIniText falls back to goes through
        // the same parsing and range check as a stored one.
        int value = 0;
        if (!TextToWholeNumber(text(key, QString::number(defaultValue), section), value))
            return std::nullopt;
        // In sixteen-bit mode, 40000 or -40000 gives no value, so the caller falls back rather
        // than storing it.
        if (sixteenBit && (value < -32768 || value > 32767))
            return std::nullopt;
        return value;
    }

    // Falls back to the default both when the text is not a whole number and when it is out of
    // range.
    int numberOrDefault(const QString& key, int defaultValue, bool sixteenBit = false) const
    {
        return number(key, defaultValue, sixteenBit).value_or(defaultValue);
    }

    // A selection of a list of `count` entries: -1 (none) to count - 1.
    std::optional<int> listIndex(const QString& key, int defaultValue, int count) const
    {
        // Example with a count of 4: -1 through 3 are kept, while 4 and -2 give no value.
        const std::optional<int> value = number(key, defaultValue, true);
        if (!value || *value < -1 || *value >= count)
            return std::nullopt;
        return value;
    }

    // Dispatches on the kind of member and writes the parsed value straight into the form.
    void member(MainFormState& form, const MemberKey& k) const
    {
        const QString key = QString::fromLatin1(k.key);
        if (auto* m = std::get_if<FlagMember>(&k.member))
            form.*(*m) = flag(key, k.defaultValue);
        else if (auto* m = std::get_if<NumberMember>(&k.member))
            form.*(*m) = numberOrDefault(key, QByteArray(k.defaultValue).toInt());
        else
            form.*std::get<TextMember>(k.member) = text(key, QString::fromUtf8(k.defaultValue));
    }

    // Path used to set up the recently-used lists, so they share this reader's file.
    const QString& file() const { return m_file; }

private:
    QString m_file;
};

// The settings file holds passwords, also ones a save does not write (an
// override group that is off keeps its members' stored values), so a save
// makes it readable by its owner alone even when no key changes; every
// write of the settings layer leaves it so as well.
void restrictToOwner(const QString& file)
{
    // If stat fails, nothing changes. Otherwise, mode & 07700 keeps the owner bits and the setuid,
    // setgid and sticky bits while clearing every group and other bit; for example, 0644 becomes
    // 0600. The result of chmod is not checked.
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 07700);
}

class SectionWriter
{
public:
    // Narrows the file's permissions before any key is written.
    SectionWriter() : m_file(G_IniFilePath) { restrictToOwner(m_file); }

    void text(const QString& key, const QString& value)
    {
        // A failed write is recorded and the save goes on with the remaining keys.
        if (!WriteIniText(kMainFormSection, key, value, m_file))
            m_notKept << key;
    }
    void flag(const QString& key, bool value)
    {
        // Only bVyxPortrait is written as "True"/"False"; the reader compares without regard to
        // case, so both spellings read back the same.
        if (key == QLatin1String(kCapitalisedFlag))
            text(key, value ? QStringLiteral("True") : QStringLiteral("False"));
        else
            text(key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    void number(const QString& key, int value) { text(key, QString::number(value)); }

    // Mirror of SectionReader::member: the kind of member chooses flag, number or text output.
    void member(const MainFormState& form, const MemberKey& k)
    {
        const QString key = QString::fromLatin1(k.key);
        if (auto* m = std::get_if<FlagMember>(&k.member))
            flag(key, form.*(*m));
        else if (auto* m = std::get_if<NumberMember>(&k.member))
            number(key, form.*(*m));
        else
            text(key, form.*std::get<TextMember>(k.member));
    }

    // Records the list's name when ShutDown reported that it could not store the list.
    void listClosed(const clsMRU& list, bool written)
    {
        if (!written)
            m_notKept << list.Name();
    }

    const QString& file() const { return m_file; }
    // Keys and list names not stored, in the order they failed; empty when every write succeeded.
    QStringList notKept() const { return m_notKept; }

private:
    QString m_file;
    QStringList m_notKept;
};

QString defaultReportFile()
{
    // Same path as the MainFormState constructor's default, used when the key is missing.
    return G_sDataFolder + QStringLiteral("/SearchAndReplace.TSV");
}

// emplace destroys any list already in the slot before making the new one. The combo is refilled
// only when the window supplied FillComboFromMRU.
void createList(MainFormState& form, const ListOfForm& list, const QString& file)
{
    std::optional<clsMRU>& slot = form.*list.member;
    slot.emplace();
    slot->Setup(list.capacity, file, QString::fromLatin1(list.name), QStringLiteral("-1"));
    if (form.hooks.FillComboFromMRU)
        form.hooks.FillComboFromMRU(*slot);
}

// Each missing or bad width falls back to the first-run width at the same position, taken from a
// fresh MainFormControlSettings.
void readColumnWidths(const SectionReader& in, MainFormControlSettings& c)
{
    for (int i = 0; i < 5; ++i) {
        c.fgLogColWidth[size_t(i)] = in.numberOrDefault(columnKey("fgLog", kLogColumnsKept[i]),
                                                        MainFormControlSettings().fgLogColWidth[size_t(i)]);
        c.fgToDoColWidth[size_t(i)] = in.numberOrDefault(columnKey("fgToDo", kToDoColumnsKept[i]),
                                                         MainFormControlSettings().fgToDoColWidth[size_t(i)]);
    }
}

// A selection or check-box value that the window sets in its last steps: a
// bad value leaves it as it was.
void keepWhenBad(std::optional<int> value, int& target)
{
    // No value leaves the target as it was, so the control keeps its current value.
    if (value)
        target = *value;
}

} // namespace

void ReadIniFile(MainFormState& form)
{
    const SectionReader in;
    const bool window = !G_bCommandLineMode;
    const MainFormHooks& hooks = form.hooks;
    MainFormControlSettings& c = form.controls;
    // Copies the controls' current values first, so that keys read through keepWhenBad keep what
    // the window shows when the stored text is bad.
    if (hooks.ReadControlSettings)
        hooks.ReadControlSettings(c);

    for (const MemberKey& k : kPlainKeys)
        in.member(form, k);
    // Read from the scheduler's section: any non-zero whole number sets the flag, and bad text
    // leaves it unset.
    form.bRestartSchedulerAtLoad =
        in.number(QStringLiteral("chkPersistRunning"), 0, false, QStringLiteral("frmScheduler")).value_or(0) != 0;
    // Global measurement setting, limited to sixteen bits, with 1 as the default.
    glnMeasurement = in.numberOrDefault(QStringLiteral("glnMeasurement"), 1, true);
    for (const OverrideGroup& group : kOverrideGroups) {
        in.member(form, group.flag);
        for (const MemberKey& k : group.members)
            in.member(form, k);
    }
    // Runs after the font group, so it sees the stored size rather than the member's default.
    if (form.lVyxFontSize == kUnchosenFontSize)
        form.lVyxFontSize = kReadableFontSize;
    // Read after the override groups.
    in.member(form, kTopBottomDistanceKey);

    // Without a window, column widths and recently-used lists are skipped entirely.
    if (window) {
        readColumnWidths(in, c);
        if (hooks.ApplyGridColumnWidths)
            hooks.ApplyGridColumnWidths(c);
        for (const ListOfForm& list : kEditorLists)
            if (list.member != &MainFormState::mruTarget)
                createList(form, list, in.file());
    }

    form.bUserMSWordToConvert = in.flag(QStringLiteral("bUserMSWordToConvert"), "FALSE");
    // Derived, never stored: set gives 1 and unset gives 2.
    form.lConversionMethod = form.bUserMSWordToConvert ? 1 : 2;

    // These three selections fall back to the first-run values, whereas the type selections
    // further down keep the current value.
    const MainFormControlSettings first;
    c.cbSpecialProcessesListIndex =
        in.listIndex(QStringLiteral("cbSpecialProcesses.ListIndex"), first.cbSpecialProcessesListIndex,
                     kSpecialProcessCount)
            .value_or(first.cbSpecialProcessesListIndex);
    c.cbCommandLineWindowStateListIndex =
        in.listIndex(QStringLiteral("cbCommandLineWindowState.ListIndex"), first.cbCommandLineWindowStateListIndex,
                     kWindowStateCount)
            .value_or(first.cbCommandLineWindowStateListIndex);
    c.cbCommandLineThreadPriorityListIndex =
        in.listIndex(QStringLiteral("cbCommandLineThreadPriority.ListIndex"),
                     first.cbCommandLineThreadPriorityListIndex, kThreadPriorityCount)
            .value_or(first.cbCommandLineThreadPriorityListIndex);
    // Parsed and written back as text, so stored text that is not a whole number becomes "-1".
    c.txtCommandLineWaitTimeInSeconds =
        QString::number(in.numberOrDefault(QStringLiteral("txtCommandLineWaitTimeInSeconds"), -1));
    // Runs before RefreshConvertOptionsGUI, so the panel it shows reflects the chosen special
    // process.
    if (hooks.ApplyEditorChoices)
        hooks.ApplyEditorChoices(c);
    if (hooks.RefreshConvertOptionsGUI)
        hooks.RefreshConvertOptionsGUI();

    // The default 0 is passed as text only to ReadIniText; a value outside -1 to count - 1 keeps
    // the current selection.
    keepWhenBad(in.listIndex(QStringLiteral("cbFileTypeTarget.ListIndex"), 0, kOutputFileTypeCount),
                c.cbFileTypeTargetListIndex);
    keepWhenBad(in.listIndex(QStringLiteral("cbFileTypeOriginal.ListIndex"), 0, kInputFileTypeCount),
                c.cbFileTypeOriginalListIndex);
    // Check-box states must be 0, 1 or 2; for example, a stored 3 keeps the box as it is.
    for (auto [key, target] : {std::pair{"cbDoSubfolders", &c.cbDoSubfolders},
                               std::pair{"cbDoSubfoldersSpecialized", &c.cbDoSubfoldersSpecialized}}) {
        const std::optional<int> value = in.number(QString::fromLatin1(key), 0, true);
        keepWhenBad(value && *value >= 0 && *value <= 2 ? value : std::nullopt, *target);
    }
    for (const MemberKey& k : kSearchKeys)
        in.member(form, k);
    // A missing key gives the data folder's SearchAndReplace.TSV.
    form.sRXHDReportFileName = in.text(QStringLiteral("sRXHDReportFileName"), defaultReportFile());
    // A stored position past the end of the list selects its first entry.
    if (const std::optional<int> n = in.number(QStringLiteral("cbFileTypeOriginalSpecialized.ListIndex"), 0, true))
        if (*n >= -1)
            c.cbFileTypeOriginalSpecializedListIndex = *n < kSpecializedFileTypeCount ? *n : 0;

    // Control events stay suppressed while the type choices are applied and mruTarget is filled,
    // and are re-enabled before the window is maximised.
    G_bSuppressControlEvents = true;
    if (hooks.ApplyTypeChoices)
        hooks.ApplyTypeChoices(c);
    // mruTarget is created only after the output type has been selected.
    if (window)
        createList(form, kEditorLists[std::size(kEditorLists) - 1], in.file());
    G_bSuppressControlEvents = false;
    if (window && hooks.MaximiseMainForm)
        hooks.MaximiseMainForm();
}

// Replays the window steps of ReadIniFile from the state already held. Only a missing list reads
// the file, through createList with G_IniFilePath.
void ShowSettingsInWindow(MainFormState& form)
{
    const MainFormHooks& hooks = form.hooks;
    const MainFormControlSettings& c = form.controls;
    if (hooks.ApplyGridColumnWidths)
        hooks.ApplyGridColumnWidths(c);
    // Creates a list that is missing, or otherwise only refills the combo box the list feeds.
    auto showList = [&](const ListOfForm& list) {
        std::optional<clsMRU>& slot = form.*list.member;
        if (!slot)
            createList(form, list, G_IniFilePath);
        else if (hooks.FillComboFromMRU)
            hooks.FillComboFromMRU(*slot);
    };
    for (const ListOfForm& list : kEditorLists)
        if (list.member != &MainFormState::mruTarget)
            showList(list);
    if (hooks.ApplyEditorChoices)
        hooks.ApplyEditorChoices(c);
    if (hooks.RefreshConvertOptionsGUI)
        hooks.RefreshConvertOptionsGUI();
    G_bSuppressControlEvents = true;
    if (hooks.ApplyTypeChoices)
        hooks.ApplyTypeChoices(c);
    // mruTarget is handled last, after ApplyTypeChoices, while events are still suppressed.
    showList(kEditorLists[std::size(kEditorLists) - 1]);
    G_bSuppressControlEvents = false;
    if (hooks.MaximiseMainForm)
        hooks.MaximiseMainForm();
}

QStringList SaveIniFile(MainFormState& form)
{
    // In command-line mode nothing is written and the lists stay open.
    if (G_bCommandLineMode)
        return {};
    // Pulls the controls' current values before writing, so the file gets what the window shows.
    if (form.hooks.ReadControlSettings)
        form.hooks.ReadControlSettings(form.controls);
    const MainFormControlSettings& c = form.controls;
    SectionWriter out;

    for (const MemberKey& k : kPlainKeys)
        out.member(form, k);
    // lConversionMethod is not stored, because ReadIniFile derives it from this flag.
    out.flag(QStringLiteral("bUserMSWordToConvert"), form.bUserMSWordToConvert);
    out.number(QStringLiteral("glnMeasurement"), glnMeasurement);
    for (const OverrideGroup& group : kOverrideGroups) {
        out.member(form, group.flag);
        // While a group's flag is off, its members keep the values already in the file.
        if (form.*std::get<FlagMember>(group.flag.member))
            for (const MemberKey& k : group.members)
                out.member(form, k);
    }
    for (int i = 0; i < 5; ++i) {
        out.number(columnKey("fgLog", kLogColumnsKept[i]), c.fgLogColWidth[size_t(i)]);
        out.number(columnKey("fgToDo", kToDoColumnsKept[i]), c.fgToDoColWidth[size_t(i)]);
    }
    out.number(QStringLiteral("cbSpecialProcesses.ListIndex"), c.cbSpecialProcessesListIndex);
    out.number(QStringLiteral("cbCommandLineWindowState.ListIndex"), c.cbCommandLineWindowStateListIndex);
    out.number(QStringLiteral("cbCommandLineThreadPriority.ListIndex"), c.cbCommandLineThreadPriorityListIndex);
    // Written as held, without number parsing.
    out.text(QStringLiteral("txtCommandLineWaitTimeInSeconds"), c.txtCommandLineWaitTimeInSeconds);
    out.number(QStringLiteral("cbFileTypeTarget.ListIndex"), c.cbFileTypeTargetListIndex);
    out.number(QStringLiteral("cbFileTypeOriginal.ListIndex"), c.cbFileTypeOriginalListIndex);
    out.number(QStringLiteral("cbDoSubfolders"), c.cbDoSubfolders);
    out.number(QStringLiteral("cbDoSubfoldersSpecialized"), c.cbDoSubfoldersSpecialized);
    out.number(QStringLiteral("cbFileTypeOriginalSpecialized.ListIndex"), c.cbFileTypeOriginalSpecializedListIndex);
    for (const MemberKey& k : kSearchKeys)
        out.member(form, k);
    out.text(QStringLiteral("sRXHDReportFileName"), form.sRXHDReportFileName);

    // Lists are closed in the order of kListsToClose, and any list that was never created is
    // skipped.
    for (std::optional<clsMRU> MainFormState::*member : kListsToClose) {
        std::optional<clsMRU>& list = form.*member;
        if (!list)
            continue;
        out.listClosed(*list, list->ShutDown());
        // Emptying the slot means a later save does not close the list a second time;
        // ShowSettingsInWindow would create it again.
        list.reset();
    }
    // The caller receives the failed keys and list names; an empty list means everything was
    // stored.
    return out.notKept();
}
