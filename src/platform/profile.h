#pragma once
// Stand-in for the operating system's profile-file functions with their semantics: section and key
// matched without regard to case, a missing file read as missing entries.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qmv {

// The entry's leading decimal number (a leading minus allowed); `defaultValue` when there is no
// entry. Like the original the result is an unsigned 32-bit number; callers take its low 16 bits.
std::uint32_t GetPrivateProfileIntA(const std::string& section, const std::string& key,
                                    std::int32_t defaultValue, const std::filesystem::path& file);

// Copies at most size - 1 characters of the entry (or of the default, reduced to empty when it is
// blanks only) into `buffer` and returns how many it copied.
std::uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                       const std::string& defaultValue, std::string& buffer,
                                       std::uint32_t size, const std::filesystem::path& file);

}  // namespace qmv
