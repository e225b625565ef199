#pragma once
// The live feed's link to the broker: a thread of its own that keeps one connection (QoS 1, the
// broker's last will saying "offline" on the state topic) and publishes the newest message of each
// topic, retained. The panel's thread only hands messages over (offer), under a lock held for a
// copy: it never waits for the network. While the broker is away only the newest message of each
// topic is kept (a few topics: bounded), and sent when it is back; reconnecting backs off from 1 s
// to 30 s. A broker that cannot be reached is told once, and once when it is back.
//
// The MQTT library's callbacks run on its own threads: they only set a flag and wake this thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "feed/broker.h"

namespace qmv::feed {

struct PublisherConfig {
  BrokerAddress broker;
  std::string clientId;
  std::string stateTopic;  // "online" on connecting, "offline" by the last will and at the end
  std::optional<Credentials> credentials;
  std::string caFile;  // a private CA for TLS; the system's otherwise
  // Told each line for the log; called on the publisher's thread, never with a secret.
  std::function<void(const std::string&)> log;
  std::chrono::milliseconds firstRetry{1000};
  std::chrono::milliseconds lastRetry{30000};
};

class MqttPublisher {
 public:
  explicit MqttPublisher(PublisherConfig config);
  // Says "offline" when connected, disconnects, ends the thread (bounded waits).
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // The newest message of `topic`, to be published retained; replaces one not yet sent.
  void offer(const std::string& topic, std::string payload);

  // For the tests and the measurements: messages the broker acknowledged so far.
  std::uint64_t delivered() const;
  bool connected() const;

 private:
  struct Slot {
    std::string payload;
    std::uint64_t version = 0;  // of the payload held
    std::uint64_t sent = 0;     // the version the broker has
  };
  struct Link;

  void run();
  bool connect(Link& link);
  bool publishPending(Link& link, std::unique_lock<std::mutex>& lock);
  void say(const std::string& line) const;

  PublisherConfig config_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Slot> slots_;
  std::uint64_t nextVersion_ = 1;
  std::uint64_t delivered_ = 0;
  bool connected_ = false;
  bool lost_ = false;  // set by the library's thread when the connection drops
  bool ending_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace qmv::feed
