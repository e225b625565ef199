#pragma once
// Replacing a file so that a reader sees the old or the new content, never a half-written one,
// and a power cut leaves one of them: the text goes to a temporary file of a name no other writer
// uses, in the same folder, made there and then (never through a link), flushed to the disk, and
// renamed over the target, whose folder is flushed too.

#include <filesystem>
#include <functional>
#include <string_view>

namespace qmv {

struct AtomicWriteOptions {
  // ".<name>.XXXXXX.tmp" rather than "<name>.XXXXXX.tmp", for folders whose readers list every file.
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
