#pragma once
// StatusView: everything one control instance knows between two events, in the declared order of
// the system, each member with its start value (zero, empty, False or no object).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/checked16.h"
#include "platform/checked_array.h"
#include "platform/datalib/data_object.h"
#include "platform/forms/picture.h"
#include "platform/table.h"
#include "platform/value.h"
#include "services/presets_memory.h"

namespace qmv {

using Colour = std::int32_t;  // 24-bit RGB, red in the low byte

struct FooterKey {
  std::string Picture;  // relative picture file
  Flag Enabled = kFalse;
};

struct StatusView {
  CheckedArray<FooterKey, 0, 9> FooterKeys;
  std::int16_t SelectedShift = 0;  // 1 = running shift, 8 = archive key
  std::int16_t PreviousShift = 0;
  // The shift whose data are connected (0: none yet) and its archive date: a cancelled archive
  // request goes back to it, whatever keys were pressed while the dialog was open.
  std::int16_t ShownShift = 0;
  std::string ShownArchiveDate;
  Value ShiftDate;
  Value ShiftStart;
  Value ShiftEnd;
  std::int16_t ScrollOffset = 0;
  std::int16_t EntryCount = 0;
  std::int16_t Zoom = 0;
  Flag Sort = kFalse;  // True: order by the time column, False: by the count column
  std::int16_t NumberOfTags = 0;
  CheckedArray<std::int16_t, 0, 1000> Tag;  // marked fault numbers, in the order of marking
  Table FaultTable;                         // (field, entry); field 0 is the fault number
  std::int16_t MachineNumber = 0;
  std::string MachinePrefix;
  std::string Topic;
  std::string ArchivDir;
  std::int16_t ArchivMaxAgeInDays = 0;
  std::string TypeAppendix;
  std::string ArchiveDate;
  std::string OcxName;
  Flag ShiftSourceOpen = kFalse;
  std::int16_t DateFormat = 0;
  Flag DataSourceOpen = kFalse;
  Flag DataInvalid = kFalse;
  Flag ShiftDateInvalid = kFalse;
  Flag ShiftTimeInvalid = kFalse;
  std::int16_t NumberOfAlarms = 0;
  std::int16_t NumberOfWarnings = 0;
  std::int16_t NumberOfRejects = 0;
  Flag WithRejectCounter = kFalse;
  Colour CountColor = 0;
  Colour StripeColor = 0;
  Colour TimeColor = 0;
  Colour BackgroundColor = 0;
  Flag HinterBde = kFalse;
  Colour KeyHighlightColor = 0;
  Colour KeyShadowColor = 0;
  Colour KeyLightColor = 0;
  Colour MtbfColor = 0;
  std::int16_t LineWidth = 0;
  forms::PicturePtr MarkPicture;
  float BarWidth = 0;
  float BarLeft = 0;
  Value OutputCount;
  Value RunTime;
  std::int16_t Modus = 0;  // 1 Status (alarms), 2 Warnings, 3 Rejects
  CheckedArray<float, 1, 4> ColumnWidth;
  CheckedArray<float, 1, 4> ColumnLeft;
  std::unique_ptr<datalib::DataObject> DatenQmv;
  std::unique_ptr<datalib::DataObject> SchichtQmv;
  // Not the system's state: what the presets file held for this instance, and its unsaved choices.
  PresetsMemory Presets;
};

}  // namespace qmv
