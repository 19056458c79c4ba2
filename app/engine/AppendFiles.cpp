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

    if (form.cbPlacePathAtTopOfEachFile) {
        input.setSelectionStart(0);
        input.setSelectedText(item.sOriginalFile + QStringLiteral("\r\n"));
        // The part already in the output is headed by the output's own
        // path, once: later items find it there.
        if (!output.DocumentText().contains(item.sTargetFile)) {
            output.setSelectionStart(0);
            output.setSelectedText(item.sTargetFile + QStringLiteral("\r\n"));
        }
    }
    form.SetStatusPanelText(statuspanel::RunState, Translate(QStringLiteral(" 0 Percent Complete ")));
    if (form.cbAddPageBrake && !output.DocumentText().isEmpty()) {
        output.setSelectionStart(-1);
        output.setSelectedText(QString(QChar(12)));
    }
    // The appended part starts a paragraph of its own: put at the end of
    // the output's last line, its first line would join that one.
    const QString outputText = output.DocumentText();
    if (!outputText.isEmpty() && !outputText.endsWith(u'\n')) {
        output.setSelectionStart(-1);
        output.setSelectedText(QStringLiteral("\n"));
    }
    output.setSelectionStart(-1);
    form.SetStatusPanelText(statuspanel::RunState, Translate(QStringLiteral(" 50 Percent Complete ")));

    // All of it, whatever its plain text counts: a picture in a line
    // takes a place there without a character in the text.
    input.SelectAll();
    output.InsertData(input.CopySelectionData(QString(), 5, true), 5, true);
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
