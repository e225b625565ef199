// The HMI runtime's files on any bytes: the process variables' seed file and a language's texts.

#include <string>

#include "fuzz_support.h"
#include "platform/fault.h"
#include "platform/hmi/texts.h"
#include "platform/hmi/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qmv;
  const std::string bytes(fuzz::bytesOf(data, size));
  // The seed file as the runtime reads it at start-up.
  hmi::Variables variables(fuzz::writeFile(fuzz::scratch() / "hmi_variables.txt", bytes));
  try {
    variables.ReadVariable("parameter<.aufloesung>");
  } catch (const Fault&) {
    // a variable the file does not hold
  }
  fuzz::writeFile(fuzz::scratch() / "texts" / "de.txt", bytes);
  hmi::Texts texts;
  texts.loadFolder(fuzz::scratch() / "texts");
  texts.setLanguage("de");
  texts.LookupText("@QMV_Status.0");
  return 0;
}
