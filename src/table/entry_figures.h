#pragma once
// What one entry of the ordered fault table shows in its row: the texts of Nummer, Bezeichnung,
// Zeit, Zahl, MTBF and MPBF. The screen's 19 rows and the export of the whole table both take them
// from here, so the two cannot disagree.

#include <cstdint>
#include <optional>
#include <string>

namespace qmv {

struct Control;
class Procedure;

struct EntryFigures {
  std::string number;  // Nummer
  // Bezeichnung: the fault's text in the current language. Not designated outside the modes, where
  // the row leaves its designation as it is; empty when the text could not be looked up.
  bool designated = true;
  std::string designation;
  // Zeit, when the mode shows its second value: hh:mm:ss of a duration, else the reject counter.
  bool hasSecond = false;
  bool secondIsDuration = false;
  std::string second;
  double secondValue = 0;  // a duration's days that `second` shows; 0 when unread
  bool hasCount = false;   // Zahl, in every mode
  std::string count;
  // MTBF (minutes) and MPBF (parts) per fault, in the modes that show them; none when the figure
  // could not be computed, and the row then leaves its caption as it is.
  bool hasMtbf = false;
  std::optional<std::string> mtbf, mpbf;
  bool marked = false;  // pinned to the top by a mark
};

// The figures of entry `e` of the view's FaultTable (after WerteSortieren). A cell that cannot be
// read or converted is reported under `p` and shows as a cell without value.
EntryFigures entryFigures(Procedure& p, const Control& c, std::int16_t e);

}  // namespace qmv
