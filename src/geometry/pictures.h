#pragma once
// Pictures and component name: the component's own name from the host, and picture loading by
// relative name with the operator's warning when a picture is missing.

#include <string>

#include "platform/forms/picture.h"

namespace qmv {

struct Process;

std::string HoleOCXNamen(Process& process);
forms::PicturePtr LadeBild(Process& process, const std::string& relativeName);

}  // namespace qmv
