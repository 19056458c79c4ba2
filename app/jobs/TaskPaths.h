#pragma once
// What a task's input and output paths may name, whatever brought the task
// (the window, a command line, a job file): the rules both validation and
// the task runners keep.
#include <QString>

class clsConversionOptions;

// True when the path holds "*" or "?".
bool bPathHoldsWildcard(const QString& path);

// The mask a task whose input names an existing folder (and no wildcard)
// takes there: "*." and the input type's extension, or "*" for a type
// without one. Conversions and the text processes (append, remove empty
// lines, search and replace) take a folder so; "" for any other task or
// input.
QString FolderInputMask(const clsConversionOptions& task);

// The folder, one "/" and the mask.
QString FolderWithMask(const QString& folder, const QString& mask);

// Turns a folder input into the folder with its mask (above). True when it
// did.
bool ApplyFolderInput(clsConversionOptions& task);

// The code of the rule that a task's output breaks by holding a wildcard,
// or 0: an input that names one file with an output that holds "*" or "?"
// (taskerror::OutputHasWildcard: conversions, remove empty lines, search
// and replace), or an append whose one output holds "*"
// (taskerror::AppendOutputWildcard).
int OutputWildcardRefusal(const clsConversionOptions& task);
