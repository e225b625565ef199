#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/fault.h"
#include "platform/text.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

Fault badFileName() { return Fault(err::kBadFileName, "Bad file name or number"); }

bool hasControlCharacter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// The name of the entry of `dir` that equals `component` without regard to case; nothing when there
// is none, or when `dir` leads out of `root`: the names of such a folder are not read, not even to
// match a case. Of several such entries the smallest name wins, so that the choice does not depend
// on the order in which the file system lists them.
std::optional<std::string> matchComponent(const fs::path& root, const fs::path& dir,
                                          const std::string& component) {
  std::error_code ec;
  if (fs::exists(dir / component, ec)) return component;
  try {
    Files::confined(dir, {root});
  } catch (const Fault&) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (equalsIgnoringAsciiCase(name, component) && (!best || name < *best)) best = std::move(name);
  }
  return best;
}

}  // namespace

Files::Files(fs::path projectRoot) {
  std::error_code ec;
  projectRoot_ = fs::absolute(projectRoot, ec);
  if (ec) projectRoot_ = std::move(projectRoot);
}

void Files::setDriveRoot(char letter, fs::path root) {
  std::error_code ec;
  fs::path full = fs::absolute(root, ec);
  drives_[asciiLower(letter)] = ec ? std::move(root) : std::move(full);
}

fs::path Files::map(std::string_view systemName) const {
  if (hasControlCharacter(systemName)) throw badFileName();
  const bool drive = systemName.size() >= 2 && std::isalpha(static_cast<unsigned char>(systemName[0])) &&
                     systemName[1] == ':';
  fs::path mapped;
  if (drive) {
    const char letter = asciiLower(systemName[0]);
    const auto it = drives_.find(letter);
    const fs::path root = it != drives_.end() ? it->second : projectRoot_ / (std::string("drive_") + letter);
    mapped = matchBelow(root, systemName.substr(2));
  } else if (!systemName.empty() && systemName.front() == '/') {
    mapped = matchBelow("/", systemName.substr(1));
  } else {
    mapped = matchBelow(projectRoot_, systemName);
  }
  return confined(mapped, roots());
}

std::vector<fs::path> Files::roots() const {
  std::vector<fs::path> out{projectRoot_};
  for (const auto& [letter, root] : drives_) out.push_back(root);
  return out;
}

fs::path Files::confined(const fs::path& path, const std::vector<fs::path>& roots) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (!ec) {
    for (const fs::path& root : roots) {
      const fs::path base = fs::weakly_canonical(root, ec);
      if (ec) continue;
      const auto [r, p] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
      if (r == base.end()) return path;
    }
  }
  throw Fault(err::kBadFileName, "Bad file name or number: " + path.string() +
                                     " leads outside the project to " + resolved.string());
}

fs::path Files::matchBelow(const fs::path& root, std::string_view relative) {
  if (hasControlCharacter(relative)) throw badFileName();
  // The matched components as one relative path, with where each begins: a step down or up costs
  // its own component only, whatever the name's length.
  std::string below;
  std::vector<std::size_t> starts;
  // Below a component that is not there nothing is: from that depth on the components are kept as
  // written without asking the file system.
  std::size_t missingAt = std::string::npos;
  for (std::size_t at = 0; at <= relative.size();) {
    const std::size_t end = std::min(relative.find_first_of("\\/", at), relative.size());
    const std::string component(relative.substr(at, end - at));
    at = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (starts.empty()) throw badFileName();
      below.resize(starts.back() == 0 ? 0 : starts.back() - 1);
      starts.pop_back();
      if (starts.size() <= missingAt) missingAt = std::string::npos;
      continue;
    }
    std::optional<std::string> matched;
    if (missingAt == std::string::npos) {
      matched = matchComponent(root, below.empty() ? root : root / below, component);
      if (!matched) missingAt = starts.size();
    }
    starts.push_back(below.empty() ? 0 : below.size() + 1);
    if (!below.empty()) below += '/';
    below += matched ? *matched : component;
  }
  return below.empty() ? root : root / below;
}

}  // namespace qmv
