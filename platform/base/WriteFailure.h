#pragma once
// Why a file could not be written, in words that name it: the system's
// reason, and for a full disk or a quota used up, which disk it is (its
// device and where it is mounted), so that the user knows where to make
// room.
#include <QString>

// "Cannot write <path>: <the system's reason>", and for ENOSPC and EDQUOT
// the disk that holds `path`.
QString CannotWriteText(const QString& path, int error);
