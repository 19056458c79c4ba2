#pragma once
// How much memory one office may use. Each office is watched while it works
// on a document; one whose resident size passes its budget is ended (by its
// pid) and that document fails alone, so a document that would take all the
// memory the run has cannot end the whole run (by the kernel's OOM killer)
// or take the user's desktop with it.
//
// Both figures below come from the run's share (base/RunShare.h): the
// processors and the memory this run may use, its cgroups' limits
// included, not the machine's.
//
// The offices a run keeps at once (the pool's size): one for each
// processor the run may use, as many as its memory can give their budgets,
// at least one:
//
//     offices = max(1, min(processors, memory / (2 * 1 GiB)))
//
// A document costs the same on one office whatever the count, so the pool
// gains with each processor until all are busy; each office keeps to a
// processor of its own (see engine/OfficePool.h).
//
// The budget of every office, the pool's and the form's own alike: its part
// of half the run's memory shared by the pool as sized above, never below
// kOfficeMemoryFloor nor above kOfficeMemoryCeiling, and never more than
// half the run's memory:
//
//     budget = min(memory / 2, max(1 GiB, min(4 GiB, memory / (2 * offices))))
//
// On a machine with 24 GiB and 8 processors that is 8 offices of
// 24 GiB / (2 * 8) = 1.5 GiB each; a run limited to 2 processors and 4 GiB
// has 2 offices of 1 GiB. The ceiling keeps a run of few processors from
// giving one office most of the machine: a document that needs more than
// 4 GiB is a runaway one (a zip bomb), and is stopped there instead of at
// the time limit, long after.
// The environment variable TESSAVIEW_OFFICE_MEMORY_BUDGET replaces it: a
// number of bytes, or a number followed by K, M or G (1024-based); 0 turns
// the watch off.
//
// Processes and threads are counted too where a limit holds them (a
// container's pids.max): an office with the bridge to it takes up to 15 of
// them as it works, and the UNO runtime ends this whole process where it is
// refused one it needs. So no office starts where fewer than
// kTasksOfAnOffice may still start, and the pool keeps no more offices than
// that room holds.
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

constexpr qint64 kOfficeMemoryFloor = qint64(1) << 30;
constexpr qint64 kOfficeMemoryCeiling = qint64(4) << 30;

constexpr int kTasksOfAnOffice = 24;

// The count above for a run that may use `processors` and `memoryBytes`.
int OfficeCountFor(int processors, qint64 memoryBytes);
// The count of this run, within the room its processes and threads have.
int DefaultOfficeCount();

// Why no office may start now: the processes and threads that may still
// start are fewer than an office needs. Empty when there is room.
QString NoRoomForAnOffice();

// The budget above for a run with `memoryBytes` and a pool of `offices`.
qint64 OfficeMemoryBudgetFor(qint64 memoryBytes, int offices);

// The budget of one office of this run, or what
// TESSAVIEW_OFFICE_MEMORY_BUDGET says; 0 means no limit. A value that is
// no size is said on standard error, once, with the budget used instead.
qint64 OfficeMemoryBudget();

// Reads a budget as TESSAVIEW_OFFICE_MEMORY_BUDGET gives it ("3221225472",
// "3G", "500M"); false when the text is no such size.
bool ParseMemorySize(const QString& text, qint64& bytes);

// A size for a message: "3 GB", "1.5 GB", "400 MB", "64 KB" (1024-based).
QString MemorySizeText(qint64 bytes);

// The resident size of process `pid` in bytes, -1 when it cannot be read.
qint64 ProcessResidentBytes(pid_t pid);
