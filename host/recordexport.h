// zrhost import --export: the kept drawing records drawn through the
// imaging system into a file of the output processor its extension chooses.
#pragma once

#include <string>

#include "imagingsys.h"

namespace zrhost {

class RecordPicture;

// Draws the records into `file` with the processor's options string (or
// null); the exit status, 0 when the file was written, after a line on
// standard output naming it (and warnings on standard error for records
// the imaging system cannot draw yet).
int ExportRecords(const RecordPicture &picture, const std::string &file, const std::string *options);

}  // namespace zrhost
