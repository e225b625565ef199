/*
 * Shrinks one view from the front, line by line, and hands the callback views into the caller's
 * text, valid only as long as that text.
 */
#include "platform/name_value.h"

#include "platform/text.h"

namespace qmv {

void forEachNameValue(std::string_view text, const NameValueOptions& options,
                      const std::function<void(std::string_view name, std::string_view value)>& take) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (options.skipByteOrderMark && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all the rest; npos + 1 would wrap to 0 and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // Searches the untrimmed line, so " a = b=c " gives "a" and " b=c ".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = trimBlanks(line.substr(0, eq));
    if (!name.empty()) take(name, line.substr(eq + 1));
  }
}

}  // namespace qmv
