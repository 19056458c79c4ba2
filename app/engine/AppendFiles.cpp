// Append files: plain text through the text-file routines, every other
// document through the main form's two text controls, so that its
// formatting survives.
#include "engine/SpecialProcess.h"

#include "base/AppendLock.h"
#include "base/StopSignals.h"
#include "core/FileSystem.h"
#include "core/FileTimes.h"
#include "core/Translator.h"
#include "core/clsConversionOptions.h"
#include "engine/AppendTask.h"
#include "engine/ConversionItem.h"
#include "engine/JobEngine.h"
#include "engine/SpecialProcessDocuments.h"
#include "engine/TextControlRouteFiles.h"
#include "jobs/MainFormState.h"
#include "linesmith/Linesmith.h"
#include "textcontrol/TextControl.h"

namespace {

// A wait that a Pause ended leaves the item unfinished, to be run again
// when the run goes on; one that a stop ended fails the item and says so.
int waitGivenUp(JobEngine& engine, const QString& reason)
{
    if (StopSignalNumber() == 0 && !engine.form.bStopBetweenFiles) {
        engine.bItemInterrupted = true;
        return 0;
    }
    engine.sProcessNote = reason;
    return specialcode::OutputNotSaved;
}

// Runs a step on the input document: a failure there is the input's, and
// the item says so with the office's reason (-3), not the output's.
int onInput(JobEngine& engine, const std::function<void()>& step)
{
    try {
        step();
    } catch (const TextControlError& e) {
        engine.sProcessNote = e.description;
        return specialcode::InputNotLoaded;
    }
    return 0;
}

int appendDocument(JobEngine& engine, clsConversionOptions& item, TextControl& input, TextControl& output)
{
    MainFormState& form = engine.form;
    QString error;

    if (const int loaded = LoadSpecialProcessInput(engine, item, input); loaded != 0)
        return loaded;
    const QString folder = GetFolderPart(item.sTargetFile);
    if (!folder.isEmpty() && !FolderExists(folder))
        CreateFolderPath(folder);
    if (!folder.isEmpty() && !FolderExists(folder))
        return specialcode::NoOutput;

    // From loading the output until the new one is saved, no other process
    // adds to it: it would load the same old output, and the later save
    // would drop what the earlier one added.
    AppendLock lock;
    bool waited = false;
    const AppendLock::Result taken = lock.Acquire(item.sTargetFile, WaitingForOtherRun(engine, item, waited), &error);
    EndOfWait(engine, item, waited);
    if (taken == AppendLock::Stopped)
        return waitGivenUp(engine, error);
    if (taken != AppendLock::Held) {
        engine.sProcessNote = error;
        return specialcode::OutputNotSaved;
    }

    // A first item starts the output as an empty document, which reaches
    // the disk only with the appended part: a failure leaves no output.
    if (!FileExists(item.sTargetFile)) {
        output.ClearDocument();
    } else {
        int format = item.lTargetFileType;
        if (TextControlLoadFile(item.sTargetFile, format, output, error) != 0) {
            engine.sProcessNote = error;
            return specialcode::OutputNotSaved;
        }
    }

    // Each part is headed by its file's path, a plain paragraph of its own,
    // whatever the part begins with (a table, a list, a heading).
    if (form.cbPlacePathAtTopOfEachFile) {
        if (const int headed = onInput(engine, [&] { input.InsertPlainParagraphAtStart(item.sOriginalFile); });
            headed != 0)
            return headed;
        // The part already in the output is headed by the output's own
        // path, once: later items find it there.
        if (!output.DocumentText().contains(item.sTargetFile))
            output.InsertPlainParagraphAtStart(item.sTargetFile);
    }
    form.SetStatusPanelText(statuspanel::RunState, Translate(QStringLiteral(" 0 Percent Complete ")));
    if (form.cbAddPageBrake && !output.DocumentText().isEmpty()) {
        output.setSelectionStart(-1);
        output.setSelectedText(QString(QChar(12)));
    }
    output.setSelectionStart(-1);
    form.SetStatusPanelText(statuspanel::RunState, Translate(QStringLiteral(" 50 Percent Complete ")));

    // The whole document, as it stands: the tables it starts with, its
    // breaks and sections, its comments. It goes in as paragraphs of its
    // own, whatever the output's last paragraph is (a list item, say).
    input.SelectAll();
    TextControlData document;
    if (const int copied = onInput(engine, [&] { document = input.CopySelectionData(QString(), 5, true); }); copied != 0)
        return copied;
    output.InsertData(document, 5, true);
    form.SetStatusPanelText(statuspanel::RunState, Translate(QStringLiteral(" 100 Percent Complete ")));

    return SaveSpecialProcessOutput(engine, item, output);
}

} // namespace

int PerformAppendFile(JobEngine& engine, clsConversionOptions& item)
{
    if (item.sOriginalFile == item.sTargetFile || bSameFile(item.sOriginalFile, item.sTargetFile))
        return specialcode::SameFile;
    if (bTakesTextFileRoute(item)) {
        const QString folder = GetFolderPart(item.sTargetFile);
        if (!folder.isEmpty() && !FolderExists(folder))
            CreateFolderPath(folder);
        bool waited = false;
        QString reason;
        const int code = ConcatenateTwoTextFilesEx(item.sOriginalFile, item.sTargetFile,
                                                   engine.form.cbAddPageBrake ? 1 : 0,
                                                   engine.form.cbPlacePathAtTopOfEachFile ? 1 : 0, &reason,
                                                   WaitingForOtherRun(engine, item, waited));
        EndOfWait(engine, item, waited);
        if (code == kLinesmithStopped)
            return waitGivenUp(engine, reason);
        if (code != 0)
            engine.sProcessNote = reason;
        return code;
    }
    return RunOnDocumentControls(engine, [&](TextControl& input, TextControl& output) {
        return appendDocument(engine, item, input, output);
    });
}
