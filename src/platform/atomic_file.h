#pragma once
// Replacing a file so that a reader sees the old or the new content, never a half-written one:
// the text goes to a temporary file in the same folder, which then takes the target's place.

#include <filesystem>
#include <functional>
#include <string_view>

namespace qmv {

struct AtomicWriteOptions {
  // ".<name>.tmp" rather than "<name>.tmp", for folders whose readers list every file in them.
  bool hiddenTemporary = false;
  // Missing folders on the way to the file are made first.
  bool createFolders = false;
  // The new file gets the access rights of the one it replaces.
  bool keepPermissions = false;
  // Puts the written temporary in the target's place; a rename when empty. Tests make it fail.
  std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& target)> replace;
};

// Whatever fails on the way, `file` stays as it was and the temporary is removed. Throws
// std::filesystem::filesystem_error naming the file, or what `options.replace` threw. A link at
// `file` is itself replaced; callers that want to keep it pass the file it points to.
void writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         const AtomicWriteOptions& options = {});

}  // namespace qmv
