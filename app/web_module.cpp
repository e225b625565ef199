// libqmv-panel-web.so: the web view behind the WebModule interface.

#include "web_module.h"

#include "web_view.h"

namespace qmv::panel {

namespace {

// Owns the running view: destroying the service destroys the WebView, and with it the server and
// its sockets. The view keeps references to the runtime and the input, so both must outlive the
// service.
class Service : public WebService {
 public:
  explicit Service(std::unique_ptr<WebView> view) : view_(std::move(view)) {}
  QString address() const override { return view_->address(); }

 private:
  std::unique_ptr<WebView> view_;
};

class Module : public WebModule {
 public:
  // Runs the same validation as serve, token file included, but binds no port; a port already
  // taken shows only in serve.
  std::string check(const WebRequest& request) override {
    WebOptions options;
    return optionsOf(request, options);
  }

  std::unique_ptr<WebService> serve(PanelRuntime& runtime, PanelInput& input, const WebRequest& request,
                                    std::string& error) override {
    WebOptions options;
    // Also empties an error text left from before when the options are good.
    error = optionsOf(request, options);
    if (!error.empty()) return nullptr;
    auto view = std::make_unique<WebView>(runtime, input, options);
    // listen gives port 0 on failure and has then filled `error`; the view is destroyed on return.
    if (!view->listen(error)) return nullptr;
    return std::make_unique<Service>(std::move(view));
  }

 private:
  static std::string optionsOf(const WebRequest& request, WebOptions& options) {
    if (!options.bind.setAddress(QString::fromStdString(request.bind)))
      return "--web-bind takes an IP address (127.0.0.1, 0.0.0.0, ::1, ...), not " + request.bind;
    options.port = static_cast<quint16>(request.port);
    options.operate = request.operate;
    // A view-only request never opens the token file, so a missing one does not stop it; the token
    // stays empty and every press is refused.
    if (request.operate) {
      const TokenFile token = readTokenFile(request.tokenFile);
      if (!token.error.empty()) return token.error;
      options.token = token.token;
    }
    return "";
  }
};

}  // namespace

}  // namespace qmv::panel

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name.
extern "C" __attribute__((visibility("default"))) qmv::panel::WebModule* qmv_panel_web_module() {
  // Built on the first call and shared by all later ones; the caller must not delete it.
  static qmv::panel::Module module;
  return &module;
}
