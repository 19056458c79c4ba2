#pragma once
// What tells one process apart from every other, now and later, as /proc
// tells it: the names of the program's temporary folders and files carry
// it, so that a later process can tell whether the one that made them
// still runs.
#include <QByteArray>

struct ProcessIdentity
{
    QByteArray pid;
    QByteArray start; // clock ticks after boot; "" when /proc cannot say
    QByteArray boot;
    QByteArray pidNamespace;
};

// This process, read each time, so that a forked child is itself.
ProcessIdentity ThisProcessIdentity();

// The start time of the process `pid` that runs: "" when there is none with
// that pid, or it has ended and waits to be reaped.
QByteArray ProcessStartTime(const QByteArray& pid);

// Whether the process `owner` names may still run, as `self` sees it. Only
// a "no" that is certain lets what it made go: a process of an earlier boot
// no longer runs; one of another pid namespace cannot be looked up; in ours
// it runs when its pid is taken by a process of the same start time.
bool ProcessMayStillRun(const ProcessIdentity& owner, const ProcessIdentity& self);
