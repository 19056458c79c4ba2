/*
 * Drives a scheduler start: Begin copies the form's fields into the schedule state and validates
 * them, filling blanks and taking the job file from the combo on the way. It then computes the
 * first target, either now plus a rounded interval or a wall-clock date, and locks the form,
 * records the job file and turns the timer on. Text is read through Val and IsNumeric, and every
 * refusal ends in ShowSchedulerInputError. All time comes from the environment's clock cut to
 * whole seconds, and calendar targets are worked out in the environment's zone;
 * m_scheduleGeneration changes at each start and each real switch of the timer.
 */
#include "scheduler/SchedulerModel.h"

#include "base/MessageSink.h"
#include "core/FileTimes.h"
#include "core/Translator.h"
#include "jobs/TextNumbers.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// Day and week counts are 16-bit numbers in the stored schedule; more
// would overflow the date arithmetic long before it was reached.
constexpr int kMaxCount = 32767;

// Translates the English text before showing it; messages that contain a path are built apart and
// go to ShowMessage directly, so the path itself is never translated.
void showMessage(const QString& text)
{
    ShowMessage(Translate(text));
}

// A field holding exactly one space counts as blank, like an empty one; two spaces or a tab do
// not.
bool isBlankOrSpace(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(" ");
}

// Rounds to the nearest whole number, a half to the even neighbour.
double roundHalfEven(double value)
{
    // std::nearbyint follows the current floating-point rounding mode, which by default rounds to
    // nearest with ties to even: 2.5 gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

// A count field after rounding: at least 1, at most kMaxCount.
bool countInRange(const QString& text)
{
    // Val reads only the leading number, so "3 days" counts as 3; "0.4" rounds to 0 and fails, and
    // "32767.5" rounds to the even 32768 and fails.
    const double rounded = roundHalfEven(Val(text));
    return rounded >= 1 && rounded <= kMaxCount;
}

int roundedCount(const QString& text)
{
    const double rounded = roundHalfEven(Val(text));
    // Infinite, NaN or negative values become 0 and large ones are clamped to kMaxCount, so the
    // result always fits an int: "2.5" gives 2, "1e9" gives 32767.
    if (!std::isfinite(rounded) || rounded < 0)
        return 0;
    return int(std::min(rounded, double(kMaxCount)));
}

} // namespace

double Val(const QString& text)
{
    // Scans for the longest leading number by hand and hands only that slice to TextToNumber,
    // ignoring whatever follows. For example, "  -1.5e2x" skips two spaces, takes the sign, three
    // digits and the complete exponent, and gives -150.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    const qsizetype start = i;
    // The sign stays in the slice, since start was fixed before it.
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    // Only ASCII digits count; other Unicode digits that QChar::isDigit accepts end the number.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // A sign or a point with no digit, as in "-" or ".", yields 0.
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // An exponent joins the slice only with at least one digit, so "3e" and "3e+" both read as 3.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
    }
    double value = 0;
    // A slice that TextToNumber refuses also yields 0, never a partial value.
    if (!TextToNumber(QStringView(text).mid(start, end - start), value))
        return 0;
    return value;
}

SchedulerModel::SchedulerModel() : SchedulerModel(Environment()) {}

SchedulerModel::SchedulerModel(Environment environment) : m_env(std::move(environment))
{
    // An empty clock falls back to the system clock in UTC.
    if (!m_env.clock)
        m_env.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The real timer fires every second but is created stopped, and SetTimer1Enabled starts it;
    // without it, ticks happen only when Timer1_Timer is called directly.
    if (m_env.bRealTimer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(1000);
        m_timer->callOnTimeout([this] { Timer1_Timer(); });
    }
}

SchedulerModel::~SchedulerModel() = default;

QDateTime SchedulerModel::Now() const
{
    const QDateTime now = m_env.clock().toUTC();
    // Rebuilding from whole epoch seconds drops the milliseconds, so reads within one second
    // compare equal and targets set from Now() fall on whole seconds.
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), QTimeZone::utc());
}

WallTime SchedulerModel::NowWall() const
{
    return WallTimeOf(Now(), m_env.zone);
}

void SchedulerModel::SetTimer1Enabled(bool enabled)
{
    // The generation moves only on a real change, so enabling a timer that is already on does not
    // count.
    if (enabled != m_timerEnabled)
        ++m_scheduleGeneration;
    m_timerEnabled = enabled;
    if (m_timer) {
        if (enabled)
            m_timer->start();
        else
            m_timer->stop();
    }
}

void SchedulerModel::NotifyFieldsChanged()
{
    if (hooks.FieldsChanged)
        hooks.FieldsChanged();
}

bool SchedulerModel::bBusy() const
{
    return m_bRunInProgress || (hooks.bJobBusy && hooks.bJobBusy());
}

// Begin.

void SchedulerModel::cmdStartTimer_Click()
{
    // Each start computes its weekly target afresh.
    bFirstWeeklyTarget = true;
    // Collecting first fills bDayFlags, which the weekly search reads. dtRunTimeOfDay here still
    // holds the previous time, so StartTimer collects again after the new target time is set.
    CollectDataFromFrmScheduler();
    if (fields.optTimeBased)
        StartRelativeTimer();
    else if (fields.optCalendarBased)
        StartCalendarTimer();
    // Sent also after a refused start, so the form shows the fields that validation filled in.
    NotifyFieldsChanged();
}

void SchedulerModel::CollectDataFromFrmScheduler()
{
    bDaily = fields.optDaily;
    bEveryNDays = fields.optNumDays;
    bEveryWeekday = fields.optWeekdays;
    bWeekly = fields.optWeekly;
    // Index 0 of bDayFlags stays unused; the days run from 1 (Sunday) to 7.
    for (int day = 1; day <= 7; ++day)
        bDayFlags[size_t(day)] = fields.DayTicked(day);
    bMonthly = fields.optMonthly;
    strDayOfMonth = fields.txtDayOfMonth;
    dtRunTimeOfDay = dtUserTargetTime.time();
}

void SchedulerModel::StartRelativeTimer()
{
    // Taking the combo before validation means ValidateTimeBasedInput sees a non-empty strJobFile
    // whenever the combo has text, and so checks that the file exists.
    strJobFile = fields.cbScheduledJobFile;
    const int code = ValidateSchedulerInput();
    if (code != schedulercode::Valid) {
        ShowSchedulerInputError(code);
        return;
    }
    // The summed interval is rounded half to even: 1 h, 30 min and 0.4 s give 5400 seconds.
    // Validation has already kept the result between 1 and 2147483647.
    lngIntervalSeconds = qint64(roundHalfEven(GetRelativeIntervalSeconds()));
    // The target is a UTC instant, so a change of the zone's offset does not move it.
    dtTimeTarget = Now().addSecs(lngIntervalSeconds);
    LockSchedulerControls();
    RememberJobFile();
    StartTimer();
}

void SchedulerModel::StartCalendarTimer()
{
    // Sets strJobFile and the period flags before validation reads them.
    GetCalendarTimerDataFromGUI();
    const int code = ValidateSchedulerInput();
    if (code != schedulercode::Valid) {
        ShowSchedulerInputError(code);
        return;
    }
    // Runs only after validation, which filled blank fields and set intNumWeeks, the count the
    // weekly search reads.
    ComputeFirstCalendarTarget();
    LockSchedulerControls();
    RememberJobFile();
    StartTimer();
}

void SchedulerModel::RememberJobFile()
{
    // The list holds the schedule's own file, also one typed into the box,
    // so that a restart at the next start-up runs this job and not an
    // older one.
    if (mruScheduleSource) {
        mruScheduleSource->AddUniqueItemToCollection(strJobFile);
        mruScheduleSource->WriteCollectionToIniFile();
    }
}

void SchedulerModel::GetCalendarTimerDataFromGUI()
{
    strJobFile = fields.cbScheduledJobFile;
    // With no period option set, the flags keep their earlier values; daily with neither
    // sub-option likewise keeps bEveryNDays and bEveryWeekday.
    if (fields.optDaily) {
        bDaily = true;
        bWeekly = false;
        bMonthly = false;
        if (fields.optNumDays) {
            bEveryNDays = true;
            bEveryWeekday = false;
        } else if (fields.optWeekdays) {
            bEveryNDays = false;
            bEveryWeekday = true;
        }
    } else if (fields.optWeekly) {
        bDaily = false;
        bWeekly = true;
        bMonthly = false;
    } else if (fields.optMonthly) {
        bDaily = false;
        bWeekly = false;
        bMonthly = true;
    }
}

void SchedulerModel::StartTimer()
{
    // For a calendar schedule, collecting again picks up dtUserTargetTime as
    // ComputeFirstCalendarTarget just set it, and dtRunTarget copies the first target.
    bTimeBased = fields.optTimeBased;
    blnPersistRun = fields.chkPersistRunning;
    if (bTimeBased) {
        bRunImmediately = fields.optImmediately;
        strTimerFile = strJobFile;
    } else {
        CollectDataFromFrmScheduler();
        strTimerFile = strJobFile;
        dtRunTarget = dtTargetComplete;
    }
    // A new schedule, even when one ran: a run still in progress must not
    // move this schedule's target.
    ++m_scheduleGeneration;
    // If the timer was off, this moves the generation a second time; either way it differs from
    // its value before the start.
    SetTimer1Enabled(true);
}

void SchedulerModel::StopTimer()
{
    SetTimer1Enabled(false);
    ResetSchedulerForm();
}

void SchedulerModel::LockSchedulerControls()
{
    bControlsLocked = true;
    NotifyFieldsChanged();
}

void SchedulerModel::ResetSchedulerForm()
{
    bControlsLocked = false;
    NotifyFieldsChanged();
}

// Validation.

bool SchedulerModel::IsNumeric(const QString& text, double* value) const
{
    double parsed = 0;
    bool ok = false;
    // The regional format is tried first on the trimmed text. A text it refuses or reads as
    // infinite gets a second chance through TextToNumber, and *value is written only on success.
    parsed = m_env.locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        ok = TextToNumber(text, parsed);
    if (ok && value)
        *value = parsed;
    return ok;
}

int SchedulerModel::ValidateSchedulerInput()
{
    if (fields.optTimeBased)
        return ValidateTimeBasedInput();
    if (fields.optCalendarBased)
        return ValidateCalendarBasedInput();
    // With neither mode chosen, nothing is checked.
    return schedulercode::Valid;
}

int SchedulerModel::ValidateTimeBasedInput()
{
    for (QString* field : {&fields.txtHours, &fields.txtMinutes, &fields.txtSeconds}) {
        // Blank fields are written back as "0" into the form itself, so the form shows them after
        // the check.
        if (isBlankOrSpace(*field))
            *field = QStringLiteral("0");
    }
    int code = schedulercode::Valid;
    const QString* const texts[3] = {&fields.txtHours, &fields.txtMinutes, &fields.txtSeconds};
    const int fieldCodes[3] = {schedulercode::InvalidHours, schedulercode::InvalidMinutes,
                               schedulercode::InvalidSeconds};
    double values[3] = {0, 0, 0};
    for (int i = 0; i < 3 && code == schedulercode::Valid; ++i) {
        // Fields are checked as hours, minutes, then seconds, and the first fault wins. Each must
        // parse and also have a non-negative leading number by Val, so "-1" fails.
        if (!IsNumeric(*texts[i], &values[i]) || Val(*texts[i]) < 0)
            code = fieldCodes[i];
    }
    if (code == schedulercode::Valid) {
        // All three parsed values zero means no interval. Otherwise the Val readings decide, which
        // can differ from the parsed values: in a locale with a decimal comma, seconds "0,5"
        // parses as 0.5 but Val reads 0, which gives InvalidInterval.
        if (values[0] == 0 && values[1] == 0 && values[2] == 0) {
            code = schedulercode::NoInterval;
        } else if (Val(fields.txtHours) <= 0 && Val(fields.txtMinutes) <= 0 && Val(fields.txtSeconds) <= 0) {
            code = schedulercode::InvalidInterval;
        } else {
            // An interval of no whole second would run on every tick; one
            // beyond 32 bits cannot be counted.
            const double seconds = roundHalfEven(GetRelativeIntervalSeconds());
            // Seconds "0.4" alone round to 0 and are refused.
            if (!(seconds >= 1 && seconds <= double(std::numeric_limits<qint32>::max())))
                code = schedulercode::InvalidInterval;
        }
    }
    // The job file decides over any field fault.
    if (!strJobFile.isEmpty()) {
        // With a job file set, a missing file replaces any field code. If strJobFile is empty, the
        // combo text is taken without an existence check, and with both empty NoJobFile is
        // returned.
        if (!FileExists(fields.cbScheduledJobFile))
            code = schedulercode::MissingJobFile;
    } else if (!fields.cbScheduledJobFile.isEmpty()) {
        strJobFile = fields.cbScheduledJobFile;
    } else {
        code = schedulercode::NoJobFile;
    }
    return code;
}

int SchedulerModel::ValidateCalendarBasedInput()
{
    for (QString* field : {&fields.txtNumDays, &fields.txtNumWeeks, &fields.txtDayOfMonth, &fields.txtNumMonths}) {
        // Here any whitespace-only text counts as blank, unlike the time fields, and blanks become
        // "1".
        if (field->trimmed().isEmpty())
            *field = QStringLiteral("1");
    }
    int code = schedulercode::Valid;
    // All four calendar fields are checked whichever period is chosen, and the first fault in this
    // chain decides; the job-file and field checks run only when strJobFile is already set.
    if (!strJobFile.isEmpty()) {
        // The day of month must read as a plain whole number from 1 to 31. The months go by Val
        // unrounded, so "12.5" and "0.5" fail while "1.5" passes.
        const std::optional<int> dayOfMonth = PlainWholeNumber(fields.txtDayOfMonth);
        if (fields.cbScheduledJobFile.isEmpty())
            code = schedulercode::NoJobFileSelected;
        else if (!FileExists(fields.cbScheduledJobFile))
            code = schedulercode::MissingJobFileCalendar;
        else if (!IsNumeric(fields.txtNumDays) || !countInRange(fields.txtNumDays))
            code = schedulercode::InvalidDays;
        else if (!IsNumeric(fields.txtNumWeeks) || !countInRange(fields.txtNumWeeks))
            code = schedulercode::InvalidWeeks;
        else if (!dayOfMonth || *dayOfMonth < 1 || *dayOfMonth > 31)
            code = schedulercode::InvalidDayOfMonth;
        else if (Val(fields.txtNumMonths) < 1 || Val(fields.txtNumMonths) > 12)
            code = schedulercode::InvalidMonths;
    } else if (!fields.cbScheduledJobFile.isEmpty()) {
        strJobFile = fields.cbScheduledJobFile;
    } else {
        code = schedulercode::NoJobFileCalendar;
    }
    // The weekday check comes only after every other check passed, because it shows its own
    // message.
    if (code == schedulercode::Valid && fields.optWeekly && !CheckWeekdaysSelected())
        code = schedulercode::NoWeekdays;
    // The counts are stored even when the input is refused: "2.5" weeks gives 2 and a negative
    // text gives 0.
    intNumDays = roundedCount(fields.txtNumDays);
    intNumWeeks = roundedCount(fields.txtNumWeeks);
    intNumMonths = roundedCount(fields.txtNumMonths);
    return code;
}

bool SchedulerModel::CheckWeekdaysSelected()
{
    for (int day = 1; day <= 7; ++day) {
        if (fields.DayTicked(day))
            return true;
    }
    // The message is shown here, so ShowSchedulerInputError adds none for NoWeekdays.
    showMessage(QStringLiteral("Please select day(s) of the week to run the job."));
    return false;
}

void SchedulerModel::ShowSchedulerInputError(int code)
{
    using namespace schedulercode;
    switch (code) {
    case InvalidHours: showMessage(QStringLiteral("Invalid time for hours")); break;
    case InvalidMinutes: showMessage(QStringLiteral("Invalid time for minutes")); break;
    case InvalidSeconds: showMessage(QStringLiteral("Invalid time for seconds")); break;
    case NoInterval: showMessage(QStringLiteral("Please enter a time interval")); break;
    case InvalidInterval: showMessage(QStringLiteral("Please enter a valid time interval.")); break;
    case NoJobFile:
    case NoJobFileCalendar: showMessage(QStringLiteral("Please enter a job file")); break;
    case MissingJobFile:
    case MissingJobFileCalendar: ShowMessage(MissingJobFileMessage(fields.cbScheduledJobFile)); break;
    case NoJobFileSelected: showMessage(QStringLiteral("Please select a job file")); break;
    case InvalidDays: showMessage(QStringLiteral("Invalid number of days entered.")); break;
    case InvalidWeeks: showMessage(QStringLiteral("Invalid number of weeks entered.")); break;
    case InvalidDayOfMonth: showMessage(QStringLiteral("Date must be between 1 and 31")); break;
    case InvalidMonths: showMessage(QStringLiteral("Number of months must be between 1 and 12")); break;
    default: break; // 113: CheckWeekdaysSelected has said it
    }
    // The focus hook runs for every code, NoWeekdays included.
    if (hooks.FocusInputError)
        hooks.FocusInputError(code);
}

QString MissingJobFileMessage(const QString& path)
{
    // Only the fixed phrase is translated; the path follows unchanged.
    return Translate(QStringLiteral("Job file does not exist")) + QStringLiteral(":\n") + path;
}

double SchedulerModel::GetRelativeIntervalSeconds() const
{
    // Each field adds its leading number: "1", "30", "15" give 5415 seconds.
    return Val(fields.txtHours) * 3600 + Val(fields.txtMinutes) * 60 + Val(fields.txtSeconds);
}

// The first calendar target.

void SchedulerModel::ComputeFirstCalendarTarget()
{
    const WallTime now = NowWall();
    // Combo values that do not make a valid time fall back to midnight.
    const QTime userTime = TwelveHourTime(fields.cbHours, fields.cbMinutes, fields.cbAmPm).value_or(QTime(0, 0));
    // Within this code, only the time of dtUserTargetTime is read later; the fixed date just
    // carries it.
    dtUserTargetTime = MakeWallTime(QDate(1899, 12, 30), userTime);
    // Tomorrow once the target minute has passed today.
    const qint64 minutesPast = MinutesBetween(MakeWallTime(now.date(), userTime), now);
    // A positive minute count from today's target to now means that minute has passed: target
    // 09:00 and now 09:05 give 5, so the target becomes tomorrow at 09:00.
    const QDate day = minutesPast > 0 ? now.date().addDays(1) : now.date();
    dtTargetComplete = MakeWallTime(day, userTime);

    // The weekly search replaces this date; it reads dtUserTargetTime as set above and, on this
    // first call, bFirstWeeklyTarget as set by Begin.
    if (fields.optWeekly)
        dtTargetComplete = WeeklyFindNextTargetDate();
    if (fields.optMonthly) {
        const int dayOfMonth = PlainWholeNumber(fields.txtDayOfMonth).value_or(1);
        // Days 29 to 31 are missing from some months, so the user is told at the start how such a
        // target behaves.
        if (dayOfMonth >= 29 && dayOfMonth <= 31) {
            // One phrase for the translator, with the plain number in it.
            const QString sentence = QStringLiteral("If a month has fewer than ") + QString::number(dayOfMonth)
                                     + QStringLiteral(" days then the job will run on the last day of the month");
            ShowMessage(Translate(sentence));
        }
        // For example, day 5 when today is the 20th gives the 5th of next month, while day 25
        // stays in this month.
        QDate date = DateInMonth(now.date().year(), now.date().month(), dayOfMonth);
        // Only day numbers count: a target earlier today stays today, and
        // the first tick moves it on.
        if (date.day() < now.date().day())
            date = date.addMonths(1);
        dtTargetComplete = MakeWallTime(date, userTime);
    }
}

bool SchedulerModel::IsTodaySelectedWeekday(const WallTime& now)
{
    // intTodayWeekday is set on every call, but intTargetWeekday only when today is ticked.
    intTodayWeekday = WeekdayNumber(now.date());
    if (!bDayFlags[size_t(intTodayWeekday)])
        return false;
    intTargetWeekday = intTodayWeekday;
    return true;
}

void SchedulerModel::FindWeeklyTargetDay(const WallTime& now)
{
    const bool today = IsTodaySelectedWeekday(now);
    const QTime t = dtTargetComplete.time();
    // Seconds are dropped, so today's target is compared by its minute.
    const QTime reference(t.hour(), t.minute(), 0);
    // Today counts only while its target minute is still ahead; otherwise the search below runs.
    if (today && now.time() < reference) {
        intTargetWeekday = intTodayWeekday;
        return;
    }
    // From tomorrow through the week, today last.
    for (int step = 1; step <= 7; ++step) {
        // Walks the days after today with wrap-around: from Friday (6) the steps give 7, 1, 2 and
        // on to 6, so today comes last, a week ahead. With nothing ticked, intTargetWeekday keeps
        // its earlier value.
        const int day = (intTodayWeekday - 1 + step) % 7 + 1;
        if (bDayFlags[size_t(day)]) {
            intTargetWeekday = day;
            return;
        }
    }
}

WallTime SchedulerModel::WeeklyFindNextTargetDate()
{
    const WallTime now = NowWall();
    const QDate today = now.date();
    const int c = WeekdayNumber(today);
    FindWeeklyTargetDay(now);
    const int b = intTargetWeekday;
    QDate date;
    // c is today's weekday and b the target's. For example, with today Wednesday (4), target
    // Monday (2) and every 3 weeks, the first target is 5 days ahead and later ones are 7*2 + 5 =
    // 19 days ahead. When the target day is today and its time has passed, the next run is a full
    // N weeks on.
    if (c < b)
        date = today.addDays(b - c);
    else if (b == c)
        date = now.time() > dtUserTargetTime.time() ? today.addDays(7 * qint64(intNumWeeks)) : today;
    else if (intNumWeeks < 2 || bFirstWeeklyTarget)
        date = today.addDays(b - c + 7);
    else
        date = today.addDays(7 * qint64(intNumWeeks - 1) + (7 - (c - b)));
    // Only the first search after Begin or Form_Load takes the one-week step for an earlier
    // weekday.
    bFirstWeeklyTarget = false;
    return MakeWallTime(date, dtUserTargetTime.time());
}
