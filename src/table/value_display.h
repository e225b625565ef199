#pragma once
// The 19 rows: number, designation, duration, count, MTBF, MPBF, mark keys and the first-fault band.

#include <string>

namespace qmv {

struct Control;

void WerteAnzeigen(Control& c);
// Text key of a fault designation: "Alarms."/"Warnings."/"Rejects." + prefix + "." + number.
std::string designationKey(const Control& c, double faultNumber);

}  // namespace qmv
