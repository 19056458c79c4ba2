/*
 * Gathers the form's facts into a CommandFacts and turns them into the enabled and visible state
 * of every command. UpdateMenuToolbar settles the toolbar keys first. It then copies them onto the
 * menu items, and the menu items onto the editor's buttons. Each key must therefore be final
 * before the copying starts, or the menus would show out of step with the toolbar.
 */
#include "CommandState.h"

#include "core/Globals.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "jobs/MainFormState.h"

CommandFacts FactsOfForm(const MainFormState& form, int lResumeFileIndex, int selectedTab, bool bSchedularEnabled)
{
    CommandFacts f;
    f.bRunning = form.bRunning;
    f.bLoadingJobFile = form.bLoadingJobFile;
    f.bSchedularEnabled = bSchedularEnabled;
    f.bSuppressControlEvents = G_bSuppressControlEvents;
    f.bCurrentActionItemDirty = form.bCurrentActionItemDirty;
    f.lResumeFileIndex = lResumeFileIndex;
    f.toDoRows = form.fgToDo.Rows();
    f.toDoRow = form.fgToDo.Row();
    // Row 1 is the first row under the header; a non-empty pass cell there, or a non-zero resume
    // index, enables Rewind.
    f.firstPassCell = form.fgToDo.TextMatrix(1, todocol::Pass);
    f.currentNumberCell = form.fgToDo.TextMatrix(form.fgToDo.Row(), todocol::Number);
    f.logRows = form.fgLog.Rows();
    f.selectedTab = selectedTab;
    return f;
}

CommandState UpdateMenuToolbar(const CommandFacts& f, const CommandState& previous)
{
    // Starts from the shown state so that the move items keep their visibility whenever the block
    // that sets them is skipped.
    CommandState s = previous;
    const bool busy = f.bSchedularEnabled || f.bRunning || f.bLoadingJobFile;

    if (busy) {
        s.keyPause = true;
        s.keyConvert = s.keyRewind = s.keyAdd = s.keyRemove = s.keyUpdate = s.keyNew = s.keyOpen = false;
    } else {
        s.keyOpen = s.keyNew = s.keyConvert = true;
        s.keyPause = false;
        s.keyRewind = !f.firstPassCell.isEmpty() || f.lResumeFileIndex != 0;
        s.keyAdd = true;
        // A task row lies between the header and the "*" row and has a number: with 5 rows, rows 1
        // to 3 qualify and row 4 does not.
        const bool taskRow = !f.currentNumberCell.isEmpty() && f.toDoRow < f.toDoRows - 1 && f.toDoRow > 0;
        s.keyRemove = taskRow;
        s.keyUpdate = taskRow && f.bCurrentActionItemDirty;
        if (f.selectedTab == 2)
            s.keyRemove = s.keyUpdate = s.keyAdd = false;
    }

    // Saving while the file is being read would write a part over the whole.
    s.KeySave = s.KeySaveAs = f.toDoRows > 1 && !f.bLoadingJobFile;
    // One task: nothing to remove it for, and a run repeats it anyway.
    if (f.toDoRows == 3)
        s.keyRewind = s.keyRemove = false;

    if (!busy && !f.bSuppressControlEvents) {
        const int rows = f.toDoRows;
        const int row = f.toDoRow;
        // Fewer than 4 rows means at most one task, and the last row is the "*" row; e.g. with 5
        // rows, row 1 shows Down only, row 2 both, row 3 Up only, row 4 none.
        if (rows < 4 || row == rows - 1) {
            s.mnuMoveConversionTask = false;
            s.mnuPopupMoveUp = s.mnuPopupMoveDown = false;
        } else if (row == 1) {
            s.mnuMoveConversionTask = true;
            s.mnuMoveUp = s.mnuPopupMoveUp = false;
            s.mnuMoveDown = s.mnuPopupMoveDown = true;
        } else if (row < rows - 2) {
            s.mnuMoveConversionTask = true;
            s.mnuMoveUp = s.mnuPopupMoveUp = s.mnuMoveDown = s.mnuPopupMoveDown = true;
        } else {
            s.mnuMoveConversionTask = true;
            s.mnuMoveUp = s.mnuPopupMoveUp = true;
            s.mnuMoveDown = s.mnuPopupMoveDown = false;
        }
    }
    // The move items act only when nothing is busy, whatever their visibility.
    s.moveCommands = !busy;

    s.mnuPopupDelete = s.keyRemove;
    s.KeySaveLogAsConversionJob = f.logRows > 2;

    s.mnuSaveLogAsConversionJob = s.KeySaveLogAsConversionJob;
    s.mnuSaveConversionJob = s.KeySave;
    s.mnuSaveConversionJobAs = s.KeySaveAs;
    s.mnuNewConversionJob = s.keyNew;
    s.mnuBeginConversionJob = s.keyConvert;
    s.mnuAddConversionJob = s.keyAdd;
    s.mnuRemoveConversionJob = s.keyRemove;
    s.mnuUpdateConversionJob = s.keyUpdate;
    s.mnuPause = s.keyPause;
    s.mnuRewindConversionJob = s.keyRewind;
    // Opening another job replaces the one that is running or loading.
    s.KeyOpen = s.mnuOpenConversionJob = s.mnuMRU = s.keyOpen;

    s.cmdUpdate = s.mnuUpdateConversionJob;
    s.cmdRemove = s.mnuRemoveConversionJob;
    s.cmdAdd = s.mnuAddConversionJob;
    s.cmdPause = s.mnuPause;
    s.taskEditor = !f.bSchedularEnabled;
    return s;
}
