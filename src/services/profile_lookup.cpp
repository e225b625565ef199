/*
 * Reads one INI entry as a 16-bit integer, a text or a True/False flag. Each look-up first maps
 * the file name to a host path and gives up with 0, empty text or False when that fails; then it
 * reads the entry in a step of its own Procedure. Text and flag share one string read, while the
 * integer has its own profile call. A message box never changes the result: the caller gets the
 * same value with or without it.
 */
#include "services/profile_lookup.h"

#include <filesystem>

#include "platform/profile.h"
#include "platform/text.h"
#include "services/process.h"

namespace qmv {

namespace {

constexpr std::uint32_t kBufferSize = 255;
const std::string kBlankDefault = " ";  // reduced to empty by the profile function

// The host file of a look-up; false (reported) when the name cannot be resolved, and the look-up
// is then skipped.
bool hostFile(Process& process, Procedure& p, const std::string& fileName, Flag resolve,
              std::filesystem::path& file) {
  return p.step([&] {
    const Platform& platform = process.platform;
    // Any non-zero resolve sends the name through the path resolver, whereas report counts only
    // when it equals kTrue.
    file = platform.files.map(resolve != 0 ? platform.paths.ResolvePath(fileName) : fileName);
  });
}

void notFound(Process& process, Procedure& p, const std::string& section, const std::string& key,
              const std::string& fileName) {
  p.step([&] {
    process.platform.host.messageBox("File '" + fileName + "' or Section [" + section + "] or Entry '" + key +
                                     "' not found");
  });
}

// The first n characters the string look-up copied; n = 0 for a missing or empty entry.
std::string readString(const std::string& section, const std::string& key,
                       const std::filesystem::path& file) {
  std::string buffer;
  const std::uint32_t n = GetPrivateProfileStringA(section, key, kBlankDefault, buffer, kBufferSize, file);
  return buffer.substr(0, n);
}

}  // namespace

std::int16_t LoadIniInteger(Process& process, const std::string& section, const std::string& key,
                            const std::string& fileName, Flag resolve, Flag report) {
  Procedure p(process.errors, "LoadIniInteger");
  std::int16_t result = 0;
  std::filesystem::path file;
  if (!hostFile(process, p, fileName, resolve, file)) return result;
  p.step([&] {
    const std::uint32_t v = GetPrivateProfileIntA(section, key, -1, file);
    // The low 16 bits are kept and read as signed: 40000 becomes -25536, and the default -1 stays
    // -1.
    result = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFFu));
  });
  // A stored -1 or 65535 cannot be told from a missing entry and brings the message too; a failed
  // read leaves 0 and does not.
  if (result == -1 && report == kTrue) notFound(process, p, section, key, fileName);
  return result;
}

std::string LoadIniString(Process& process, const std::string& section, const std::string& key,
                          const std::string& fileName, Flag resolve, Flag report) {
  Procedure p(process.errors, "LoadIniString");
  std::string result;
  std::filesystem::path file;
  if (!hostFile(process, p, fileName, resolve, file)) return result;
  p.step([&] { result = readString(section, key, file); });
  // Here a failed read also leaves the text empty, so the message follows the reported failure.
  if (result.empty() && report == kTrue) notFound(process, p, section, key, fileName);
  return result;
}

Flag LoadIniBoolean(Process& process, const std::string& section, const std::string& key,
                    const std::string& fileName, Flag resolve, Flag report) {
  Procedure p(process.errors, "LoadIniBoolean");
  std::string s;
  std::filesystem::path file;
  if (!hostFile(process, p, fileName, resolve, file)) return kFalse;
  p.step([&] { s = asciiUpper(readString(section, key, file)); });
  // Case does not matter: "true" gives True silently, while "1" or an empty entry gives False and,
  // if asked for, the message.
  if (report == kTrue && s != "TRUE" && s != "FALSE") notFound(process, p, section, key, fileName);
  return flag(s == "TRUE");
}

}  // namespace qmv
