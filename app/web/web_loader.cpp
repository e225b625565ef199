// qmv-panel's side of the web module: found by the program's own place, never by a search path.

#include <dlfcn.h>

#include "web/web_module.h"

namespace qmv::panel {

namespace fs = std::filesystem;

// Only a success is remembered: after a failure the next call searches again.
WebModule* loadWebModule(std::string& error) {
  static WebModule* module = nullptr;
  if (module) return module;
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) {
    error = "the program's own folder is unknown (" + ec.message() + ")";
    return nullptr;
  }
  const fs::path places[] = {folder / "libqmv-panel-web.so",
                             folder / QMV_WEB_MODULE_FROM_BIN / "libqmv-panel-web.so"};
  // Written ahead for the case that neither file exists; it stays filled on success too, so go by
  // the pointer returned.
  error = "libqmv-panel-web.so is neither beside " + folder.string() + "/qmv-panel nor in " +
          (folder / QMV_WEB_MODULE_FROM_BIN).lexically_normal().string();
  for (const fs::path& place : places) {
    // A missing file passes on to the next place, but one that is there and fails ends the search.
    if (!fs::is_regular_file(place, ec)) continue;
    // RTLD_NOW makes an unresolved function fail here, not at a later call; the handle stays open,
    // as the module's code lives in it.
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      error = "the web view cannot be loaded (" + std::string(dlerror()) + ")";
      return nullptr;
    }
    const auto entry = reinterpret_cast<WebModuleEntry>(dlsym(handle, kWebModuleEntry));
    if (!entry) {
      error = place.string() + " is no web view of this panel";
      return nullptr;
    }
    module = entry();
    return module;
  }
  return nullptr;
}

}  // namespace qmv::panel
