#pragma once
// What each of the 19 rows was last filled with, and the cells and settings it was made of: a
// repeat update shows the same entries again, and their figures come from here instead of being
// formatted and looked up anew. table/entry_figures.cpp alone reads and writes it, but for what
// the row's elements were left holding, which table/value_display.cpp keeps.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "control/elements.h"
#include "platform/checked16.h"
#include "platform/value.h"
#include "services/designation_key.h"

namespace qmv {

struct Mode;

// What one entry of the ordered fault table shows in its row: the texts of Nummer, Bezeichnung,
// Zeit, Zahl, MTBF and MPBF. The screen's 19 rows and the export of the whole table both take them
// from table/entry_figures.h, so the two cannot disagree.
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

// What a row's elements held when its last fill was done: the count of changes of each
// (forms::Element::changes), the mark and the columns shown. Only a fill that reported nothing
// leaves a valid one. An element that counts no change since holds what that fill left: its
// visibility, and for the mark key its state; a row whose figures were all kept and whose elements
// all count no change since holds exactly what a fill would write again (table/value_display.cpp).
struct LeftRow {
  static constexpr std::size_t kElements = 7;
  bool valid = false;
  bool marked = false;
  std::uint8_t columns = 0;
  std::array<std::uint32_t, kElements> changes{};
};

// One row's figures, in parts that each depend on one cell of the entry: the number and its
// designation on field 0, Zeit on the second field, Zahl, MTBF and MPBF on the count. A part is
// kept only when it was made without a failure.
struct KeptRow {
  EntryFigures figures;
  std::optional<Value> number, second, count;  // the cells each part was made of; none: not kept
  bool figuresKept = false;                    // the last rowFigures made no part anew
  LeftRow left;

  void forget() {
    number.reset();
    second.reset();
    count.reset();
  }
};

// Nummer and Bezeichnung of a fault that a row showed, and the cell of field 0 they were made of.
struct KeptNumber {
  std::optional<Value> cell;  // none: nothing kept here
  std::string number;
  bool designated = true;
  std::string designation;
};

// A cell that is no text, named exactly by its type and its number's bits: kept without holding
// a reference.
struct CellBits {
  VType type = VType::Empty;
  std::uint64_t bits = 0;
  static bool fits(const Value& v) { return !v.isText(); }
  static CellBits of(const Value& v) { return {v.type(), std::bit_cast<std::uint64_t>(v.number())}; }
  bool operator==(const CellBits&) const = default;
};

// What one row's bars were last sized from (table/bars.cpp): the cells, and the bars' counts of
// changes after it. Only a sizing from cells without texts that reported nothing leaves a valid
// one. A row whose cells are the same again, under the same scale (KeptBarScale), with bars that
// count no change since, holds the bars it would be given.
struct KeptBars {
  bool valid = false;
  CellBits count, second;                           // second only where the time bar shows one
  std::uint32_t countChanges = 0, timeChanges = 0;  // of BalkenAnzahl, BalkenZeit
};

// The scale and the mode every row's bars were sized under; when one of them changes, no row's
// bars are kept.
struct KeptBarScale {
  double zoom = 0;
  float barWidth = 0;
  const Mode* mode = nullptr;  // null outside the modes
  bool showsSecond = false;
  bool operator==(const KeptBarScale&) const = default;
};

struct KeptRows {
  // What every row depends on beside its cells; when one of them changes, nothing is kept.
  std::int16_t modus = 0;
  Flag withRejectCounter = 0;
  Value runTime, outputCount;
  std::string machinePrefix;
  std::uint64_t texts = 0;  // hmi::Texts::generation
  std::array<KeptRow, kRows> rows;
  // The faults the rows showed lately, in places by fault number: as counts grow, entries move
  // between rows, and a row that now shows a fault some row showed before takes its number and
  // designation from here. Two faults of one place take turns.
  std::array<KeptNumber, 64> numbers;
  DesignationKey designationKey;  // the rows' text keys, made in one buffer
  std::array<KeptBars, kRows> bars;
  KeptBarScale barScale;
  // The name of the machine's first-fault variable (table/value_display.cpp), read on every update:
  // made again only when the machine prefix differs from the one it was made of.
  std::string firstFaultPrefix, firstFaultVariable;
};

}  // namespace qmv
