/*
 * Turns a termination signal into one ordinary call on the event loop's thread. The handler puts
 * the signal's number into a pipe, and a notifier on the reading end passes the first one to the
 * callback.
 */
#include "program/orderly_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qmv::panel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  // Nothing but write() is safe here; a full pipe already holds a signal to act on.
  [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
}

}  // namespace

OrderlyEnd::OrderlyEnd(std::function<void(int signal)> end) : end_(std::move(end)) {
  // Without a pipe the constructor leaves before installing any handler, so the signals keep their
  // present action.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    if (::read(pipeFds[0], &number, 1) != 1 || ended_) return;
    ended_ = true;
    end_(number);
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) sigaction(s, &action, nullptr);
}

OrderlyEnd::~OrderlyEnd() {
  // The signals are detached before the descriptors close, so that no handler writes to a closed
  // one.
  for (const int s : kSignals) std::signal(s, SIG_DFL);
  notifier_.reset();
  for (int& fd : pipeFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace qmv::panel
