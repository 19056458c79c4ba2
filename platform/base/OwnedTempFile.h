#pragma once
// Temporary files beside a target: a file is written under a temporary name
// in the target's folder and renamed over the target once complete. The
// name says which output it is for and which process made it, so that what
// a killed process left in a user's folder is removed by a later process
// that writes there, and nothing else ever is:
//
//   .<target's name>.tessaview-<pid>-<start>-<place>-<random>.tmp
//
// The target's name is cut to its first 80 bytes (whole characters), so
// the whole stays far below the file-name limit. <pid> and <start> are the
// process's as its temporary folders give them (OwnedTempFolder.h);
// <place> is eight hex digits standing for the machine and the pid
// namespace it runs in, so that a folder two machines or two containers
// share is never judged by a process that cannot see the other's
// processes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Opens a new file beside `target` (in its folder; a target without a
// folder is in the working folder) for reading and writing, made
// exclusively with `mode` less the umask and closed on exec, under a name
// of this process's (above). The first time this process makes one in a
// folder, it first removes the files there that a process that no longer
// runs left (RemoveStaleTempFiles): one listing of a folder per process,
// not one per file. Returns the descriptor and sets `path`; -1 with errno
// set when no file could be made.
int OpenOwnedTempFile(const QString& target, mode_t mode, QByteArray& path);

// Gives the file `target` names a second name of this process's beside it
// (a hard link), named and swept as the files above, and sets `path`. The
// file then outlives a rename over `target`. False with errno set when no
// link could be made (a file system without hard links, a folder that
// cannot be written).
bool LinkOwnedTempFile(const QString& target, QByteArray& path);

// Whether `path` names a file of this process made by OpenOwnedTempFile:
// a file nobody takes for its target, which a writer handed it may write
// as it is, with no temporary file of its own.
bool IsOwnedTempFileOfThisProcess(const QString& path);

// Removes from `folder` the files named as ours (exactly the pattern above)
// that are regular files of this user and whose process no longer runs: its
// pid is free, or taken by a process that started at another time. A file
// of this process, of a process that runs, of another place, a link, a
// folder, or any file of another name stays; so does everything when this
// process cannot tell which processes run. Lock files of this user
// (AppendLockFileName) that no process holds go too. Returns the names
// removed.
QStringList RemoveStaleTempFiles(const QString& folder);

// The name of the lock file beside `target` that the processes adding to
// it share (AppendLock.h): ".<target's name>.tessaview-lock", the name cut
// as above.
QString AppendLockFileName(const QString& target);

// The name a file of this process beside `target` would have, with
// `random` as its last part (eight hex digits): what a test plants as this
// process's file.
QString OwnedTempFileName(const QString& target, quint32 random);
