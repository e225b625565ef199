#include "platform/hmi/paths.h"

#include <cctype>
#include <system_error>

#include "platform/fault.h"
#include "platform/files.h"

namespace qmv::hmi {

PathResolver::PathResolver(std::filesystem::path projectRoot) {
  std::error_code ec;
  root_ = std::filesystem::absolute(projectRoot, ec);
  if (ec) root_ = std::move(projectRoot);
}

std::string PathResolver::ResolvePath(const std::string& relativeName) const {
  // Only names inside the project resolve: a host path or another drive would let a configured
  // file name reach any file of the panel.
  const bool hostPath = !relativeName.empty() && relativeName.front() == '/';
  const bool drive = relativeName.size() >= 2 && std::isalpha(static_cast<unsigned char>(relativeName[0])) &&
                     relativeName[1] == ':';
  if (hostPath || drive) throw Fault(err::kBadFileName, "Bad file name or number");
  return Files::confined(Files::matchBelow(root_, relativeName), {root_}).string();
}

}  // namespace qmv::hmi
