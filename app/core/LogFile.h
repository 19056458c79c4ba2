#pragma once
// The command-line mode reports through the log file. Without a log file
// its lines go to standard error instead, so a refused or failed run always
// says why.
#include <QString>
#include <QStringList>

// Appends `message` as one line to the log file at `path` (UTF-8, created
// when missing, the line ended by LF) under the start-up lock. A message
// that holds line breaks is written as one line, each break replaced by a
// blank. With `show` the message goes to the current message sink as well
// (an information box; standard error on the command line). With no path
// and no `show`, the line goes to standard error. A log file that cannot
// be written, or that is not a regular file (a FIFO, a device), is named on standard error once, with the system's reason,
// and its lines go to standard error instead (unless shown in a box).
// The log holds whole lines: a line that cannot be written whole (a full
// disk) is taken back out of it, and a log whose last line has no end gets
// one before the next line.
void WriteMessageToLogFile(const QString& message, const QString& path, bool show);

// As WriteMessageToLogFile for each message in turn, but without `show` the
// lines are appended in one write under one hold of the lock (or written
// to standard error at once): a run's line for each of its many failed
// items costs one open of the file, not one each.
void WriteMessagesToLogFile(const QStringList& messages, const QString& path, bool show);

// Appends `lines` to the log file at `path` in one write under the start-up
// lock, so that no other run's line lands between them. Nothing without a
// path. They begin a run: a file that cannot be written is named on
// standard error again, and the lines go there.
void WriteLinesToLogFile(const QStringList& lines, const QString& path);

// `message` as one log-file line: CR LF, CR and LF each become a blank.
QString LogFileLine(const QString& message);
