#pragma once
// The build identity (cmake/BuildIdentity.cmake): a digest of the sources
// and set-up of one build, carried by the program, each of its modules and
// the Word-conversion control in a section of its own. The program loads
// only libraries that carry its own, so a module built from other code is
// refused, with its path and why, rather than run against code it was not
// built with.
#include <QByteArray>
#include <QString>

#include <optional>

// The identity of the build this program was made by. Only the program,
// its modules and the control carry one (a test program does not, and
// takes any library, as its own build made them), so the function may be
// missing: its address is then null.
__attribute__((weak, visibility("hidden"))) const char* ThisBuildIdentity();

// The identity the library file at `path` carries: an empty text for an
// ELF file of this machine that carries none; nothing when the file cannot
// be read as one (the dynamic loader then says what is wrong with it).
std::optional<QByteArray> BuildIdentityOfFile(const QString& path);

// "" when the library file at `path` carries this build's identity (or this
// program carries none), else why it is refused, as the end of a sentence
// that begins with its name: "was built from other code than this program
// (...)".
QString BuildIdentityRefusal(const QString& path);
