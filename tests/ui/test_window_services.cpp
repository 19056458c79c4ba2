// The window's services: the layout's column formulas, the recent-files
// menu and combo fillers, the fixed lists, the pickers and their filters,
// and the About box.
#include "core/FilePickers.h"
#include "core/Globals.h"
#include "jobs/clsMRU.h"
#include "ui/EditorPickers.h"
#include "ui/ElidedLabel.h"
#include "ui/FormUtilities.h"
#include "ui/MainFormLayout.h"
#include "ui/QtDialogs.h"
#include "ui/frmAbout.h"
#include "ui/frmPleaseWait.h"
#include "TestUtil.h"
#include "WindowTestDoubles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// Registers std::optional<int> with Qt's meta-type system so QTest data rows can carry it and
// QFETCH can read it back; an empty optional is the "no width" answer the column formulas give.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a recent-files list stored under the given settings file, with 5 as the first Setup
// argument; entries go in through AddUniqueItemToCollection in the order given, so the last one is
// the newest and comes first in the menu and combo below.
clsMRU listOf(const QString& file, const QStringList& entries)
{
    clsMRU list;
    list.Setup(5, file, QStringLiteral("mruFileOpen"), QStringLiteral("-1"));
    for (const QString& e : entries)
        list.AddUniqueItemToCollection(e);
    return list;
}

} // namespace

// m_dir is a scratch folder for this test object, holding the settings file and any folders or
// files the tests create; QTemporaryDir deletes it when the object is destroyed.
class TestWindowServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each listOf call gets this same settings path, so every list in the tests below shares one
    // file.
    QString settings() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private slots:
    // Qt Test runs this after every test function. It unhooks the chooser and opener, which live
    // on a test's stack and would dangle afterwards, and clears the suppression flag that
    // comboFromList leaves set.
    void cleanup()
    {
        SetFileChooser(nullptr);
        SetHelpOpener(nullptr);
        G_bSuppressControlEvents = false;
    }

    // The expected widths fit (gridWidth − fixedColumns − 390) / 2, rounded half to even: 9001
    // gives 5611 / 2 = 2805.5 → 2806 and 9003 gives 2806.5 → 2806. 3390 leaves exactly zero, which
    // is still a width; a negative rest gives no width at all.
    void toDoFileColumns_data()
    {
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<double>("fixedColumns");
        QTest::addColumn<std::optional<int>>("width");
        QTest::newRow("9000 wide, 3000 fixed") << 9000.0 << 3000.0 << std::optional<int>(2805);
        QTest::newRow("odd rest rounds the half to even, up") << 9001.0 << 3000.0 << std::optional<int>(2806);
        QTest::newRow("odd rest rounds the half to even, down") << 9003.0 << 3000.0 << std::optional<int>(2806);
        QTest::newRow("exactly nothing left over") << 3390.0 << 3000.0 << std::optional<int>(0);
        QTest::newRow("fixed columns wider than the grid") << 2000.0 << 3000.0 << std::optional<int>();
    }

    // Comparing optionals means an empty expectation passes only when the function also returns no
    // value, not when it returns zero.
    void toDoFileColumns()
    {
        QFETCH(double, gridWidth);
        QFETCH(double, fixedColumns);
        QFETCH(std::optional<int>, width);
        QCOMPARE(ToDoFileColumnWidth(gridWidth, fixedColumns), width);
    }

    // 10000 − 4000 − 390 = 5610, and 4200 − 4000 − 390 is negative, so there is no width.
    // RoundTwips rounds halves to even. At 96 dpi a pixel is 1440 / 96 = 15 twips: 13000 / 15 =
    // 866.67 → 867, and 867 × 15 = 13005, so the round trip does not give back 13000.
    void logStatusColumn()
    {
        QCOMPARE(LogStatusColumnWidth(10000, 4000), std::optional<int>(5610));
        QCOMPARE(LogStatusColumnWidth(4200, 4000), std::optional<int>());
        QCOMPARE(RoundTwips(2805.5), 2806);
        QCOMPARE(RoundTwips(2806.5), 2806);
        QCOMPARE(TwipsToPixels(13000, 96), 867);
        QCOMPARE(PixelsToTwips(867, 96), 13005);
    }

    // Tab indices run from 1 to the count; stepping past either end wraps to the other, e.g. the
    // next after 3 of 3 is 1.
    void tabCyclingWrapsAtBothEnds()
    {
        QCOMPARE(NextTabIndex(1, 2), 2);
        QCOMPARE(NextTabIndex(2, 2), 1);
        QCOMPARE(PreviousTabIndex(1, 2), 2);
        QCOMPARE(PreviousTabIndex(2, 2), 1);
        QCOMPARE(NextTabIndex(3, 3), 1);
    }

    // Newest first with its access key; an "&" of a file name shows.
    void recentFilesMenu()
    {
        // Added oldest to newest, so the captions number them newest first; "&1 " makes the digit
        // the access key, and the "&" in "R&D" is doubled so Qt shows it instead of underlining
        // "D".
        const clsMRU list = listOf(settings(), {QStringLiteral("/jobs/old.KRJ"), QStringLiteral("/jobs/R&D.KRJ"),
                                                QStringLiteral("/jobs/new.KRJ")});
        QCOMPARE(MRUMenuCaptions(list), (QStringList{QStringLiteral("&1 /jobs/new.KRJ"),
                                                     QStringLiteral("&2 /jobs/R&&D.KRJ"),
                                                     QStringLiteral("&3 /jobs/old.KRJ")}));

        // The items go in above the separator passed as the bottom mark, so in this menu they take
        // positions 0–2 and push the separator to 3. Triggering the second item reports 2, which
        // is the same number its caption shows.
        QMenu file;
        QAction* exit = file.addAction(QStringLiteral("E&xit"));
        QAction* bottom = file.insertSeparator(exit);
        QList<int> clicked;
        MRUMenu menu(&file, bottom, [&](int index) { clicked << index; });
        FillMRUMenu(menu, list);
        QCOMPARE(CountMRUMenuItems(menu), 3);
        QCOMPARE(file.actions().indexOf(menu.items().constFirst()), 0);
        QCOMPARE(file.actions().indexOf(bottom), 3);
        QCOMPARE(menu.items().at(1)->property("Tag").toString(), QStringLiteral("TranslateFalse"));
        menu.items().at(1)->trigger();
        QCOMPARE(clicked, QList<int>{2});

        // Refilling replaces the old items rather than adding to them (3 then 1 then 0). A
        // disabled menu also gives disabled items, and an empty list leaves no items at all.
        menu.setEnabled(false);
        FillMRUMenu(menu, listOf(settings(), {QStringLiteral("/jobs/only.KRJ")}));
        QCOMPARE(CountMRUMenuItems(menu), 1);
        QVERIFY(!menu.items().constFirst()->isEnabled());
        FillMRUMenu(menu, listOf(settings(), {}));
        QCOMPARE(CountMRUMenuItems(menu), 0);
    }

    // The slot records the global flag at every text change, so the checks prove that the fill
    // keeps G_bSuppressControlEvents true for each change it makes and clears it again afterwards.
    // The newest entry, "b", comes first and is selected.
    void comboFromList()
    {
        QComboBox box;
        box.setEditable(true);
        QList<bool> suppressedDuringFill;
        connect(&box, &QComboBox::currentTextChanged, this,
                [&] { suppressedDuringFill << G_bSuppressControlEvents; });
        FillComboFromMRU(&box, listOf(settings(), {QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemText(0), QStringLiteral("b"));
        QCOMPARE(box.currentText(), QStringLiteral("b"));
        QVERIFY(!suppressedDuringFill.isEmpty());
        QVERIFY(!suppressedDuringFill.contains(false));
        QVERIFY(!G_bSuppressControlEvents);

        // The flag gets back what it was, also when it was set.
        G_bSuppressControlEvents = true;
        // An empty list empties the box and leaves nothing selected, and the flag is put back to
        // its earlier value, true here, rather than forced to false.
        FillComboFromMRU(&box, listOf(settings(), {}));
        QVERIFY(G_bSuppressControlEvents);
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentIndex(), -1);
    }

    // Index 0 is a heading, so a character's code equals its index. Codes up to 32 show a name
    // after "] " with a space, and printable ones show the glyph right after the bracket. Codes
    // 128–159 follow Windows-1252 too, so 150 is a dash and not a control code.
    void characterList()
    {
        const QStringList items = CharacterListItems();
        QCOMPARE(items.size(), 256);
        QCOMPARE(items[0], QStringLiteral("ASCII Char"));
        QCOMPARE(items[1], QStringLiteral("[1] SOH"));
        QCOMPARE(items[9], QStringLiteral("[9] TAB"));
        QCOMPARE(items[32], QStringLiteral("[32] Space"));
        QCOMPARE(items[33], QStringLiteral("[33]!"));
        QCOMPARE(items[65], QStringLiteral("[65]A"));
        QCOMPARE(items[128], QStringLiteral("[128]\u20AC"));   // the euro sign of Windows-1252
        QCOMPARE(items[150], QStringLiteral("[150]\u2013"));   // en dash
        QCOMPARE(items[233], QStringLiteral("[233]\u00E9"));
        QCOMPARE(items[255], QStringLiteral("[255]\u00FF"));
    }

    // Each combo opens on a preset entry, "Hidden" and "Idle", and stores a number in each item's
    // data. SelectedItemData reads that number from the current item, 0x40 here.
    void launchLists()
    {
        QComboBox states;
        FillInCommandLineWindowStateComboBox(&states);
        QCOMPARE(states.count(), 4);
        QCOMPARE(states.currentText(), QStringLiteral("Hidden"));
        QCOMPARE(states.itemData(2).toInt(), 3);
        QCOMPARE(states.itemData(3).toInt(), 6);
        QComboBox priorities;
        FillInCommandLineThreadPriorityComboBox(&priorities);
        QCOMPARE(priorities.currentText(), QStringLiteral("Idle"));
        QCOMPARE(SelectedItemData(&priorities), 0x40);
        QCOMPARE(priorities.itemData(3).toInt(), 0x100);
    }

    // A path longer than its label keeps its start and its end (the file's
    // name), the middle left out; the tip and text() hold it whole.
    void aLongPathLeavesOutItsMiddle()
    {
        // Halving the label's width against the path's pixel width forces eliding. The checks
        // cover the start, the file name at the end, and the full text kept in text() and the
        // tooltip.
        const QString path = QStringLiteral("Unsaved changes of the job were saved to /home/ann/.config/Kestrova, "
                                            "Inc/Tessaview/Recovered Job 2024-05-06 10.00.00.KRJ");
        ElidedLabel label;
        label.setWholeText(path);
        label.resize(label.fontMetrics().horizontalAdvance(path) / 2, 30);
        const QString shown = label.shownText();
        QVERIFY2(shown.size() < path.size(), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("Unsaved")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("2024-05-06 10.00.00.KRJ")), qPrintable(shown));
        QCOMPARE(label.text(), path);
        QCOMPARE(label.toolTip(), path);
        // At 20 pixels wider than the text the whole path fits again, so the shown text is worked
        // out afresh on every resize.
        label.resize(label.fontMetrics().horizontalAdvance(path) + 20, 30);
        QCOMPARE(label.shownText(), path);
    }

    // form.show() first makes every child visible. Only the frame's direct children, the label and
    // the inner box, get hidden; isHidden reports only a widget's own hide flag, so the nested
    // label stays unhidden even though its parent is hidden.
    void showControlsOfOneContainer()
    {
        QWidget form;
        auto* frame = new QGroupBox(&form);
        auto* direct = new QLabel(frame);
        auto* inner = new QGroupBox(frame);
        auto* nested = new QLabel(inner);
        form.show();
        ShowControlsInContainer(frame, false);
        QVERIFY(direct->isHidden());
        QVERIFY(inner->isHidden());
        QVERIFY(!nested->isHidden());
        ShowControlsInContainer(frame, true);
        QVERIFY(!direct->isHidden() && !inner->isHidden());
    }

    // CaseInsensitivePattern puts each letter in a bracket class, as in "*.[tT][xX][tT]", so the
    // wildcard hits any case. "*.*" must also match a name with no dot.
    void filtersMatchInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("upper-case pattern, lower-case name") << "*.PDF" << "report.pdf" << true;
        QTest::newRow("lower-case pattern, upper-case name") << "*.docx" << "REPORT.DOCX" << true;
        QTest::newRow("another extension") << "*.PDF" << "report.pdfx" << false;
        QTest::newRow("all files, without a dot") << "*.*" << "README" << true;
    }

    void filtersMatchInAnyLetterCase()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // wildcardToRegularExpression anchors the whole name, so "report.pdfx" does not match
        // "*.PDF".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(CaseInsensitivePattern(pattern)));
        QCOMPARE(re.match(name).hasMatch(), matches);
    }

    void nameFiltersKeepTheirDescriptions()
    {
        // A "description|patterns|…" string turns into one Qt name filter per pair. The
        // description stays as written, and its patterns follow in parentheses, separated by
        // spaces and made case-insensitive. An empty string gives no filters.
        const QStringList filters = QtNameFilters(InputFileFilter());
        QCOMPARE(filters.size(), 7);
        QCOMPARE(filters[5], QStringLiteral("Text (*.txt;*.log;*.dat) (*.[tT][xX][tT] *.[lL][oO][gG] *.[dD][aA][tT])"));
        QCOMPARE(QtNameFilters(ImageFileFilter()).size(), 14);
        QCOMPARE(QtNameFilters(SpecialProcessFileFilter()).size(), 6);
        QVERIFY(QtNameFilters(QString()).isEmpty());
    }

    // Each type maps to a 1-based position in the input filter and in the specialized filter. The
    // orders differ, as with pdf at 4 and at 1. An unknown type falls back to 1 in both, and type
    // 2 is at 1 in one list but at 5 in the other.
    void filterIndexOfTheSelectedType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("specialized");
        QTest::newRow("docx") << 13 << 2 << 2;
        QTest::newRow("doc") << 9 << 3 << 3;
        QTest::newRow("pdf") << 12 << 4 << 1;
        QTest::newRow("rtf") << 5 << 5 << 4;
        QTest::newRow("text") << 1 << 6 << 5;
        QTest::newRow("unicode text") << 6 << 6 << 5;
        QTest::newRow("second text code") << 2 << 1 << 5;
        QTest::newRow("html") << 4 << 7 << 6;
        QTest::newRow("unknown") << 99 << 1 << 1;
    }

    void filterIndexOfTheSelectedType()
    {
        QFETCH(int, type);
        QFETCH(int, input);
        QFETCH(int, specialized);
        QCOMPARE(SourceFileFilterIndex(type), input);
        QCOMPARE(SpecializedFileFilterIndex(type), specialized);
    }

    void folderPatterns()
    {
        QCOMPARE(SourceFolderPattern(QStringLiteral("/home/ann/in"), 2, 13), std::optional<QString>("/home/ann/in/*.docx"));
        // The Word engine takes the pattern from the type too: "*.doc" alone would miss DOCX files.
        QCOMPARE(SourceFolderPattern(QStringLiteral("/home/ann/in"), 1, 13), std::optional<QString>("/home/ann/in/*.docx"));
        QCOMPARE(SourceFolderPattern(QStringLiteral("/"), 2, 12), std::optional<QString>("/*.pdf"));
        QCOMPARE(SourceFolderPattern(QStringLiteral("/in"), 3, 12), std::optional<QString>());
        QCOMPARE(TargetFolderPattern(QStringLiteral("/out"), 8), QStringLiteral("/out/*.png"));
        QCOMPARE(TargetFolderPattern(QStringLiteral("/out"), 14), QStringLiteral("/out/*.pdf"));
        QCOMPARE(SpecializedFileFilter(60), QString());
        QCOMPARE(SpecializedFileFilter(56), SpecialProcessFileFilter());
    }

    // With no path scripted, the chooser answers as a cancel: the result is empty and the in/out
    // index keeps 3. A chosen file writes the picked filter position, 2, back into the index.
    void fileDialogs()
    {
        ScriptedChooser chooser;
        SetFileChooser(&chooser);
        QDir(m_dir.path()).mkpath(QStringLiteral("jobs"));

        int index = 3;
        QCOMPARE(ShowFileDialog(FileDialogMode::Save, QStringLiteral("Save"), QStringLiteral("a|*.a"), index), QString());
        QCOMPARE(index, 3);   // a cancelled picker leaves the index
        QCOMPARE(chooser.requests.constLast().mode, FileDialogMode::Save);

        chooser.paths = {m_dir.filePath(QStringLiteral("jobs/new.KRJ"))};
        chooser.chosenIndex = 2;
        QString start = m_dir.filePath(QStringLiteral("jobs/missing/deeper/x.KRJ"));
        QCOMPARE(ShowFileDialogInitDir(FileDialogMode::Open, QStringLiteral("Open"), QStringLiteral("a|*.a|b|*.b"),
                                       index, start),
                 m_dir.filePath(QStringLiteral("jobs/new.KRJ")));
        QCOMPARE(index, 2);
        // Opens in the nearest folder that exists.
        QCOMPARE(chooser.requests.constLast().initialFolder, m_dir.filePath(QStringLiteral("jobs")) + u'/');
    }

    // Qt's own save and open dialogs open wide enough for the dates of
    // their list, in the form the user's locale writes them.
    void fileDialogsShowWholeDates()
    {
        // The folder needs one file so the dialog's list has a row with a date to measure.
        QDir(m_dir.path()).mkpath(QStringLiteral("dated"));
        QVERIFY(testutil::writeFile(m_dir.filePath(QStringLiteral("dated/job.KRJ")), "x"));
        // Real Qt dialogs are used here. chooseFile blocks in the dialog's own event loop, so the
        // checks run from a zero-delay timer that fires inside that loop.
        QtFileChooser chooser;
        for (const FileDialogMode mode : {FileDialogMode::Save, FileDialogMode::Open}) {
            QString fault = QStringLiteral("no dialog came up");
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                // The file-system model fills its rows asynchronously, so this polls until the
                // list has at least one row.
                QTRY_VERIFY(view && view->model()->rowCount(view->rootIndex()) > 0);
                dialog->setViewMode(QFileDialog::Detail);
                QHeaderView* header = view->header();
                // A cell's text keeps a margin each side, or is elided.
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                // Column 3 is the date column of the detail view. The needed width is the widest
                // date text plus the margin on both sides, and the total swaps that width in for
                // the date column's own size.
                int date = 0;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                    const QString text = view->model()->index(row, 3, view->rootIndex()).data().toString();
                    date = std::max(date, view->fontMetrics().horizontalAdvance(text) + 2 * margin);
                }
                int columns = 0;
                for (int i = 0; i < header->count(); ++i)
                    columns += i == 3 ? date : header->sectionSize(i);
                // The first error wins: a date column narrower than its widest text, then columns
                // that together need more than the list's visible width.
                fault = header->sectionSize(3) < date ? QStringLiteral("the dates are cut")
                        : columns > view->viewport()->width()
                            ? QStringLiteral("the columns need %1 pixels, the list is %2 wide")
                                  .arg(columns)
                                  .arg(view->viewport()->width())
                            : QString();
                // Rejecting closes the dialog, so chooseFile returns and the loop can test the
                // next mode.
                dialog->reject();
            });
            FileDialogRequest request;
            request.mode = mode;
            request.title = QStringLiteral("Save");
            request.filter = QStringLiteral("Conversion Job (*.KRJ)|*.KRJ");
            request.filterIndex = 1;
            request.initialFolder = m_dir.filePath(QStringLiteral("dated"));
            chooser.chooseFile(request);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void folderBrowser()
    {
        ScriptedChooser chooser;
        SetFileChooser(&chooser);
        // HOME points into the scratch folder so "%USERPROFILE%" expands to a known path.
        qputenv("HOME", m_dir.path().toUtf8());

        QString start = QStringLiteral("%USERPROFILE%/Docs/*.doc");
        // With no folder scripted, the result is empty, but start is rewritten in place to the
        // expanded path it handed to the chooser.
        QCOMPARE(BrowseForFolder(start), QString());
        QCOMPARE(start, m_dir.path() + QStringLiteral("/Docs/A.doc"));
        QCOMPARE(chooser.folderStarts.constLast(), start);

        start = QStringLiteral("/tmp/");
        chooser.folders = {QStringLiteral("/srv/data/"), QStringLiteral("/")};
        // The trailing slash is dropped from both the start ("/tmp/" → "/tmp") and the answer
        // ("/srv/data/" → "/srv/data"), except for the root.
        QCOMPARE(BrowseForFolder(start), QStringLiteral("/srv/data"));
        QCOMPARE(start, QStringLiteral("/tmp"));
        QCOMPARE(BrowseForFolder(start), QStringLiteral("/"));   // the root is never the empty text
    }

    void versionTexts()
    {
        // The second and third numbers are joined after the dot without a separator, so 0 and 62
        // give "6.062"; the splash form adds a leading "V".
        QCOMPARE(AboutVersionText(2, 3, 6), QStringLiteral("2.36"));
        QCOMPARE(AboutVersionText(6, 0, 62), QStringLiteral("6.062"));
        QCOMPARE(SplashVersionText(2, 1, 5), QStringLiteral("V2.15"));
    }

    // Sixteen frames at 200 ms, the last held ten seconds, then again.
    void aboutAnimation()
    {
        // Fifteen ticks step through frames 1–15 at 200 ms. The sixteenth shows frame 16, wraps
        // the next frame to 1 and stretches the interval to 10000. The next tick shows frame 1 and
        // puts back 200 ms.
        frmAbout about;
        QCOMPARE(about.Timer1->interval(), 200);
        QCOMPARE(about.nextFrame(), 1);
        for (int tick = 1; tick <= 15; ++tick)
            about.Timer1_Timer();
        QCOMPARE(about.lastFrame(), 15);
        QCOMPARE(about.Timer1->interval(), 200);
        about.Timer1_Timer();
        QCOMPARE(about.lastFrame(), 16);
        QCOMPARE(about.nextFrame(), 1);
        QCOMPARE(about.Timer1->interval(), 10000);
        about.Timer1_Timer();
        QCOMPARE(about.lastFrame(), 1);
        QCOMPARE(about.Timer1->interval(), 200);
        QVERIFY(LogoFrame(1, 64).toImage() != LogoFrame(16, 64).toImage());
    }

    // Each frame of the logo, the tiles turning in it included, lies
    // whole inside the picture the About box shows: nothing of a tile
    // touches its edges, and every tile shows.
    void everyLogoFrameIsDrawnWhole()
    {
        // The logo is square at the label's width, and each of the 16 frames is drawn at that
        // size. Every edge pixel must be transparent, and the centre of each quarter must be
        // opaque.
        frmAbout about;
        const int size = about.logo->width();
        QCOMPARE(about.logo->pixmap().size(), QSize(size, size));
        for (int frame = 1; frame <= 16; ++frame) {
            const QImage picture = LogoFrame(frame, size).toImage();
            for (int i = 0; i < size; ++i)
                for (const QPoint edge : {QPoint(i, 0), QPoint(i, size - 1), QPoint(0, i), QPoint(size - 1, i)})
                    QVERIFY2(qAlpha(picture.pixel(edge)) == 0,
                             qPrintable(QStringLiteral("frame %1 reaches the edge at %2,%3")
                                            .arg(frame)
                                            .arg(edge.x())
                                            .arg(edge.y())));
            // A quarter of the picture for each tile.
            for (const QPoint quarter : {QPoint(size / 4, size / 4), QPoint(3 * size / 4, size / 4),
                                         QPoint(size / 4, 3 * size / 4), QPoint(3 * size / 4, 3 * size / 4)})
                QVERIFY2(qAlpha(picture.pixel(quarter)) > 0, qPrintable(QString::number(frame)));
        }
    }

    // The double-click opens nothing while the settings file is missing; once the file exists, its
    // local-file URL goes to the opener. The mail button goes through the same opener with a
    // mailto URL.
    void aboutOpensTheSettingsFileOnlyWhenThereIsOne()
    {
        RecordingOpener opener;
        SetHelpOpener(&opener);
        G_IniFilePath = m_dir.filePath(QStringLiteral("QVIM_SearchHistory.INI"));
        frmAbout about;
        QTest::mouseDClick(about.logo, Qt::LeftButton);
        QVERIFY(opener.urls.isEmpty());
        QVERIFY(testutil::writeFile(G_IniFilePath, "[frmMain]\n"));
        QTest::mouseDClick(about.logo, Qt::LeftButton);
        QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(G_IniFilePath)});
        about.cmdMailToProductName_Click();
        QCOMPARE(opener.urls.constLast().scheme(), QStringLiteral("mailto"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindowServices)
#include "test_window_services.moc"
