// The profile reader on any file, with names of any bytes.

#include <string>

#include "fuzz_support.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qmv;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  // The first line names the section and key asked for; the rest is the file.
  const std::size_t cut = bytes.find('\n');
  const std::string_view ask = bytes.substr(0, cut);
  const std::string_view file = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  const std::size_t eq = ask.find('=');
  const std::string section(ask.substr(0, eq)), key(eq == std::string_view::npos ? "" : ask.substr(eq + 1));
  const auto path = fuzz::writeFile(fuzz::scratch() / "Program.ini", file);
  std::string out;
  GetPrivateProfileStringA(section, key, "default", out, 255, path);
  if (out.size() > 254) fuzz::finding();  // at most size - 1 characters
  GetPrivateProfileIntA(section, key, -1, path);
  GetPrivateProfileStringA("Project", "NumberOfAlarms", "", out, 255, path);
  return 0;
}
