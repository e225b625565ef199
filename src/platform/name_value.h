#pragma once
// The "name=value" line files of the HMI runtime (process variables, language texts).

#include <functional>
#include <string_view>

namespace qmv {

struct NameValueOptions {
  // A UTF-8 byte order mark at the start of the text is dropped rather than read as part of the
  // first name.
  bool skipByteOrderMark = false;
};

// Calls `take` for each "name=value" line of `text` in file order. Lines end at "\n", one "\r"
// before it is dropped; lines that are blank or start with '#' after leading blanks, lines without
// '=' and lines whose name is blank are skipped. The name is the part before the first '=' with
// blanks trimmed; the value is everything after it, as written. Which of two lines with the same
// name counts is the caller's choice.
void forEachNameValue(std::string_view text, const NameValueOptions& options,
                      const std::function<void(std::string_view name, std::string_view value)>& take);

}  // namespace qmv
