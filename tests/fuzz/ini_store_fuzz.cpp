// The INI store on any file: open, look up, change, write back, open and look up again. Whatever
// the bytes, nothing crashes or reads out of bounds, and the file written back can be read again.

#include <string>

#include "fuzz_support.h"
#include "platform/datalib/data_object.h"
#include "platform/files.h"
#include "platform/hmi/paths.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"
#include "platform/host.h"
#include "services/ini_store.h"
#include "services/process.h"

namespace {

struct NullHost : qmv::Host {
  void messageBox(const std::string&) override {}
  void processPendingEvents() override {}
  float twipsPerPixelX() const override { return 15; }
  float twipsPerPixelY() const override { return 15; }
  std::string componentFileName() const override { return "QMV_VazezeDur.ocx"; }
  qmv::forms::PicturePtr loadPicture(const std::string&) override { return nullptr; }
};

struct NoData : qmv::datalib::Library {
  std::unique_ptr<qmv::datalib::DataObject> create() override { return nullptr; }
  std::vector<std::string> sources() const override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qmv;
  static NullHost host;
  static Files files(fuzz::scratch());
  static hmi::Variables variables;
  static hmi::PathResolver paths(fuzz::scratch());
  static hmi::Texts texts;
  static NoData library;
  static Platform platform{host, files, variables, paths, texts, library, {}};
  fuzz::writeFile(fuzz::scratch() / "drive_c" / "Fuzz.ini", fuzz::bytesOf(data, size));

  Process process(platform);
  Procedure caller(process.errors, "Fuzz");
  const bool read = OpenIni(process, caller, "c:\\Fuzz.ini", kFalse, kTrue) != 0;
  FindeIniEintrag(process, "QMV_VazezeDur", "Modus", kTrue);
  InputIniInteger(process, "M1_QMV_Status", "Zoom", kFalse);
  OutputIni(process, "M1_QMV_Status", "Tag7", Value::i16(17));
  CloseIni(process, caller);
  if (!read) return 0;  // a file the store could not hold whole is never written back
  OpenIni(process, caller, "c:\\Fuzz.ini", kFalse, kFalse);
  if (process.ini.IniOpen == 0) fuzz::finding();  // what the store wrote, it can read
  InputIniInteger(process, "M1_QMV_Status", "Tag7", kFalse);
  CloseIni(process, caller);
  return 0;
}
