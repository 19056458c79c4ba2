// What the window says, in English and in each shipped language, on the
// offscreen platform. The program is started in the language, as a user
// who chose it; every form and dialog is opened the way a person opens it
// and gone through tab by tab and set-up by set-up. Then:
// - every label, button, option and frame title shows its whole text at
//   the size the window gives it: nothing cut after a line or two, nothing
//   squeezed, nothing reaching out of its frame (the formatting dialog with
//   its image frame ticked after it opened, the scheduler form in each of
//   its set-ups, the About box with its logo and description), and every
//   column header of the task grid and the log grid at the window's first
//   size;
// - the scheduler form opens at the same size and place each time;
// - no text the window showed was missing from the shipped language file:
//   the translator adds each phrase its file lacks to the file, so the
//   user's copy must come out of the run as it went in.
//
// With TESSAVIEW_WINDOW_PICTURES naming a folder, pictures of the dialogs
// checked are written there (<language>-<dialog>.png), and of the whole
// screen at each opening of the scheduler form when the display has one.
#include "base/Profile.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Translator.h"
#include "jobs/MainFormState.h"
#include "scheduler/frmScheduler.h"
#include "ui/LanguageDialog.h"
#include "ui/OptionDialogs.h"
#include "ui/QtDialogs.h"
#include "ui/TaskEditor.h"
#include "ui/TextFormatDialogs.h"
#include "ui/frmAbout.h"
#include "ui/frmConversionOptions.h"
#include "ui/frmMain.h"
#include "ui/frmMainMDI.h"
#include "ui/frmOptions.h"
#include "ui/frmRexhoundAdvancedOptions.h"
#include "ui/frmVyxAdvancedOptions.h"
#include "ui/frmVyxPDFOptions.h"
#include "ui/frmVyxPageDlg.h"
#include "ui/GridView.h"
#include "MainWindowRun.h"
#include "PersonAtWindow.h"
#include "TestUtil.h"
#include "WindowTestDoubles.h"

#include <QAbstractButton>
#include <QHash>
#include <QMultiMap>
#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kShippedLanguages = QStringLiteral(TESSAVIEW_SOURCE_DIR "/data/Languages/");

QString languageFileName(const QString& language)
{
    return language + QStringLiteral("-'Tessaview'.txt");
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString textOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

QString describe(const QWidget* w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 \"%2\" (%3x%4)")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
             textOf(w).left(60))
        .arg(g.width())
        .arg(g.height());
}

// The texts of `w` a person cannot read whole: each control that shows a
// text needs the room its text takes, and must lie inside every frame
// around it up to the window.
void findCutTexts(const QWidget* w, const QString& where, QStringList& faults)
{
    const auto fault = [&](const QString& what) { faults << where + QStringLiteral(": ") + describe(w) + u' ' + what; };
    bool showsText = !textOf(w).trimmed().isEmpty();
    if (const auto* label = qobject_cast<const QLabel*>(w); label && showsText) {
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (label->height() < needed)
                fault(QStringLiteral("is cut: it needs %1 pixels of height at its width").arg(needed));
        } else if (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height()) {
            fault(QStringLiteral("is cut: it needs %1x%2").arg(label->sizeHint().width()).arg(label->sizeHint().height()));
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && showsText) {
        if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
            fault(QStringLiteral("is cut: it needs %1x%2").arg(button->sizeHint().width()).arg(button->sizeHint().height()));
    } else if (const auto* box = qobject_cast<const QGroupBox*>(w); box && showsText) {
        if (box->width() < box->minimumSizeHint().width())
            fault(QStringLiteral("has its title cut: it needs %1 pixels of width").arg(box->minimumSizeHint().width()));
    } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
        showsText = true;
        if (bar->width() < bar->sizeHint().width())
            fault(QStringLiteral("cuts its tabs: they need %1 pixels of width").arg(bar->sizeHint().width()));
    }
    if (showsText) {
        const QRect rect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        for (const QWidget* around = w->parentWidget(); around; around = around->parentWidget()) {
            const QRect inside(around->mapTo(w->window(), QPoint(0, 0)), around->size());
            if (!inside.contains(rect)) {
                fault(QStringLiteral("reaches out of %1").arg(describe(around)));
                break;
            }
            if (around->isWindow())
                break;
        }
    }
}

// The column headers of a grid that a person cannot read whole: each shown
// column must be as wide as its header's text needs, in the header's bold
// face.
QStringList cutHeaders(const QTableView* grid, const QString& where)
{
    QStringList faults;
    const QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || grid->model()->headerData(c, Qt::Horizontal).toString().isEmpty())
            continue;
        if (header->sectionSize(c) < header->sectionSizeHint(c))
            faults << QStringLiteral("%1: the header \"%2\" is cut: it needs %3 pixels, its column is %4")
                          .arg(where, grid->model()->headerData(c, Qt::Horizontal).toString())
                          .arg(header->sectionSizeHint(c))
                          .arg(header->sectionSize(c));
    }
    return faults;
}

// The letter after a lone "&" of a caption, in upper case; none for "&&".
QChar mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return QChar();
}

// The English caption a shown text translates, by the shipped file of the
// language in use; the text itself when the file has no line for it.
QString englishOf(const QString& shown)
{
    static QString language;
    static QHash<QString, QString> english;
    if (language != G_sLanguage) {
        language = G_sLanguage;
        english.clear();
        const QString file = QString::fromUtf8(testutil::readFile(kShippedLanguages + languageFileName(language)));
        static const QRegularExpression line(QStringLiteral("^\"(.*)\",\"(.*)\"\r?$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(file); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            english.insert(m.captured(2), m.captured(1));
        }
    }
    return english.value(shown, shown);
}

// Alt and a letter that two controls of the window show at once: the key
// then only moves between them, and reaches neither. The English captions
// are the program's own, and so is a clash they have; a translation must
// not add one.
QStringList sharedMnemonics(const QWidget* window, const QString& where)
{
    if (G_sLanguage == QLatin1String("English"))
        return {};
    QMultiMap<QChar, QString> owners;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible())
            continue;
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            text = label->text();
        else if (const auto* box = qobject_cast<const QGroupBox*>(w); box && box->isCheckable())
            text = box->title();
        const QChar letter = mnemonicOf(text);
        if (!letter.isNull())
            owners.insert(letter, text);
    }
    QStringList faults;
    for (const QChar letter : owners.uniqueKeys()) {
        const QStringList texts = owners.values(letter);
        const bool inEnglishToo = std::all_of(texts.begin(), texts.end(), [&texts](const QString& text) {
            return mnemonicOf(englishOf(text)) == mnemonicOf(englishOf(texts.first()));
        });
        if (texts.size() > 1 && !inEnglishToo)
            faults << QStringLiteral("%1: Alt+%2 is shown by %3").arg(where, letter, texts.join(QStringLiteral(" and ")));
    }
    return faults;
}

// Every cut text of the window as it shows now, and every Alt key two of
// its controls share.
QStringList cutTexts(const QWidget* window, const QString& where)
{
    QStringList faults;
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible())
            findCutTexts(w, where, faults);
    faults << sharedMnemonics(window, where);
    return faults;
}

// The cut texts on each page of each set of tabs of the window.
QStringList cutTextsOnEveryPage(QWidget* window, const QString& where)
{
    settle();
    QStringList faults = cutTexts(window, where);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int first = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            faults << cutTexts(window, where + QStringLiteral(", tab \"") + tabs->tabText(i) + u'"');
        }
        tabs->setCurrentIndex(first);
    }
    faults.removeDuplicates();
    return faults;
}

// Opens a dialog with `open` and, once a dialog of type T is up, runs
// `body` on it; a dialog the body leaves open is cancelled, so that a
// failed check never hangs. A dialog that does not come up is a fault.
template <typename T>
void withDialog(QStringList& faults, const QString& name, const std::function<void()>& open,
                const std::function<void(T&)>& body)
{
    struct Poll
    {
        bool seen = false;
        bool over = false;
    };
    auto poll = std::make_shared<Poll>();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, poll, body] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && !poll->over)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog || poll->over)
            return;
        poll->seen = true;
        body(*dialog);
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    timer->start(10);
    open();
    // The dialog has closed, or never came up.
    poll->over = true;
    if (!poll->seen)
        faults << name + QStringLiteral(" did not come up");
}

void tick(QAbstractButton* box)
{
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    settle();
}

// A picture of the dialog as it shows now, with TESSAVIEW_WINDOW_PICTURES
// set; on a display with a screen, the whole screen as well.
void takePicture(QWidget* dialog, const QString& name)
{
    const QString folder = qEnvironmentVariable("TESSAVIEW_WINDOW_PICTURES");
    if (folder.isEmpty())
        return;
    settle();
    const QString stem = folder + u'/' + G_sLanguage + u'-' + name;
    QVERIFY(dialog->grab().save(stem + QStringLiteral(".png")));
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QVERIFY(dialog->screen()->grabWindow(0).save(stem + QStringLiteral("-screen.png")));
}

// The lines a label breaks its text into at `width`.
QStringList shownLines(const QLabel* label, int width)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << label->text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT

    // The dialogs of the formatting options, each opened from the one
    // before as a person does.
    static void formattingDialogs(frmMain& main, QStringList& faults)
    {
        const auto formattingDialog = [&faults](frmVyxAdvancedOptions& formatting) {
            const QString where = QStringLiteral("Document Formatting Options");
            // Opened with the image group off, then ticked: its frame comes
            // in after the dialog took its size.
            if (formatting.cbChangeImageQuality->isChecked())
                faults << where + QStringLiteral(" opened with the image group ticked");
            formatting.tsDisplay->setCurrentIndex(4);
            tick(formatting.cbChangeImageQuality);
            faults << cutTexts(&formatting, where + QStringLiteral(", image quality ticked"));
            takePicture(&formatting, QStringLiteral("formatting-image-quality"));
            for (QCheckBox* box : {formatting.cbChangePageSettings, formatting.cbChangeParagraphSettings,
                                   formatting.cbChangeFontSettings, formatting.cbChangePDFSettings}) {
                formatting.tsDisplay->setCurrentWidget(box->parentWidget());
                tick(box);
            }
            faults << cutTextsOnEveryPage(&formatting, where + QStringLiteral(", every group ticked"));

            const auto openFrom = [&formatting](QPushButton* button) {
                return [&formatting, button] {
                    formatting.tsDisplay->setCurrentWidget(button->parentWidget());
                    settle();
                    button->click();
                };
            };
            const auto check = [&faults](const QString& name) {
                return [&faults, name](QDialog& dialog) { faults << cutTextsOnEveryPage(&dialog, name); };
            };
            withDialog<frmVyxPageDlg>(faults, QStringLiteral("Page Setup"),
                                      openFrom(formatting.cmdChangePageSettings), check(QStringLiteral("Page Setup")));
            withDialog<frmVyxPDFOptions>(faults, QStringLiteral("PDF Export Password Security Settings"),
                                         openFrom(formatting.cmdChangePDFSettings),
                                         check(QStringLiteral("PDF Export Password Security Settings")));
            withDialog<TextFontDialog>(faults, QStringLiteral("Font"), openFrom(formatting.cmdChangeFontSettings),
                                       check(QStringLiteral("Font")));
            withDialog<TextParagraphDialog>(faults, QStringLiteral("Paragraph"),
                                            openFrom(formatting.cmdChangeParagraphSettings),
                                            check(QStringLiteral("Paragraph")));
        };
        const auto conversionOptions = [&faults, formattingDialog](frmConversionOptions& options) {
            faults << cutTextsOnEveryPage(&options, QStringLiteral("Conversion Options"));
            withDialog<frmVyxAdvancedOptions>(
                faults, QStringLiteral("Document Formatting Options"),
                [&options] {
                    options.SSTab1->setCurrentWidget(options.cmdApplyDocumentFormatting->parentWidget());
                    settle();
                    options.cmdApplyDocumentFormatting->click();
                },
                formattingDialog);
        };
        withDialog<frmConversionOptions>(
            faults, QStringLiteral("Conversion Options"),
            [&main] {
                QString options;
                main.commands.ShowConversionOptions(options);
            },
            conversionOptions);
    }

    // The scheduler form in each set-up, opened twice: the second time at
    // the size and place of the first, whatever was chosen in between.
    static void schedulerForm(frmMain& main, QStringList& faults, QList<QRect>& openings)
    {
        const auto check = [&](frmScheduler& form) {
            const QString where = QStringLiteral("Schedule a Job");
            openings << form.frameGeometry();
            takePicture(&form, QStringLiteral("scheduler-opening-%1").arg(openings.size()));
            faults << cutTextsOnEveryPage(&form, where);
            const std::pair<QRadioButton*, const char*> setUps[] = {
                {form.optTimeBased, "time based"}, {form.optCalendarBased, "calendar based"},
                {form.optWeekly, "weekly"},        {form.optMonthly, "monthly"},
                {form.optDaily, "daily"},          {form.optWeekdays, "every weekday"},
            };
            form.TabStrip1->setCurrentIndex(0);
            for (const auto& [option, name] : setUps) {
                tick(option);
                faults << cutTexts(&form, where + QStringLiteral(", ") + QString::fromLatin1(name));
            }
            if (form.frameGeometry() != openings.constLast())
                faults << where + QStringLiteral(" changed its size or place with its set-up");
            // Left monthly after the first opening, weekly after the second.
            tick(openings.size() == 1 ? form.optMonthly : form.optWeekly);
            QTest::mouseClick(form.cmdDone, Qt::LeftButton);
        };
        for (int opening = 0; opening < 2; ++opening)
            withDialog<frmScheduler>(
                faults, QStringLiteral("Schedule a Job"),
                [&main] { main.menuItem(QStringLiteral("mnuScheduleConversionJob"))->trigger(); }, check);
    }

    static void aboutBox(frmMain& main, QStringList& faults)
    {
        withDialog<frmAbout>(
            faults, QStringLiteral("About"), [&main] { main.menuItem(QStringLiteral("mnuAbout"))->trigger(); },
            [&faults](frmAbout& about) {
                faults << cutTextsOnEveryPage(&about, QStringLiteral("About"));
                takePicture(&about, QStringLiteral("about"));
                // The upper right tile half way through its turn.
                while (about.lastFrame() != 6)
                    about.Timer1_Timer();
                takePicture(&about, QStringLiteral("about-turning"));
                // The logo shows at the size it is drawn.
                if (about.logo->contentsRect().size() != about.logo->pixmap().deviceIndependentSize().toSize())
                    faults << QStringLiteral("About: the logo is not shown at its size");
                // A name such as PDF/A stays on one line, at the label's
                // width and at any narrower one.
                for (int width = about.lblFileDescription->contentsRect().width(); width > 40; --width) {
                    const QStringList lines = shownLines(about.lblFileDescription, width);
                    if (std::any_of(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.trimmed().endsWith(u'/'); })) {
                        faults << QStringLiteral("About: at %1 pixels the description breaks a name after \"/\": ")
                                          .arg(width)
                                      + lines.join(u'|');
                        break;
                    }
                }
            });
    }

private slots:
    void initTestCase()
    {
        // The program's own fonts as a user of each language sees them.
        QVERIFY(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
    }

    void everyTextIsTranslatedAndShownWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << "English" << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("French") << "French" << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("German") << "German" << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Japanese") << "Japanese" << QLocale(QLocale::Japanese, QLocale::Japan);
    }

    void everyTextIsTranslatedAndShownWhole()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        WindowUser user;
        user.setUp({});
        ResetDataFolderCache();
        // The user chose the language; the locale is theirs (a Japanese
        // user's controls take the Japanese face).
        QVERIFY(QDir().mkpath(QFileInfo(user.settingsFile()).path()));
        QVERIFY(WritePrivateProfileString(QStringLiteral("Language"), QStringLiteral("Language_Code"), language,
                                          user.settingsFile()));
        QLocale::setDefault(locale);

        QStringList faults;
        QList<QRect> openings;
        const int status = user.withWindow({}, [&](frmMainMDI& frame) {
            frmMain& main = *frame.mainForm();
            QCOMPARE(G_sLanguage, language);
            settle();

            faults << cutHeaders(main.fgToDo, QStringLiteral("Task grid"))
                   << cutHeaders(main.fgLog, QStringLiteral("Log grid"));

            const auto check = [&faults](const QString& name) {
                return [&faults, name](QDialog& dialog) { faults << cutTextsOnEveryPage(&dialog, name); };
            };
            withDialog<frmOptions>(
                faults, QStringLiteral("Options"),
                [&main] { main.menuItem(QStringLiteral("mnuFolioshiftOptions"))->trigger(); },
                check(QStringLiteral("Options")));

            formattingDialogs(main, faults);

            selectData(main.editor->cbFileTypeOriginalSpecialized, 1);
            withDialog<frmRexhoundAdvancedOptions>(
                faults, QStringLiteral("Search And Replace Advanced Options"), [&main] { main.commands.ShowRexhoundOptions(); },
                [&faults](frmRexhoundAdvancedOptions& search) {
                    tick(search.cbGenerateReportWhenDone);
                    faults << cutTextsOnEveryPage(&search, QStringLiteral("Search And Replace Advanced Options"));
                });

            schedulerForm(main, faults, openings);
            aboutBox(main, faults);

            LanguageDialogChooser chooser;
            SetLanguageChooser(&chooser);
            withDialog<frmLanguage>(
                faults, QStringLiteral("Language"), [&main] { main.menuItem(QStringLiteral("mnuLanguage"))->trigger(); },
                check(QStringLiteral("Language")));
            SetLanguageChooser(nullptr);
            main.form().bAskToSaveKRJFileBeforeExit = false;
        });
        user.tearDown();
        QLocale::setDefault(QLocale::c());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(status, 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QCOMPARE(openings.size(), 2);
        QCOMPARE(openings[1], openings[0]);

        if (language == QLatin1String("English"))
            return;
        // What the run added to the user's copy of the file: one line for
        // each phrase the window showed that the file lacks.
        const QString shipped = QString::fromUtf8(testutil::readFile(kShippedLanguages + languageFileName(language)));
        const QString used = QString::fromUtf8(
            testutil::readFile(user.path(QStringLiteral("config/Kestrova, Inc/Tessaview/Languages/")) + languageFileName(language)));
        QVERIFY(used.startsWith(shipped));
        const QString added = used.mid(shipped.size()).remove(u'\r').trimmed();
        QVERIFY2(added.isEmpty(), qPrintable(QStringLiteral("texts the window shows that data/Languages/")
                                             + languageFileName(language)
                                             + QStringLiteral(" lacks (add a line \"English\",\"translation\" for "
                                                              "each, in every language file):\n")
                                             + added));
    }

    // A box whose text is short is still wide enough for its title in the
    // bold face of a title bar, beside the title bar's three buttons: a
    // window manager shows the title whole.
    void aBoxShowsItsWholeTitle()
    {
        QtMessageSink boxes;
        int width = 0;
        int titleNeeds = 0;
        answerModal([&](QWidget* modal) {
            width = modal->width();
            QFont bold = QApplication::font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            titleNeeds = metrics.horizontalAdvance(modal->windowTitle()) + 6 * metrics.height();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        boxes.showMessage(QStringLiteral("Job file does not exist"), QString(), MessageButtons::Ok, MessageIcon::None);
        QVERIFY(titleNeeds > 0);
        QVERIFY2(width >= titleNeeds, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(titleNeeds)));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "test_window_texts.moc"
