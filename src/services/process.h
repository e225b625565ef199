#pragma once
// What one program shares between its control instances: the platform pieces outside the
// control, the one error path, the INI store and the screen geometry. Every procedure below the
// instance record reaches the shared state through this record.

#include "platform/datalib/data_object.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "platform/host.h"
#include "platform/reporter.h"
#include "services/error_path.h"
#include "services/ini_store.h"
#include "services/screen.h"

namespace qmv {

struct Platform {
  Host& host;
  Files& files;
  hmi::Variables& variables;
  hmi::PathResolver& paths;
  hmi::Texts& texts;
  datalib::Library& data;
  ReporterFactory reporters;
};

struct Process {
  explicit Process(Platform& p) : platform(p), errors(p.reporters) {}
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  Platform& platform;
  ErrorPath errors;
  IniStore ini;
  ScreenGeometry screen;
};

}  // namespace qmv
