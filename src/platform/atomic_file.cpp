#include "platform/atomic_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace qmv {

namespace fs = std::filesystem;

namespace {

// What the stream failed on, as far as the system said.
std::error_code lastError() {
  const int e = errno;
  return e != 0 ? std::error_code(e, std::generic_category()) : std::make_error_code(std::errc::io_error);
}

fs::path temporaryFor(const fs::path& file, bool hidden) {
  if (!hidden) {
    fs::path temporary = file;
    temporary += ".tmp";
    return temporary;
  }
  return file.parent_path() / ("." + file.filename().string() + ".tmp");
}

}  // namespace

void writeFileAtomically(const fs::path& file, std::string_view text, const AtomicWriteOptions& options) {
  std::error_code ec;
  if (options.createFolders && !file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  const fs::file_status old = options.keepPermissions ? fs::status(file, ec) : fs::file_status();

  const fs::path temporary = temporaryFor(file, options.hiddenTemporary);
  errno = 0;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) throw fs::filesystem_error("cannot write", temporary, lastError());
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  const auto discard = [&] { fs::remove(temporary, ec); };
  if (out.fail()) {
    const std::error_code why = lastError();
    discard();
    throw fs::filesystem_error("cannot write", temporary, why);
  }
  if (fs::exists(old)) fs::permissions(temporary, old.permissions(), ec);
  try {
    if (options.replace)
      options.replace(temporary, file);
    else
      fs::rename(temporary, file);
  } catch (...) {
    discard();
    throw;
  }
}

}  // namespace qmv
