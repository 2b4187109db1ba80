#pragma once
// The scratch folder through which every resource passes on its way to a
// control. It must not be a fixed shared folder: another user could plant
// links there, and two running copies would overwrite each other's files.
// So it lives under a per-user base folder (0700, owned by us, never a link):
//   $XDG_RUNTIME_DIR/hafez, else /dev/shm/hafez-<uid>, else /tmp/hafez-<uid>
// and each running copy takes the first free slot folder "1".."16" in it,
// held by an advisory lock for the life of the process. Slots are reused by
// later runs, so the set of folders stays bounded. Where the base's name is
// taken by another user or a link, the run uses a fresh private folder made
// with mkdtemp beside it; a seventeenth copy gets such a folder inside the
// base. Both are removed when the run ends.

#include <QString>

namespace content::scratch {

inline constexpr int kSlots = 16;

// Path of this run's slot folder (chosen, and locked, on first use).
QString folderPath();
// Its number, 1 to kSlots: 1 for the first running copy, 2 for a second one
// started while the first runs, and so on; kSlots + 1 for a copy beyond them.
int slotNumber();
// Creates the slot folder if it is missing and checks it, for the operation
// that starts. Returns false with the reason when the folder is missing
// afterwards or is not private.
bool ensureFolder(QString *why = nullptr);
// Opens a file inside the slot folder for writing at its start, creating it
// when missing (the writer cuts it to what it wrote); an existing file must be
// a regular one of ours with no other name (a link or other planted entry is
// refused). Checks the folders unless this
// operation's ensureFolder() did. Throws CannotCreateFile.
int openForWriting(const QString &path);

// Ends the run's use of the scratch folder: the slot folder removed with what
// it holds, its lock released, private folders removed. The end of the
// process does the same; a run killed before it does leaves its folders to
// the next run, which removes them once their locks are free.
void endRun();

// Tests: ends the run's use of the scratch folder as the end of the run does
// (locks released, private folders removed), then uses another base folder
// (empty: the default); the next use picks a slot afresh.
void setBaseForTesting(const QString &base);
// Tests: takes a slot the way another running copy would (lock held until
// releaseExtraSlots), without choosing this run's own. Returns the slot
// number, or 0 when none is free.
int takeExtraSlotForTesting();
void releaseExtraSlotsForTesting();

} // namespace content::scratch
