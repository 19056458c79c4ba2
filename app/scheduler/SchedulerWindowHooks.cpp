#include "scheduler/SchedulerWindowHooks.h"

#include "base/MessageSink.h"
#include "core/FileSystem.h"
#include "core/FileTypes.h"
#include "core/Globals.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "engine/JobLoop.h"
#include "engine/LogRows.h"
#include "engine/SpecialProcess.h"
#include "jobs/MainFormState.h"
#include "scheduler/SchedulerModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The task that would load a job file, as log rows about job files show it.
clsConversionOptions jobFileTask(const QString& path)
{
    clsConversionOptions record;
    record.sExtraParams.clear();
    record.sActionToDo = QStringLiteral("S1");
    record.lSpecialProcess = specialprocess::ReloadJob;
    record.lConversionMethod = 4;
    record.sOriginalFile = path;
    record.lOriginalFileType = 0;
    record.sTargetFile = path;
    record.lTargetFileType = 1;
    return record;
}

// A row of the log grid for a scheduled job that did not run, as the task
// that would load that job file, so that the log saved as a job retries it.
void logScheduledJobFailure(MainFormState& form, const QString& path, const QString& message)
{
    clsConversionOptions record = jobFileTask(path);
    record.lErr = specialcode::InputNotLoaded;   // as a reload that cannot read its job file
    record.sErr = message;
    // The row's reason names the job file (the log adds it when the
    // message did not), and so the status bar.
    LogConversionError(form, 0, record);
    form.SetStatusPanelText(statuspanel::Status, QStringLiteral("!!! ") + Translate(QStringLiteral("Error"))
                                                     + QStringLiteral(":  ") + record.sErr);
    form.UpdateMenuToolbar();
}

// The texts of the boxes a load would have shown, as one line: paragraphs
// joined by " - ", except that a paragraph ending in a colon runs on into
// the next (the file it introduces).
QString boxesAsOneLine(const QStringList& texts)
{
    QString line;
    for (const QString& text : texts) {
        const QStringList paragraphs = text.split(QRegularExpression(QStringLiteral("(\\r?\\n){2,}")), Qt::SkipEmptyParts);
        for (const QString& paragraph : paragraphs) {
            const QString part = paragraph.simplified();
            if (part.isEmpty())
                continue;
            if (!line.isEmpty())
                line += line.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(" - ");
            line += part;
        }
    }
    return line;
}

QString recoveryNote(const QString& path)
{
    return Translate(QStringLiteral("Unsaved changes of the job were saved to")) + u' ' + path;
}

// The log row that names the recovery file: a note on a job file, no task
// to run (nothing to do, no file type).
clsConversionOptions recoveryFileRow(const QString& path)
{
    clsConversionOptions record;
    record.sExtraParams.clear();
    record.sActionToDo.clear();
    record.sOriginalFile = path;
    record.lOriginalFileType = 0;
    record.sTargetFile = path;
    record.lTargetFileType = 0;
    return record;
}

// A count and its unit: "1 minute" is a phrase of its own, so that each
// language says one its way; other counts take the plural word.
QString unitText(qint64 value, const char* one, const char* unit)
{
    if (value == 1)
        return Translate(QString::fromLatin1(one));
    return QString::number(value) + u' ' + Translate(QString::fromLatin1(unit));
}

} // namespace

QString TimeRemainingCaption(qint64 lngDays, qint64 lngHours, qint64 lngMinutes, qint64 lngSeconds)
{
    if (lngDays == 0 && lngHours == 0 && lngMinutes == 0 && lngSeconds == 0)
        return QStringLiteral("Job is Running");
    QString text;
    const QString separator = QStringLiteral(" : ");
    if (lngDays != 0)
        text += unitText(lngDays, "1 day", "days") + separator;
    if (lngHours != 0)
        text += unitText(lngHours, "1 hour", "hours") + separator;
    if (lngMinutes != 0)
        text += unitText(lngMinutes, "1 minute", "minutes") + separator;
    return text + unitText(lngSeconds, "1 second", "seconds") + u' ' + Translate(QStringLiteral("before next run"))
           + u'.';
}

QString SaveRecoveryJobFile(MainFormState& form)
{
    if (G_UserDataFolder.isEmpty())
        return QString();
    const QDir folder(G_UserDataFolder);
    const QString stem = QStringLiteral("Recovered Job ")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString path = folder.filePath(stem + QStringLiteral(".KRJ"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(stem + QStringLiteral(" (%1).KRJ").arg(n));
    if (!SaveConversionJobFile(form, path, form.fgToDo) || !QFileInfo(path).isFile())
        return QString();
    return path;
}

ScheduledRunResult RunScheduledJob(JobEngine& engine, const QString& strTimerFile, const SchedulerWindow& window,
                                   const std::function<bool()>& bStillScheduled)
{
    MainFormState& form = engine.form;
    // The open writes back the path it used; the scheduler's text stays.
    QString sPath = strTimerFile;
    const QString expanded = ExpandPathMacros(sPath);
    if (!QFileInfo(expanded).isFile()) {
        logScheduledJobFailure(form, expanded, Translate(QStringLiteral("Job file does not exist")));
        return ScheduledRunResult::JobFileMissing;
    }

    QString recovery;
    if (form.bAskToSaveKRJFileBeforeExit && form.fgToDo.Rows() > 2) {
        recovery = SaveRecoveryJobFile(form);
        if (recovery.isEmpty()) {
            logScheduledJobFailure(
                form, expanded,
                Translate(QStringLiteral("The unsaved changes of the job could not be saved; the scheduled job did not run")));
            return ScheduledRunResult::RecoveryFailed;
        }
        form.SetStatusPanelText(statuspanel::Status, recoveryNote(recovery));
    }

    // Once the open has cleared the log and the status bar, the recovery
    // file is named again where the user looks after the run: a row of the
    // log, and the status bar unless a failure to load the job is there.
    const auto nameRecovery = [&](bool inStatusBar) {
        if (recovery.isEmpty())
            return;
        LogNote(form, 0, recoveryFileRow(recovery), recoveryNote(recovery));
        if (inStatusBar)
            form.SetStatusPanelText(statuspanel::Status, recoveryNote(recovery));
        form.UpdateMenuToolbar();
    };

    const bool askedToSave = form.bAskToSaveKRJFileBeforeExit;
    const QString jobFileName = form.sConversionJobFileName;
    form.bAskToSaveKRJFileBeforeExit = false;
    JobLoadResult loaded = JobLoadResult::NotFound;
    QStringList messages;
    {
        CapturedMessages unattended;
        loaded = window.ConversionJobOpen ? window.ConversionJobOpen(sPath) : ConversionJobOpen(engine, sPath);
        messages = unattended.texts;
    }
    if (loaded == JobLoadResult::NotFound || loaded == JobLoadResult::Failed) {
        // The job on screen keeps its name and its unsaved state, so that
        // a later Save never writes it over the scheduled file.
        form.bAskToSaveKRJFileBeforeExit = askedToSave;
        if (loaded == JobLoadResult::NotFound) {
            form.sConversionJobFileName = jobFileName;
            logScheduledJobFailure(form, expanded, Translate(QStringLiteral("Job file does not exist")));
            nameRecovery(false);
            return ScheduledRunResult::JobFileMissing;
        }
        logScheduledJobFailure(form, expanded, boxesAsOneLine(messages));
        nameRecovery(false);
        return ScheduledRunResult::JobFileUnreadable;
    }
    if (bStillScheduled && !bStillScheduled()) {
        nameRecovery(true);
        return ScheduledRunResult::Stopped;
    }

    ConversionJobRewind(engine);
    if (window.ConversionJobBegin)
        window.ConversionJobBegin();
    else
        ConversionJobBegin(engine);
    // The run cleared the log again and wrote the status bar; its own
    // failures stay in their log rows and the status bar's mark.
    nameRecovery(true);
    return ScheduledRunResult::Ran;
}

void ConnectScheduler(SchedulerModel& frmSched, JobEngine& engine, const SchedulerWindow& window)
{
    engine.hooks.bSchedularEnabled = [&frmSched] { return frmSched.Timer1Enabled(); };
    engine.hooks.StopSchedule = [&frmSched, window] {
        frmSched.SetTimer1Enabled(false);
        frmSched.ResetSchedulerForm();
        if (window.SetFrameCaption)
            window.SetFrameCaption(kProductName);
    };
    frmSched.hooks.bJobBusy = [&engine] {
        return engine.form.bRunning || engine.form.bLoadingJobFile || engine.bJobLoopActive;
    };
    frmSched.hooks.RunTheJobEvent = [&engine, &frmSched, window](const QString& strTimerFile) {
        RunScheduledJob(engine, strTimerFile, window, [&frmSched] { return frmSched.Timer1Enabled(); });
    };
    frmSched.hooks.DisplayTimeRemainingEvent = [window](qint64 d, qint64 h, qint64 m, qint64 s) {
        if (window.SetFrameCaption)
            window.SetFrameCaption(TimeRemainingCaption(d, h, m, s));
    };
}

void LoadScheduler(SchedulerModel& frmSched, const MainFormState& form)
{
    frmSched.Form_Load();
    frmSched.SetUpScheduler(G_IniFilePath);
    if (form.bRestartSchedulerAtLoad) {
        frmSched.SetUpScheduler(G_IniFilePath);
        frmSched.cmdStartTimer_Click();
    }
}

void SchedulerFormClosed(SchedulerModel& frmSched, MainFormState& form, const SchedulerWindow& window)
{
    form.UpdateMenuToolbar();
    if (!frmSched.Timer1Enabled() && window.SetFrameCaption)
        window.SetFrameCaption(kProductName);
}
