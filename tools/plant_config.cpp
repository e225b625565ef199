/*
 * Builds the texts of the panel project's configuration files in memory from the plant's machine,
 * topic and mode sizes; nothing here touches the disk. projectConfiguration calls the helpers and
 * pairs each result with its path below the project, and writing is left to the caller. The
 * helpers change no shared state, so the same plant gives the same texts on every call.
 */
#include "plant_config.h"

namespace qmv::tools {

namespace {

std::string variables(const Plant& plant) {
  // The two names must differ, as both go into the same file: M1 or M5 is paired with M2, and M2
  // with M1.
  const std::string& m = plant.machine;
  // The panel serves two machines; the second is the sample's M2 unless the plant's own is called so.
  const std::string other = m == "M2" ? "M1" : "M2";
  // The other machine's first-fault name is put together by hand in the last lines and has to keep
  // the pattern of Plant::firstFaultVariable, which names the plant's own.
  return "# Process variables the HMI runtime of the sample plant starts with (name=value).\n"
         "# qmv-panel --resolution overrides parameter<.aufloesung>; qmv-simulate rewrites the first-fault "
         "line.\n"
         "\n"
         "# Panel and plant\n"
         "parameter<.aufloesung>=1280\n"
         "parameter<.maschinenanzahl>=2\n"
         "parameter<.maschinenbez_1>=" +
         m +
         "\n"
         "parameter<.maschinenbez_2>=" +
         other +
         "\n"
         "\n"
         "# This panel's client settings\n"
         "Ch-1.intern<.aktuelle_maschine>=1\n"
         "Ch-1.intern<.angewaehlteschicht>=1\n"
         "Ch-1.param_client<.formatdatum>=1\n"
         "Ch-1.param_client<.hinter_bde>=false\n"
         "Ch-1.param_client<.arabisch>=false\n"
         "tr1<.dateforarchive>=\n"
         "Ch-1.intern<.ocxname>=\n"
         "Ch-1.param_client<.bildkennung>=0\n"
         "\n"
         "# First fault of machine 1\n" +
         plant.firstFaultVariable() +
         "=17\n"
         "\n"
         "# First fault of machine 2 (0: none reported)\n"
         "Ch1." +
         other + "_T_zyk_fehler<.m" + other + "_erstwert_bde>=0\n";
}

// The three numbers come from plant.sizes, by default 256, 160 and 48.
std::string program(const Plant& plant) {
  return "[Project]\n"
         "WithRejectCounter=true\n"
         "NumberOfAlarms=" +
         std::to_string(plant.sizes.alarms) + "\nNumberOfWarnings=" + std::to_string(plant.sizes.warnings) +
         "\nNumberOfRejects=" + std::to_string(plant.sizes.rejects) + "\n";
}

std::string tqmv(const Plant& plant) {
  return "[GENERAL]\n"
         "ArchivDir=d:\\Archiv\\QMV\n"
         "ArchivMaxAgeInDays=150\n"
         "\n"
         "[M01]\n"
         "Topic=" +
         plant.topic +
         "\n"
         "TypeAppendix=_\n";
}

std::string component() {
  // Both tables are read at k - 1, so each needs ten entries in key order: F3 gets false and the
  // Service picture, F10 gets true and Home.
  static const char* const kPictures[] = {"Help",  "Print", "Service", "Statistics", "Settings",
                                          "Tools", "Info",  "Alarms",  "Machine",    "Home"};
  static const bool kInUse[] = {true, true, false, true, false, false, false, true, true, true};
  std::string s = "[Machine1]\n";
  for (int k = 1; k <= 10; ++k)
    s += "F" + std::to_string(k) + "=" + (kInUse[k - 1] ? "true" : "false") + "\n";
  s += "\n[Footer]\n";
  for (int k = 1; k <= 10; ++k)
    s += "F" + std::to_string(k) + "=Standard\\F_" + kPictures[k - 1] + "_1280.gif\n";
  return s;
}

}  // namespace

std::vector<ConfigFile> projectConfiguration(const Plant& plant) {
  return {{"hmi_variables.txt", variables(plant)},
          {"Parameter/Program.ini", program(plant)},
          {"drive_c/TovinQMV/TQmv.ini", tqmv(plant)},
          {"QMV_VazezeDur/QMV_VazezeDur.ini", component()},
          // The archive folder the TQmv settings name; a file keeps it in a checkout.
          {"drive_d/Archiv/QMV/.keep", ""}};
}

}  // namespace qmv::tools
