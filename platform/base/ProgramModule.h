#pragma once
// Parts of the program that need a heavy library (the office's, ImageMagick,
// poppler, qpdf, Qt Widgets, D-Bus) are libraries of their own,
// libtessaview_<part>.so, loaded the first time a run needs them, so that a
// run that does not need them neither loads nor starts them. A module uses
// the program's own code and globals (the program exports its symbols); it
// gives the program one entry point, a function with C linkage that takes
// the program's version and returns the module's table of functions, or
// null when it was built for another version.
//
// A program, test or library that links a module's code in directly (the
// module's "_linked" target) has its entry point already; the accessors of
// the modules use that one and load nothing.
#include "base/ModuleVersion.h"

#include <QString>
#include <QStringList>

// The places a library of the program's own is looked for, in this order:
// beside the program and in ../lib/tessaview beside the program's folder
// (an installed program); then, for a program run from the build tree
// only, in `buildFolder` (empty for none). An installed program never looks
// into the build tree it was made in: a library missing from the install
// is missing.
QStringList ProgramLibraryCandidates(const QString& fileName, const QString& buildFolder);

// The path of the program's library `fileName`: the first of the places
// above where a file of that name lies, provided that it carries this
// build's identity (base/BuildIdentity.h). "" when there is none, with the
// reason in `error`, which begins with `what` ("The module") and names the
// library: not found (the places looked at), or refused (its path and why).
QString FindProgramLibrary(const QString& fileName, const QString& what, const QString& buildFolder,
                           QString& error);

// The same, with the build folder the modules of this build are made in: for
// a library or program of the program's own (a module, the page helper).
QString FindProgramLibrary(const QString& fileName, const QString& what, QString& error);

// The table the module `fileName` (such as "libtessaview_office.so") gives
// through its entry point `entry`. The module is looked for as above (the
// build folder is the one the modules of this build are made in) and loaded
// at the first call, once per process, from whichever thread asks first;
// it stays loaded. Null when there is none, with the reason in `error`: the
// module was not found (the places looked at are named), it was made by
// another build (its path and why), it cannot be loaded (its path and the
// system's reason), it has no such entry point, or it was built for another
// version of the program. The outcome, failure included, holds for the rest
// of the process.
const void* LoadProgramModule(const char* fileName, const char* entry, QString& error);

// The failure to find or load a library of the program's (a module, the
// Word-conversion control, the page helper) that `text` tells of, worded as
// this process worded it when it happened; "" when it tells of none.
QString ProgramLibraryFailureIn(const QString& text);

// A module's entry point: the program's version in, the module's table out.
using ProgramModuleEntry = const void* (*)(const char* version);

// The table of a module whose entry point `linked` is the one linked into
// this program (null when it is not), else the loaded module's as above.
template <typename Table>
const Table* ProgramModuleTable(ProgramModuleEntry linked, const char* fileName, const char* entry,
                                QString& error)
{
    if (linked)
        return static_cast<const Table*>(linked(TESSAVIEW_MODULE_VERSION_TEXT));
    return static_cast<const Table*>(LoadProgramModule(fileName, entry, error));
}
