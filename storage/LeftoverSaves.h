#pragma once

#include <QDateTime>
#include <QStringList>

// A save writes the whole record to a temporary file beside it ("<name>.kiv" plus a dot
// and six letters) and then renames that over the record. A program stopped between
// the two steps leaves the temporary file behind, hidden from the record filter.
namespace LeftoverSaves {

// Looks through `folder` for leftovers that this program provably wrote: the save's
// temporary name beside a ".kiv" record, a regular file that starts with the byte-order
// mark every save writes, last written before `startedBefore`. A leftover whose record
// was saved again since holds nothing new and is removed. The others hold a save that
// never finished, perhaps the newest copy of the work; they are kept and returned, so
// the user can be told where they are. Anything else in the folder is never touched.
QStringList CleanUp(const QString& folder, const QDateTime& startedBefore);

} // namespace LeftoverSaves
