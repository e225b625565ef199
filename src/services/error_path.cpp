#include "services/error_path.h"

#include <iostream>

#include "platform/value.h"

namespace qmv {

std::string ErrorPath::reportText(const std::string& procedureName) const {
  return "###U:" + ReportUser + "### ###B:" + (ReportFlag != 0 ? "true" : "false") +
         "### ###F:" + std::to_string(ReportNumber) + "###" + procedureName;
}

void ErrorPath::ErrMessage(double number, const std::string& description, const std::string& source,
                           const std::string& procedureName) noexcept {
  // A report that cannot be made is lost; it must never end the procedure that reports.
  try {
    const std::string text = reportText(procedureName);
    auto lose = [&](const std::string& why) {
      std::cerr << "qmv: report lost (" << why << "): " << decimal(number) << " " << description << " "
                << text << '\n';
    };
    // The count stops at its 16-bit end; the reports go on reaching the reporter, which keeps a
    // flood of one report from drowning the others.
    const bool first = reportCount_ == 0;
    try {
      if (first) {
        if (!factory_) return lose("no reporter");
        reporter_ = factory_();
      }
      if (!reporter_) return lose("reporter released or not created");
      double n = number;
      std::string d = description, s = source;
      reporter_->ErrMessage(n, d, s, text, first);
    } catch (const std::exception& e) {
      return lose(e.what());
    } catch (...) {
      return lose("reporter failed");
    }
    if (reportCount_ < INT16_MAX) ++reportCount_;
  } catch (...) {
    // Not even the trace could be written.
  }
}

void ErrorPath::closeReporter() {
  if (reportCount_ <= 0) return;
  try {
    if (reporter_) reporter_->CloseMe();
  } catch (...) {
    // Shut-down ignores failures from here on.
  }
  reporter_.reset();
}

}  // namespace qmv
