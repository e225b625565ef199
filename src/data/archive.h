#pragma once
// Archived shifts: the sheets the data-collection system keeps for the shifts of earlier days,
// one per machine, day and shift, named <topic>_F(d<machine prefix>_<YYMMDD>_<SS>). The name is
// made and read here alone, so that the archive dialog offers exactly the shifts that then load.

#include <string>
#include <vector>

#include "platform/value.h"

namespace qmv {

struct Control;

struct ArchivedShift {
  int year = 0, month = 0, day = 0;  // the shift's day (20YY)
  int shift = 0;
  std::string date;       // the day in the HMI's date format
  std::string selection;  // what the archive dialog returns for it: "DDMMYYSS"
};

// The source of the archived shift `selection` ("DDMMYYSS") of the machine.
std::string archiveSourceName(const std::string& topic, const std::string& machinePrefix,
                              const std::string& selection);

// Whether `selection` can name an archived shift: "DDMMYYSS", eight digits of a real day of 20YY.
bool isArchiveSelection(const std::string& selection);

// The archived shifts of the control's machine that the data library has, newest first, from
// `today` back ArchivMaxAgeInDays days; none while the archive is off (an age of 0).
std::vector<ArchivedShift> archivedShifts(const Control& c, const CivilDate& today);
// Every archived shift of the control's machine that the data library has, of any age, newest
// first (the history back-fills them all).
std::vector<ArchivedShift> allArchivedShifts(const Control& c);

}  // namespace qmv
