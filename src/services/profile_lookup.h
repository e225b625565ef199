#pragma once
// Single values from INI files through the operating system's profile functions, with the
// not-found message naming the file as the caller gave it.

#include <cstdint>
#include <string>

#include "platform/checked16.h"

namespace qmv {

struct Process;

std::int16_t LoadIniInteger(Process& process, const std::string& section, const std::string& key,
                            const std::string& fileName, Flag resolve, Flag report);
std::string LoadIniString(Process& process, const std::string& section, const std::string& key,
                          const std::string& fileName, Flag resolve, Flag report);
Flag LoadIniBoolean(Process& process, const std::string& section, const std::string& key,
                    const std::string& fileName, Flag resolve, Flag report);

}  // namespace qmv
