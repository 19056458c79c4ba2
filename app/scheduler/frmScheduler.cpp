/*
 * Builds the scheduler dialog's widgets in code and keeps them in step with the model's
 * SchedulerFields in both directions. ShowFields copies every field into its control, and the
 * handlers wired in connectEdits copy the user's edits back. The m_showing flag stops ShowFields'
 * own writes from echoing back into the fields. The model reaches the dialog through two hooks,
 * FieldsChanged and FocusInputError, which the constructor sets and the destructor clears. The
 * dialog remembers its place and size from one showing to the next, and ShowScheduler reloads the
 * set-up, runs the dialog modally and then updates the main window.
 */
#include "scheduler/frmScheduler.h"

#include "core/Globals.h"
#include "core/Translator.h"
#include "jobs/MainFormState.h"
#include "scheduler/frmWrappedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// A control whose text is a value: the form's translation leaves it alone
// (the "Tag" property the window's TranslateForm reads).
void keepText(QWidget* control)
{
    // Used for the number boxes and the job-file box, whose texts are counts or paths rather than
    // wording.
    control->setProperty("Tag", QStringLiteral("TranslateFalse"));
}

QLabel* label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    // Wrapping lets the long instruction texts break over lines instead of widening the dialog to
    // fit one line.
    l->setWordWrap(true);
    return l;
}

// Option buttons are exclusive through the fields (SetSchedulerOption), so
// that a group may show none selected as a stored set-up can have it.
QRadioButton* option(const char* text, QWidget* parent)
{
    auto* b = new QRadioButton(QString::fromUtf8(text), parent);
    // With auto-exclusive on, Qt would tie together all buttons that share a parent, and a group
    // could never show all of them unchecked again. Turning it off means a click no longer
    // unchecks the sibling buttons, so ShowFields must redraw the whole group after each click.
    b->setAutoExclusive(false);
    return b;
}

QLineEdit* numberBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    keepText(e);
    // Caps the width so each box stays about as wide as a short count.
    e->setMaximumWidth(60);
    return e;
}

void setText(QLineEdit* edit, const QString& text)
{
    // An unchanged box is left alone, because setText would put the caret at the end even when the
    // text is the same. This matters when a refresh comes while the user is typing.
    if (edit->text() != text)
        edit->setText(text);
}

// Shows the last frame whose option is selected in its place, or none.
void showFrame(QStackedWidget* stack, std::initializer_list<std::pair<QWidget*, bool>> frames)
{
    QWidget* shown = nullptr;
    // The last selected frame wins. With daily false, weekly true and monthly true, the monthly
    // frame is shown.
    for (const auto& [frame, selected] : frames)
        if (selected)
            shown = frame;
    if (shown)
        stack->setCurrentWidget(shown);
    // When no option is selected, the stack keeps its current page but hides it. The space stays
    // reserved and empty, so the form does not shrink. The page becomes visible again once an
    // option picks it.
    stack->currentWidget()->setVisible(shown != nullptr);
}

void setItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    // A text that is not among the items leaves the combo's current item as it was.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

// Delegates with a default-constructed Environment for the model.
frmScheduler::frmScheduler(QWidget* parent) : frmScheduler(SchedulerModel::Environment(), parent) {}

frmScheduler::frmScheduler(SchedulerModel::Environment environment, QWidget* parent)
    : QDialog(parent), m_model(std::move(environment))
{
    // The widgets must exist before connectEdits wires their signals to the fields.
    build();
    new WrappedTextsFit(this);
    connectEdits();
    // The hooks are set only after the wiring is done. The first ShowFields then fills every
    // control while m_showing is true, so none of the initial values are written back into the
    // model.
    m_model.hooks.FieldsChanged = [this] { ShowFields(); };
    m_model.hooks.FocusInputError = [this](int code) { FocusInputError(code); };
    ShowFields();
}

frmScheduler::~frmScheduler()
{
    // Both lambdas capture this. Clearing them keeps the model, which is destroyed after this body
    // runs, from calling into a dialog that is being torn down.
    m_model.hooks.FieldsChanged = {};
    m_model.hooks.FocusInputError = {};
}

void frmScheduler::setVisible(bool visible)
{
    // Each opening at the size and place of the last one: a window is
    // otherwise sized afresh to its contents and centred each time it
    // shows, so it would change with the set-up and the recent files.
    if (visible && m_placed && !isVisible()) {
        resize(m_size);
        move(m_place);
    }
    QDialog::setVisible(visible);
}

void frmScheduler::showEvent(QShowEvent* event)
{
    // The install here is paired with the remove in hideEvent, so it is active only while the
    // dialog is on screen.
    m_tabKeys.install();
    QDialog::showEvent(event);
}

void frmScheduler::hideEvent(QHideEvent* event)
{
    // The place and size are recorded on every hide, so the next setVisible(true) can restore
    // them.
    m_place = pos();
    m_size = size();
    m_placed = true;
    m_tabKeys.remove();
    QDialog::hideEvent(event);
}

void frmScheduler::build()
{
    setWindowTitle(QStringLiteral("Schedule a Job"));
    setFont(QFont(QStringLiteral("Tahoma")));
    auto* top = new QVBoxLayout(this);
    top->addWidget(label("Here you may schedule a 'Conversion Job' to execute periodically.  First select a previously "
                         "saved job file (*.KRJ), then specify the time period.  Click 'Begin' and the job will run "
                         "continuously at the desired interval. ",
                         this));
    top->addWidget(label("Select an existing job (*.KRJ) file to run:", this));
    auto* jobRow = new QHBoxLayout;
    cbScheduledJobFile = new QComboBox(this);
    cbScheduledJobFile->setEditable(true);
    keepText(cbScheduledJobFile);
    // With NoInsert, a typed path is never added to the drop-down list. The list comes only from
    // cbScheduledJobFileItems in ShowFields.
    cbScheduledJobFile->setInsertPolicy(QComboBox::NoInsert);
    cbScheduledJobFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picScheduledJobFile = new QToolButton(this);
    picScheduledJobFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    picScheduledJobFile->setAutoRaise(true);
    cmdSelectScheduledJobFile = new QPushButton(QStringLiteral("  File.."), this);
    jobRow->addWidget(cbScheduledJobFile);
    jobRow->addWidget(picScheduledJobFile);
    jobRow->addWidget(cmdSelectScheduledJobFile);
    top->addLayout(jobRow);

    TabStrip1 = new QTabWidget(this);
    top->addWidget(TabStrip1);

    // Set Up page.
    fraSetup = new QWidget;
    auto* setup = new QVBoxLayout(fraSetup);
    auto* kinds = new QHBoxLayout;
    optTimeBased = option("Time Based", fraSetup);
    optCalendarBased = option("Calendar Based", fraSetup);
    kinds->addWidget(optTimeBased);
    kinds->addWidget(optCalendarBased);
    kinds->addStretch();
    setup->addLayout(kinds);

    // One place for the time-based and the calendar frame, as large as the
    // larger, and one for the daily, weekly and monthly frames: the form
    // keeps its size whichever shows.
    kindStack = new QStackedWidget(fraSetup);
    // Page one of kindStack. fraCalendarBased is added as page two further down.
    fraTimeBased = new QGroupBox(kindStack);
    auto* timeBased = new QGridLayout(fraTimeBased);
    timeBased->addWidget(label("Specify the time interval for running the job:", fraTimeBased), 0, 0, 1, 3);
    txtHours = numberBox(fraTimeBased);
    txtMinutes = numberBox(fraTimeBased);
    txtSeconds = numberBox(fraTimeBased);
    timeBased->addWidget(txtHours, 1, 0);
    timeBased->addWidget(txtMinutes, 1, 1);
    timeBased->addWidget(txtSeconds, 1, 2);
    timeBased->addWidget(label("Hours", fraTimeBased), 2, 0);
    timeBased->addWidget(label("Minutes", fraTimeBased), 2, 1);
    timeBased->addWidget(label("Seconds", fraTimeBased), 2, 2);
    timeBased->setRowStretch(3, 1);
    kindStack->addWidget(fraTimeBased);

    fraCalendarBased = new QGroupBox(kindStack);
    auto* calendar = new QVBoxLayout(fraCalendarBased);
    auto* start = new QHBoxLayout;
    start->addWidget(label("Start Time:", fraCalendarBased));
    cbHours = new QComboBox(fraCalendarBased);
    cbHours->addItems(SchedulerHourItems());
    cbMinutes = new QComboBox(fraCalendarBased);
    cbMinutes->addItems(SchedulerMinuteItems());
    cbAmPm = new QComboBox(fraCalendarBased);
    cbAmPm->addItems(SchedulerAmPmItems());
    start->addWidget(cbHours);
    start->addWidget(cbMinutes);
    start->addWidget(cbAmPm);
    start->addStretch();
    calendar->addLayout(start);

    auto* kindRow = new QHBoxLayout;
    // This frame groups the Daily, Weekly and Monthly choices, which decide the page of
    // periodStack.
    auto* kindFrame = new QGroupBox(fraCalendarBased);
    auto* kindList = new QVBoxLayout(kindFrame);
    optDaily = option(" Daily", kindFrame);
    optWeekly = option(" Weekly", kindFrame);
    optMonthly = option(" Monthly", kindFrame);
    kindList->addWidget(optDaily);
    kindList->addWidget(optWeekly);
    kindList->addWidget(optMonthly);
    kindList->addStretch();
    kindRow->addWidget(kindFrame);

    periodStack = new QStackedWidget(fraCalendarBased);
    fraDaily = new QGroupBox(periodStack);
    auto* daily = new QGridLayout(fraDaily);
    optNumDays = option("Every", fraDaily);
    txtNumDays = numberBox(fraDaily);
    optWeekdays = option("Every weekday", fraDaily);
    daily->addWidget(optNumDays, 0, 0);
    daily->addWidget(txtNumDays, 0, 1);
    daily->addWidget(label("day(s)", fraDaily), 0, 2);
    daily->addWidget(optWeekdays, 1, 0, 1, 3);
    daily->setColumnStretch(3, 1);
    daily->setRowStretch(2, 1);
    periodStack->addWidget(fraDaily);

    fraWeekly = new QGroupBox(periodStack);
    auto* weekly = new QGridLayout(fraWeekly);
    weekly->addWidget(label("Run the job every ", fraWeekly), 0, 0);
    txtNumWeeks = numberBox(fraWeekly);
    weekly->addWidget(txtNumWeeks, 0, 1);
    weekly->addWidget(label("week(s) on:", fraWeekly), 0, 2);
    chkMon = new QCheckBox(QStringLiteral("Monday"), fraWeekly);
    chkTue = new QCheckBox(QStringLiteral("Tuesday"), fraWeekly);
    chkWed = new QCheckBox(QStringLiteral("Wednesday"), fraWeekly);
    chkThu = new QCheckBox(QStringLiteral("Thursday"), fraWeekly);
    chkFri = new QCheckBox(QStringLiteral("Friday"), fraWeekly);
    chkSat = new QCheckBox(QStringLiteral("Saturday"), fraWeekly);
    chkSun = new QCheckBox(QStringLiteral("Sunday"), fraWeekly);
    QCheckBox* const days[] = {chkMon, chkTue, chkWed, chkThu, chkFri, chkSat, chkSun};
    for (int i = 0; i < 7; ++i)
        weekly->addWidget(days[i], 1 + i / 4, i % 4);
    weekly->setRowStretch(3, 1);
    periodStack->addWidget(fraWeekly);

    fraMonthly = new QGroupBox(periodStack);
    auto* monthly = new QGridLayout(fraMonthly);
    monthly->addWidget(label("Day ", fraMonthly), 0, 0);
    txtDayOfMonth = numberBox(fraMonthly);
    monthly->addWidget(txtDayOfMonth, 0, 1);
    monthly->addWidget(label("of every ", fraMonthly), 0, 2);
    txtNumMonths = numberBox(fraMonthly);
    monthly->addWidget(txtNumMonths, 0, 3);
    monthly->addWidget(label("month(s)", fraMonthly), 0, 4);
    monthly->addWidget(label("Note:  Enter 31 to run on the last day of each month.  The maximum number of months is 12.",
                             fraMonthly),
                       1, 0, 1, 6);
    monthly->setColumnStretch(5, 1);
    monthly->setRowStretch(2, 1);
    periodStack->addWidget(fraMonthly);
    // The stretch factor of 1 gives the period frames the row's spare width rather than the kind
    // frame.
    kindRow->addWidget(periodStack, 1);
    calendar->addLayout(kindRow);
    kindStack->addWidget(fraCalendarBased);
    setup->addWidget(kindStack);
    setup->addStretch();
    TabStrip1->addTab(fraSetup, QStringLiteral("Set Up"));

    // Options page.
    fraOptions = new QWidget;
    auto* options = new QVBoxLayout(fraOptions);
    chkPersistRunning = new QCheckBox(QStringLiteral(" Automatically restart the timer on program load"), fraOptions);
    options->addWidget(chkPersistRunning);
    options->addWidget(label("Time Based:", fraOptions));
    auto* late = new QGroupBox(fraOptions);
    auto* lateList = new QVBoxLayout(late);
    lateList->addWidget(label("If the time period to run a job exceeds the interval you specified, how would you like "
                              "the next job to be run:",
                              late));
    optImmediately = option("Immediately after the current job finishes (continuous)", late);
    optSkip = option("Skip this run and set the timer for the next one", late);
    lateList->addWidget(optImmediately);
    lateList->addWidget(optSkip);
    options->addWidget(late);
    options->addStretch();
    TabStrip1->addTab(fraOptions, QStringLiteral("Options"));
    TabStrip1->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    cmdStartTimer = new QPushButton(QStringLiteral("&Begin"), this);
    cmdEndTimer = new QPushButton(QStringLiteral("&End"), this);
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    for (QPushButton* b : {cmdStartTimer, cmdEndTimer, cmdDone})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cmdStartTimer);
    buttons->addWidget(cmdEndTimer);
    buttons->addWidget(cmdDone);
    top->addLayout(buttons);
}

void frmScheduler::connectEdits()
{
    SchedulerFields& f = m_model.fields;
    // Each helper connects a control to its field through a pointer to member. f refers to
    // m_model.fields, which lives as long as the dialog. Changes made while m_showing is true come
    // from ShowFields and are ignored.
    const auto text = [this, &f](QLineEdit* edit, QString SchedulerFields::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, &f, field](const QString& value) {
            if (!m_showing)
                f.*field = value;
        });
    };
    text(txtHours, &SchedulerFields::txtHours);
    text(txtMinutes, &SchedulerFields::txtMinutes);
    text(txtSeconds, &SchedulerFields::txtSeconds);
    text(txtNumDays, &SchedulerFields::txtNumDays);
    text(txtNumWeeks, &SchedulerFields::txtNumWeeks);
    text(txtDayOfMonth, &SchedulerFields::txtDayOfMonth);
    text(txtNumMonths, &SchedulerFields::txtNumMonths);

    const auto combo = [this, &f](QComboBox* box, QString SchedulerFields::*field) {
        connect(box, &QComboBox::currentTextChanged, this, [this, &f, field](const QString& value) {
            if (!m_showing)
                f.*field = value;
        });
    };
    combo(cbHours, &SchedulerFields::cbHours);
    combo(cbMinutes, &SchedulerFields::cbMinutes);
    combo(cbAmPm, &SchedulerFields::cbAmPm);
    // editTextChanged reports typed text as well as a chosen item, so a path typed by hand also
    // reaches the field.
    connect(cbScheduledJobFile, &QComboBox::editTextChanged, this, [this, &f](const QString& value) {
        if (!m_showing)
            f.cbScheduledJobFile = value;
    });

    const auto box = [this, &f](QCheckBox* check, bool SchedulerFields::*field) {
        connect(check, &QCheckBox::toggled, this, [this, &f, field](bool value) {
            if (!m_showing)
                f.*field = value;
        });
    };
    box(chkMon, &SchedulerFields::chkMon);
    box(chkTue, &SchedulerFields::chkTue);
    box(chkWed, &SchedulerFields::chkWed);
    box(chkThu, &SchedulerFields::chkThu);
    box(chkFri, &SchedulerFields::chkFri);
    box(chkSat, &SchedulerFields::chkSat);
    box(chkSun, &SchedulerFields::chkSun);
    box(chkPersistRunning, &SchedulerFields::chkPersistRunning);

    // A click selects the option in its group; the frames follow.
    const auto choice = [this, &f](QRadioButton* button, SchedulerOption field) {
        // clicked comes only from the user, not from setChecked. Clicking a button that is already
        // selected unchecks it in the widget, because auto-exclusive is off, but
        // SetSchedulerOption sets the field true and ShowFields checks the button again.
        connect(button, &QRadioButton::clicked, this, [this, &f, field] {
            if (m_showing)
                return;
            SetSchedulerOption(f, field, true);
            ShowFields();
        });
    };
    choice(optTimeBased, &SchedulerFields::optTimeBased);
    choice(optCalendarBased, &SchedulerFields::optCalendarBased);
    choice(optDaily, &SchedulerFields::optDaily);
    choice(optWeekly, &SchedulerFields::optWeekly);
    choice(optMonthly, &SchedulerFields::optMonthly);
    choice(optNumDays, &SchedulerFields::optNumDays);
    choice(optWeekdays, &SchedulerFields::optWeekdays);
    choice(optImmediately, &SchedulerFields::optImmediately);
    choice(optSkip, &SchedulerFields::optSkip);

    // Begin is handled by the model. An input error found there comes back through the
    // FocusInputError hook.
    connect(cmdStartTimer, &QPushButton::clicked, this, [this] { m_model.cmdStartTimer_Click(); });
    connect(cmdEndTimer, &QPushButton::clicked, this, [this] { cmdEndTimer_Click(); });
    // Done accepts the dialog, which ends exec in ShowScheduler.
    connect(cmdDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSelectScheduledJobFile, &QPushButton::clicked, this, [this] { m_model.cmdSelectScheduledJobFile_Click(); });
    connect(picScheduledJobFile, &QToolButton::clicked, this, [this] { m_model.cmdSelectScheduledJobFile_Click(); });
}

void frmScheduler::ShowFields()
{
    const SchedulerFields& f = m_model.fields;
    // Every setter below emits the same signals a user edit would. The flag keeps the connectEdits
    // handlers from copying these values back into the fields.
    m_showing = true;
    setText(txtHours, f.txtHours);
    setText(txtMinutes, f.txtMinutes);
    setText(txtSeconds, f.txtSeconds);
    setText(txtNumDays, f.txtNumDays);
    setText(txtNumWeeks, f.txtNumWeeks);
    setText(txtDayOfMonth, f.txtDayOfMonth);
    setText(txtNumMonths, f.txtNumMonths);
    setItem(cbHours, f.cbHours);
    setItem(cbMinutes, f.cbMinutes);
    setItem(cbAmPm, f.cbAmPm);
    QStringList items;
    for (int i = 0; i < cbScheduledJobFile->count(); ++i)
        items << cbScheduledJobFile->itemText(i);
    // The list is rebuilt only when its items differ. Clearing the combo would also empty its edit
    // text; the check that follows restores that text in any case.
    if (items != f.cbScheduledJobFileItems) {
        cbScheduledJobFile->clear();
        cbScheduledJobFile->addItems(f.cbScheduledJobFileItems);
    }
    if (cbScheduledJobFile->currentText() != f.cbScheduledJobFile)
        cbScheduledJobFile->setEditText(f.cbScheduledJobFile);

    chkMon->setChecked(f.chkMon);
    chkTue->setChecked(f.chkTue);
    chkWed->setChecked(f.chkWed);
    chkThu->setChecked(f.chkThu);
    chkFri->setChecked(f.chkFri);
    chkSat->setChecked(f.chkSat);
    chkSun->setChecked(f.chkSun);
    chkPersistRunning->setChecked(f.chkPersistRunning);
    optTimeBased->setChecked(f.optTimeBased);
    optCalendarBased->setChecked(f.optCalendarBased);
    optDaily->setChecked(f.optDaily);
    optWeekly->setChecked(f.optWeekly);
    optMonthly->setChecked(f.optMonthly);
    optNumDays->setChecked(f.optNumDays);
    optWeekdays->setChecked(f.optWeekdays);
    optImmediately->setChecked(f.optImmediately);
    optSkip->setChecked(f.optSkip);

    // Example: with optCalendarBased and optWeekly set, the calendar page and the weekly page are
    // shown. When neither kind is set, the stack's page is hidden.
    showFrame(kindStack, {{fraTimeBased, f.optTimeBased}, {fraCalendarBased, f.optCalendarBased}});
    showFrame(periodStack, {{fraDaily, f.optDaily}, {fraWeekly, f.optWeekly}, {fraMonthly, f.optMonthly}});

    // While a schedule runs its set-up stays as it was started.
    const bool locked = m_model.bControlsLocked;
    // End is the reverse of the other controls: it can be pressed only while a schedule is
    // running.
    cmdEndTimer->setEnabled(locked);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmdStartTimer, cmdSelectScheduledJobFile, picScheduledJobFile, txtHours, txtMinutes, txtSeconds,
             cbScheduledJobFile, optDaily, optWeekly, optMonthly, cbHours, cbMinutes, cbAmPm, txtDayOfMonth,
             txtNumMonths, txtNumWeeks, chkMon, chkTue, chkWed, chkThu, chkFri, chkSat, chkSun, optNumDays,
             optWeekdays})
        w->setEnabled(!locked);
    // The day count applies only to "Every n day(s)", so it is also disabled when "Every weekday"
    // is the selected choice.
    txtNumDays->setEnabled(!locked && !f.optWeekdays);
    m_showing = false;
}

void frmScheduler::FocusInputError(int code)
{
    // The model can report an input error while the dialog is hidden, for example when
    // LoadScheduler starts the timer at program load. There is nothing to focus in that case.
    if (!isVisible())
        return;
    using namespace schedulercode;
    const auto focus = [](QLineEdit* edit) {
        edit->setFocus();
        edit->selectAll();
    };
    switch (code) {
    case InvalidHours: focus(txtHours); break;
    case InvalidMinutes: focus(txtMinutes); break;
    case InvalidSeconds: focus(txtSeconds); break;
    case NoJobFile:
    case MissingJobFile:
    case NoJobFileCalendar:
    case NoJobFileSelected:
    case MissingJobFileCalendar:
        cmdSelectScheduledJobFile->setFocus();
        // The combo is editable, so it has a line edit. Selecting the text shows the user the path
        // that was rejected.
        if (cbScheduledJobFile->lineEdit())
            cbScheduledJobFile->lineEdit()->selectAll();
        break;
    case InvalidDays:
    case InvalidWeeks: {
        // The days box sits on the daily page and the weeks box on the weekly page. Either one may
        // be on a page that showFrame has not brought forward.
        QLineEdit* edit = code == InvalidDays ? txtNumDays : txtNumWeeks;
        if (edit->isVisible()) {
            focus(edit);
        } else {
            // A count the user cannot see is put right instead.
            m_model.fields.*(code == InvalidDays ? &SchedulerFields::txtNumDays : &SchedulerFields::txtNumWeeks) =
                QStringLiteral("1");
            ShowFields();
        }
        break;
    }
    case InvalidDayOfMonth: focus(txtDayOfMonth); break;
    case InvalidMonths: focus(txtNumMonths); break;
    default: break;
    }
}

void frmScheduler::cmdEndTimer_Click()
{
    // Stopping unlocks the controls and so disables End. Focus moves to Done so it does not rest
    // on a button that is now disabled.
    m_model.StopTimer();
    cmdDone->setFocus();
}

void ShowScheduler(frmScheduler& frmSched, MainFormState& form, const SchedulerWindow& window)
{
    // The set-up is read again from the ini file before each showing, so the form opens with the
    // stored values.
    frmSched.model().SetUpScheduler(G_IniFilePath);
    frmSched.exec();
    // exec is modal, so this runs only after the dialog has closed. It updates the command state
    // and the caption.
    SchedulerFormClosed(frmSched.model(), form, window);
}
