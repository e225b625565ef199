#pragma once
// The panel's live feed (--mqtt): the table of the machine's running shift in each mode, as JSON
// (feed/feed_json.h), published retained to the plant's broker whenever it changes. On the GUI
// thread, one mode per step between the other events, a control of its own for each mode
// (headless, on a runtime of its own: never the operator's control, which may show another shift)
// reads the running shift again when a sheet changes; a message that differs from the last one
// goes to the publisher, whose own thread does all the talking to the broker. A round begins when
// the sheets have been quiet for a moment (or changed for half a second on end), so that the
// operator's page is drawn first.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "feed/broker.h"
#include "feed/mqtt_publisher.h"
#include "history/project_control.h"
#include "host/panel_runtime.h"

namespace qmv::panel {

struct FeedRequest {
  feed::BrokerAddress broker;
  std::string prefix;
  std::optional<feed::Credentials> credentials;
  std::string caFile;
};

class PanelFeed : public QObject {
 public:
  PanelFeed(PanelRuntime& runtime, FeedRequest request, QObject* parent = nullptr);
  ~PanelFeed() override;

 private:
  void begin();
  void watch();
  void look();
  void step();
  void publish(int mode);

  PanelRuntime& runtime_;
  FeedRequest request_;
  std::string machine_;
  std::unique_ptr<feed::MqttPublisher> publisher_;
  std::array<std::unique_ptr<history::ProjectControl>, 3> readers_;
  std::array<std::string, 3> sent_;  // the last message of each mode handed to the publisher
  std::string problem_;              // the last one told, told again only when it changes
  QFileSystemWatcher watcher_;
  QTimer begin_;           // a round begins once the sheets were quiet a moment and the panel drew them
  QElapsedTimer waiting_;  // since the first change the coming round answers
  QTimer next_;            // the next step, after the events waiting
  int nextMode_ = 0;       // 1..3 while a round reads the modes
  bool again_ = false;
};

}  // namespace qmv::panel
