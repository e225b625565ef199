// libqmv-panel-web.so: the web view behind the WebModule interface.

#include "web/web_module.h"

#include "web/web_view.h"

namespace qmv::panel {

namespace {

class Service : public WebService {
 public:
  explicit Service(std::unique_ptr<WebView> view) : view_(std::move(view)) {}
  QString address() const override { return view_->address(); }

 private:
  std::unique_ptr<WebView> view_;
};

class Module : public WebModule {
 public:
  std::string prepare(const WebRequest& request) override {
    // Starts afresh, so hosts or a token of an earlier request do not stay behind.
    options_ = WebOptions();
    if (!options_.bind.setAddress(QString::fromStdString(request.bind)))
      return "--web-bind takes an IP address (127.0.0.1, 0.0.0.0, ::1, ...), not " + request.bind;
    options_.port = static_cast<quint16>(request.port);
    for (const std::string& host : request.hosts) options_.hosts << QString::fromStdString(host);
    options_.operate = request.operate;
    if (request.operate) {
      const TokenFile token = readTokenFile(request.tokenFile);
      if (!token.error.empty()) return token.error;
      options_.token = token.token;
    }
    return "";
  }

  // Uses what the last prepare left in options_, so prepare comes first and must have returned "".
  std::unique_ptr<WebService> serve(PanelRuntime& runtime, PanelInput& input, std::string& error) override {
    auto view = std::make_unique<WebView>(runtime, input, options_);
    if (!view->listen(error)) return nullptr;
    return std::make_unique<Service>(std::move(view));
  }

 private:
  WebOptions options_;
};

}  // namespace

}  // namespace qmv::panel

// extern "C" keeps the name unmangled, as dlsym looks it up by kWebModuleEntry; the name here and
// that string must stay the same.
extern "C" __attribute__((visibility("default"))) qmv::panel::WebModule* qmv_panel_web_module() {
  // Built at the first call and kept by the library: the caller must not delete it.
  static qmv::panel::Module module;
  return &module;
}
