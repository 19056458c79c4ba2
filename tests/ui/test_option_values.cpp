// The option dialogs' values without a window: loading them from the main
// form, applying them back, and the conversions between what the boxes
// show and what the form keeps (lengths in twips, permission bits, the
// option string).
#include "core/Globals.h"
#include "jobs/MainFormState.h"
#include "ui/OptionValues.h"

#include <QLocale>
#include <QTest>

// Each private slot is a Qt Test function; a slot ending in _data fills the rows for the test of
// the same name, which reads them with QFETCH or checks against a column with QTEST.
class TestOptionValues : public QObject
{
    Q_OBJECT

private slots:
    // Pins the C locale so every length is shown and read with a dot as the decimal separator; the
    // expected texts such as "8.50" depend on it.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Several tests set the global unit (1 for inches, 2 for centimetres, as the rows name them);
    // resetting it to inches before each test keeps one test's unit from leaking into the next.
    void init() { glnMeasurement = 1; }
    // Leaves the global unit at inches for whatever runs after this test case.
    void cleanupTestCase() { glnMeasurement = 1; }

    // ---- Program options ----

    void programOptionsLoadAndApply()
    {
        // A form with method 1 and the Word flag set loads with bUseMSWord ticked; the password is
        // carried across unchanged.
        MainFormState form;
        form.lConversionMethod = 1;
        form.bUserMSWordToConvert = true;
        form.bOptimizeForSpeed = false;
        form.sInputFile_Password = QStringLiteral("open");
        ProgramOptionsValues v = LoadProgramOptions(form);
        QVERIFY(v.bUseMSWord);
        QVERIFY(!v.bOptimizeForSpeed);
        QCOMPARE(v.sInputFile_Password, QStringLiteral("open"));

        // Applying what was loaded changes nothing, the edited task included.
        MainFormState same = form;
        // Applied to a copy, so the rest of the test still starts from the original form.
        ApplyProgramOptions(v, same);
        QVERIFY(!same.bCurrentActionItemDirty);
        QCOMPARE(same.lConversionMethod, 1);

        // Only a change of the engine marks the task.
        v.bUseMSWord = false;
        // Unticking Word switches the method from 1 to 2, clears the Word flag and sets
        // bCurrentActionItemDirty, as the checks below expect.
        ApplyProgramOptions(v, form);
        QCOMPARE(form.lConversionMethod, 2);
        QVERIFY(!form.bUserMSWordToConvert);
        QVERIFY(form.bCurrentActionItemDirty);

        // Word is used only when both members say so.
        MainFormState half;
        half.lConversionMethod = 1;
        half.bUserMSWordToConvert = false;
        // Method 1 with the flag cleared still loads as not using Word, so both members must
        // agree.
        QVERIFY(!LoadProgramOptions(half).bUseMSWord);
    }

    void programOptionsChecks_data()
    {
        // The rows give the move box and folder text as typed, what the existence check answers,
        // whether the check passes, how the move box ends up and the folder that Apply stores.
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("moveAfter");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks only: move unticked, no message") << true << "   " << false << true << false << "";
        QTest::newRow("missing folder while moving") << true << "/no/such" << false << false << true << "/no/such";
        // The folder is trimmed of blanks before it is stored even when not moving, and a missing
        // folder doesn't fail the options in that case.
        QTest::newRow("missing folder, not moving: kept as typed") << false << " /no/such " << false << true << false
                                                                   << "/no/such";
        QTest::newRow("existing folder") << true << " /tmp " << true << true << true << "/tmp";
    }

    void programOptionsChecks()
    {
        QFETCH(bool, move);
        QFETCH(QString, folder);
        QFETCH(bool, exists);
        QFETCH(bool, ok);
        QFETCH(bool, moveAfter);
        QFETCH(QString, stored);
        ProgramOptionsValues v;
        v.bMoveOriginalFileAfterProcessing = move;
        v.sMoveFileToFolder = folder;
        // The existence check is passed in as a callable, so each row decides the answer without
        // touching the file system; the path it is given is ignored.
        const ProgramOptionsCheck check = CheckProgramOptions(v, [&](const QString&) { return exists; });
        QCOMPARE(check == ProgramOptionsCheck::Ok, ok);
        // The check can edit the values: a blank-only folder unticks the move box, as the first
        // row shows.
        QCOMPARE(v.bMoveOriginalFileAfterProcessing, moveAfter);
        // Apply is only tried for rows where the check passed.
        if (ok) {
            MainFormState form;
            ApplyProgramOptions(v, form);
            QCOMPARE(form.sMoveFileToFolder, stored);
            QCOMPARE(form.bMoveOriginalFileAfterProcessing, moveAfter);
        }
    }

    // ---- Document formatting ----

    void formattingGroupsOff()
    {
        // Clearing a group's box writes only its flag; the members stay.
        MainFormState form;
        // Both groups start ticked with a font size of 14 and a left indent of 720 twips, so the
        // test can see whether Apply overwrites them.
        form.bOverrideFontSettings = true;
        form.bOverrideParagraphSettings = true;
        form.lVyxFontSize = 14;
        form.lVyxIndentL = 720;
        FormattingValues v = LoadFormatting(form);
        v.bOverrideFontSettings = false;
        v.bOverrideParagraphSettings = false;
        // The working values are edited while both boxes are cleared; Apply must leave the form's
        // members alone.
        v.font.lVyxFontSize = 30;
        v.paragraph.lVyxIndentL = 99;
        ApplyFormatting(v, form);
        QVERIFY(!form.bOverrideFontSettings && !form.bOverrideParagraphSettings);
        QCOMPARE(form.lVyxFontSize, 14);
        QCOMPARE(form.lVyxIndentL, 720);

        // Ticked, the working values are written.
        v.bOverrideFontSettings = true;
        v.bOverrideParagraphSettings = true;
        // The same values applied again with both boxes ticked now reach the form.
        ApplyFormatting(v, form);
        QCOMPARE(form.lVyxFontSize, 30);
        QCOMPARE(form.lVyxIndentL, 99);
    }

    void formattingImageGroup_data()
    {
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("qualityIndex");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("maxResolution");
        QTest::addColumn<bool>("embed");
        // Old values: quality 50, resolution 300.
        QTest::newRow("applied") << true << 80 << "150" << 80 << 150 << true;
        // An unreadable, negative or over-32-bit resolution keeps the old 300 while the quality
        // still becomes 80; the embed column only shows that its box is written either way.
        QTest::newRow("resolution not a number") << true << 80 << "abc" << 80 << 300 << false;
        QTest::newRow("negative resolution") << true << 80 << "-5" << 80 << 300 << false;
        QTest::newRow("beyond 32 bits") << true << 80 << "99999999999" << 80 << 300 << true;
        // A quality index of -1 means none selected and keeps the old 50, while the typed
        // resolution 200 is still taken.
        QTest::newRow("no quality selected") << true << -1 << "200" << 50 << 200 << false;
        // With the group unticked neither quality nor resolution changes, yet
        // bEmbedImageIntoOutput is still written from its box.
        QTest::newRow("not enforced: embed still follows its box") << false << 80 << "150" << 50 << 300 << true;
    }

    void formattingImageGroup()
    {
        QFETCH(bool, enforce);
        QFETCH(int, qualityIndex);
        QFETCH(QString, resolution);
        QFETCH(int, quality);
        QFETCH(int, maxResolution);
        QFETCH(bool, embed);
        MainFormState form;
        form.lImageComparessionQuality = 50;
        form.lImageMaxResolution = 300;
        // Loading first means the members of v not set below carry the form's own values into
        // Apply.
        FormattingValues v = LoadFormatting(form);
        v.bOverrideImageSettings = enforce;
        v.qualityIndex = qualityIndex;
        v.resolutionText = resolution;
        v.bEmbedImageIntoOutput = embed;
        ApplyFormatting(v, form);
        QCOMPARE(form.bOverrideImageSettings, enforce);
        QCOMPARE(form.lImageComparessionQuality, quality);
        QCOMPARE(form.lImageMaxResolution, maxResolution);
        QCOMPARE(form.bEmbedImageIntoOutput, embed);
    }

    void formattingStoredQualityOutsideList()
    {
        MainFormState form;
        form.lImageComparessionQuality = 150;
        // A stored quality of 150 matches no entry and loads as index -1; a stored 100 loads as
        // index 100, so the test expects the index to equal the quality when it is listed.
        QCOMPARE(LoadFormatting(form).qualityIndex, -1);
        form.lImageComparessionQuality = 100;
        QCOMPARE(LoadFormatting(form).qualityIndex, 100);
    }

    // ---- Page setup ----

    void unitTexts_data()
    {
        // Each row gives the unit, a stored width in twips and the text it should be shown as.
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("twips");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("back");   // the text typed, in twips
        // 8.50 inches at 1440 twips per inch is exactly 12240, so the round trip loses nothing.
        QTest::newRow("letter width in inches") << 1 << 12240 << "8.50" << 12240;
        // 11906 twips shows as 21.00 cm, but 21.00 typed reads back as 21 × 567 = 11907, one twip
        // more.
        QTest::newRow("A4 width in centimetres") << 2 << 11906 << "21.00" << 11907;
        QTest::newRow("an inch margin") << 1 << 1440 << "1.00" << 1440;
        QTest::newRow("a centimetre") << 2 << 567 << "1.00" << 567;
        // 480 twips shows as 0.33; typed, 0.33 × 1440 = 475.2 rounds to 475.
        QTest::newRow("a third of an inch") << 1 << 480 << "0.33" << 475;
        QTest::newRow("zero") << 1 << 0 << "0.00" << 0;
    }

    void unitTexts()
    {
        QFETCH(int, unit);
        QFETCH(int, twips);
        QFETCH(QString, text);
        QFETCH(int, back);
        glnMeasurement = unit;
        MainFormState form;
        form.lVyxPageWidth = twips;
        const PageSetupValues v = LoadPageSetup(form);
        QCOMPARE(v.width.text, text);
        // Shown and left alone it is what it was; typed, the text.
        QCOMPARE(LengthTwips(v.width), std::optional<int>(twips));
        QCOMPARE(LengthTwips(PageLength(text)), std::optional<int>(back));
    }

    void pageLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("twips");
        QTest::newRow("empty is 0") << "" << true << 0;
        // Read in inches, the unit init sets: 0.5004 × 1440 = 720.576, which rounds up to 721
        // rather than truncating to 720.
        QTest::newRow("rounded") << "0.5004" << true << 721;
        QTest::newRow("not a number") << "abc" << false << 0;
        QTest::newRow("negative") << "-1" << false << 0;
        // Two million inches is 2.88 billion twips, past the largest 32-bit int, so the text is
        // rejected rather than wrapped.
        QTest::newRow("beyond 32 bits") << "2000000" << false << 0;
    }

    void pageLengths()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(int, twips);
        // PageLengthTwips returns an empty optional for any text it can't read; empty text counts
        // as a readable zero.
        const std::optional<int> length = PageLengthTwips(text);
        QCOMPARE(length.has_value(), readable);
        if (readable)
            QCOMPARE(*length, twips);
    }

    void paperDetection_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("paper");
        // The rows expect indices 0 to 4 for A4, A5, B5, Letter and Legal, either way round, and
        // kUserDefinedPaper for anything else.
        QTest::newRow("A4 in centimetres") << 2 << "21.00" << "29.70" << 0;
        QTest::newRow("A4 landscape") << 2 << "29.70" << "21.00" << 0;
        // 8.27 × 1440 rounds to 11909 against A4's 11906, and 11.69 × 1440 rounds to 16834 against
        // 16840, differences of 3 and 6 twips.
        QTest::newRow("A4 within 9 twips") << 1 << "8.27" << "11.69" << 0;
        QTest::newRow("A5") << 2 << "14.85" << "21.00" << 1;
        QTest::newRow("B5") << 2 << "17.60" << "25.00" << 2;
        QTest::newRow("Letter") << 1 << "8.50" << "11.00" << 3;
        QTest::newRow("Letter landscape") << 1 << "11.00" << "8.50" << 3;
        QTest::newRow("Legal") << 1 << "8.50" << "14.00" << 4;
        // 8.507 × 1440 = 12250.08 rounds to 12250, 10 twips wider than Letter's 12240, one twip
        // past the tolerance.
        QTest::newRow("10 twips off Letter") << 1 << "8.507" << "11.00" << kUserDefinedPaper;
        QTest::newRow("user defined") << 1 << "5.00" << "7.00" << kUserDefinedPaper;
        // An unreadable side gives user defined rather than an error.
        QTest::newRow("not a number") << 1 << "abc" << "11.00" << kUserDefinedPaper;
    }

    void paperDetection()
    {
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, paper);
        glnMeasurement = unit;
        QCOMPARE(DetectPaperSize(width, height), paper);
    }

    void orientation_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("newWidth");
        QTest::addColumn<QString>("newHeight");
        QTest::newRow("portrait to landscape") << "8.50" << "11.00" << true << "11.00" << "8.50";
        QTest::newRow("already landscape") << "11.00" << "8.50" << true << "11.00" << "8.50";
        QTest::newRow("landscape to portrait") << "11.00" << "8.50" << false << "8.50" << "11.00";
        QTest::newRow("already portrait") << "8.50" << "11.00" << false << "8.50" << "11.00";
        // With the height unreadable the two texts are still swapped, so an unreadable side
        // doesn't block the turn.
        QTest::newRow("height not a number: swapped") << "8.50" << "abc" << false << "abc" << "8.50";
    }

    void orientation()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(bool, landscape);
        // Built from text alone, so these lengths hold no twips.
        PageLength w(width), h(height);
        // Works on both lengths in place, swapping them whole.
        UpdateForPortraitLandscape(w, h, landscape);
        QTEST(w.text, "newWidth");
        QTEST(h.text, "newHeight");
    }

    void pageValidity_data()
    {
        QTest::addColumn<QStringList>("lengths");   // left, top, right, bottom, width, height
        QTest::addColumn<bool>("valid");
        // All rows are read in inches, the unit init sets.
        QTest::newRow("letter with inch margins") << QStringList{"1", "1", "1", "1", "8.5", "11"} << true;
        QTest::newRow("empty margins are 0") << QStringList{"", "", "", "", "8.5", "11"} << true;
        // 4 + 4.5 = 8.5 inches equals the width; the margins must leave some page, so the row
        // fails.
        QTest::newRow("left plus right reach the width") << QStringList{"4", "1", "4.5", "1", "8.5", "11"} << false;
        // 4.25 + 4.24 = 8.49 inches, 12226 twips against 12240, still inside.
        QTest::newRow("left plus right just inside the width") << QStringList{"4.25", "1", "4.24", "1", "8.5", "11"} << true;
        QTest::newRow("top plus bottom reach the height") << QStringList{"1", "6", "1", "5", "8.5", "11"} << false;
        // A zero or empty width or height fails, unlike an empty margin, which counts as zero.
        QTest::newRow("zero width") << QStringList{"0", "0", "0", "0", "0", "11"} << false;
        QTest::newRow("empty height") << QStringList{"0", "0", "0", "0", "8.5", ""} << false;
        // One negative or unreadable length fails the whole page.
        QTest::newRow("negative margin") << QStringList{"-1", "1", "1", "1", "8.5", "11"} << false;
        QTest::newRow("not a number") << QStringList{"1", "x", "1", "1", "8.5", "11"} << false;
    }

    void pageValidity()
    {
        QFETCH(QStringList, lengths);
        QFETCH(bool, valid);
        PageSetupValues v;
        // Assigning a QString builds a PageLength from its text alone, the same as typing it.
        v.left = lengths[0];
        v.top = lengths[1];
        v.right = lengths[2];
        v.bottom = lengths[3];
        v.width = lengths[4];
        v.height = lengths[5];
        QCOMPARE(PageSetupIsValid(v), valid);
    }

    void pageApply()
    {
        // Everything typed below is read in centimetres.
        glnMeasurement = 2;
        MainFormState form;
        form.lVyxPageMarginT = 777;
        form.lVyxStyleSheetOption = 2;
        PageSetupValues v = LoadPageSetup(form);
        v.width = QStringLiteral("21.00");
        v.height = QStringLiteral("29.70");
        v.left = QString();                    // empty: 0
        v.top = QStringLiteral("abc");         // unreadable: old value
        v.right = QStringLiteral("-2");        // negative: old value
        v.lVyxStyleSheetOption = -1;           // none selected: old option
        v.sVyxStyleSheetFile = QStringLiteral("/tmp/a.css");
        v.bVyxPortrait = false;
        ApplyPageSetup(v, form);
        // 21.00 cm reads as 21 × 567 = 11907 twips and 29.70 cm as 16839.9, rounded to 16840.
        QCOMPARE(form.lVyxPageWidth, 11907);
        QCOMPARE(form.lVyxPageHeight, 16840);
        QCOMPARE(form.lVyxPageMarginL, 0);
        QCOMPARE(form.lVyxPageMarginT, 777);
        // The right margin falls back to its old value, 1440 for a fresh form as this test
        // expects.
        QCOMPARE(form.lVyxPageMarginR, 1440);
        QCOMPARE(form.lVyxStyleSheetOption, 2);
        // The file path is written as typed even though the option is kept.
        QCOMPARE(form.sVyxStyleSheetFile, QStringLiteral("/tmp/a.css"));
        QVERIFY(!form.bVyxPortrait);
    }

    // Legal landscape in centimetres (35.56 x 21.59, which read back as
    // 20163 x 12242 twips), one margin typed: the lengths not edited keep
    // their twips through Apply, in either unit, also after the paper was
    // turned; what was typed is read in the unit.
    void pageLengthsNotEditedKeepTheirTwips_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("leftTwips");
        // 3.00 cm is 3 × 567 = 1701 twips and 1.25 inches is 1.25 × 1440 = 1800.
        QTest::newRow("centimetres") << 2 << "3.00" << 1701;
        QTest::newRow("inches") << 1 << "1.25" << 1800;
    }

    void pageLengthsNotEditedKeepTheirTwips()
    {
        QFETCH(int, unit);
        QFETCH(QString, left);
        QFETCH(int, leftTwips);
        glnMeasurement = unit;
        MainFormState form;
        // 20160 × 12240 twips is 14 × 8.5 inches.
        form.lVyxPageWidth = 20160;
        form.lVyxPageHeight = 12240;
        form.lVyxPageMarginT = 1000;   // 1.76 cm, 0.69 inch
        form.bVyxPortrait = false;
        PageSetupValues v = LoadPageSetup(form);
        // Detected from the loaded lengths, which still hold their twips.
        QCOMPARE(DetectPaperSize(v.width, v.height), 4);   // Legal
        // Turning to portrait and back swaps the lengths twice; they must keep their twips through
        // both swaps.
        UpdateForPortraitLandscape(v.width, v.height, false);
        UpdateForPortraitLandscape(v.width, v.height, true);
        v.left = left;
        QVERIFY(PageSetupIsValid(v));
        ApplyPageSetup(v, form);
        // Width, height and the top margin come back exactly even though their centimetre texts
        // would read as 20163, 12242 and 998.
        QCOMPARE(form.lVyxPageWidth, 20160);
        QCOMPARE(form.lVyxPageHeight, 12240);
        QCOMPARE(form.lVyxPageMarginT, 1000);
        QCOMPARE(form.lVyxPageMarginL, leftTwips);
        // A length typed, with no twips it was shown from, is its text read.
        v.width = PageLength(v.width.text);
        ApplyPageSetup(v, form);
        // In centimetres 35.56 × 567 = 20162.52 rounds to 20163; in inches 14.00 × 1440 gives back
        // 20160.
        QCOMPARE(form.lVyxPageWidth, unit == 2 ? 20163 : 20160);
    }

    // ---- PDF security ----

    void permissionBits_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("printing");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("copying");
        QTest::newRow("85: high resolution, comments, both boxes") << 85 << 2 << 3 << true << true;
        QTest::newRow("41: any change but extraction") << 41 << 0 << 4 << false << false;
        QTest::newRow("8: pages") << 8 << 0 << 1 << false << false;
        QTest::newRow("2: form fields") << 2 << 0 << 2 << false << false;
        QTest::newRow("0: nothing") << 0 << 0 << 0 << false << false;
        QTest::newRow("128: low resolution") << 128 << 1 << 0 << false << false;
        // 212 holds the low-resolution bit 128 as well as everything 84 holds, and loads as
        // high-resolution printing.
        QTest::newRow("212: high, copying, screen readers") << 212 << 2 << 0 << true << true;
    }

    void permissionBits()
    {
        QFETCH(int, bits);
        PdfSecurityValues v;
        // Fills the printing and change choices and both boxes of v from one stored value.
        PermissionsToChoices(bits, v);
        QTEST(v.printing, "printing");
        QTEST(v.changes, "changes");
        QTEST(v.bAllowContentAccessibility, "accessibility");
        QTEST(v.bAllowExtractContents, "copying");
        // Back to bits; a stored 212 carries both printing bits, and only
        // the high-resolution one comes back.
        QCOMPARE(PermissionBits(v), bits == 212 ? 84 : bits);
    }

    void pdfChecks_data()
    {
        QTest::addColumn<bool>("userOn");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("masterOn");
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("check");
        // Rows give each box and its text and the expected result of CheckPdfSecurity, compared as
        // ints.
        QTest::newRow("nothing ticked") << false << "" << false << "" << int(PdfSecurityCheck::Ok);
        // With both boxes ticked and both passwords empty, the permissions password is reported
        // before the open one.
        QTest::newRow("permissions password empty")
            << true << "" << true << "" << int(PdfSecurityCheck::NoPermissionsPassword);
        QTest::newRow("open password empty") << true << "" << true << "m" << int(PdfSecurityCheck::NoOpenPassword);
        QTest::newRow("same passwords") << true << "pw" << true << "pw" << int(PdfSecurityCheck::SamePasswords);
        // The two passwords are compared case-sensitively.
        QTest::newRow("letter case differs") << true << "pw" << true << "PW" << int(PdfSecurityCheck::Ok);
        QTest::newRow("open only") << true << "pw" << false << "" << int(PdfSecurityCheck::Ok);
        // Readers take 127 bytes of UTF-8 of a password.
        const QString accents63 = QString(63, QChar(0xE9));
        QTest::newRow("open password of 127 bytes") << true << accents63 + u'a' << false << "" << int(PdfSecurityCheck::Ok);
        QTest::newRow("open password of 128 bytes")
            << true << accents63 + QChar(0xE9) << false << "" << int(PdfSecurityCheck::OpenPasswordTooLong);
        // ASCII takes one byte per character, so 127 letters pass and 130 fail.
        QTest::newRow("permissions password of 127 bytes") << true << "pw" << true << QString(127, u'm') << int(PdfSecurityCheck::Ok);
        QTest::newRow("permissions password of 130 bytes")
            << true << "pw" << true << QString(130, u'm') << int(PdfSecurityCheck::PermissionsPasswordTooLong);
        // Equal passwords of 130 bytes report SamePasswords, so that check runs before the length
        // checks.
        QTest::newRow("empty and equal come first")
            << true << QString(130, u'm') << true << QString(130, u'm') << int(PdfSecurityCheck::SamePasswords);
        // Passwords left in unticked boxes are not checked at all.
        QTest::newRow("an unticked box holds no password") << false << QString(130, u'o') << false << QString(130, u'm')
                                                           << int(PdfSecurityCheck::Ok);
    }

    void pdfChecks()
    {
        QFETCH(bool, userOn);
        QFETCH(QString, user);
        QFETCH(bool, masterOn);
        QFETCH(QString, master);
        QFETCH(int, check);
        PdfSecurityValues v;
        v.bUserPassword = userOn;
        v.sUserPassword = user;
        v.bMasterPassword = masterOn;
        v.sMasterPassword = master;
        QCOMPARE(int(CheckPdfSecurity(v)), check);
    }

    void pdfLoadAndApply()
    {
        MainFormState form;
        // Only the permissions password is set, so loading ticks that box and leaves the
        // open-password box unticked.
        form.sVyxPDFMasterPassword = QStringLiteral("owner");
        form.lDocAccessPermissions = 85;
        PdfSecurityValues v = LoadPdfSecurity(form);
        QVERIFY(!v.bUserPassword && v.bMasterPassword);
        v.bMasterPassword = false;   // an unticked box holds no password
        v.changes = 4;
        v.printing = 0;
        v.bAllowContentAccessibility = v.bAllowExtractContents = false;
        ApplyPdfSecurity(v, form);
        QCOMPARE(form.sVyxPDFMasterPassword, QString());
        // 41 is the value permissionBits expects for changes 4, no printing and both boxes clear.
        QCOMPARE(form.lDocAccessPermissions, 41);
    }

    // ---- PDF to image ----

    void imageOptions_data()
    {
        // The option string is fields joined by "^"; the rows give the text loaded, the fields
        // expected and the text rebuilt.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("append");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("out");
        // The loaded text ends with an extra "^" that the rebuilt string drops.
        QTest::newRow("the editor's defaults") << "*^0^FALSE^75^100^0^0^0^^" << "*" << 0 << false << 75 << "100" << 0
                                               << "*^0^FALSE^75^100^0^0^0^";
        QTest::newRow("every field") << "1-3^4^TRUE^90^300^800^600^1^" << "1-3" << 4 << true << 90 << "300" << 1
                                     << "1-3^4^TRUE^90^300^800^600^1^";
        // A string with no "^" has no options and loads as the defaults.
        QTest::newRow("no options: defaults") << "1" << "*" << 0 << false << 75 << "100" << 0
                                              << "*^0^FALSE^75^100^0^0^0^";
        // A quality of 0, or a compression of 7 in the next row, rejects the whole string, not
        // just that field, so every field falls back to its default.
        QTest::newRow("quality 0: defaults") << "5^1^FALSE^0^200^0^0^0^" << "*" << 0 << false << 75 << "100" << 0
                                             << "*^0^FALSE^75^100^0^0^0^";
        QTest::newRow("unknown compression: defaults") << "5^7^FALSE^80^200^0^0^0^" << "*" << 0 << false << 75 << "100"
                                                       << 0 << "*^0^FALSE^75^100^0^0^0^";
    }

    void imageOptions()
    {
        QFETCH(QString, in);
        const ImageOptionsValues v = LoadImageOptions(in);
        QTEST(v.pages, "pages");
        QTEST(v.compression, "compression");
        QTEST(v.append, "append");
        QTEST(v.quality, "quality");
        QTEST(v.resolution, "resolution");
        QTEST(v.layout, "layout");
        QTEST(BuildImageOptions(v), "out");
    }

    void imageOptionsTyped_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("out");
        // Loaded from "*^0^FALSE^75^150^640^0^0^".
        QTest::newRow("\"^\" removed from the pages") << "1^3" << "150" << "640" << "13^0^FALSE^75^150^640^0^0^";
        // An unreadable, empty, negative or over-32-bit number keeps the loaded value, 150 for the
        // resolution and 640 for the width, the sixth field.
        QTest::newRow("resolution not a number keeps the old") << "*" << "high" << "640" << "*^0^FALSE^75^150^640^0^0^";
        QTest::newRow("empty width keeps the old") << "*" << "150" << "" << "*^0^FALSE^75^150^640^0^0^";
        QTest::newRow("beyond 32 bits keeps the old") << "*" << "99999999999" << "-3" << "*^0^FALSE^75^150^640^0^0^";
        QTest::newRow("typed values") << "2" << "72" << "100" << "2^0^FALSE^75^72^100^0^0^";
    }

    void imageOptionsTyped()
    {
        QFETCH(QString, pages);
        QFETCH(QString, resolution);
        QFETCH(QString, width);
        // "The old" in the row names refers to the values loaded here.
        ImageOptionsValues v = LoadImageOptions(QStringLiteral("*^0^FALSE^75^150^640^0^0^"));
        v.pages = pages;
        v.resolution = resolution;
        v.width = width;
        QTEST(BuildImageOptions(v), "out");
    }

    void sameImageOptions()
    {
        // Strings compare by the values they load to, so a trailing "^", or a bare "1" that falls
        // back to the defaults, counts as the same.
        QVERIFY(SameImageOptions(QStringLiteral("*^0^FALSE^75^100^0^0^0^^"), QStringLiteral("*^0^FALSE^75^100^0^0^0^")));
        QVERIFY(SameImageOptions(QStringLiteral("1"), QStringLiteral("*^0^FALSE^75^100^0^0^0^")));
        // A different compression, or a quality one higher, makes them differ.
        QVERIFY(!SameImageOptions(QStringLiteral("*^0^FALSE^75^100^0^0^0^^"), QStringLiteral("*^1^FALSE^75^100^0^0^0^")));
        QVERIFY(!SameImageOptions(QStringLiteral("*^0^FALSE^75^100^0^0^0^^"), QStringLiteral("*^0^FALSE^76^100^0^0^0^")));
    }

    // ---- Search and replace ----

    void searchOptions()
    {
        MainFormState form;
        // Loaded from a fresh form, so only the two fields edited below differ from the form's
        // defaults.
        SearchOptionsValues v = LoadSearchOptions(form);
        v.bRXHDMultiLine = true;
        v.sRXHDReportFileName = QStringLiteral("/tmp/r.tsv");
        ApplySearchOptions(v, form);
        QVERIFY(form.bRXHDMultiLine);
        QCOMPARE(form.sRXHDReportFileName, QStringLiteral("/tmp/r.tsv"));
        // Loading after Apply must give back equal values, which needs SearchOptionsValues to
        // compare with ==.
        QCOMPARE(LoadSearchOptions(form), v);
        // The test expects types 1, 2 and 6 to offer every option and types 4, 5, 9 and 13 not to.
        for (int type : {1, 2, 6})
            QVERIFY(SearchTypeHasAllOptions(type));
        for (int type : {4, 5, 9, 13})
            QVERIFY(!SearchTypeHasAllOptions(type));
    }
};

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestOptionValues)
#include "test_option_values.moc"
