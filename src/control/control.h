#pragma once
// One control instance: the process it shares with others, its view state and its element set.
// Every procedure above this layer works on it.

#include "control/elements.h"
#include "control/kept_ordering.h"
#include "control/kept_rows.h"
#include "control/mark_ids.h"
#include "services/process.h"
#include "services/status_view.h"

namespace qmv {

struct Control {
  explicit Control(Process& p);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Process& process;
  StatusView view;
  Elements ui;
  KeptOrdering keptOrdering;
  MarkIds markIds;    // the marks' numbers by id, made again when the marks change (table/sorting.cpp)
  KeptRows keptRows;  // the rows' figures of the last update (table/entry_figures.cpp)

  // Short ways to the shared pieces the procedures use most.
  Platform& platform() { return process.platform; }
  ScreenGeometry& screen() { return process.screen; }
};

}  // namespace qmv
