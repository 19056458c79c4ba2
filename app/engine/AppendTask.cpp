#include "engine/AppendTask.h"

#include "base/AppendLock.h"
#include "base/OwnedTempFile.h"
#include "base/StopSignals.h"
#include "core/FileSystem.h"
#include "core/FileTimes.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "engine/JobEngine.h"
#include "engine/LogRows.h"
#include "engine/SpecialProcess.h"
#include "jobs/FlexGrid.h"
#include "jobs/MainFormState.h"
#include "jobs/GridSetup.h"
#include "linesmith/Linesmith.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class FileState : unsigned char {
    NotRun,       // not run, or its append was dropped
    PassedOver,   // the output itself
    Failed,       // failed, and logged
    Gathered,     // in the new output, not yet in place
    InPlace,      // in the output
};

// The output as it was when the task began, kept under a second name of
// this process's: putting a new output in place renames it over the old
// one, which lives on under that name.
class OutputSnapshot
{
public:
    ~OutputSnapshot() { drop(); }

    // False when the output cannot be kept so (it is a link, or no second
    // name can be made); an output that is not there yet is kept as such.
    bool take(const QString& output)
    {
        m_output = QFile::encodeName(output);
        struct stat st {};
        if (::lstat(m_output.constData(), &st) != 0) {
            m_taken = m_absent = errno == ENOENT;
            return m_taken;
        }
        if (!S_ISREG(st.st_mode) || !LinkOwnedTempFile(output, m_path))
            return false;
        m_device = st.st_dev;
        m_inode = st.st_ino;
        m_taken = true;
        return true;
    }

    // Puts the output back as it was; true when it is.
    bool restore()
    {
        if (!m_taken)
            return false;
        struct stat st {};
        const bool present = ::lstat(m_output.constData(), &st) == 0;
        if (m_absent)
            return !present || (S_ISREG(st.st_mode) && ::unlink(m_output.constData()) == 0);
        if (present && st.st_dev == m_device && st.st_ino == m_inode)
            return true;   // nothing was put in its place
        if (::rename(m_path.constData(), m_output.constData()) != 0)
            return false;
        m_path.clear();
        return true;
    }

    void drop()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
        m_path.clear();
    }

private:
    QByteArray m_output;
    QByteArray m_path;   // the second name
    bool m_taken = false;
    bool m_absent = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace

std::function<bool()> WaitingForOtherRun(JobEngine& engine, const clsConversionOptions& item, bool& waited)
{
    return [&engine, &item, &waited] {
        if (!waited) {
            waited = true;
            engine.form.SetStatusPanelText(
                statuspanel::Status,
                Translate(QStringLiteral("Waiting while another run adds to the output file:")) + u' ' + item.sTargetFile);
        }
        engine.ShowElapsed();
        return engine.bStillRunning();
    };
}

void EndOfWait(JobEngine& engine, const clsConversionOptions& item, bool waited)
{
    if (waited)
        engine.form.SetStatusPanelText(statuspanel::Status, item.sOriginalFile);
}

struct AppendTaskRun::State
{
    JobEngine& engine;
    int row;
    clsConversionOptions& task;
    clsConversionOptions kind;
    const QStringList& files;
    int first;
    int firstLogRow;
    bool keepsInputs;
    bool gathering;
    AppendLock lock;
    OutputSnapshot snapshot;
    std::vector<FileState> states;
    // The output's folders the task made, the deepest first, and whether
    // they go again: a task stopped before the output was there leaves
    // nothing of its own behind.
    QStringList madeFolders;
    bool dropMadeFolders = false;

    State(JobEngine& e, int r, clsConversionOptions& t, const clsConversionOptions& k, const QStringList& f,
          int firstFile, int logRow)
        : engine(e)
        , row(r)
        , task(t)
        , kind(k)
        , files(f)
        , first(firstFile)
        , firstLogRow(logRow)
        , keepsInputs(!e.form.bDeleteOriginalFileAfterProcessing && !e.form.bMoveOriginalFileAfterProcessing)
        , gathering(keepsInputs && bTakesTextFileRoute(k))
        , states(size_t(f.size()), FileState::NotRun)
    {
    }

    FileState& state(int i) { return states[size_t(i - 1)]; }

    // The record of file i, as the walk ran it.
    clsConversionOptions itemOf(int i) const
    {
        clsConversionOptions item = kind;
        item.sOriginalFile = files[i - 1];
        item.sTargetFile = task.sTargetFile;
        return item;
    }

    void logFailure(clsConversionOptions& item)
    {
        LogConversionError(engine.form, row, item);
        task.lErr = item.lErr;
        task.sErr = item.sErr;
    }

    // The rows the task logged, the files that failed: the task run again
    // takes those files too, so they are no longer failures of their own.
    void markRowsAsNotes()
    {
        FlexGrid& log = engine.form.fgLog;
        for (int r = firstLogRow; r <= log.Rows() - 2; ++r)
            log.setTextMatrix(r, todocol::Pass, kPassMark);
    }

    // The output is as it was before the task: one row carries the task.
    void logTaskUndone()
    {
        markRowsAsNotes();
        clsConversionOptions record = task;
        record.lErr = kAppendTaskStopped;
        record.sErr = Translate(QStringLiteral("The run was stopped before this append task was complete; its output "
                                               "was left as it was before the task:"))
                      + u' ' + task.sTargetFile;
        logFailure(record);
    }

    // The output keeps what was put in it: each file in it is logged as a
    // note. When the files went from the input as they were appended, the
    // task run again appends the others, and one row carries the task;
    // else each file not in the output is a failed row of its own. The
    // first file not in the output, or 0.
    int logEachFile()
    {
        if (!keepsInputs)
            markRowsAsNotes();
        int resumeAt = 0;
        for (int i = first; i <= int(states.size()); ++i) {
            clsConversionOptions item = itemOf(i);
            if (state(i) == FileState::InPlace) {
                LogNote(engine.form, row, item,
                        Translate(QStringLiteral("Appended before the run was stopped, to the output:")) + u' '
                            + task.sTargetFile);
            } else if (state(i) == FileState::NotRun) {
                if (resumeAt == 0)
                    resumeAt = i;
                if (!keepsInputs)
                    continue;
                item.lErr = kAppendTaskStopped;
                item.sErr = Translate(QStringLiteral("The run was stopped before this file was appended to the output:"))
                            + u' ' + task.sTargetFile;
                logFailure(item);
            }
        }
        if (!keepsInputs) {
            clsConversionOptions record = task;
            record.lErr = kAppendTaskStopped;
            record.sErr = Translate(QStringLiteral("The run was stopped before this append task was complete. The files "
                                                   "noted as appended went into the output and left the input folder, "
                                                   "as the settings ask; the task run again appends the others to the "
                                                   "output:"))
                          + u' ' + task.sTargetFile;
            logFailure(record);
        }
        return resumeAt;
    }
};

AppendTaskRun::AppendTaskRun(JobEngine& engine, int lJobNumber, clsConversionOptions& task,
                             const clsConversionOptions& kind, const QStringList& files, int firstFile, int firstLogRow)
    : d(std::make_unique<State>(engine, lJobNumber, task, kind, files, firstFile, firstLogRow))
{
    if (d->gathering)
        BeginTextFileAppends();
}

AppendTaskRun::~AppendTaskRun()
{
    if (d->gathering)
        EndTextFileAppends();
    d->snapshot.drop();
    // The lock's file is beside the output, in the folder.
    d->lock.Release();
    // Only empty ones: what another put in one keeps it.
    if (d->dropMadeFolders && !FileExists(d->task.sTargetFile))
        RemoveEmptyFolders(d->madeFolders);
}

bool AppendTaskRun::Begin()
{
    if (d->first > int(d->files.size()))
        return true;
    // The output's folder is made as the first file's append would make it.
    const QString folder = GetFolderPart(d->task.sTargetFile);
    if (!folder.isEmpty() && !FolderExists(folder))
        d->madeFolders = MakeMissingFolders(folder);
    bool waited = false;
    QString why;
    const AppendLock::Result taken =
        d->lock.Acquire(d->task.sTargetFile, WaitingForOtherRun(d->engine, d->task, waited), &why);
    EndOfWait(d->engine, d->task, waited);
    if (taken == AppendLock::Stopped)
        return false;
    // Without the lock each file takes it in turn, and another run may add
    // between two of them: what the task added could not be told apart.
    // Inputs that go as they are appended cannot be appended again.
    if (taken == AppendLock::Held && d->keepsInputs && d->first == 1)
        d->snapshot.take(d->task.sTargetFile);
    return true;
}

void AppendTaskRun::Ran(int i, const clsConversionOptions& item)
{
    if (item.lErr != 0)
        d->state(i) = FileState::Failed;
    else if (d->engine.bItemInterrupted)
        d->state(i) = FileState::NotRun;
    else
        d->state(i) = d->gathering ? FileState::Gathered : FileState::InPlace;
}

void AppendTaskRun::PassedOver(int i)
{
    d->state(i) = FileState::PassedOver;
}

int AppendTaskRun::PutInPlace()
{
    if (!d->gathering)
        return 0;
    QString why;
    const int code = FlushTextFileAppends(&why);
    for (int i = 1; i <= int(d->states.size()); ++i) {
        if (d->state(i) != FileState::Gathered)
            continue;
        if (code == 0) {
            d->state(i) = FileState::InPlace;
            continue;
        }
        // The new output could not be put in place: each file gathered in
        // it fails with the reason.
        clsConversionOptions item = d->itemOf(i);
        item.lErr = specialcode::OutputNotSaved;
        item.sErr = TextWithReason(GetItemErrorText(item), why);
        d->logFailure(item);
        d->state(i) = FileState::Failed;
    }
    return code == 0 ? 0 : specialcode::OutputNotSaved;
}

int AppendTaskRun::End(int stoppedAt, int& resumeAt)
{
    const MainFormState& form = d->engine.form;
    const bool stopped = stoppedAt != 0 && (StopSignalNumber() != 0 || form.bStopBetweenFiles);
    if (!stopped) {
        // Done, or paused: the task goes on from where it stands.
        resumeAt = stoppedAt;
        const int code = PutInPlace();
        d->snapshot.drop();
        return code;
    }
    if (d->gathering) {
        DiscardTextFileAppends();
        for (FileState& state : d->states)
            if (state == FileState::Gathered)
                state = FileState::NotRun;
    }
    bool anyInPlace = false;
    for (const FileState state : d->states)
        anyInPlace = anyInPlace || state == FileState::InPlace;
    if (d->first == 1 && (!anyInPlace || d->snapshot.restore())) {
        d->logTaskUndone();
        resumeAt = d->first;
        d->dropMadeFolders = true;
    } else {
        resumeAt = d->logEachFile();
    }
    d->snapshot.drop();
    return kAppendTaskStopped;
}
