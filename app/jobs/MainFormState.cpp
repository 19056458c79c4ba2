/*
 * Builds the form state with both grids set up and the search report file in the data folder, and
 * forwards window calls to the hooks. Each call does nothing, or returns false, when its hook is
 * empty. DoEvents falls back to the Qt event loop and turns a pending stop signal into a pause.
 */
#include "MainFormState.h"

#include "base/StopSignals.h"
#include "core/Globals.h"
#include "jobs/GridSetup.h"

#include <QCoreApplication>

MainFormState::MainFormState()
    : fgToDo(kToDoGridCols)
    , fgLog(kLogGridCols)
    , sRXHDReportFileName(G_sDataFolder + QStringLiteral("/SearchAndReplace.TSV"))
{
    SetUpToDoGrid(fgToDo);
    SetUpLogGrid(fgLog);
}

void MainFormState::UpdateMenuToolbar()
{
    if (hooks.UpdateMenuToolbar)
        hooks.UpdateMenuToolbar();
}

void MainFormState::DoEvents()
{
    if (hooks.DoEvents)
        hooks.DoEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // A stop signal pauses the run as the Pause command does.
    if (StopSignalNumber() != 0) {
        bRunning = false;
        bStopBetweenFiles = false;
    }
}

void MainFormState::SetStatusPanelText(int panel, const QString& text)
{
    if (hooks.SetStatusPanelText)
        hooks.SetStatusPanelText(panel, text);
}

bool MainFormState::AddFileToConvertGUI()
{
    return hooks.AddFileToConvertGUI ? hooks.AddFileToConvertGUI() : false;
}
