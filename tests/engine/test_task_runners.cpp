// Task blocks over a temporary tree of input files, with the item runners
// replaced by fakes that record what each item was given.
#include "EngineHarness.h"
#include "../special/SpecialTestSupport.h"
#include "TestUtil.h"

#include "engine/ConversionItem.h"
#include "core/FileTypes.h"
#include "engine/LogRows.h"
#include "engine/TaskRunners.h"
#include "jobs/OverrideSettingsCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// One call of a faked item runner, copied from the item at the moment it ran, so tests can check
// what each file was given after the block has finished.
struct ItemCall
{
    QString input;
    QString output;
    QString subFolder;
    int targetType = 0;
    QString options;
    // Text of the run-state status panel when the item was called, which lets a test check the
    // progress shown before a given file.
    QString progress;
};

// A temporary tree; "@" in a path stands for its root.
class Tree
{
public:
    // Every '@' is replaced with the temporary root, e.g. "@/in/a.pdf" becomes "<root>/in/a.pdf".
    // The path is taken by value, so the caller's string is not changed.
    QString at(QString path) const { return path.replace(u'@', m_dir.path()); }
    // Writes each file with the content "data". A failed write is recorded as a test failure and
    // QVERIFY returns from this helper at once.
    void files(const QStringList& paths) const
    {
        for (const QString& p : paths) {
            const QString full = at(p);
            // The parent folders are made first so nested paths such as "@/in/s1/s2/c.pdf" can be
            // written.
            QDir().mkpath(QFileInfo(full).path());
            QVERIFY(testutil::writeFile(full, "data"));
        }
    }
    // Maps each path through the string overload and keeps the order, so an expected list compares
    // element by element with the recorded calls.
    QStringList at(const QStringList& paths) const
    {
        QStringList out;
        for (const QString& p : paths)
            out << at(p);
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// Records every item; a behaviour keyed by the input's file name answers.
class FakeItems
{
public:
    // One recording lambda is installed as both the conversion runner and the special-process
    // runner, so every item of either kind is recorded the same way. The lambda captures this, so
    // the object must stay where it is while the engine runs items.
    explicit FakeItems(EngineHarness& h) : m_h(h)
    {
        const auto record = [this](clsConversionOptions& item) {
            // The call is recorded before its behaviour runs, so an item that throws or fails is
            // still counted; errorRaisedInAnItemBecomesItsResult relies on this to expect three
            // calls.
            calls << ItemCall{item.sOriginalFile, item.sTargetFile, item.sSubFolder, item.lTargetFileType,
                              item.sExtraParams, m_h.panels[statuspanel::RunState]};
            // Only the file name is the key, not the folder, so "b.pdf" answers wherever it lies.
            // A name with no behaviour gives an empty std::function, and the item then returns 0
            // as a success.
            const auto behaviour = behaviours.value(QFileInfo(item.sOriginalFile).fileName());
            return behaviour ? behaviour(item) : 0;
        };
        h.engine.performConversionItem = record;
        h.engine.performSpecialProcessItem = record;
    }

    // Inputs in the order the items were called.
    QStringList inputs() const
    {
        QStringList out;
        for (const ItemCall& c : calls)
            out << c.input;
        return out;
    }
    // Outputs in the order the items were called, including those of items that failed.
    QStringList outputs() const
    {
        QStringList out;
        for (const ItemCall& c : calls)
            out << c.output;
        return out;
    }

    QList<ItemCall> calls;
    // Per-file answers keyed by the input's file name. Tests add them before the block runs and
    // may clear them between runs.
    QMap<QString, std::function<int(clsConversionOptions&)>> behaviours;

private:
    // Read at each call to take the status panel text.
    EngineHarness& m_h;
};

// Acts as an item runner that failed: it fills the item's error code and message and returns the
// same code, so the block sees both.
int fail(clsConversionOptions& item, int code, const QString& message)
{
    item.lErr = code;
    item.sErr = message;
    return code;
}

// A "C" (convert) task from PDF input, by default to PNG with sub-folders taken. sExtraParams is a
// fixed option string that outputPaths expects to reach every item unchanged.
clsConversionOptions conversionTask(const QString& input, const QString& output, int outputType = filetype::Png,
                                    bool subFolders = true)
{
    clsConversionOptions task;
    task.sActionToDo = QStringLiteral("C");
    task.sOriginalFile = input;
    task.lOriginalFileType = filetype::Pdf;
    task.sTargetFile = output;
    task.lTargetFileType = outputType;
    task.bDoSubFolders = subFolders;
    task.sExtraParams = QStringLiteral("1-2^0^FALSE^75^100^0^0^0^");
    return task;
}

// The process number is passed as it stands to the shared special-test helper.
clsConversionOptions specialTask(int process, const QString& input, const QString& output)
{
    return specialtest::specialItem(process, input, output);
}

// Three PDFs at depths zero, one and two under "in", plus a text file that any "*.pdf" mask must
// pass over.
const QStringList kTreeFiles{"@/in/a.pdf", "@/in/s1/b.pdf", "@/in/s1/s2/c.pdf", "@/in/s1/skip.txt"};

// A tree of input files and a running engine whose items are faked.
struct BlockRig
{
    // Writes the given files, then sets the form's running flag; pauseStoresTheFirstUnfinishedFile
    // clears that flag from inside an item to pause a block.
    explicit BlockRig(const QStringList& files = {})
    {
        tree.files(files);
        h.form.bRunning = true;
    }
    Tree tree;
    EngineHarness h;
    // Members are built in declaration order, so h already exists when items installs its fakes
    // into h.engine.
    FakeItems items{h};
};

} // namespace

class TestTaskRunners : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so no test inherits command-line mode from the one before
    // it.
    void init() { G_bCommandLineMode = false; }

    void outputPaths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("subFolderTexts");

        // Each PDF keeps its folder relative to "in" under "out", and the sub-folder text is that
        // relative path with a trailing slash, e.g. "s1/s2/" for c.pdf; skip.txt fails the mask.
        QTest::newRow("sub-folders mirrored")
            << "@/in/*.pdf" << true << "@/out/*.png" << filetype::Png << false
            << QStringList{"@/out/a.png", "@/out/s1/b.png", "@/out/s1/s2/c.png"} << QStringList{"", "s1/", "s1/s2/"};
        QTest::newRow("without sub-folders")
            << "@/in/*.pdf" << false << "@/out/*.png" << filetype::Png << false << QStringList{"@/out/a.png"}
            << QStringList{""};
        // The text before the star is kept ahead of each input's base name, e.g. a.pdf gives
        // "pre_a.png".
        QTest::newRow("text before the star starts every name")
            << "@/in/*.pdf" << true << "@/out/pre_*.png" << filetype::Png << false
            << QStringList{"@/out/pre_a.png", "@/out/s1/pre_b.png", "@/out/s1/s2/pre_c.png"}
            << QStringList{"", "s1/", "s1/s2/"};
        // The dot in "out.v2" is part of a folder, so the name has no extension and the JPEG type
        // supplies "jpg".
        QTest::newRow("no extension in the name: the output type's")
            << "@/in/*.pdf" << false << "@/out.v2/*" << filetype::Jpeg << false << QStringList{"@/out.v2/a.jpg"}
            << QStringList{""};
        QTest::newRow("the name's extension wins over the type's")
            << "@/in/*.pdf" << false << "@/out/*.jpeg" << filetype::Jpeg << false << QStringList{"@/out/a.jpeg"}
            << QStringList{""};
        QTest::newRow("beside each input")
            << "@/in/*.pdf" << true << "@/in/*.tif" << filetype::Tiff << true
            << QStringList{"@/in/a.tif", "@/in/s1/b.tif", "@/in/s1/s2/c.tif"} << QStringList{"", "s1/", "s1/s2/"};
        // "*.PDF" still matches b.pdf. Sub-folders are off, so only s1's own files are taken and
        // c.pdf in s2 is not.
        QTest::newRow("mask letter case ignored")
            << "@/in/s1/*.PDF" << false << "@/out/*.png" << filetype::Png << false << QStringList{"@/out/b.png"}
            << QStringList{""};
    }

    void outputPaths()
    {
        QFETCH(QString, input);
        QFETCH(bool, subFolders);
        QFETCH(QString, output);
        QFETCH(int, outputType);
        QFETCH(bool, beside);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, subFolderTexts);
        BlockRig rig(kTreeFiles);
        // References into rig, which lives until the end of the test.
        auto& [tree, h, items] = rig;
        clsConversionOptions task = conversionTask(tree.at(input), tree.at(output), outputType, subFolders);
        task.bSaveInOriginalFolder = beside;

        // 0 is the block's result when no item failed.
        QCOMPARE(PerformBlock(h.engine, 1, task), 0);

        // The order is checked too: items run folder by folder, as the expected lists are written.
        QCOMPARE(items.outputs(), tree.at(expected));
        QStringList subs;
        for (const ItemCall& c : items.calls) {
            subs << c.subFolder;
            QCOMPARE(c.targetType, outputType);
            QCOMPARE(c.options, task.sExtraParams);
            // Every output's folder is there before its item runs.
            QVERIFY2(QFileInfo(c.output).dir().exists(), qPrintable(c.output));
        }
        QCOMPARE(subs, subFolderTexts);
        // With outputs beside their inputs, nothing at all is made under "@/out".
        if (beside)
            QVERIFY(!QFileInfo::exists(tree.at("@/out")));
        // A block in which every item succeeds adds no log row.
        QCOMPARE(h.logRows(), 0);
    }

    void failedItemsAreLoggedAndTheTaskGoesOn()
    {
        QStringList files;
        for (int k = 1; k <= 10; ++k)
            files << QStringLiteral("@/in/f%1.pdf").arg(k, 2, 10, QChar(u'0'));
        BlockRig rig(files);
        auto& [tree, h, items] = rig;
        // Three of ten items fail. The block's result is that of the last failure, f09's -14, not
        // the first one.
        items.behaviours["f02.pdf"] = [](clsConversionOptions& i) { return fail(i, -13, "save failed"); };
        items.behaviours["f05.pdf"] = [](clsConversionOptions& i) { return fail(i, -10, "open failed"); };
        items.behaviours["f09.pdf"] = [](clsConversionOptions& i) { return fail(i, -14, "image failed"); };
        // A matching task row is added to the harness; log rows are then checked against it, with
        // the flags "R" given here.
        h.addTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"), "C", QString(), "8", "R");
        clsConversionOptions task = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));

        QCOMPARE(PerformBlock(h.engine, 1, task), -14);

        // All ten items run, because no failure ends the task early.
        QCOMPARE(items.calls.size(), 10);
        QCOMPARE(task.lErr, -14);
        // The reason names the input it failed on, as the window shows it.
        QCOMPARE(task.sErr, QStringLiteral("image failed - ") + tree.at("@/in/f09.pdf"));
        // One log row per failed item in file order: row 1 is f02, row 2 f05 and row 3 f09.
        QCOMPARE(h.logRows(), 3);
        const FlexGrid& log = h.form.fgLog;
        QCOMPARE(log.TextMatrix(2, todocol::Input), tree.at("@/in/f05.pdf"));
        QCOMPARE(log.TextMatrix(2, todocol::Output), tree.at("@/out/f05.png"));
        QCOMPARE(log.TextMatrix(2, todocol::Number), QStringLiteral("1"));
        QCOMPARE(log.TextMatrix(2, todocol::Flags), QStringLiteral("R"));
        QCOMPARE(log.TextMatrix(2, todocol::OutputTypeName), QStringLiteral("png"));
        QCOMPARE(log.TextMatrix(2, todocol::Status), QStringLiteral("open failed - ") + tree.at("@/in/f05.pdf"));
        QCOMPARE(log.TextMatrix(2, todocol::Pass), QStringLiteral("-"));
        // Progress before the third file of ten.
        QCOMPARE(items.calls[2].progress, QStringLiteral(" 30.0 Percent Complete "));
    }

    // An item that returns the stop code is logged and ends its task at
    // once; an item that fails otherwise fails alone and the task goes on.
    void theStopCodeEndsTheTask_data()
    {
        QTest::addColumn<int>("code");
        // The number of items expected to run out of three.
        QTest::addColumn<int>("items");
        // With the stop code on b.pdf, only a and b run.
        QTest::newRow("the stop code") << kStopCode << 2;
        // Any other failure on b.pdf still lets c.pdf run.
        QTest::newRow("another failure") << -2 << 3;
    }

    void theStopCodeEndsTheTask()
    {
        QFETCH(int, code);
        QFETCH(int, items);
        BlockRig rig({"@/in/a.pdf", "@/in/b.pdf", "@/in/c.pdf"});
        auto& [tree, h, fakes] = rig;
        fakes.behaviours["b.pdf"] = [code](clsConversionOptions& i) { return fail(i, code, "FILE_RENAME_ERROR"); };
        clsConversionOptions task = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));

        // In both rows the block returns the item's code, and only b.pdf gets a log row.
        QCOMPARE(PerformBlock(h.engine, 1, task), code);
        QCOMPARE(fakes.calls.size(), items);
        QCOMPARE(h.logRows(), 1);
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Input), tree.at("@/in/b.pdf"));
        QCOMPARE(task.lErr, code);
        QCOMPARE(task.sErr, QStringLiteral("FILE_RENAME_ERROR - ") + tree.at("@/in/b.pdf"));
        // A stop code ends the walk, not a Pause: the task is not resumed.
        QCOMPARE(h.engine.lResumeFileIndex, 0);
    }

    // Two blocks run on one harness and log rows add up across them, so a count of 1 after the
    // second block shows the first added none.
    void inputsThatCannotBeListedOrMatchNothing()
    {
        BlockRig rig({"@/in/a.txt"});
        auto& [tree, h, items] = rig;
        clsConversionOptions none = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));
        // A mask that matches no file is not a failure: the result is 0 and nothing is logged.
        QCOMPARE(PerformBlock(h.engine, 1, none), 0);
        QCOMPARE(h.logRows(), 0);

        clsConversionOptions missing = conversionTask(tree.at("@/gone/*.pdf"), tree.at("@/out/*.png"));
        // A folder that cannot be listed gives kListingFailed and one row with a non-empty status.
        QCOMPARE(PerformBlock(h.engine, 2, missing), kListingFailed);
        QCOMPARE(h.logRows(), 1);
        QVERIFY(!h.form.fgLog.TextMatrix(1, todocol::Status).isEmpty());
        QVERIFY(items.calls.isEmpty());
    }

    // A task row whose "Do" names nothing (a hand-edited job) ran nothing:
    // it fails with the reason rather than pass.
    void taskWithoutAnActionFails()
    {
        BlockRig rig({"@/in/a.pdf"});
        auto& [tree, h, items] = rig;
        clsConversionOptions task = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));
        // Any action other than "C" or "S" is refused before a single file is listed or run.
        task.sActionToDo = QStringLiteral("x");
        QCOMPARE(PerformBlock(h.engine, 1, task), kNoTaskAction);
        QVERIFY(items.calls.isEmpty());
        QCOMPARE(h.logRows(), 1);
        // The reason ends with " - " and the task's input as written, mask and all.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status),
                 QStringLiteral("The task does not say what to do: its 'Do' is neither C (convert) nor S (special "
                                "process): 'x' - ")
                     + tree.at("@/in/*.pdf"));
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Pass), QStringLiteral("-"));
    }

    // A job's task meets the settings of the run, which no validation of
    // the task saw: settings that would give blank pages or a PDF no
    // reader opens fail the task with the reason, and nothing is written.
    void overrideSettingsThatGiveUnusableOutputsFailTheTask_data()
    {
        // page picks which override is set up: the page margins when true, the PDF password when
        // false.
        QTest::addColumn<bool>("page");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<QString>("reasonStart");
        // 6200 on each side is more than the page leaves, so the reason begins with the left and
        // right margins.
        QTest::newRow("margins that leave no room") << true << int(filetype::Png)
                                                    << "Page Setup: the left and right margins (lVyxPageMarginL 6200";
        QTest::newRow("a password readers cut") << false << int(filetype::Pdf)
                                                << "PDF Document Open Password: 130 bytes (UTF-8) are too long";
    }

    void overrideSettingsThatGiveUnusableOutputsFailTheTask()
    {
        QFETCH(bool, page);
        QFETCH(int, outputType);
        QFETCH(QString, reasonStart);
        BlockRig rig({"@/in/a.doc", "@/in/b.doc"});
        auto& [tree, h, items] = rig;
        if (page) {
            h.form.bOverridePageSettings = true;
            h.form.lVyxPageMarginL = h.form.lVyxPageMarginR = 6200;
        } else {
            h.form.bOverridePDFSettings = true;
            // 130 ASCII characters are 130 bytes in UTF-8.
            h.form.sVyxPDFUserPassword = QString(130, u'x');
        }
        // The ".x" output extension plays no part, because the task fails before any item would
        // run.
        clsConversionOptions task = conversionTask(tree.at("@/in/*.doc"), tree.at("@/out/*.x"), outputType);
        task.lOriginalFileType = filetype::Doc;

        // Each row expects its own error code.
        QCOMPARE(PerformBlock(h.engine, 1, task), page ? kErrPageLeavesNoRoom : kErrPdfPasswordTooLong);
        QVERIFY(items.calls.isEmpty());
        // Not even the output folder is made.
        QVERIFY(!QFileInfo::exists(tree.at("@/out")));
        QCOMPARE(h.logRows(), 1);
        QVERIFY2(h.form.fgLog.TextMatrix(1, todocol::Status).startsWith(reasonStart),
                 qPrintable(h.form.fgLog.TextMatrix(1, todocol::Status)));
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Pass), QStringLiteral("-"));

        // The same task with the settings set right runs its files.
        h.form.lVyxPageMarginL = h.form.lVyxPageMarginR = 1440;
        h.form.sVyxPDFUserPassword = QString(127, u'x');
        // Both files now run.
        QCOMPARE(PerformBlock(h.engine, 2, task), 0);
        QCOMPARE(items.calls.size(), 2);
    }

    void singleOutputRunsTheTaskItself()
    {
        BlockRig rig({"@/in/a.pdf"});
        auto& [tree, h, items] = rig;
        // The input names one file, and the output is a plain file in folders that do not exist
        // yet.
        clsConversionOptions task = conversionTask(tree.at("@/in/a.pdf"), tree.at("@/new/deep/one.png"));
        items.behaviours["a.pdf"] = [](clsConversionOptions& i) { return fail(i, -10, "open failed"); };

        QCOMPARE(PerformBlock(h.engine, 1, task), -10);
        QCOMPARE(items.outputs(), QStringList{tree.at("@/new/deep/one.png")});
        // The block makes the output's folders before calling the item, so they are there even
        // though the fake failed and wrote nothing.
        QVERIFY(QFileInfo(tree.at("@/new/deep")).isDir());
        QCOMPARE(h.logRows(), 1);
        // The single item's failure is logged with its reason and input, just as for an item of a
        // wildcard task.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), QStringLiteral("open failed - ") + tree.at("@/in/a.pdf"));
    }

    // A task whose input names one file cannot have a wildcard in its
    // output, nor an append one in its output at all, however the task
    // came (here a job row no validation saw): the task fails with the
    // reason and nothing is run or made.
    void wildcardOutputIsRefused_data()
    {
        // Process numbers are passed on to the special-test helper unchanged.
        QTest::addColumn<int>("process");   // 0: a conversion
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        const QString unlessInput = QStringLiteral("cannot have a wildcard (*) in it unless the Input file does.");
        QTest::newRow("conversion") << 0 << "@/in/a.pdf" << "@/out/*.png"
                                    << "Output File @/out/*.png " + unlessInput;
        // A "?" counts as a wildcard the same as a "*".
        QTest::newRow("conversion, question mark") << 0 << "@/in/a.pdf" << "@/out/a?.png"
                                                   << "Output File @/out/a?.png " + unlessInput;
        // Special processes 55 and 56 with a single text input are refused with the same reason as
        // a conversion.
        QTest::newRow("remove empty lines") << 55 << "@/in/s1/skip.txt" << "@/out/*.txt"
                                            << "Output File @/out/*.txt " + unlessInput;
        QTest::newRow("search and replace") << 56 << "@/in/s1/skip.txt" << "@/out/*.txt"
                                            << "Output File @/out/*.txt " + unlessInput;
        // Process 50 refuses a wildcard output even when the input has one, and gives its own
        // reason.
        QTest::newRow("append, from a wildcard too")
            << 50 << "@/in/s1/*.txt" << "@/out/*.txt"
            << "Output File @/out/*.txt cannot have a wildcard (*) for this special process";
    }

    void wildcardOutputIsRefused()
    {
        QFETCH(int, process);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, message);
        BlockRig rig(kTreeFiles);
        auto& [tree, h, items] = rig;
        clsConversionOptions task = process == 0 ? conversionTask(tree.at(input), tree.at(output))
                                                 : specialTask(process, tree.at(input), tree.at(output));
        task.sFindString = QStringLiteral("x");

        const int result = PerformBlock(h.engine, 1, task);
        QVERIFY(result != 0);
        QVERIFY(items.calls.isEmpty());
        QCOMPARE(h.logRows(), 1);
        // The reason, then the task's input it stands for.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), tree.at(message) + QStringLiteral(" - ") + tree.at(input));
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Pass), QStringLiteral("-"));
        // Refused before anything is made, so "@/out" does not exist.
        QVERIFY(!QFileInfo::exists(tree.at("@/out")));
    }

    // An output path that would hold "*" or "?" (here from an input named
    // so) is never written: that item fails with the reason, the others
    // run.
    void outputPathHoldingAWildcardIsNeverWritten_data()
    {
        QTest::addColumn<int>("process");   // 0: a conversion
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("refused");
        QTest::newRow("conversion") << 0 << "@/in/*.pdf" << "@/out/*.png" << QStringList{"@/out/a.png"}
                                    << "@/out/why?.png";
        QTest::newRow("remove empty lines") << 55 << "@/in/*.txt" << "@/out/*.txt" << QStringList{"@/out/a.txt"}
                                            << "@/out/wh*t.txt";
    }

    void outputPathHoldingAWildcardIsNeverWritten()
    {
        QFETCH(int, process);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, written);
        QFETCH(QString, refused);
        // "?" and "*" are plain characters in these file names, so each mask also matches a file
        // whose own name holds a wildcard.
        BlockRig rig({"@/in/a.pdf", "@/in/why?.pdf", "@/in/a.txt", "@/in/wh*t.txt"});
        auto& [tree, h, items] = rig;
        clsConversionOptions task = process == 0 ? conversionTask(tree.at(input), tree.at(output))
                                                 : specialTask(process, tree.at(input), tree.at(output));

        // The block's result is non-zero because one item was refused, yet the file named normally
        // is still written.
        QVERIFY(PerformBlock(h.engine, 1, task) != 0);
        QCOMPARE(items.outputs(), tree.at(written));
        QCOMPARE(h.logRows(), 1);
        // The log row names the output path that would have been written.
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Output), tree.at(refused));
        // The input that would have been written to it is named after the reason.
        const QString refusedInput = QFileInfo(tree.at(input)).path() + u'/' + QFileInfo(tree.at(refused)).completeBaseName()
                                     + (process == 0 ? QStringLiteral(".pdf") : QStringLiteral(".txt"));
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status),
                 "Output File " + tree.at(refused) + " cannot have a wildcard (* or ?) in it; nothing was written. - "
                     + refusedInput);
    }

    // An input that names a folder stands for the files of the task's
    // input type in it.
    void folderInputTakesTheFilesOfItsType_data()
    {
        QTest::addColumn<int>("process");   // 0: a conversion of PDF files
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("inputs");
        // Sub-folders are on by default, so "@/in" takes all three PDFs and leaves skip.txt out.
        QTest::newRow("conversion, with the sub-folders")
            << 0 << "@/in" << QStringList{"@/in/a.pdf", "@/in/s1/b.pdf", "@/in/s1/s2/c.pdf"};
        // The trailing slash still means the folder; the text process takes skip.txt, the only
        // text file in s1.
        QTest::newRow("remove empty lines, a folder with its slash")
            << 55 << "@/in/s1/" << QStringList{"@/in/s1/skip.txt"};
    }

    void folderInputTakesTheFilesOfItsType()
    {
        QFETCH(int, process);
        QFETCH(QString, input);
        QFETCH(QStringList, inputs);
        BlockRig rig(kTreeFiles);
        auto& [tree, h, items] = rig;
        clsConversionOptions task = process == 0 ? conversionTask(tree.at(input), tree.at("@/out/*.png"))
                                                 : specialTask(process, tree.at(input), tree.at("@/out/*.txt"));

        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(items.inputs(), tree.at(inputs));
        QCOMPARE(h.logRows(), 0);
    }

    void pauseStoresTheFirstUnfinishedFile_data()
    {
        QTest::addColumn<bool>("cutShort");
        // The 1-based number of the file a resumed run should start from: 4 when the third file
        // finished, 3 when it was cut short.
        QTest::addColumn<int>("resumeAt");
        QTest::newRow("pause between files") << false << 4;
        QTest::newRow("pause cut the third file short") << true << 3;
    }

    void pauseStoresTheFirstUnfinishedFile()
    {
        QFETCH(bool, cutShort);
        QFETCH(int, resumeAt);
        BlockRig rig({"@/in/1.pdf", "@/in/2.pdf", "@/in/3.pdf", "@/in/4.pdf", "@/in/5.pdf"});
        auto& [tree, h, items] = rig;
        // h is a structured binding, which a lambda cannot capture by name before C++20, so it is
        // captured through an init-capture. Clearing bRunning asks for a pause after this item.
        items.behaviours["3.pdf"] = [&h = h, cutShort](clsConversionOptions&) {
            h.form.bRunning = false;
            h.engine.bItemInterrupted = cutShort;
            return 0;
        };
        clsConversionOptions task = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));

        // A pause is not a failure, so the result is 0, and no file after 3.pdf is called.
        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(items.calls.size(), 3);
        QCOMPARE(h.engine.lResumeFileIndex, resumeAt);

        // Calls and behaviours are cleared and running is turned back on before the same block
        // runs again.
        items.calls.clear();
        items.behaviours.clear();
        h.form.bRunning = true;
        clsConversionOptions again = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));
        QCOMPARE(PerformBlock(h.engine, 1, again), 0);
        // The resumed run starts at the stored file, e.g. "@/in/4.pdf" when resumeAt is 4, and
        // runs on to the last file.
        QCOMPARE(items.calls.first().input, tree.at(QStringLiteral("@/in/%1.pdf").arg(resumeAt)));
        QCOMPARE(items.calls.last().input, tree.at("@/in/5.pdf"));
        // A completed run clears the resume point.
        QCOMPARE(h.engine.lResumeFileIndex, 0);
    }

    void errorRaisedInAnItemBecomesItsResult()
    {
        BlockRig rig({"@/in/a.pdf", "@/in/b.pdf", "@/in/c.pdf"});
        auto& [tree, h, items] = rig;
        // An exception from an item becomes kItemRaisedError for the block; c.pdf still runs after
        // it.
        items.behaviours["b.pdf"] = [](clsConversionOptions&) -> int { throw std::runtime_error("no memory"); };
        clsConversionOptions task = conversionTask(tree.at("@/in/*.pdf"), tree.at("@/out/*.png"));

        QCOMPARE(PerformBlock(h.engine, 1, task), kItemRaisedError);
        QCOMPARE(items.calls.size(), 3);
        QCOMPARE(h.logRows(), 1);
        // The exception's own text is kept in the logged reason.
        QVERIFY(h.form.fgLog.TextMatrix(1, todocol::Status).contains(QStringLiteral("no memory")));
    }

    void searchOptionsReachEveryFileOfATask()
    {
        BlockRig rig({"@/in/a.txt", "@/in/b.txt"});
        auto& [tree, h, items] = rig;
        QStringList seen;
        const auto options = [&](clsConversionOptions& i) {
            // Each bool is formatted as an int, so true gives "1"; the final two-argument arg
            // fills %8 and %9 with the find and replace strings.
            seen << QStringLiteral("%1%2%3%4%5%6%7 %8>%9")
                        .arg(i.bCaseSensitive)
                        .arg(i.bUseRegularExpression)
                        .arg(i.bRXHDWholeWordOnly)
                        .arg(i.bRXHDBeginningOfLine)
                        .arg(i.bRXHDEndOfLine)
                        .arg(i.bRXHDMultiLine)
                        .arg(i.bRXHDGenerateReportWhenDone)
                        .arg(i.sFindString, i.sReplaceString);
            return 0;
        };
        items.behaviours["a.txt"] = options;
        items.behaviours["b.txt"] = options;
        // Process 56 with all seven flags set; each file must see the same flags and strings as
        // the task.
        clsConversionOptions task = specialTask(56, tree.at("@/in/*.txt"), tree.at("@/out/*.txt"));
        task.bCaseSensitive = task.bUseRegularExpression = task.bRXHDWholeWordOnly = true;
        task.bRXHDBeginningOfLine = task.bRXHDEndOfLine = task.bRXHDMultiLine = true;
        task.bRXHDGenerateReportWhenDone = true;
        task.sFindString = QStringLiteral("x");
        task.sReplaceString = QStringLiteral("y");

        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(seen, (QStringList{"1111111 x>y", "1111111 x>y"}));
    }

    void appendPassesOverItsOwnOutput()
    {
        BlockRig rig({"@/in/a.txt", "@/in/b.txt", "@/in/all.txt"});
        auto& [tree, h, items] = rig;
        // Another spelling of a path among the inputs is still that file.
        clsConversionOptions task = specialTask(50, tree.at("@/in/*.txt"), tree.at("@/in/./all.txt"));

        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        // all.txt is not run as an input to itself, so only a.txt and b.txt are appended.
        QCOMPARE(items.inputs(), tree.at(QStringList{"@/in/a.txt", "@/in/b.txt"}));
        // Each item gets the target exactly as the task spelled it, "./" included.
        QCOMPARE(items.outputs(), (QStringList{task.sTargetFile, task.sTargetFile}));
        QCOMPARE(h.logRows(), 0);
    }

    void launchedProgramGetsAnExitCodeRow_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("mark");
        // Exit 0 is marked "+" in the Pass column, and any other exit code "-".
        QTest::newRow("exit 0") << 0 << "+";
        QTest::newRow("exit 3") << 3 << "-";
    }

    void launchedProgramGetsAnExitCodeRow()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, mark);
        // No files are needed, so a bare harness is used and the running flag is set by hand as
        // BlockRig would.
        EngineHarness h;
        FakeItems items(h);
        h.form.bRunning = true;
        // Keyed "tool" because that is the file name of "/opt/tool".
        items.behaviours["tool"] = [&](clsConversionOptions& i) {
            i.lCommandLineExitCode = exitCode;
            return 0;
        };
        // Process 60 takes a program in the input and, here, its arguments in the output.
        clsConversionOptions task = specialTask(60, "/opt/tool", "--all");

        // A non-zero exit code does not fail the block; it shows only in the log row's status and
        // mark.
        QCOMPARE(PerformBlock(h.engine, 1, task), 0);
        QCOMPARE(h.logRows(), 1);
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Status), QStringLiteral("Exit Code: %1 - /opt/tool").arg(exitCode));
        QCOMPARE(h.form.fgLog.TextMatrix(1, todocol::Pass), mark);
    }
};

// Builds main on a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestTaskRunners)
#include "test_task_runners.moc"
