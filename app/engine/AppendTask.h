#pragma once
// An append task of many files (a wildcard or folder input appended to one
// output) run as one whole. From its first file to its last the task holds
// the output's lock, so no other run adds to the output in between, and
// its text appends are gathered into one new output that is put in place
// once: at the task's end, at a Pause (the task goes on from there), and
// before a failed file is logged, so that the files not logged as failed
// are in the output by then. An input that is deleted or moved after its
// append must be in the output first, so with those settings each append
// is put in place by itself.
//
// A stop (a stop signal, the automation caller gone) that comes before the
// task's last file does not leave the task half done without a word. What
// was gathered is dropped; what was put in place is taken out again from a
// second name the output was given when the task began, so the output is
// as it was before the task (an output that was not there is not, nor are
// the folders the task made for it, as far as they are empty); and one
// failed row of the log says so and
// carries the task, so that the task run again (the failed items saved as
// a job) adds each file once. The rows of files that failed meanwhile stay,
// marked as notes: the task run again takes them too. Where the output
// cannot be put back, the log holds a note for each file that was put in
// the output before the stop. When the files were deleted or moved as they
// went in, one failed row carries the task, which run again appends the
// others; otherwise (the output is a link, it has no second name, the task
// went on after a Pause) each file that was not appended is a failed row
// of its own, and those run again add the rest.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class clsConversionOptions;
class JobEngine;

// The code of a task a stop cut short, and of its files not appended.
inline constexpr int kAppendTaskStopped = -10004;

// While another run adds to the output, the item (or task) waits for it;
// meanwhile the window is served and says what it waits for, and a Pause
// or a stop ends the wait. `waited` is set once it waited.
std::function<bool()> WaitingForOtherRun(JobEngine& engine, const clsConversionOptions& item, bool& waited);
// The status bar names the item again once the wait is over.
void EndOfWait(JobEngine& engine, const clsConversionOptions& item, bool waited);

class AppendTaskRun
{
public:
    // `files` is the task's file list, the walk over it begins at
    // `firstFile` (from 1); the task's rows of the log begin at
    // `firstLogRow`. `kind` is the item record the walk fills in.
    AppendTaskRun(JobEngine& engine, int lJobNumber, clsConversionOptions& task, const clsConversionOptions& kind,
                  const QStringList& files, int firstFile, int firstLogRow);
    ~AppendTaskRun();
    AppendTaskRun(const AppendTaskRun&) = delete;
    AppendTaskRun& operator=(const AppendTaskRun&) = delete;

    // Before the walk: the output's lock, held to the task's end, and the
    // output's second name. False when a Pause or a stop ended the wait for
    // another run that adds to the output: no file is to run.
    bool Begin();
    // File i ran as `item` (its result in lErr).
    void Ran(int i, const clsConversionOptions& item);
    // File i is the output itself and was passed over.
    void PassedOver(int i);
    // Puts what was gathered in place now: 0, or the code of the files
    // that failed with it (each is logged).
    int PutInPlace();
    // After the walk, which ended before file `stoppedAt` (0: it ran to
    // its end). Returns 0 or the task's failure code, and sets `resumeAt`
    // to the file the task goes on from when the run does (0: none).
    int End(int stoppedAt, int& resumeAt);

private:
    struct State;
    std::unique_ptr<State> d;
};
