// Word lists of a production line: a few dozen designations written out, the rest combined from
// stations and conditions, so that every number of every mode has a distinct, plausible text.

#include "plant_texts.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "line_random.h"
#include "platform/text.h"

namespace qmv::tools {

namespace {

// The position is the number: element 0 is alarm 1, and the seventeenth, the light curtain, is
// alarm 17, which the sample's HMI variables start with as first fault. An entry inserted in the
// middle renumbers those behind it, and a change in the list's length also shifts the combined
// texts that follow.
const std::vector<Designation> kAlarms = {
    {"Not-Aus betätigt", "Emergency stop pressed"},
    {"Druckluft zu niedrig", "Compressed air too low"},
    {"Schutztür offen", "Safety door open"},
    {"Steuerspannung fehlt", "Control voltage missing"},
    {"Frequenzumrichter gestört", "Frequency inverter fault"},
    {"Teilemagazin leer", "Parts magazine empty"},
    {"Zuführband Stau", "Infeed conveyor jam"},
    {"Auslaufband voll", "Outfeed conveyor full"},
    {"Greifer öffnet nicht", "Gripper does not open"},
    {"Greifer schließt nicht", "Gripper does not close"},
    {"Vakuum nicht erreicht", "Vacuum not reached"},
    {"Drehteller nicht in Position", "Rotary table not in position"},
    {"Presskraft zu hoch", "Pressing force too high"},
    {"Presskraft zu niedrig", "Pressing force too low"},
    {"Schrauber Drehmoment nicht erreicht", "Screwdriver torque not reached"},
    {"Hydraulikdruck zu niedrig", "Hydraulic pressure too low"},
    {"Lichtgitter unterbrochen", "Light curtain interrupted"},
    {"Sicherheitsmatte betreten", "Safety mat stepped on"},
    {"Roboter nicht bereit", "Robot not ready"},
    {"Roboter Kollision erkannt", "Robot collision detected"},
    {"Kamera keine Verbindung", "Camera not connected"},
    {"Etikettendrucker Papier leer", "Label printer out of paper"},
    {"Klebstoff Temperatur zu niedrig", "Adhesive temperature too low"},
    {"Kühlwasser Durchfluss zu gering", "Cooling water flow too low"},
    {"Schmierung gestört", "Lubrication fault"},
    {"Motorschutzschalter Hauptantrieb ausgelöst", "Main drive motor protection tripped"},
    {"Feldbus Teilnehmer ausgefallen", "Fieldbus node failed"},
    {"Werkstückträger fehlt", "Workpiece carrier missing"},
    {"Werkstückträger nicht verriegelt", "Workpiece carrier not locked"},
    {"Hubeinheit oben nicht erreicht", "Lifting unit top position not reached"},
    {"Hubeinheit unten nicht erreicht", "Lifting unit bottom position not reached"},
    {"Vereinzelung blockiert", "Separator blocked"},
    {"Wendestation Zeitüberschreitung", "Turning station timeout"},
    {"Prüfstation Messwert ungültig", "Test station reading invalid"},
    {"Palettierer nicht bereit", "Palletiser not ready"},
    {"Schaltschrank Temperatur zu hoch", "Control cabinet temperature too high"},
};

// Shared by alarms and warnings, so a change here reaches both. Another length changes the number
// of combinations and with it the whole shuffle, which moves combined texts to other numbers.
const std::vector<Designation> kStations = {
    {"Zuführband", "Infeed conveyor"},
    {"Drehteller", "Rotary table"},
    {"Greifer", "Gripper"},
    {"Presse", "Press"},
    {"Schraubstation", "Screwing station"},
    {"Etikettierer", "Labeller"},
    {"Kamera", "Camera"},
    {"Hubeinheit", "Lifting unit"},
    {"Vereinzelung", "Separator"},
    {"Auslaufband", "Outfeed conveyor"},
    {"Palettierer", "Palletiser"},
    {"Klebestation", "Gluing station"},
    {"Prüfstation", "Test station"},
    {"Magazin", "Magazine"},
    {"Schutztür", "Safety door"},
    {"Roboter", "Robot"},
};

// With the 16 stations these 12 conditions give 192 combinations. The default 256 alarms are the
// 36 written out, all 192 as unit 1, and 28 more as unit 2.
const std::vector<Designation> kAlarmConditions = {
    {"Endlage nicht erreicht", "end position not reached"},
    {"Zeitüberschreitung", "timeout"},
    {"Motorschutzschalter ausgelöst", "motor protection switch tripped"},
    {"Sensor defekt", "sensor faulty"},
    {"Antrieb gestört", "drive fault"},
    {"Überlast", "overload"},
    {"Position fehlerhaft", "position error"},
    {"Vakuum fehlt", "vacuum missing"},
    {"Stau", "jam"},
    {"Kommunikation gestört", "communication fault"},
    {"Grundstellung fehlt", "not in home position"},
    {"Temperatur zu hoch", "temperature too high"},
};

// These 18 come first. The default 160 warnings need 142 more, which is 128 combinations as unit 1
// and 14 as unit 2.
const std::vector<Designation> kWarnings = {
    {"Schmiermittelstand niedrig", "Lubricant level low"},
    {"Wartungsintervall erreicht", "Maintenance interval reached"},
    {"Teilemagazin fast leer", "Parts magazine almost empty"},
    {"Etikettenrolle fast leer", "Label roll almost empty"},
    {"Druckluft Vorwarnung", "Compressed air pre-warning"},
    {"Taktzeit überschritten", "Cycle time exceeded"},
    {"Filter Druckluftaufbereitung verschmutzt", "Air preparation filter dirty"},
    {"Klebstoffvorrat gering", "Adhesive supply low"},
    {"Auslaufband fast voll", "Outfeed conveyor almost full"},
    {"Schaltschrank Lüfter prüfen", "Check control cabinet fan"},
    {"Batterie Steuerung schwach", "Controller battery low"},
    {"Kamera Objektiv reinigen", "Clean camera lens"},
    {"Schrauberspitze Verschleiß", "Screwdriver bit worn"},
    {"Greiferbacken Verschleiß", "Gripper jaws worn"},
    {"Kühlwasser Temperatur erhöht", "Cooling water temperature raised"},
    {"Ausschussbehälter fast voll", "Reject bin almost full"},
    {"Handbetrieb aktiv", "Manual mode active"},
    {"Testbetrieb aktiv", "Test mode active"},
};

// Eight conditions for the 16 stations, kept apart from the alarms' conditions because they
// describe upkeep and supplies and not a stopped station.
const std::vector<Designation> kWarningConditions = {
    {"Wartung fällig", "maintenance due"},
    {"Verschleißgrenze erreicht", "wear limit reached"},
    {"Füllstand niedrig", "level low"},
    {"Taktzeit erhöht", "cycle time raised"},
    {"Schmierung erforderlich", "lubrication required"},
    {"Vorwarnung Temperatur", "temperature pre-warning"},
    {"Teilevorrat gering", "parts supply low"},
    {"Reinigung erforderlich", "cleaning required"},
};

// Numbers 1 to 12 of the rejects. Their combined texts are built from checks and results instead
// of stations and conditions.
const std::vector<Designation> kRejects = {
    {"Teil fehlt", "Part missing"},
    {"Teil verdreht", "Part misaligned"},
    {"Drehmoment zu hoch", "Torque too high"},
    {"Drehmoment zu niedrig", "Torque too low"},
    {"Einpresstiefe fehlerhaft", "Press-fit depth out of tolerance"},
    {"Dichtheitsprüfung nicht bestanden", "Leak test failed"},
    {"Etikett fehlt", "Label missing"},
    {"Barcode nicht lesbar", "Barcode not readable"},
    {"Klebraupe unterbrochen", "Adhesive bead interrupted"},
    {"Gewicht außerhalb Toleranz", "Weight out of tolerance"},
    {"Oberfläche beschädigt", "Surface damaged"},
    {"Falscher Typ erkannt", "Wrong type detected"},
};

// Takes the place of the stations for rejects: 8 checks with 5 results give 40 combinations, and
// the default 48 rejects use 36 of them, so unit 2 does not occur.
const std::vector<Designation> kChecks = {
    {"Kameraprüfung", "Camera check"},   {"Drehmomentprüfung", "Torque check"},
    {"Dichtheitsprüfung", "Leak test"},  {"Maßprüfung", "Dimension check"},
    {"Gewichtsprüfung", "Weight check"}, {"Etikettenprüfung", "Label check"},
    {"Höhenprüfung", "Height check"},    {"Kraft-Weg-Prüfung", "Force-displacement check"},
};

const std::vector<Designation> kCheckResults = {
    {"Wert zu hoch", "value too high"}, {"Wert zu niedrig", "value too low"},
    {"Teil fehlt", "part missing"},     {"Lage falsch", "wrong orientation"},
    {"nicht lesbar", "not readable"},
};

// The written-out list first, then "<station> <unit>: <condition>" combinations in a fixed
// shuffled order, units counting up once every station and condition has been used.
std::vector<Designation> designations(int count, const std::vector<Designation>& written,
                                      const std::vector<Designation>& stations,
                                      const std::vector<Designation>& conditions, std::uint64_t seed) {
  // A negative count becomes 0 before the cast; cast directly, it would turn into a huge size and
  // the loop below would hardly end.
  const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0));
  // A count within the written list takes only its beginning, and the combining loop then does not
  // run at all.
  std::vector<Designation> out(written.begin(), written.begin() + std::min(written.size(), wanted));
  // Must not be 0 when more texts are wanted than are written out, since the loop below divides by
  // it.
  const std::size_t combinations = stations.size() * conditions.size();
  // Each combination is one index, station times the number of conditions plus condition, so
  // shuffling plain numbers shuffles the pairs without repeating or losing one.
  std::vector<std::size_t> order(combinations);
  for (std::size_t k = 0; k < combinations; ++k) order[k] = k;
  // The fixed seed makes the order repeatable. The shuffle also does not depend on count, so a
  // larger count only appends texts and leaves the earlier numbers as they were.
  LineRandom random(seed);
  // Fisher-Yates from the back: place k - 1 is swapped with a random place from 0 to k - 1, itself
  // included, and is then final.
  for (std::size_t k = combinations; k > 1; --k) std::swap(order[k - 1], order[random.next() % k]);
  for (std::size_t k = 0; out.size() < wanted; ++k) {
    // After the last combination the same order starts again; only the unit tells the rounds
    // apart. With 192 combinations, k = 191 still gives unit 1 and k = 192 gives unit 2 with the
    // pair of k = 0.
    const std::size_t pick = order[k % combinations];
    const std::string unit = std::to_string(k / combinations + 1);
    // Takes the index apart again: with 12 conditions, pick 29 is station 2 and condition 5,
    // counted from 0, which reads "Gripper 1: overload".
    const Designation& s = stations[pick / conditions.size()];
    const Designation& c = conditions[pick % conditions.size()];
    // Both languages are built from the same pair, so a number means the same fault in German and
    // in English.
    out.push_back({s.de + " " + unit + ": " + c.de, s.en + " " + unit + ": " + c.en});
  }
  return out;
}

// The key is what stands before the first '=', without surrounding blanks, so a text may itself
// contain '='. A line without '=' gives an empty key, which matches no generated one.
std::string keyOf(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return {};
  return std::string(trimBlanks(std::string_view(line).substr(0, eq)));
}

}  // namespace

// Each mode passes a seed of its own, so alarms and warnings, though they share the stations, are
// shuffled independently. Changing a seed gives the combined texts other numbers.
std::vector<Designation> alarmDesignations(int count) {
  return designations(count, kAlarms, kStations, kAlarmConditions, 0xA1A2);
}

std::vector<Designation> warningDesignations(int count) {
  return designations(count, kWarnings, kStations, kWarningConditions, 0xB1B2);
}

std::vector<Designation> rejectDesignations(int count) {
  return designations(count, kRejects, kChecks, kCheckResults, 0xC1C2);
}

// Puts the fixed headings and messages first, then the three modes' designations, then the foreign
// lines of the existing text. The result is returned as a string, and writing it is up to the
// caller.
std::string languageFile(const std::string& language, const std::string& prefix, const ModeSizes& sizes,
                         const std::string& existing) {
  // Every language other than "de" gets the English texts, without an error for an unknown code.
  const bool de = language == "de";
  // A vector keeps the lines in this order in the file. These keys carry no machine prefix, unlike
  // the designations added below.
  std::vector<std::pair<std::string, std::string>> lines = {
      {"@QMV_Status.0", de ? "Störungsstatistik" : "Fault statistics"},
      {"@QMV_Warnings.0", de ? "Warnungsstatistik" : "Warning statistics"},
      {"@QMV_Reject.0", de ? "Ausschussstatistik" : "Reject statistics"},
      // The archive dialog.
      {"@QMV_Archive.0", de ? "Archivierte Schichten" : "Archived shifts"},
      {"@QMV_Shift.0", de ? "Schicht" : "Shift"},
      {"@QMV_NoArchive.0", de ? "Keine archivierte Schicht" : "No archived shift"},
      {"@QMV_Ok.0", "OK"},
      {"@QMV_Cancel.0", de ? "Abbrechen" : "Cancel"},
      // The status table's column titles.
      {"@QMV_ColNumber.0", de ? "Nr." : "No."},
      {"@QMV_ColDesignation.0", de ? "Bezeichnung" : "Designation"},
      {"@QMV_ColCount.0", de ? "Anzahl" : "Count"},
      {"@QMV_ColTime.0", de ? "Zeit" : "Time"},
      {"@QMV_ColMtbf.0", "MTBF"},
      {"@QMV_ColMpbf.0", "MPBF"},
      {"@QMV_ColCounter.0", de ? "Zähler" : "Counter"},
      // The panel's messages: %1 is the folder, %2 the cause.
      {"@QMV_Message.0", de ? "Meldung" : "Message"},
      {"@QMV_ExportNoData.0",
       de ? "Export nicht möglich: Die Tabelle zeigt keine Daten. Warten Sie, bis die "
            "Schicht Daten liefert, und drücken Sie die Taste erneut."
          : "Nothing to export: the table shows no data. Wait until the shift delivers "
            "data, then press the key again."},
      {"@QMV_ExportFailed.0",
       de ? "Export fehlgeschlagen: Im Ordner %1 kann keine Datei angelegt werden (%2). "
            "Prüfen Sie den Ordner und den freien Speicher und drücken Sie die Taste "
            "erneut."
          : "Export failed: no file can be written in the folder %1 (%2). Check the "
            "folder and the free space, then press the key again."},
      {"@QMV_CauseFull.0", de ? "der Speicher ist voll" : "the storage is full"},
      {"@QMV_CauseAccess.0", de ? "keine Schreibberechtigung" : "no permission to write there"},
      {"@QMV_CauseOther.0", de ? "Schreibfehler" : "write error"},
      {"@QMV_CommandFailed.0",
       de ? "Die Taste konnte ihr Programm %1 nicht starten. Bitte prüfen Sie, ob es "
            "installiert ist (Code %2)."
          : "The key could not start its program %1. Please check that it is installed "
            "(code %2)."},
  };
  // Builds keys of mode, prefix and number; with prefix "M1" the first alarm becomes
  // "Alarms.M1.1". The 1 is added because element 0 is number 1.
  const auto add = [&](const std::string& mode, const std::vector<Designation>& names) {
    for (std::size_t k = 0; k < names.size(); ++k)
      lines.emplace_back(mode + prefix + "." + std::to_string(k + 1), de ? names[k].de : names[k].en);
  };
  add("Alarms.", alarmDesignations(sizes.alarms));
  add("Warnings.", warningDesignations(sizes.warnings));
  add("Rejects.", rejectDesignations(sizes.rejects));

  // Remembers each key written, so that the pass over the existing text can tell its own lines
  // from those of others.
  std::set<std::string> generated;
  std::string out;
  for (const auto& [key, text] : lines) {
    generated.insert(key);
    // Nothing is escaped, so a text has to stay on one line; a line break in it would begin a new
    // entry.
    out += key + "=" + text + "\n";
  }
  // Texts that others added to the file stay, behind the generated ones.
  std::istringstream in(existing);
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF file on the line. Removing it gives the output
    // uniform line ends and lets an otherwise empty line count as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = keyOf(line);
    // Blank lines go, and a generated key's old line gives way to the new text, so running this on
    // its own output does not double entries. Edits made to a generated text are therefore lost.
    // Lines without '=' are kept, as are designations numbered above the present sizes, because
    // their keys are not generated this time.
    if (line.empty() || generated.count(key)) continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace qmv::tools
