#pragma once
// SIGTERM, SIGINT and SIGHUP end the panel as its exit key does: the control terminates (its data
// objects closed, the log's folded lines written) on the GUI thread, then the event loop ends. The
// handler itself only writes the signal's number to a pipe; the event loop reads it.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace qmv::panel {

class OrderlyEnd : public QObject {
  Q_OBJECT

 public:
  // `end` runs on the GUI thread with the signal's number, once.
  explicit OrderlyEnd(std::function<void(int signal)> end);
  // The signals' handlers as they were.
  ~OrderlyEnd() override;

  bool ended() const { return ended_; }

 private:
  std::function<void(int)> end_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool ended_ = false;
};

}  // namespace qmv::panel
