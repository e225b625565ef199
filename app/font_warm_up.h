#pragma once
// Fonts made ready beside the panel's start-up. Filling Qt's font database takes about as long as
// making the application object, and the control's start-up needs no fonts: on a thread of its
// own, fontconfig (where Qt uses it) reads its configuration and caches while the application
// object is made, and Qt's database is filled from it while the control starts.
//
// (Drawing the first page on that thread as well, while the window is made, was slower: the font
// engines and glyphs it makes belong to the thread, and the drawing became the longest path.)

#include <future>
#include <thread>

namespace qmv::panel {

class FontWarmUp {
 public:
  // Before the application object: starts the thread, and fontconfig on it.
  FontWarmUp();
  // Once the application object exists: fills Qt's font database on the thread.
  void applicationMade();
  // Waits for the thread; before anything draws text.
  void finish();
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

 private:
  std::promise<bool> made_;  // true: the application object exists
  bool told_ = false;
  std::thread thread_;
};

}  // namespace qmv::panel
