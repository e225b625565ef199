#pragma once
// The web view (web_view.h) as a module of its own, libqmv-panel-web.so, that qmv-panel loads only
// when it is asked to serve its page: a panel that serves none starts without Qt's network
// libraries, whose loading cost its start-up more than the control's own work on the GUI thread.
// The module takes the panel's code from qmv-panel itself, which exports it.

#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qmv::panel {

class PanelInput;
class PanelRuntime;

// What the command line asks of the web view.
struct WebRequest {
  int port = 0;  // 0: any free port
  std::string bind = "127.0.0.1";
  std::vector<std::string> hosts;  // names a request's Host may give besides the address reached
  bool operate = false;
  std::filesystem::path tokenFile;  // needed to operate
};

// The page served, until destroyed.
class WebService {
 public:
  virtual ~WebService() = default;
  // The page's address, for the operator.
  virtual QString address() const = 0;
};

class WebModule {
 public:
  virtual ~WebModule() = default;
  // Reads `request` for serve (its bind address, its token file): what is wrong with it, or ""
  // when nothing is.
  virtual std::string prepare(const WebRequest& request) = 0;
  // Serves the page of `runtime` as the request prepared last asks; nullptr with `error` telling
  // why it cannot listen.
  virtual std::unique_ptr<WebService> serve(PanelRuntime& runtime, PanelInput& input, std::string& error) = 0;
};

// The module beside the program (the build) or in the installed library folder, loaded once;
// nullptr with `error` telling why it cannot be.
WebModule* loadWebModule(std::string& error);

// The module's one entry, by this name.
inline constexpr const char* kWebModuleEntry = "qmv_panel_web_module";
using WebModuleEntry = WebModule* (*)();

}  // namespace qmv::panel
