#pragma once
// Routines over text files: the Unicode test, appending one text file to
// another, and a copy without empty lines.
//
// Encodings: a file that starts with FF FE is UTF-16 little-endian, with
// FE FF UTF-16 big-endian, with EF BB BF UTF-8; any other file is 8-bit
// text, UTF-8 when its bytes are valid UTF-8 and Windows-1252 otherwise.
// Files are written in the encoding they were read in.
#include <QString>

#include <functional>

// Result codes of the routines below: 0 success, otherwise one of these.
// Their numbers are those the program's item messages know, so a failure
// reads as what it is.
inline constexpr int kLinesmithTargetError = -2;   // the target cannot be read, written or created
inline constexpr int kLinesmithSourceError = -3;   // the source cannot be read
// The target is Windows-1252 text and the appended text holds characters
// that code page lacks; the target is left as it was.
inline constexpr int kLinesmithEncodingError = -4;
// The append waited for another process that adds to the target, and the
// wait was given up (keepWaiting answered false, or a stop signal came);
// nothing was written.
inline constexpr int kLinesmithStopped = -5;

// True when the file is "Unicode" text in the program's sense: UTF-16
// little-endian starting with its byte-order mark (FF FE). UTF-8 and
// big-endian files, files too short to hold the mark, and files that cannot
// be read answer False.
bool IsUnicodeFile(const QString& path);

// Appends the source file's text to the target file; a missing target is
// created with the source's text (the target's folder must exist).
int ConcatenateTwoTextFiles(const QString& sSourceFile, const QString& sTargetFile);

// As ConcatenateTwoTextFiles, and with lAddPageBreak not 0 a page break
// (character 12) goes between the target's text and the appended one
// (none when the target is empty), with lPlaceFilePath not 0 the source's
// path heads the appended text on a line of its own.
//
// The target keeps its encoding: text appended to a UTF-16 target is
// converted to UTF-16 and brings no second byte-order mark; 8-bit text is
// converted between UTF-8 and Windows-1252 when the target is the other
// one (an all-ASCII target takes the source's). What is appended starts on
// a line of its own: a target whose last line has no line end gets one
// first. Every line end that goes into a target with text, the source's
// own and those added (after the path, after an open last line), is in the
// target's style (LF, CR LF or CR: that of its last line end, else of its
// first); a target without line ends takes the source's first one, LF when
// neither has any. Into an empty or missing target the source's text comes
// with its own line ends. The source's last line is appended as it ends,
// with or without a line end. A file may be appended to itself.
//
// Both files are read a piece at a time, so a text of any size takes little
// memory. The new target is the old one and the appended text, written
// beside it and renamed over it once complete (ReplacementFile): a failure,
// a kill or a power loss leaves the old target or the whole new one. While
// one process does so, others that add to the same target wait for it
// (AppendLock), so none drops what another added; `keepWaiting`, asked
// about ten times a second meanwhile, ends the wait when it answers false
// (kLinesmithStopped). Appends in a row to one target copy only what the
// last one left (a spare file kept beside it until EndTextFileAppends). On
// failure *reason, when given, gets the system's reason; the target is as
// it was.
int ConcatenateTwoTextFilesEx(const QString& sSourceFile, const QString& sTargetFile, int lAddPageBreak,
                              int lPlaceFilePath, QString* reason = nullptr,
                              const std::function<bool()>& keepWaiting = {});

// Gathering: from BeginTextFileAppends until EndTextFileAppends, the appends
// of the calling thread to one target are gathered in one new file, which
// is synced and renamed over the target once, not once for each append;
// the target's lock is held meanwhile. An append to another target, or of
// the gathered target itself, and a copy without empty lines put the
// gathered file in place first. An append that fails leaves what the ones
// before it gathered. Until the file is put in place the target is the old
// one: a kill leaves it so.
void BeginTextFileAppends();
// Puts what was gathered in place now; gathering goes on. 0, or
// kLinesmithTargetError with the reason: the target is then as it was,
// without any of the gathered appends.
int FlushTextFileAppends(QString* reason = nullptr);
// Drops what was gathered and is not in place yet: the target stays as the
// last put in place left it. Gathering goes on.
void DiscardTextFileAppends();
// The end of a series of appends (a task's): what was gathered is put in
// place (the result as FlushTextFileAppends'), gathering ends, and the
// spare file kept for the next append goes.
int EndTextFileAppends(QString* reason = nullptr);
// The file in which appends to `sTargetFile` are gathered, not yet in
// place; "" when there is none.
QString PendingTextFileAppends(const QString& sTargetFile);

// Writes the source's lines to the target without the empty ones. A line
// ends with LF, CR LF or a CR alone, and is empty when it holds nothing but
// blanks, tabs and vertical tabs. The lines kept are written byte for byte
// with their own line ends, in the source's encoding, a piece at a time
// (so a text of any size takes little memory). The target is written to a
// temporary file in its folder and renamed, so the source may be the
// target; on failure the temporary file goes. On failure *reason, when
// given, gets the system's reason.
int DeleteEmptyLinesFromTextFile(const QString& sSourceFile, const QString& sTargetFile, QString* reason = nullptr);
