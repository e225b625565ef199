/*
 * A helper thread readies fontconfig at once, then blocks on a promise until told whether to fill
 * Qt's font database.
 */
#include "font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#ifdef QMV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace qmv::panel {

FontWarmUp::FontWarmUp() {
  thread_ = std::thread([made = made_.get_future()]() mutable {
#ifdef QMV_HAVE_FONTCONFIG
    FcInit();
#endif
    if (made.get()) QFontDatabase::families();
  });
}

void FontWarmUp::applicationMade() {
  if (told_) return;
  told_ = true;
  made_.set_value(true);
}

void FontWarmUp::finish() {
  // Unanswered, the thread would never leave `get()` and the join would hang.
  if (!told_) {
    told_ = true;
    made_.set_value(false);
  }
  if (thread_.joinable()) thread_.join();
}

FontWarmUp::~FontWarmUp() { finish(); }

}  // namespace qmv::panel
