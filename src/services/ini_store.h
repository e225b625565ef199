#pragma once
// The in-memory INI store (module MService): one file at a time, read whole by OpenIni, looked up
// without regard to case, changed by OutputIni and written back by CloseIni only when changed.
//
// The reading loop of OpenIni and the writing of CloseIni have no error path of their own: their
// failures go to the calling procedure's guard, under that procedure's name.
//
// CloseIni writes a temporary file beside the target and renames it over the target, so a crash or
// a full disk part-way through leaves the old file whole. From OpenIni to CloseIni the store holds
// the file's lock, so that two panels saving at once take turns and neither loses the other's
// change; a store whose file is held by another stays closed. A file that exists but cannot be read
// is never written over.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/checked16.h"
#include "platform/file_lock.h"
#include "platform/value.h"
#include "services/error_path.h"

namespace qmv {

struct Process;

struct IniSection {
  std::string Name;
  std::string UpperName;
  std::int16_t FirstEntry = 0;
  std::int16_t LastEntry = 0;  // below FirstEntry when the section has no entry
};

struct IniEntry {
  std::string Name;
  std::string UpperName;
  std::string Value;
};

// Module state: one store per process, shared by every control instance.
struct IniStore {
  static constexpr int kMaxSections = 1000;  // section table 0..1000, 0 before the first section
  static constexpr int kMaxEntries = 10000;  // entry table 0..10000

  std::string IniFileName;
  Flag IniOpen = kFalse;
  Flag IniChanged = kFalse;
  std::int16_t IniSectionCount = 0;
  std::int16_t IniEntryCount = 0;
  std::vector<IniSection> sections = std::vector<IniSection>(kMaxSections + 1);
  std::vector<IniEntry> entries = std::vector<IniEntry>(kMaxEntries + 1);

  // The file operations a write-back makes; tests make one fail to show that the old file survives.
  FileOperations fileOperations;
  // Opens the file for reading (an ifstream's open when empty). Tests make it fail, since the
  // superuser reads any file.
  std::function<void(const std::filesystem::path& file, std::ifstream& in)> openFile;
  // Held from OpenIni to CloseIni; how long OpenIni waits for another holder to let go. The panel
  // never waits (its one thread would freeze); a tool without an operator may.
  FileLock lock;
  std::chrono::milliseconds lockWait{0};
  // The last CloseIni had a change to write and could not write it.
  bool writeFailed = false;
};

// `caller` is the guard of the procedure that opens or closes the store.
Flag OpenIni(Process& process, Procedure& caller, const std::string& fileName, Flag resolve, Flag report);
void CloseIni(Process& process, Procedure& caller);

std::string FindeIniEintrag(Process& process, const std::string& section, const std::string& key,
                            Flag report);
std::int16_t InputIniInteger(Process& process, const std::string& section, const std::string& key,
                             Flag report);
std::string InputIniString(Process& process, const std::string& section, const std::string& key, Flag report);
Flag InputIniBoolean(Process& process, const std::string& section, const std::string& key, Flag report);
void OutputIni(Process& process, const std::string& section, const std::string& key, const Value& value);

}  // namespace qmv
