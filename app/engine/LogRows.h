#pragma once
// Rows of the log grid and pass marks of the task grid. Every failed item
// and every launched program becomes one log row in the task row's columns
// 0 to 10 followed by the status text in column 11; a task row's pass cell
// gets "+" or "-" when its task has run. The command-line runner and saving
// the log as a job read these rows.
#include <QString>

class clsConversionOptions;
class FlexGrid;
class MainFormState;

// Pass-cell texts.
inline const QString kPassMark = QStringLiteral("+");
inline const QString kFailMark = QStringLiteral("-");

// Appends the log row of a failed item, marked "-"; its status is the
// record's sErr. Outside command-line and automation mode, where the window
// shows the status and not the input cell, every CR and LF of sErr becomes
// a blank and a reason that does not name its input gets it after " - "
// (StatusNamingInput), in the record too: the window names each failed
// input, in the log and in the status bar. The command line's line names
// the input once, after the status without it (LogRowLine).
void LogConversionError(MainFormState& form, int lJobNumber, clsConversionOptions& record);

// `status` without its mentions of `input` (the whole path, not a part of a
// longer one), each with the blanks before it and a colon that would be
// left hanging before the " - " of a reason, or the " - " it follows at
// the end.
QString StatusWithoutInput(const QString& status, const QString& input);

// `status` as it is when it names `input` (as StatusWithoutInput finds a
// mention), else followed by " - " and the input.
QString StatusNamingInput(const QString& status, const QString& input);

// A log row as one line: its status without its input, " - " and the
// input, as the command line's log writes it.
QString LogRowLine(const FlexGrid& log, int lRow);

// Appends the log row of a launched program: its status is "Exit Code: "
// and the program's exit code, followed by `note` when there is one (and
// in the window by the program, as StatusNamingInput gives it). The row is
// marked "-" when that code is not 0 and "+" otherwise, so only a failed
// launch counts as a failure.
void LogExitCode(MainFormState& form, int lJobNumber, clsConversionOptions& record, const QString& note = QString());

// Appends a log row that reports no failure, marked "+": the record's task
// cells and `note` as its status. Saving the log as a job leaves it out.
void LogNote(MainFormState& form, int lJobNumber, const clsConversionOptions& record, const QString& note);

// Writes the pass mark of a result into the row: "+" for 0, "-" for any
// other code. The row becomes current and selected, and the window gets a
// chance to show it (and to take a Pause).
void UpdatePassedCell(MainFormState& form, FlexGrid& grid, int lRow, int lResult);

// True when a log row reports a failure (its pass cell is not "+").
bool bLogRowFailed(const FlexGrid& log, int lRow);
// How many rows of the log report a failure.
int CountFailedLogRows(const FlexGrid& log);
