// The scheduler's start, validation, first targets and ticks on a fake
// clock, in a zone with daylight-saving time.
#include "SchedulerTestSupport.h"

#include <QTest>

// Registers TimeLeft with Qt's meta-type system so that it can be a QTest data column and be read
// back with QFETCH in eachTickShowsTheTimeLeft.
Q_DECLARE_METATYPE(TimeLeft)

namespace {

// Entries in an assignment list that carry no "=" (such as these two, "optWeekly" or "chkWed")
// name an option or box to select rather than a field value.
const QString kTimeBased = QStringLiteral("optTimeBased");
const QString kCalendar = QStringLiteral("optCalendarBased");

// Builds a job path in the harness folder that the rows expect validation to report as not
// existing; the expected message puts this path in place of "<missing job>".
QString missingJob(const SchedulerHarness& h)
{
    return h.dir.filePath(QStringLiteral("gone.KRJ"));
}

} // namespace

class TestSchedulerModel : public QObject
{
    Q_OBJECT

private slots:
    // Every wall time below is read in testZone(), and the rows rely on its spring and autumn
    // changes, so the whole test stops early if the zone can't be loaded.
    void initTestCase() { QVERIFY2(testZone().isValid(), "the time zone database (tzdata) is missing"); }

    // Each row gives field assignments, which job file the combo holds, the code expected from
    // Begin (0 means the schedule started) and the exact messages sent to the sink, in order.
    void beginValidatesTheFields_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QString>("job"); // "existing", "missing" or ""
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("messages");

        const QString ok = QStringLiteral("existing");
        const QStringList noInterval{"Please enter a time interval"};
        const QStringList invalidInterval{"Please enter a valid time interval."};
        // A blank or space-only hours or minutes field and zero seconds add up to no interval at
        // all, which has its own message apart from an invalid one.
        QTest::newRow("blank hours and minutes, zero seconds")
            << QStringList{kTimeBased, "txtHours= ", "txtMinutes=", "txtSeconds=0"} << ok << 4 << noInterval;
        // The job file is checked before the hours, so only one message is shown, and it is about
        // the job file, even though "abc" is no valid number of hours.
        QTest::newRow("invalid hours and no job file: the job file decides")
            << QStringList{kTimeBased, "txtHours=abc"} << QString() << 6 << QStringList{"Please enter a job file"};
        QTest::newRow("negative hours") << QStringList{kTimeBased, "txtHours=-1", "txtSeconds=5"} << ok << 1
                                        << QStringList{"Invalid time for hours"};
        QTest::newRow("minutes not a number") << QStringList{kTimeBased, "txtMinutes=1x"} << ok << 2
                                              << QStringList{"Invalid time for minutes"};
        QTest::newRow("seconds not a number") << QStringList{kTimeBased, "txtSeconds=x"} << ok << 3
                                              << QStringList{"Invalid time for seconds"};
        // 0.4 seconds parses as a number, but it is under one whole second, so it is refused as an
        // invalid interval rather than as invalid seconds.
        QTest::newRow("less than one whole second") << QStringList{kTimeBased, "txtSeconds=0.4"} << ok << 5
                                                    << invalidInterval;
        // 596524 × 3600 = 2147486400 seconds, which is above 2147483647, so it is refused as an
        // interval even though each field is valid on its own.
        QTest::newRow("more seconds than 32 bits hold") << QStringList{kTimeBased, "txtHours=596524"} << ok << 5
                                                        << invalidInterval;
        // 596523 × 3600 + 14 × 60 + 7 = 2147483647 seconds, the largest value that is still
        // accepted.
        QTest::newRow("the longest interval")
            << QStringList{kTimeBased, "txtHours=596523", "txtMinutes=14", "txtSeconds=7"} << ok << 0 << QStringList();
        QTest::newRow("a time-based job file that is missing")
            << QStringList{kTimeBased, "txtSeconds=30"} << "missing" << 7
            << QStringList{"Job file does not exist:\n<missing job>"};
        QTest::newRow("every 90 seconds") << QStringList{kTimeBased, "txtMinutes=1", "txtSeconds=30"} << ok << 0
                                          << QStringList();

        // Calendar rows check the job file with a code of their own, separate from the time-based
        // code.
        QTest::newRow("no calendar job file") << QStringList{kCalendar} << QString() << 110
                                              << QStringList{"Please enter a job file"};
        QTest::newRow("a calendar job file that is missing")
            << QStringList{kCalendar} << "missing" << 112 << QStringList{"Job file does not exist:\n<missing job>"};
        const QStringList days{"Invalid number of days entered."};
        // Counts of days, weeks and months must come to at least 1 after parsing; 0, 0.4 and an
        // oversized 40000 all fail with the same code.
        QTest::newRow("zero days") << QStringList{kCalendar, "txtNumDays=0"} << ok << 108 << days;
        QTest::newRow("days that round to zero") << QStringList{kCalendar, "txtNumDays=0.4"} << ok << 108 << days;
        QTest::newRow("more days than a count holds")
            << QStringList{kCalendar, "txtNumDays=40000"} << ok << 108 << days;
        QTest::newRow("zero weeks") << QStringList{kCalendar, "txtNumWeeks=0"} << ok << 109
                                    << QStringList{"Invalid number of weeks entered."};
        const QStringList date{"Date must be between 1 and 31"};
        // The day of the month must be a whole number from 1 to 31; a trailing letter or a
        // fraction fails just as an out-of-range day does.
        QTest::newRow("day 32") << QStringList{kCalendar, "txtDayOfMonth=32"} << ok << 114 << date;
        QTest::newRow("day 0") << QStringList{kCalendar, "txtDayOfMonth=0"} << ok << 114 << date;
        QTest::newRow("a day that is not a plain number")
            << QStringList{kCalendar, "txtDayOfMonth=15x"} << ok << 114 << date;
        QTest::newRow("a day with a fraction") << QStringList{kCalendar, "txtDayOfMonth=1.5"} << ok << 114 << date;
        const QStringList months{"Number of months must be between 1 and 12"};
        // Month counts are rounded and not refused for having a fraction: 1.4 passes as 1, while
        // 0.5 is refused like 13.
        QTest::newRow("13 months") << QStringList{kCalendar, "txtNumMonths=13"} << ok << 115 << months;
        QTest::newRow("half a month") << QStringList{kCalendar, "txtNumMonths=0.5"} << ok << 115 << months;
        QTest::newRow("1.4 months count as 1") << QStringList{kCalendar, "txtNumMonths=1.4"} << ok << 0
                                                 << QStringList();
        // Weekly mode needs at least one day box ticked before it starts.
        QTest::newRow("weekly with no day ticked") << QStringList{kCalendar, "optWeekly"} << ok << 113
                                                   << QStringList{"Please select day(s) of the week to run the job."};
        // Blank or space-only counts are filled in as 1 and pass.
        QTest::newRow("blank counts are 1")
            << QStringList{kCalendar, "txtNumDays= ", "txtNumWeeks=", "txtDayOfMonth=", "txtNumMonths= "} << ok << 0
            << QStringList();
        // Days 29 to 31 still start the schedule, but they also send a warning about shorter
        // months.
        QTest::newRow("monthly on the 30th warns of shorter months")
            << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=30"} << ok << 0
            << QStringList{"If a month has fewer than 30 days then the job will run on the last day of the month"};
    }

    // Runs Begin on a fresh harness, then checks the messages, whether the timer runs, whether the
    // controls are locked, and which single code the harness recorded in focusCodes.
    void beginValidatesTheFields()
    {
        QFETCH(QStringList, assignments);
        QFETCH(QString, job);
        QFETCH(int, code);
        QFETCH(QStringList, messages);

        SchedulerHarness h;
        // Maps the row's "existing", "missing" or empty marker to the harness's real job file, the
        // nonexistent path, or an empty combo.
        h.model.fields.cbScheduledJobFile = job == u"existing" ? h.jobFile : job == u"missing" ? missingJob(h) : QString();
        h.begin(wall(2024, 4, 10, 9, 0), assignments);

        // A missing job file is named on a line of its own.
        QCOMPARE(h.sink.texts.join(u"|"), messages.join(u"|").replace(QStringLiteral("<missing job>"), missingJob(h)));
        // A success (code 0) leaves the timer enabled, the controls locked and no focus code
        // recorded. Any failure leaves the timer off, the controls unlocked and exactly one code
        // recorded.
        QCOMPARE(h.model.Timer1Enabled(), code == 0);
        QCOMPARE(h.model.bControlsLocked, code == 0);
        QCOMPARE(h.focusCodes, code == 0 ? QList<int>() : QList<int>{code});
    }

    // Calls ValidateSchedulerInput directly, without Begin, to see the values it writes back into
    // the fields and the model.
    void validationRepairsBlankFieldsAndTakesTheJobFile()
    {
        SchedulerHarness h;
        setFields(h.model.fields, {kTimeBased, "txtHours= ", "txtMinutes=", "txtSeconds=5"});
        // Blank time-based fields are written back as "0", while blank calendar counts below are
        // written back as "1".
        QCOMPARE(h.model.ValidateSchedulerInput(), 0);
        QCOMPARE(h.model.fields.txtHours, QStringLiteral("0"));
        QCOMPARE(h.model.fields.txtMinutes, QStringLiteral("0"));
        // Without a job file of its own the validation takes the combo's.
        QCOMPARE(h.model.strJobFile, h.jobFile);

        // The fields set for the time-based case stay in place; this call adds calendar settings
        // on top of them.
        setFields(h.model.fields, {kCalendar, "txtNumDays=", "txtDayOfMonth= "});
        QCOMPARE(h.model.ValidateSchedulerInput(), 0);
        QCOMPARE(h.model.fields.txtNumDays, QStringLiteral("1"));
        QCOMPARE(h.model.fields.txtDayOfMonth, QStringLiteral("1"));
        QCOMPARE(h.model.intNumDays, 1);

        // A job file taken earlier, and the combo emptied since.
        h.model.fields.cbScheduledJobFile.clear();
        // The strJobFile taken by the earlier calls does not help; only the combo's current text
        // counts.
        QCOMPARE(h.model.ValidateSchedulerInput(), int(schedulercode::NoJobFileSelected));
    }

    void aCommaDecimalIsANumberButNoInterval()
    {
        // "0,5" reads as half a second in the regional format, so it is an
        // interval, but its leading number is 0.
        SchedulerHarness h(QLocale(QLocale::German, QLocale::Germany));
        h.begin(wall(2024, 4, 10, 9, 0), {kTimeBased, "txtSeconds=0,5"});
        QCOMPARE(h.sink.texts, QStringList{"Please enter a valid time interval."});
        QVERIFY(!h.model.Timer1Enabled());
    }

    void firstTargets_data()
    {
        // Start and target are wall times in testZone(); the target is the first run the schedule
        // aims at right after Begin.
        QTest::addColumn<WallTime>("start");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<WallTime>("target");

        // 2024-04-10 is a Wednesday.
        QTest::newRow("midnight chosen at 09:00: tomorrow")
            << wall(2024, 4, 10, 9, 0) << QStringList{kCalendar, "cbHours=12", "cbMinutes=00", "cbAmPm=AM"}
            << wall(2024, 4, 11, 0, 0);
        // Only the hour and minute are compared: 09:30 chosen at 09:00 is still ahead, so it runs
        // today.
        QTest::newRow("09:30 chosen at 09:00: today")
            << wall(2024, 4, 10, 9, 0) << QStringList{kCalendar, "cbHours=9", "cbMinutes=30", "cbAmPm=AM"}
            << wall(2024, 4, 10, 9, 30);
        // At 09:30:40 the 09:30 target is not yet counted as passed; seconds inside the target
        // minute don't push it to tomorrow.
        QTest::newRow("within the target minute: today")
            << wall(2024, 4, 10, 9, 30, 40) << QStringList{kCalendar, "cbHours=9", "cbMinutes=30", "cbAmPm=AM"}
            << wall(2024, 4, 10, 9, 30);
        QTest::newRow("the minute after: tomorrow")
            << wall(2024, 4, 10, 9, 31) << QStringList{kCalendar, "cbHours=9", "cbMinutes=30", "cbAmPm=AM"}
            << wall(2024, 4, 11, 9, 30);
        // 12 PM is noon, so 12:30 PM is 12:30. The midnight row above shows 12 AM as 00:00.
        QTest::newRow("12:30 PM in the morning: today")
            << wall(2024, 4, 10, 9, 0) << QStringList{kCalendar, "cbHours=12", "cbMinutes=30", "cbAmPm=PM"}
            << wall(2024, 4, 10, 12, 30);
        QTest::newRow("09:00 PM in the evening, passed: tomorrow")
            << wall(2024, 4, 10, 21, 5) << QStringList{kCalendar, "cbHours=9", "cbMinutes=00", "cbAmPm=PM"}
            << wall(2024, 4, 11, 21, 0);
        // Wednesday the 10th at 10:00 is past 09:00, and only Wednesday is ticked, so with a
        // two-week count the target is 10 + 14 = the 24th.
        QTest::newRow("weekly, only today, every 2 weeks, passed: in 14 days")
            << wall(2024, 4, 10, 10, 0)
            << QStringList{kCalendar, "optWeekly", "chkWed", "txtNumWeeks=2", "cbHours=9", "cbAmPm=AM"}
            << wall(2024, 4, 24, 9, 0);
        // From Wednesday the 10th, the nearest ticked day is Friday the 12th, inside the current
        // week.
        QTest::newRow("weekly, Monday and Friday, on a Wednesday: this Friday")
            << wall(2024, 4, 10, 10, 0) << QStringList{kCalendar, "optWeekly", "chkMon", "chkFri", "cbHours=9"}
            << wall(2024, 4, 12, 9, 0);
        // Monday has already gone this week, so the target is next Monday, the 15th.
        QTest::newRow("weekly, Monday only, on a Wednesday: next Monday")
            << wall(2024, 4, 10, 10, 0) << QStringList{kCalendar, "optWeekly", "chkMon", "cbHours=9"}
            << wall(2024, 4, 15, 9, 0);
        QTest::newRow("weekly, today ticked, time ahead: today")
            << wall(2024, 4, 10, 8, 0) << QStringList{kCalendar, "optWeekly", "chkWed", "chkFri", "cbHours=9"}
            << wall(2024, 4, 10, 9, 0);
        // April has 30 days, so day 31 is clamped to the 30th.
        QTest::newRow("monthly 31 on April 10: April 30")
            << wall(2024, 4, 10, 9, 0) << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=31", "cbHours=10"}
            << wall(2024, 4, 30, 10, 0);
        // Even past 10:00 on April 30, the first monthly target stays on that day and is not moved
        // to May at Begin.
        QTest::newRow("monthly 31 on April 30 after the time: stays April 30")
            << wall(2024, 4, 30, 11, 0) << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=31", "cbHours=10"}
            << wall(2024, 4, 30, 10, 0);
        // Day 5 has already passed in April, so the target moves to the next month.
        QTest::newRow("monthly 5 on April 10: May 5")
            << wall(2024, 4, 10, 9, 0) << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=5", "cbHours=10"}
            << wall(2024, 5, 5, 10, 0);
        // Day 30 in February is clamped to the month's last day: the 29th in leap 2024, the 28th
        // in 2023.
        QTest::newRow("monthly 30 on January 31 of a leap year: February 29")
            << wall(2024, 1, 31, 9, 0) << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=30", "cbHours=10"}
            << wall(2024, 2, 29, 10, 0);
        QTest::newRow("monthly 30 on January 31 of a common year: February 28")
            << wall(2023, 1, 31, 9, 0) << QStringList{kCalendar, "optMonthly", "txtDayOfMonth=30", "cbHours=10"}
            << wall(2023, 2, 28, 10, 0);
        // A time-based target is the start plus the interval: 10:00:00 + 90 s = 10:01:30.
        QTest::newRow("time-based 0 h 1 min 30 s at 10:00:00: 10:01:30")
            << wall(2024, 4, 10, 10, 0) << QStringList{kTimeBased, "txtMinutes=1", "txtSeconds=30"}
            << wall(2024, 4, 10, 10, 1, 30);
        // One hour of real seconds from 01:30 reads 03:30 on the wall clock, because testZone()
        // skips the 02:00 hour on that day.
        QTest::newRow("time-based 1 h across the spring change: real seconds")
            << wall(2024, 3, 31, 1, 30) << QStringList{kTimeBased, "txtHours=1"} << wall(2024, 3, 31, 3, 30);
    }

    void firstTargets()
    {
        QFETCH(WallTime, start);
        QFETCH(QStringList, assignments);
        QFETCH(WallTime, target);

        SchedulerHarness h;
        h.begin(start, assignments);
        QVERIFY(h.model.Timer1Enabled());
        // A time-based target is an instant, turned into a wall time for the comparison. A
        // calendar schedule keeps wall times, and after Begin its two targets agree.
        if (h.model.bTimeBased) {
            QCOMPARE(WallTimeOf(h.model.dtTimeTarget, testZone()), target);
        } else {
            QCOMPARE(h.model.dtTargetComplete, target);
            QCOMPARE(h.model.dtRunTarget, target);
        }
    }

    // Begin is pressed twice, with a stop in between. The result must be the same both times, so
    // nothing from the first start may carry into the second.
    void weeklyFirstTargetStartsAfreshAtEveryBegin()
    {
        // Every 2 weeks on Monday and Thursday, begun on a Friday: the
        // first Monday is the next one, however often Begin is pressed.
        SchedulerHarness h;
        // Each pass must end with the timer off and the controls unlocked, or the next Begin would
        // not start from a clean state.
        for (int i = 0; i < 2; ++i) {
            h.begin(wall(2024, 4, 12, 10, 0),
                    {kCalendar, "optWeekly", "chkMon", "chkThu", "txtNumWeeks=2", "cbHours=9"});
            QCOMPARE(h.model.dtRunTarget, wall(2024, 4, 15, 9, 0));
            h.model.StopTimer();
            QVERIFY(!h.model.Timer1Enabled());
            QVERIFY(!h.model.bControlsLocked);
        }
    }

    // Each row begins at start, ticks once at each listed instant, and gives every run runSeconds
    // on the fake clock. It then checks the wall times at which runs began and the target left at
    // the end.
    void ticksRunAtTargetsAndMoveThemOn_data()
    {
        QTest::addColumn<WallTime>("start");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QList<QDateTime>>("ticks");
        QTest::addColumn<int>("runSeconds");
        QTest::addColumn<QList<WallTime>>("runs");
        QTest::addColumn<WallTime>("target");

        // Turns wall times in testZone() into the instants that the fake clock is set to.
        const auto at = [](std::initializer_list<WallTime> walls) {
            QList<QDateTime> out;
            for (const WallTime& w : walls)
                out << instant(w);
            return out;
        };
        const QStringList eight{"cbHours=8", "cbMinutes=00", "cbAmPm=AM"};

        // 2024-01-01 is a Monday.
        QTest::newRow("every 2 days, asleep at the target: moved on without a run")
            << wall(2024, 1, 1, 7, 0) << (QStringList{kCalendar, "txtNumDays=2"} + eight)
            << at({wall(2024, 1, 1, 8, 5), wall(2024, 1, 3, 8, 0, 30)}) << 0 << QList<WallTime>{wall(2024, 1, 3, 8, 0, 30)}
            << wall(2024, 1, 5, 8, 0);
        // From Saturday the 6th, the weekend ticks at 08:00 do not run. Monday's tick at 08:00:10
        // runs, and the target moves to Tuesday the 9th.
        QTest::newRow("weekdays only: Saturday and Sunday pass, Monday runs")
            << wall(2024, 1, 6, 7, 0) << (QStringList{kCalendar, "optWeekdays"} + eight)
            << at({wall(2024, 1, 6, 8, 0), wall(2024, 1, 7, 8, 0), wall(2024, 1, 8, 8, 0, 10)}) << 0
            << QList<WallTime>{wall(2024, 1, 8, 8, 0, 10)} << wall(2024, 1, 9, 8, 0);
        QTest::newRow("weekly on Monday, Wednesday and Friday")
            << wall(2024, 1, 1, 7, 0) << (QStringList{kCalendar, "optWeekly", "chkMon", "chkWed", "chkFri"} + eight)
            << at({wall(2024, 1, 1, 8, 0), wall(2024, 1, 3, 8, 0), wall(2024, 1, 5, 8, 0)}) << 5
            << QList<WallTime>{wall(2024, 1, 1, 8, 0), wall(2024, 1, 3, 8, 0), wall(2024, 1, 5, 8, 0)}
            << wall(2024, 1, 8, 8, 0);
        // Monday the 8th falls in the week that is skipped, so its tick runs nothing, and the
        // target is the 15th, two weeks on.
        QTest::newRow("every 2 weeks on Monday")
            << wall(2024, 1, 1, 7, 0) << (QStringList{kCalendar, "optWeekly", "chkMon", "txtNumWeeks=2"} + eight)
            << at({wall(2024, 1, 1, 8, 0), wall(2024, 1, 8, 8, 0)}) << 5 << QList<WallTime>{wall(2024, 1, 1, 8, 0)}
            << wall(2024, 1, 15, 8, 0);
        // Both ticked days of the first week run, and then the next week is skipped, so the target
        // is Monday the 15th.
        QTest::newRow("every 2 weeks on Monday and Thursday")
            << wall(2024, 1, 1, 7, 0)
            << (QStringList{kCalendar, "optWeekly", "chkMon", "chkThu", "txtNumWeeks=2"} + eight)
            << at({wall(2024, 1, 1, 8, 0), wall(2024, 1, 4, 8, 0)}) << 5
            << QList<WallTime>{wall(2024, 1, 1, 8, 0), wall(2024, 1, 4, 8, 0)} << wall(2024, 1, 15, 8, 0);
        // A tick on Thursday after a missed Wednesday target runs nothing. The next target is
        // searched from that day, giving Wednesday the 10th.
        QTest::newRow("a missed weekly target is found again from today")
            << wall(2024, 1, 1, 7, 0) << (QStringList{kCalendar, "optWeekly", "chkWed"} + eight)
            << at({wall(2024, 1, 4, 9, 0)}) << 0 << QList<WallTime>() << wall(2024, 1, 10, 8, 0);
        // Clamping does not stick: after the 29th of February and the 30th of April, the schedule
        // goes back to the 31st in March and May.
        QTest::newRow("monthly 31 through a leap February")
            << wall(2024, 1, 31, 7, 0) << (QStringList{kCalendar, "optMonthly", "txtDayOfMonth=31"} + eight)
            << at({wall(2024, 1, 31, 8, 0), wall(2024, 2, 29, 8, 0), wall(2024, 3, 31, 8, 0), wall(2024, 4, 30, 8, 0)})
            << 5
            << QList<WallTime>{wall(2024, 1, 31, 8, 0), wall(2024, 2, 29, 8, 0), wall(2024, 3, 31, 8, 0),
                               wall(2024, 4, 30, 8, 0)}
            << wall(2024, 5, 31, 8, 0);
        QTest::newRow("monthly 31 through a common February")
            << wall(2023, 1, 31, 7, 0) << (QStringList{kCalendar, "optMonthly", "txtDayOfMonth=31"} + eight)
            << at({wall(2023, 1, 31, 8, 0), wall(2023, 2, 28, 8, 0)}) << 5
            << QList<WallTime>{wall(2023, 1, 31, 8, 0), wall(2023, 2, 28, 8, 0)} << wall(2023, 3, 31, 8, 0);
        // Three months from November 30 is February, clamped to the 29th; three more months lead
        // to May 30.
        QTest::newRow("every 3 months on the 30th, over a year end")
            << wall(2023, 11, 30, 7, 0)
            << (QStringList{kCalendar, "optMonthly", "txtDayOfMonth=30", "txtNumMonths=3"} + eight)
            << at({wall(2023, 11, 30, 8, 0), wall(2024, 2, 29, 8, 0)}) << 5
            << QList<WallTime>{wall(2023, 11, 30, 8, 0), wall(2024, 2, 29, 8, 0)} << wall(2024, 5, 30, 8, 0);
        // The first target is January 15. A single tick on February 20 has passed both January 15
        // and February 15, and it moves on to March 15 without a run.
        QTest::newRow("a missed monthly target catches up without a run")
            << wall(2024, 1, 10, 7, 0) << (QStringList{kCalendar, "optMonthly", "txtDayOfMonth=15"} + eight)
            << at({wall(2024, 2, 20, 9, 0)}) << 0 << QList<WallTime>() << wall(2024, 3, 15, 8, 0);
        // 02:30 does not exist on March 31. The tick at 01:59 runs nothing, the tick at 03:00
        // runs, and the next day's 02:30 is the target.
        QTest::newRow("a time the spring change skips runs at the first minute after")
            << wall(2024, 3, 30, 12, 0) << QStringList{kCalendar, "cbHours=2", "cbMinutes=30", "cbAmPm=AM"}
            << at({wall(2024, 3, 31, 1, 59), wall(2024, 3, 31, 3, 0)}) << 5
            << QList<WallTime>{wall(2024, 3, 31, 3, 0)} << wall(2024, 4, 1, 2, 30);
        // The second tick is the same wall time an hour later. The target has already run, so it
        // runs nothing more.
        QTest::newRow("a time the autumn change repeats runs once")
            << wall(2024, 10, 26, 12, 0) << QStringList{kCalendar, "cbHours=2", "cbMinutes=30", "cbAmPm=AM"}
            << (at({wall(2024, 10, 27, 2, 30)}) << instant(wall(2024, 10, 27, 2, 30)).addSecs(3600)) << 5
            << QList<WallTime>{wall(2024, 10, 27, 2, 30)} << wall(2024, 10, 28, 2, 30);
        // The interval is 10 s from 09:59:50, so the target is 10:00. The run ends at 10:00:35, so
        // in skip mode the targets at 10:00:10, :20 and :30 are passed and the next is 10:00:40.
        QTest::newRow("time-based, skip mode, a run longer than three intervals")
            << wall(2024, 1, 1, 9, 59, 50) << QStringList{kTimeBased, "txtSeconds=10", "optSkip"}
            << at({wall(2024, 1, 1, 10, 0)}) << 35 << QList<WallTime>{wall(2024, 1, 1, 10, 0)}
            << wall(2024, 1, 1, 10, 0, 40);
        // In continuous mode each run moves the target on by only one interval, so the tick at
        // 10:00:36 runs at once. That leaves 10:00:20, still overdue, as the target.
        QTest::newRow("time-based, continuous: the late runs follow at once")
            << wall(2024, 1, 1, 9, 59, 50) << QStringList{kTimeBased, "txtSeconds=10", "optImmediately"}
            << at({wall(2024, 1, 1, 10, 0), wall(2024, 1, 1, 10, 0, 36)}) << 35
            << QList<WallTime>{wall(2024, 1, 1, 10, 0), wall(2024, 1, 1, 10, 0, 36)} << wall(2024, 1, 1, 10, 0, 20);
        // The tick at 03:29:59 is one second short of an hour of real time, so only the 03:30 tick
        // runs, and the next target is 04:30.
        QTest::newRow("time-based counts real seconds over the spring change")
            << wall(2024, 3, 31, 1, 30) << QStringList{kTimeBased, "txtHours=1"}
            << at({wall(2024, 3, 31, 3, 29, 59), wall(2024, 3, 31, 3, 30)}) << 0
            << QList<WallTime>{wall(2024, 3, 31, 3, 30)} << wall(2024, 3, 31, 4, 30);
    }

    void ticksRunAtTargetsAndMoveThemOn()
    {
        QFETCH(WallTime, start);
        QFETCH(QStringList, assignments);
        QFETCH(QList<QDateTime>, ticks);
        QFETCH(int, runSeconds);
        QFETCH(QList<WallTime>, runs);
        QFETCH(WallTime, target);

        SchedulerHarness h;
        // The harness gives each run this many seconds on the fake clock.
        h.runSeconds = runSeconds;
        h.begin(start, assignments);
        QVERIFY(h.model.Timer1Enabled());
        // Each tick first sets the fake clock and then fires the timer handler, as the real timer
        // would.
        for (const QDateTime& t : ticks) {
            h.now = t;
            h.model.Timer1_Timer();
        }
        QCOMPARE(h.runs, runs);
        // Every run uses the harness job file that validation took.
        QCOMPARE(h.runFiles, QStringList(runs.size(), h.jobFile));
        QCOMPARE(h.model.bTimeBased ? WallTimeOf(h.model.dtTimeTarget, testZone()) : h.model.dtRunTarget, target);
        // Every tick shows the time left exactly once, whether or not it also starts a run.
        QCOMPARE(h.shown.size(), ticks.size());
    }

    void eachTickShowsTheTimeLeft_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("tickAfter");
        QTest::addColumn<TimeLeft>("shown");
        QTest::addColumn<int>("runs");

        // 90061 s = 86400 + 3600 + 60 + 1, which is one each of days, hours, minutes and seconds.
        QTest::newRow("one day, hour, minute and second ahead") << "90061" << 0 << TimeLeft{1, 1, 1, 1} << 0;
        QTest::newRow("one second ahead") << "1" << 0 << TimeLeft{0, 0, 0, 1} << 0;
        // A tick exactly at the target shows zero and runs once. A tick one second late still
        // shows one second and also runs once.
        QTest::newRow("at the target") << "1" << 1 << TimeLeft{0, 0, 0, 0} << 1;
        QTest::newRow("one second behind") << "1" << 2 << TimeLeft{0, 0, 0, 1} << 1;
    }

    void eachTickShowsTheTimeLeft()
    {
        QFETCH(QString, seconds);
        QFETCH(int, tickAfter);
        QFETCH(TimeLeft, shown);
        QFETCH(int, runs);

        SchedulerHarness h;
        h.begin(wall(2024, 1, 1, 10, 0), {kTimeBased, "txtSeconds=" + seconds});
        // The clock moves on from the Begin time by tickAfter seconds before the single tick.
        h.now = h.now.addSecs(tickAfter);
        h.model.Timer1_Timer();
        QCOMPARE(h.shown, QList<TimeLeft>{shown});
        QCOMPARE(h.runs.size(), runs);
    }

    void theTimeLeftToARepeatedTimeCountsToItsFirstOccurrence()
    {
        // 02:30 on 2024-10-27 comes twice; at the first 02:00 it is half an
        // hour away.
        SchedulerHarness h;
        // The same 02:30 target is then read at the first 02:00 of the autumn change, when 02:30
        // is due twice.
        h.begin(wall(2024, 10, 26, 12, 0), {kCalendar, "cbHours=2", "cbMinutes=30", "cbAmPm=AM"});
        h.tickAt({wall(2024, 10, 27, 2, 0)});
        const QList<TimeLeft> halfAnHour{TimeLeft{0, 0, 30, 0}};
        QCOMPARE(h.shown, halfAnHour);
    }

    void ticksDuringARunOrALoadOnlyShowTheTime()
    {
        SchedulerHarness h;
        h.begin(wall(2024, 1, 1, 9, 59, 50), {kTimeBased, "txtSeconds=10", "optSkip"});
        // A job of the window runs (or loads) past the target.
        bool windowBusy = true;
        // Makes the window report a job that is busy running or loading, as long as windowBusy is
        // true.
        h.model.hooks.bJobBusy = [&windowBusy] { return windowBusy; };
        // Both ticks fall at or after the 10:00 target. They only show the time, and the target
        // stays at 10:00 so that the run is still due later.
        h.tickAt({wall(2024, 1, 1, 10, 0), wall(2024, 1, 1, 10, 0, 5)});
        QVERIFY(h.runs.isEmpty());
        QCOMPARE(h.shown.size(), 2);
        QCOMPARE(WallTimeOf(h.model.dtTimeTarget, testZone()), wall(2024, 1, 1, 10, 0));

        // Once it has ended, the due run starts; a tick the job loop lets in
        // while it runs starts no second one.
        windowBusy = false;
        // Each run moves the clock on 20 s and fires a nested tick from inside the run. This
        // stands for a tick that the job loop lets in while the job runs.
        h.onRun = [&h] {
            h.now = h.now.addSecs(20);
            h.model.Timer1_Timer();
        };
        // The outer and nested ticks both show the time, 2 + 2 = 4. The run from 10:00:06 to
        // 10:00:26 skips to the 10:00:30 target.
        h.tickAt({wall(2024, 1, 1, 10, 0, 6)});
        QCOMPARE(h.runs, QList<WallTime>{wall(2024, 1, 1, 10, 0, 6)});
        QCOMPARE(h.shown.size(), 4);
        QCOMPARE(WallTimeOf(h.model.dtTimeTarget, testZone()), wall(2024, 1, 1, 10, 0, 30));
    }

    void aCalendarTargetNeverRunsTwice()
    {
        // Only today ticked: a run over within its own second finds the
        // same target again; the next tick in that minute must not run it.
        SchedulerHarness h;
        h.begin(wall(2024, 1, 3, 9, 0), {kCalendar, "optWeekly", "chkWed", "cbHours=10", "cbMinutes=00"});
        // The second tick, at 10:00:01, falls in the same minute as the run and finds the same
        // target, but runs nothing.
        h.tickAt({wall(2024, 1, 3, 10, 0), wall(2024, 1, 3, 10, 0, 1), wall(2024, 1, 3, 10, 0, 30)});
        QCOMPARE(h.runs, QList<WallTime>{wall(2024, 1, 3, 10, 0)});
        QCOMPARE(h.model.dtRunTarget, wall(2024, 1, 10, 10, 0));

        // Begun again in the same minute: the target has already run.
        h.model.StopTimer();
        // An empty assignment list leaves the fields as they were set before. Begun before 10:00,
        // the target runs at 10:00, and the 10:00:20 tick runs nothing.
        h.begin(wall(2024, 1, 10, 9, 59, 30), {});
        h.tickAt({wall(2024, 1, 10, 10, 0), wall(2024, 1, 10, 10, 0, 20)});
        QCOMPARE(h.runs.size(), 2);
        h.model.StopTimer();
        // Begun again at 10:00:30, the search lands on the same 10:00 target that has already run,
        // so the run count stays at 2.
        h.begin(wall(2024, 1, 10, 10, 0, 30), {});
        h.tickAt({wall(2024, 1, 10, 10, 0, 40)});
        QCOMPARE(h.runs.size(), 2);
    }

    void aScheduleEndedOrBegunDuringARunKeepsItsTarget()
    {
        SchedulerHarness h;
        h.begin(wall(2024, 1, 1, 9, 59, 50), {kTimeBased, "txtSeconds=10"});
        // Stopping inside the run must leave the timer off and leave the target at 10:00, not
        // moved on.
        h.onRun = [&h] { h.model.StopTimer(); };
        h.tickAt({wall(2024, 1, 1, 10, 0)});
        QVERIFY(!h.model.Timer1Enabled());
        QCOMPARE(WallTimeOf(h.model.dtTimeTarget, testZone()), wall(2024, 1, 1, 10, 0));

        // Begun anew (1 minute) while the old schedule's run went on.
        h.onRun = [&h] {
            h.model.StopTimer();
            h.model.fields.txtSeconds = QStringLiteral("60");
            h.model.cmdStartTimer_Click();
        };
        // The 60 s set by the previous handler still sits in the field, so it is put back to 10 s
        // before this Begin.
        h.model.fields.txtSeconds = QStringLiteral("10");
        h.begin(wall(2024, 1, 1, 10, 1), {});
        h.tickAt({wall(2024, 1, 1, 10, 1, 10)});
        QVERIFY(h.model.Timer1Enabled());
        QCOMPARE(WallTimeOf(h.model.dtTimeTarget, testZone()), wall(2024, 1, 1, 10, 2, 10));
    }

    void aStoppedTimerDoesNothing()
    {
        SchedulerHarness h;
        h.begin(wall(2024, 1, 1, 9, 59, 50), {kTimeBased, "txtSeconds=10"});
        h.model.StopTimer();
        // A tick after StopTimer neither runs the job nor shows the time left.
        h.tickAt({wall(2024, 1, 1, 10, 0)});
        QVERIFY(h.runs.isEmpty());
        QVERIFY(h.shown.isEmpty());
    }
};

// The model is tested without widgets, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestSchedulerModel)
#include "test_scheduler_model.moc"
