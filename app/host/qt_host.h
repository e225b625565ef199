#pragma once
// The Host of the panel: message boxes shown by the page itself (a MessagePresenter), Qt's event
// loop, pictures decoded by QImageReader (a plain Windows bitmap, the status table's background,
// by a reader of its own: see qt_host.cpp).

#include <QImage>
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace qmv::panel {

// The decoded image of a picture the host loaded; a null image for none.
QImage imageOf(const forms::Picture& picture);

// Shows a message box on the page and returns when the operator confirmed it (the page's widget).
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual void presentMessage(const std::string& text) = 0;
};

class QtHost : public Host {
 public:
  // `headless`: message boxes go to standard error instead of waiting for an operator.
  QtHost(std::filesystem::path projectRoot, bool headless);

  void messageBox(const std::string& text) override;
  void processPendingEvents() override;
  float twipsPerPixelX() const override { return kTwipsPerPixel; }
  float twipsPerPixelY() const override { return kTwipsPerPixel; }
  std::string componentFileName() const override;
  forms::PicturePtr loadPicture(const std::string& fullPath) override;

  // Where message boxes are shown from now on; the ones that came before there was a page (at
  // start-up) are shown there as soon as the event loop runs. Null: kept for the next presenter.
  void setMessagePresenter(MessagePresenter* presenter);
  MessagePresenter* messagePresenter() const { return presenter_; }
  // Called before pending events run, so that the page can draw what changed before them.
  void setBeforeProcessing(std::function<void()> before) { beforeProcessing_ = std::move(before); }

  // The design value: a 1280 panel is 19200 twips wide.
  static constexpr float kTwipsPerPixel = 15;

 private:
  std::filesystem::path projectRoot_;
  bool headless_;
  bool processing_ = false;
  MessagePresenter* presenter_ = nullptr;
  std::vector<std::string> waiting_;  // message boxes that came before there was a presenter
  std::function<void()> beforeProcessing_;
  QObject timers_;  // ends the waiting ones' timer with the host
};

}  // namespace qmv::panel
