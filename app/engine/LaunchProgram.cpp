// Launch a program: the task's input names the program, its output holds
// the arguments; the program is started without a shell, waited for while
// the window stays live, and its exit code recorded.
#include "engine/LaunchProgram.h"

#include "core/FileSystem.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "engine/JobEngine.h"
#include "engine/SpecialProcess.h"
#include "jobs/MainFormState.h"
#include "process/LaunchedProgram.h"
#include "process/ShellWords.h"
#include "base/StopSignals.h"

#include <algorithm>

namespace {

// Longest single wait between two looks at the window and at Pause.
constexpr int kWaitStepMs = 100;
// How long a program stopped with the run, and what it started, have to
// end on SIGTERM before they are killed.
constexpr int kEndGraceMs = 2000;

} // namespace

std::optional<int> NiceValueForPriority(int lPriorityFlags)
{
    if (lPriorityFlags & 0x100)    // realtime
        return -20;
    if (lPriorityFlags & 0x80)     // high
        return -10;
    if (lPriorityFlags & 0x8000)   // above normal
        return -5;
    if (lPriorityFlags & 0x20)     // normal: as we run
        return std::nullopt;
    if (lPriorityFlags & 0x4000)   // below normal
        return 10;
    if (lPriorityFlags & 0x40)     // idle
        return 19;
    return std::nullopt;
}

int RunProgramAndWait(JobEngine& engine, const QString& sProgram, const QString& sArguments, int /*lWindowState*/,
                      int lPriorityFlags, int lWaitSeconds, int& lExitCode)
{
    MainFormState& form = engine.form;
    // -1 waits for the end; any other wait below 0 would give up at once
    // and leave the program running. The task's checks refuse it, and a
    // job's row that holds one is refused here.
    if (lWaitSeconds < -1) {
        engine.sProcessNote = Translate(QStringLiteral("Wait time cannot be negative"));
        return specialcode::LaunchFailed;
    }
    const QString program = ExpandPathMacros(sProgram);
    QStringList arguments;
    if (!SplitShellWords(ExpandPathMacros(sArguments), arguments)) {
        engine.sProcessNote = Translate(QStringLiteral("a quote in the arguments is not closed"));
        return specialcode::LaunchFailed;
    }

    LaunchedProgram launched;
    QString error;
    if (!launched.Start(program, arguments, NiceValueForPriority(lPriorityFlags), error)) {
        engine.sProcessNote = program + QStringLiteral(": ") + TranslateReason(error);
        return specialcode::LaunchFailed;
    }
    if (!launched.PriorityNote().isEmpty())
        engine.sProcessNote = Translate(QStringLiteral("priority not raised")) + QStringLiteral(": ")
                              + TranslateReason(launched.PriorityNote());

    const qint64 start = engine.tickCount();
    bool stopped = false;
    for (;;) {
        engine.ShowElapsed();
        const qint64 waited = engine.tickCount() - start;
        if (lWaitSeconds != -1 && double(waited) / 1000.0 > double(lWaitSeconds))
            break;
        form.DoEvents();
        const bool running = form.bRunning;
        int step = kWaitStepMs;
        if (lWaitSeconds != -1)
            step = int(std::clamp<qint64>(qint64(lWaitSeconds) * 1000 - waited + 1, 1, kWaitStepMs));
        if (launched.WaitForEnd(step))
            break;
        if (!running) {
            stopped = true;
            break;
        }
    }
    if (!launched.WaitForEnd(0)) {
        // A Pause in the window leaves the program to the user, who is
        // there to see it; a run ended by a signal or by its automation
        // caller leaving takes the program with it, and what it started,
        // rather than leave them to run where nothing waits for them.
        if (stopped && StopSignalNumber() == 0 && !form.bStopBetweenFiles)
            return specialcode::LaunchPaused;
        if (stopped) {
            launched.End(kEndGraceMs);
            return specialcode::LaunchStopped;
        }
        // Its time ran out: it is left to run, and collected when it ends.
        return specialcode::LaunchTimedOut;
    }
    lExitCode = launched.ExitCode();
    return 0;
}

int PerformLaunchProgram(JobEngine& engine, clsConversionOptions& item)
{
    int exitCode = 0;
    const int r = RunProgramAndWait(engine, item.sOriginalFile, item.sTargetFile, item.lCommandLineWindowState,
                                    item.lCommandLineThreadPriority, item.lCommandLineWaitTime, exitCode);
    item.lCommandLineExitCode = exitCode;
    return r;
}
