#pragma once
// Back-filling the history from a project's archive: every archived sheet of every machine, each
// shift read by the control and stored whole in a transaction of its own, so that an ingest cut
// off at any point leaves whole shifts only and a second run goes on where it stopped.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "history/store.h"

namespace qmv::history {

struct IngestResult {
  int stored = 0;                     // shifts read and stored
  int held = 0;                       // shifts the store held already (left as they were)
  int total = 0;                      // archived shifts found
  std::vector<std::string> problems;  // per shift or machine that could not be read whole
};

struct IngestOptions {
  bool replace = false;  // read and store again the shifts the store holds already
  // After each shift: how many of the total are done.
  std::function<void(int done, int total)> progress;
};

IngestResult ingestArchive(const std::filesystem::path& project, Store& store,
                           const IngestOptions& options = {});

}  // namespace qmv::history
