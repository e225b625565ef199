#include "services/ini_store.h"

// Sections: helpers, OpenIni and its reading loop, look-ups, OutputIni, CloseIni and its writing.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "services/process.h"

namespace qmv {

namespace fs = std::filesystem;

namespace {

// --- helpers ------------------------------------------------------------------------------------

// The system's own text first, then the file and the reason where there is one.
Fault fileAccess(const fs::path& file = {}, const std::string& reason = {}) {
  std::string description = "Path/File access error";
  if (!file.empty()) description += ": " + file.string();
  if (!reason.empty()) description += " (" + reason + ")";
  return Fault(err::kFileAccess, description);
}

// The place after `count` in a table of 0..max; a full table is a subscript failure and leaves the
// counter as it was, so the store stays consistent with what it holds.
std::int16_t nextPlace(std::int16_t count, int max) {
  const std::int16_t next = add16(count, 1);
  if (next > max) throw Fault::subscript();
  return next;
}

// Index of the first section named `section` (any case), 0 when there is none.
int findSection(const IniStore& s, const std::string& section) {
  const std::string wanted = asciiUpper(section);
  for (int i = 1; i <= s.IniSectionCount; ++i)
    if (s.sections.at(static_cast<std::size_t>(i)).UpperName == wanted) return i;
  return 0;
}

// Index of the first entry `key` (any case) of section i, 0 when there is none.
int findEntry(const IniStore& s, int i, const std::string& key) {
  const std::string wanted = asciiUpper(key);
  const IniSection& sec = s.sections.at(static_cast<std::size_t>(i));
  for (int j = sec.FirstEntry; j <= sec.LastEntry; ++j)
    if (s.entries.at(static_cast<std::size_t>(j)).UpperName == wanted) return j;
  return 0;
}

// --- reading ------------------------------------------------------------------------------------

enum class Opened { Yes, Missing, Unreadable };

// Only a regular file counts: a directory or a device at the name is a file that cannot be opened,
// taken as missing. A regular file that is there but cannot be read is another matter: its content
// is unknown, so it must not be replaced by what an empty store holds.
Opened openForReading(const IniStore& s, const fs::path& path, std::ifstream& in, std::string& why) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return Opened::Missing;
  errno = 0;
  if (s.openFile)
    s.openFile(path, in);
  else
    in.open(path, std::ios::binary);
  if (in.is_open()) return Opened::Yes;
  why = std::strerror(errno != 0 ? errno : EIO);
  return Opened::Unreadable;
}

// The host path of the store's file, or empty when the name maps to none.
fs::path hostPath(Process& process, const std::string& name) {
  if (name.empty()) return {};
  try {
    return process.platform.files.map(name);
  } catch (const std::exception&) {
    return {};
  }
}

// Throws on a full table or a read error; the tables keep what was read until then.
void readLines(IniStore& s, std::ifstream& in) {
  s.sections[0] = IniSection{{}, {}, 1, 0};
  std::size_t current = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto open = line.find('[');
    if (open == std::string::npos) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::int16_t n = nextPlace(s.IniEntryCount, IniStore::kMaxEntries);
      IniEntry& e = s.entries[static_cast<std::size_t>(n)];
      e.Name = line.substr(0, eq);
      e.UpperName = asciiUpper(e.Name);
      e.Value = line.substr(eq + 1);
      s.IniEntryCount = n;
      s.sections[current].LastEntry = n;
      continue;
    }
    const auto close = line.find(']', open + 1);
    if (close == std::string::npos) continue;
    const std::int16_t n = nextPlace(s.IniSectionCount, IniStore::kMaxSections);
    IniSection& sec = s.sections[static_cast<std::size_t>(n)];
    sec.Name = line.substr(open + 1, close - open - 1);
    sec.UpperName = asciiUpper(sec.Name);
    sec.FirstEntry = add16(s.IniEntryCount, 1);
    sec.LastEntry = 0;
    s.IniSectionCount = n;
    current = static_cast<std::size_t>(n);
  }
  if (in.bad()) throw fileAccess();
}

// --- writing ------------------------------------------------------------------------------------

std::string fileText(const IniStore& s) {
  std::string out;
  for (int i = 1; i <= s.IniSectionCount; ++i) {
    const IniSection& sec = s.sections.at(static_cast<std::size_t>(i));
    out += "[" + sec.Name + "]\r\n";
    for (int j = sec.FirstEntry; j <= sec.LastEntry; ++j) {
      const IniEntry& e = s.entries.at(static_cast<std::size_t>(j));
      out += e.Name + "=" + e.Value + "\r\n";
    }
  }
  return out;
}

// The new contents go to a temporary file beside the target, which then takes the target's place:
// whatever fails on the way, the old file stays whole and no temporary file is left.
void writeBack(Process& process) {
  const IniStore& s = process.ini;
  if (s.IniFileName.empty()) throw Fault(err::kBadFileName, "Bad file name or number");
  fs::path target = process.platform.files.map(s.IniFileName);
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    target = fs::canonical(target, ec);  // replace the file the link points to, keep the link
    if (ec) throw fileAccess(target, ec.message());
  }
  const fs::file_status status = fs::status(target, ec);
  const bool exists = fs::exists(status);
  if (exists) {
    // A file that could not be opened for writing (read-only, a folder) is not replaced either.
    if (!fs::is_regular_file(status)) throw fileAccess(target, "not a file");
    // The superuser may open any file for writing; a file that nobody may write is read-only all
    // the same.
    constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & anyWrite) == fs::perms::none) throw fileAccess(target, "read-only");
    errno = 0;
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    if (!probe) throw fileAccess(target, std::strerror(errno != 0 ? errno : EACCES));
  }
  const std::string text = fileText(s);
  try {
    // Beneath the project or a drive root at the moment of writing, not only when the name was mapped.
    writeFileAtomically(target, text,
                        {.keepPermissions = true,
                         .operations = &s.fileOperations,
                         .confinedTo = process.platform.files.roots()});
  } catch (const fs::filesystem_error& e) {
    throw fileAccess(target, e.code().message());
  } catch (const std::exception& e) {
    throw fileAccess(target, e.what());
  }
}

}  // namespace

// --- OpenIni ------------------------------------------------------------------------------------

Flag OpenIni(Process& process, Procedure& caller, const std::string& fileName, Flag resolve, Flag report) {
  Procedure p(process.errors, "OpenIni");
  IniStore& s = process.ini;
  if (resolve != 0) {
    // Keeping the previous name would read, and later write, some other file.
    if (!p.step([&] { s.IniFileName = process.platform.paths.ResolvePath(fileName); })) s.IniFileName.clear();
  } else {
    s.IniFileName = fileName;
  }
  s.IniSectionCount = 0;
  s.IniEntryCount = 0;
  s.IniChanged = kFalse;

  if (s.IniOpen != 0) {
    // The tables of the file already open are gone: neither that file nor this one may be written
    // back from what is left.
    s.IniOpen = kFalse;
    s.lock.release();
    return kFalse;
  }

  const fs::path path = hostPath(process, s.IniFileName);
  // Another panel saving the same file finishes first. Where no lock can be made (a read-only
  // folder) nothing can be written either, and reading goes on without one.
  std::string why;
  if (!path.empty() && s.lock.acquire(path, s.lockWait, &why) == FileLock::Result::Busy) {
    caller.report(fileAccess(path, why));
    return kFalse;  // stays closed: nothing is written
  }
  std::ifstream in;
  const Opened opened = openForReading(s, path, in, why);
  if (opened == Opened::Unreadable) {
    caller.report(fileAccess(path, why));
    s.lock.release();
    return kFalse;  // stays closed, so CloseIni cannot write over what it could not read
  }
  if (opened == Opened::Missing) {
    if (report != 0)
      p.step([&] { process.platform.host.messageBox("File '" + s.IniFileName + "' not found"); });
    s.IniOpen = kTrue;  // an empty store: values added to it create the file
    return kFalse;
  }
  try {
    readLines(s, in);
  } catch (const Fault& f) {
    caller.report(f);
    s.lock.release();
    return kFalse;  // stays closed, so CloseIni cannot write back a part of the file
  } catch (const std::exception& e) {
    caller.report(Fault(err::kInvalidCall, e.what()));
    s.lock.release();
    return kFalse;
  }
  s.IniChanged = kFalse;
  s.IniOpen = kTrue;
  return kTrue;
}

// --- look-ups -----------------------------------------------------------------------------------

std::string FindeIniEintrag(Process& process, const std::string& section, const std::string& key,
                            Flag report) {
  Procedure p(process.errors, "FindeIniEintrag");
  const IniStore& s = process.ini;
  std::string result;
  bool found = false;
  p.step([&] {
    const int i = findSection(s, section);
    if (i == 0) return;
    const int j = findEntry(s, i, key);
    if (j == 0) return;
    result = s.entries.at(static_cast<std::size_t>(j)).Value;
    found = true;
  });
  if (!found && report != 0) {
    p.step([&] {
      process.platform.host.messageBox("Section [" + section + "] or Entry '" + key + "' in file '" +
                                       s.IniFileName + "' not found");
    });
  }
  return result;
}

std::int16_t InputIniInteger(Process& process, const std::string& section, const std::string& key,
                             Flag report) {
  Procedure p(process.errors, "InputIniInteger");
  std::int16_t result = 0;
  const std::string text = FindeIniEintrag(process, section, key, report);
  p.step([&] { result = text.empty() ? std::int16_t{-1} : roundToInt16(leadingNumber(text)); });
  return result;
}

std::string InputIniString(Process& process, const std::string& section, const std::string& key,
                           Flag report) {
  Procedure p(process.errors, "InputIniString");
  std::string result;
  p.step([&] { result = FindeIniEintrag(process, section, key, report); });
  return result;
}

Flag InputIniBoolean(Process& process, const std::string& section, const std::string& key, Flag report) {
  Procedure p(process.errors, "InputIniBoolean");
  Flag result = kFalse;
  p.step([&] { result = flag(asciiUpper(FindeIniEintrag(process, section, key, report)) == "TRUE"); });
  return result;
}

// --- OutputIni ----------------------------------------------------------------------------------

void OutputIni(Process& process, const std::string& section, const std::string& key, const Value& value) {
  Procedure p(process.errors, "OutputIni");
  IniStore& s = process.ini;

  std::string text;
  switch (value.type()) {
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Byte:
      p.step([&] { text = toText(value); });
      break;
    case VType::String:
      text = value.str();
      break;
    case VType::Boolean:
      text = value.number() != 0 ? "true" : "false";
      break;
    default:
      p.step([&] {
        process.platform.host.messageBox("Ini Save:  wrong data type " + std::string(" ") +
                                         std::to_string(static_cast<int>(value.type())));
      });
      p.step([&] { text = toText(value); });
      break;
  }
  text = std::string(trimBlanks(text, " "));  // blanks only: a tab is kept as written

  int i = 0;
  p.step([&] { i = findSection(s, section); });
  if (i == 0) {
    p.step([&] {
      const std::int16_t si = nextPlace(s.IniSectionCount, IniStore::kMaxSections);
      const std::int16_t ei = nextPlace(s.IniEntryCount, IniStore::kMaxEntries);
      s.sections[static_cast<std::size_t>(si)] = IniSection{section, asciiUpper(section), ei, ei};
      s.entries[static_cast<std::size_t>(ei)] = IniEntry{key, asciiUpper(key), text};
      s.IniSectionCount = si;
      s.IniEntryCount = ei;
    });
  } else {
    int j = 0;
    p.step([&] { j = findEntry(s, i, key); });
    if (j != 0) {
      p.step([&] { s.entries.at(static_cast<std::size_t>(j)).Value = text; });
    } else {
      p.step([&] {
        const std::int16_t count = nextPlace(s.IniEntryCount, IniStore::kMaxEntries);
        IniSection& sec = s.sections.at(static_cast<std::size_t>(i));
        // An empty section read from a file has LastEntry 0, which says nothing about its place:
        // shifting from there would move the entries of the sections before it.
        const std::int16_t place = sec.LastEntry < sec.FirstEntry ? sec.FirstEntry : add16(sec.LastEntry, 1);
        if (place < 1 || place > count) throw Fault::subscript();
        const auto first = s.entries.begin() + place;
        std::move_backward(first, s.entries.begin() + s.IniEntryCount + 1, s.entries.begin() + count + 1);
        *first = IniEntry{key, asciiUpper(key), text};
        s.IniEntryCount = count;
        sec.LastEntry = place;
        for (int k = i + 1; k <= s.IniSectionCount; ++k) {
          IniSection& later = s.sections.at(static_cast<std::size_t>(k));
          later.FirstEntry = add16(later.FirstEntry, 1);
          later.LastEntry = add16(later.LastEntry, 1);
        }
      });
    }
  }
  s.IniChanged = kTrue;
}

// --- CloseIni -----------------------------------------------------------------------------------

void CloseIni(Process& process, Procedure& caller) {
  IniStore& s = process.ini;
  s.writeFailed = false;
  if (s.IniOpen != 0 && s.IniChanged != 0) {
    try {
      writeBack(process);
    } catch (const Fault& f) {
      s.writeFailed = true;
      caller.report(f);
    } catch (const std::exception& e) {
      s.writeFailed = true;
      caller.report(Fault(err::kInvalidCall, e.what()));
    }
  }
  s.IniOpen = kFalse;
  s.IniChanged = kFalse;
  s.lock.release();
}

}  // namespace qmv
