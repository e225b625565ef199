#include "lifecycle/project_check.h"

#include <system_error>
#include <vector>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/text.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

// The component's own folder, named as the control names it (its file name without extension).
constexpr const char* kComponent = "QMV_VazezeDur";

bool isFile(const fs::path& root, const std::string& relative) {
  std::error_code ec;
  return fs::is_regular_file(Files::matchBelow(root, relative), ec);
}

bool isFolder(const fs::path& root, const std::string& relative) {
  std::error_code ec;
  return fs::is_directory(Files::matchBelow(root, relative), ec);
}

// Whether `folder` holds a file whose extension is one of `extensions` (lower case, with the dot).
bool holdsFileOf(const fs::path& folder, std::initializer_list<const char*> extensions) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = asciiLower(it->path().extension().string());
    for (const char* e : extensions)
      if (ext == e && it->is_regular_file(ec)) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

}  // namespace

std::string checkProject(const fs::path& folder) {
  const std::string name = folder.string();
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) return name + " does not exist (--project names a panel project folder)";
  if (!fs::is_directory(status)) return name + " is no folder (--project names a panel project folder)";

  // What the panel reads and writes stays in the project: no part may be a link leading out of it,
  // and a part that does is refused before anything of it is listed.
  for (const char* part : {"Parameter", "Data", "texts", "hmi_variables.txt", "drive_c", "drive_d", "log",
                           kComponent, "Standard"}) {
    try {
      Files::confined(Files::matchBelow(folder, part), {folder});
    } catch (const Fault& f) {
      return f.description();
    }
  }

  std::vector<std::string> missing;
  const std::string component = std::string(kComponent) + "/" + kComponent + ".ini";
  for (const std::string& file : {std::string("Parameter/Program.ini"), component,
                                  std::string("hmi_variables.txt"), std::string("drive_c/TovinQMV/TQmv.ini")})
    if (!isFile(folder, file)) missing.push_back(file);
  if (!isFolder(folder, "texts") || !holdsFileOf(Files::matchBelow(folder, "texts"), {".txt"}))
    missing.push_back("texts/<language>.txt");
  if (!isFolder(folder, "Data")) missing.push_back("Data/");
  if (!isFolder(folder, kComponent) || !holdsFileOf(Files::matchBelow(folder, kComponent), {".gif", ".bmp"}))
    missing.push_back("the pictures of " + std::string(kComponent) + "/ (qmv-make-pictures " + name +
                      " draws them)");
  if (!missing.empty()) return name + " is no panel project: it lacks " + joined(missing);
  return "";
}

}  // namespace qmv
