#pragma once
// What is shared and what is per instance. One Process per program: the platform, the error path,
// the INI store and the screen geometry, shared by every control. One Control per screen element:
// its view state and its element set.

#include <string>

#include "control/elements.h"
#include "control/status_view.h"
#include "geometry/screen.h"
#include "platform/datalib/data_object.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "platform/host.h"
#include "platform/reporter.h"
#include "services/error_path.h"
#include "services/ini_store.h"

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

struct Control {
  explicit Control(Process& p);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Process& process;
  StatusView view;
  Elements ui;

  // Short ways to the shared pieces the procedures use most.
  Platform& platform() { return process.platform; }
  ScreenGeometry& screen() { return process.screen; }
};

}  // namespace qmv
