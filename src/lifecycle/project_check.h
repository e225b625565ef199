#pragma once
// What a program checks before it creates anything (no log, no presets): that --project names a
// panel project. The problem is one line for the operator, naming what to do.

#include <filesystem>
#include <string>

namespace qmv {

// Empty when `folder` is a panel project the panel can start on; else one line naming the folder and
// what it lacks. Reads only: nothing is created, whatever the answer.
std::string checkProject(const std::filesystem::path& folder);

}  // namespace qmv
