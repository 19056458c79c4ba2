#pragma once
// The PATH an office process is started with.
//
// At its first document the office asks GnuPG which engines it has, to
// check signatures: it starts gpgconf three times, gpg and gpgsm, each
// forked from its large process. That costs each office a fifth of a
// second of its start, twice that when several start at once, for
// signatures a conversion never makes. GnuPG's library looks for those
// programs on PATH only, so the office gets a PATH on which they are not:
// a folder that holds them is replaced by a private folder of links to all
// its other entries, and every other program the office runs (paperconf
// for the paper size, for one) is found where it was.
#include <QByteArray>
#include <QString>

// The programs that are left out.
inline constexpr const char* kOfficeHiddenPrograms[] = {"gpgconf", "gpg", "gpg2", "gpgsm"};

// `path` with each folder that holds a hidden program replaced by a folder
// made below `privateFolder` (which exists). An unset PATH (`isSet` false)
// stands for the system's default, /bin:/usr/bin. Empty and relative
// entries, and a folder whose links cannot all be made, stay as they are.
QByteArray OfficeSearchPath(const QByteArray& path, bool isSet, const QString& privateFolder);

// The PATH of every office this process starts: the program's PATH through
// OfficeSearchPath, made at the first call, with its links in a folder of
// this process's own (an OwnedTempFolder of the kind below, so that a later
// start sweeps it if the process is killed) that goes when the process ends.
inline const QString kOfficeSearchPathKind = QStringLiteral("officepath");
QByteArray OfficeProcessSearchPath();
