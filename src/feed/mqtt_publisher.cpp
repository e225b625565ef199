/*
 * Publishes the newest payload of each topic to an MQTT broker from one background thread. offer
 * puts a payload with a fresh version number into the topic's slot and wakes run, which connects,
 * has publishPending send the slots whose sent version differs from the held one, and sleeps when
 * none does. mutex_ guards slots, counters and flags and is released around network calls, so
 * offer does not wait for the broker. A failed publish and a dropped connection both raise lost_,
 * which takes run back through connect.
 */
#include "feed/mqtt_publisher.h"

#include <mqtt/async_client.h>

#include <algorithm>
#include <vector>

namespace qmv::feed {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kAnswerTimeout = std::chrono::seconds(10);
constexpr auto kEndTimeout = std::chrono::seconds(2);
constexpr int kQos = 1;

}  // namespace

// Defined here and only declared in the header, so that files including the header do not need the
// MQTT library.
struct MqttPublisher::Link {
  std::unique_ptr<mqtt::async_client> client;
  mqtt::connect_options options;
};

MqttPublisher::MqttPublisher(PublisherConfig config)
    : config_(std::move(config)), thread_([this] { run(); }) {}

MqttPublisher::~MqttPublisher() {
  {
    // Set under the lock, so that run cannot miss it between testing its wait condition and going
    // to sleep.
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MqttPublisher::offer(const std::string& topic, std::string payload) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[topic];
    slot.payload = std::move(payload);
    // Versions start at 1 and a slot's sent at 0, so a new topic counts as pending at once.
    slot.version = nextVersion_++;
  }
  wake_.notify_all();
}

std::uint64_t MqttPublisher::delivered() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return delivered_;
}

bool MqttPublisher::connected() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

// run calls this mostly with mutex_ held, so the log callback must not call offer, delivered or
// connected: they would lock the same mutex again.
void MqttPublisher::say(const std::string& line) const {
  if (config_.log) config_.log(line);
}

bool MqttPublisher::connect(Link& link) {
  // After an unanswered publish the client may still hold its connection; it is closed before
  // connecting anew.
  if (link.client->is_connected()) link.client->disconnect()->wait_for(kEndTimeout);
  // Waits one second longer than the library's own connect timeout, so that its failure can arrive
  // first, with a reason for the log.
  if (!link.client->connect(link.options)->wait_for(kConnectTimeout + std::chrono::seconds(1))) return false;
  // Retained, so it replaces an "offline" that an earlier last will left on the topic.
  const auto online = mqtt::make_message(config_.stateTopic, "online", kQos, true);
  return link.client->publish(online)->wait_for(kAnswerTimeout);
}

// Sends every message newer than what the broker has, all at once, then waits for the answers.
// False when the connection failed on the way.
bool MqttPublisher::publishPending(Link& link, std::unique_lock<std::mutex>& lock) {
  struct Sending {
    std::string topic;
    std::uint64_t version;
    std::string payload;
    mqtt::delivery_token_ptr token;
    bool acknowledged = false;
  };
  std::vector<Sending> batch;
  for (const auto& [topic, slot] : slots_)
    if (slot.version != slot.sent) batch.push_back({topic, slot.version, slot.payload, nullptr});
  lock.unlock();
  bool ok = true;
  try {
    for (Sending& s : batch)
      s.token = link.client->publish(mqtt::make_message(s.topic, s.payload, kQos, true));
    for (Sending& s : batch) {
      // A timeout marks the batch as failed but the remaining tokens are still waited for, so that
      // what did arrive is counted and not taken as pending.
      if (!(s.acknowledged = s.token->wait_for(kAnswerTimeout))) ok = false;
    }
  } catch (const mqtt::exception&) {
    ok = false;
  }
  lock.lock();
  for (const Sending& s : batch) {
    if (!s.acknowledged) continue;
    Slot& slot = slots_[s.topic];
    // Records the version sent, not the one now held: if version 5 was sent while offer stored 6,
    // sent becomes 5 and the slot stays pending for the next round.
    slot.sent = std::max(slot.sent, s.version);
    ++delivered_;
  }
  return ok;
}

void MqttPublisher::run() {
  Link link;
  try {
    link.client = std::make_unique<mqtt::async_client>(config_.broker.clientUri(), config_.clientId);
  } catch (const mqtt::exception& e) {
    say("the broker " + config_.broker.url + " cannot be used: " + e.what());
    return;
  }
  link.options.set_clean_session(true);
  link.options.set_keep_alive_interval(std::chrono::seconds(20));
  link.options.set_connect_timeout(kConnectTimeout);
  // The loop below reconnects by itself, since it must also mark all slots unsent after each new
  // connection.
  link.options.set_automatic_reconnect(false);
  // The will travels with the connect request, so it has to be in the options before connect is
  // called.
  link.options.set_will(mqtt::will_options(config_.stateTopic, std::string("offline"), kQos, true));
  if (config_.credentials) {
    link.options.set_user_name(config_.credentials->user);
    link.options.set_password(config_.credentials->password);
  }
  if (config_.broker.tls) {
    mqtt::ssl_options ssl;
    ssl.set_enable_server_cert_auth(true);
    ssl.set_verify(true);  // the certificate must name the host
    if (!config_.caFile.empty()) ssl.set_trust_store(config_.caFile);
    link.options.set_ssl(std::move(ssl));
  }
  link.client->set_connection_lost_handler([this](const std::string&) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      lost_ = true;
    }
    wake_.notify_all();
  });

  std::chrono::milliseconds retry = config_.firstRetry;
  bool toldAway = false, everConnected = false;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ending_) {
    if (lost_) {
      lost_ = false;
      if (connected_) {
        connected_ = false;
        if (!toldAway)
          say("the broker " + config_.broker.url + " went away; the newest tables are sent when it is back");
        toldAway = true;
      }
    }
    if (!connected_) {
      lock.unlock();
      std::string why;
      bool ok = false;
      try {
        ok = connect(link);
        if (!ok) why = "no answer";
      } catch (const mqtt::exception& e) {
        why = e.what();
      }
      lock.lock();
      if (ok) {
        connected_ = true;
        lost_ = false;
        retry = config_.firstRetry;
        // The first success is told even if no failure came before it; later ones only when the
        // loss was told.
        if (toldAway || !everConnected)
          say("publishing to " + config_.broker.url + (toldAway ? " again" : ""));
        everConnected = true;
        toldAway = false;
        // A broker that restarted may have lost what it retained: it gets every table again.
        for (auto& entry : slots_) entry.second.sent = 0;
        continue;
      }
      if (!toldAway)
        say("the broker " + config_.broker.url + " cannot be reached (" + why +
            "); trying again, the newest tables are sent when it answers");
      toldAway = true;
      // Only ending_ cuts the pause short; an offer wakes the thread but does not bring the next
      // attempt forward.
      wake_.wait_for(lock, retry, [this] { return ending_; });
      // With the default settings the pauses are 1, 2, 4, 8, 16 and then 30 s, as 32 is capped.
      retry = std::min(retry * 2, config_.lastRetry);
      continue;
    }
    const bool anyNew = std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) {
      return entry.second.version != entry.second.sent;
    });
    if (anyNew) {
      if (!publishPending(link, lock)) lost_ = true;
      continue;
    }
    wake_.wait(lock, [this] {
      return ending_ || lost_ || std::any_of(slots_.begin(), slots_.end(), [](const auto& entry) {
               return entry.second.version != entry.second.sent;
             });
    });
  }
  // Read before unlocking. Messages still pending when ending_ is seen are not sent any more.
  const bool wasConnected = connected_;
  lock.unlock();
  if (!wasConnected) return;
  // A clean end, unlike a crash, sends no last will: the state is said here.
  try {
    link.client->publish(mqtt::make_message(config_.stateTopic, "offline", kQos, true))
        ->wait_for(kEndTimeout);
    link.client->disconnect()->wait_for(kEndTimeout);
  } catch (const mqtt::exception&) {
  }
}

}  // namespace qmv::feed
