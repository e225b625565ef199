#pragma once
// A picture object of the host: the file it came from and its size; the panel keeps the decoded
// image in `native`.

#include <memory>
#include <string>

namespace qmv::forms {

struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
  std::shared_ptr<void> native;
};
using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace qmv::forms
