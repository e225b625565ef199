/*
 * Turns the text of a scripted action into an Action, checks it in stages and feeds it to the
 * panel's input. parseAction looks at the wording alone, checkAction at the element set and
 * languages, checkOrder at the sequence, and checkNow at the running control. The checks return an
 * empty string when they have no objection. runAction trusts those results: it repeats none of the
 * checks and hands the values on to PanelInput or PanelExport.
 */
#include "input/actions.h"

#include <charconv>
#include <sstream>

#include "data/archive.h"

namespace qmv::panel {

namespace {

constexpr const char* kFooter = "Fusszeile";

// The whole string must be a number: "8x" stops before the end and is refused, as are an empty
// string and a value too large for int. `out` may have been written even when the result is false.
bool toInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// The key NAME(INDEX) of the element set, or null.
const forms::Key* keyNamed(const Elements& ui, const std::string& name, int index) {
  // forEach cannot be left early, so `!found` keeps the first match while the rest are still
  // visited.
  const forms::Key* found = nullptr;
  ui.forEach([&](const forms::Element& e) {
    if (!found && e.name() == name && e.index() == index) found = forms::as<forms::Key>(e);
  });
  return found;
}

// Asked before keyNamed so that a misspelt name and a wrong index get different messages.
bool isKeySet(const Elements& ui, const std::string& name) {
  bool found = false;
  ui.forEach(
      [&](const forms::Element& e) { found = found || (e.name() == name && forms::as<forms::Key>(e)); });
  return found;
}

}  // namespace

ParsedAction parseAction(const std::string& text) {
  ParsedAction r;
  Action& a = r.action;
  a.text = text;
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  // Returns a copy of the result with the error set. The action in it may be half filled, so
  // callers must look at `error` first.
  const auto fail = [&](const std::string& why) {
    r.error = "--do \"" + text + "\": " + why;
    return r;
  };
  if (words.empty()) return fail("no action");
  const std::string& verb = words[0];
  if (verb == "click") {
    if (words.size() < 2 || words.size() > 3) return fail("click takes NAME [INDEX]");
    a.verb = Action::Verb::Click;
    a.name = words[1];
    // Without an index the number stays 0, so "click SortTaste" means key 0 of that name.
    if (words.size() == 3 && !toInt(words[2], a.number)) return fail("the index is no number: " + words[2]);
    return r;
  }
  if (verb == "scroll") {
    if (words.size() != 2 || !toInt(words[1], a.number)) return fail("scroll takes a POSITION");
    // 32767 is the largest 16-bit position, the type PanelInput::scrollTo casts to.
    if (a.number < 1 || a.number > 32767) return fail("the position must be 1 to 32767");
    a.verb = Action::Verb::Scroll;
    return r;
  }
  if (verb == "archive") {
    if (words.size() != 2) return fail("archive takes a RESULT or cancel");
    a.verb = Action::Verb::Archive;
    // Cancel travels as an empty name, which PanelInput::answerArchive receives as the empty
    // result.
    a.name = words[1] == "cancel" ? "" : words[1];
    // What the dialog can answer: an archived shift "DDMMYYSS", or a live shift's digit 1 to 7.
    const bool liveShift = a.name.size() == 1 && a.name[0] >= '1' && a.name[0] <= '7';
    if (!a.name.empty() && !liveShift && !isArchiveSelection(a.name))
      return fail("the result is DDMMYYSS (a real day and a shift), a shift 1 to 7, or cancel");
    return r;
  }
  if (verb == "language") {
    if (words.size() != 2) return fail("language takes a CODE");
    a.verb = Action::Verb::Language;
    a.name = words[1];
    return r;
  }
  if (verb == "wait-data") {
    if (words.size() != 1) return fail("wait-data takes nothing");
    a.verb = Action::Verb::WaitData;
    return r;
  }
  if (verb == "export") {
    // The file is the rest of the action, so that a name may hold blanks.
    const std::size_t at = text.find("export") + 6;
    // The verb is the first word, so the first "export" found is the verb itself, even if the file
    // name contains it again. Blanks around the name are cut and those inside kept: "export  my
    // file.csv " gives "my file.csv".
    const std::size_t from = text.find_first_not_of(" \t", at), to = text.find_last_not_of(" \t");
    if (from == std::string::npos) return fail("export takes a FILE");
    a.verb = Action::Verb::Export;
    a.name = text.substr(from, to - from + 1);
    return r;
  }
  return fail("unknown action " + verb + " (click, scroll, archive, language, wait-data, export)");
}

std::string checkAction(const Action& a, const Elements& ui, const std::vector<std::string>& languages) {
  const std::string prefix = "--do \"" + a.text + "\": ";
  if (a.verb == Action::Verb::Click) {
    // The footer is one element with numbered keys of its own, so it is checked by range and not
    // looked up among the keys. A missing index is 0 and fails here.
    if (a.name == kFooter) {
      if (a.number < 1 || a.number > forms::Footer::kKeys) return prefix + "the footer has keys 1 to 11";
      return "";
    }
    if (!isKeySet(ui, a.name)) return prefix + "no key called " + a.name;
    if (!keyNamed(ui, a.name, a.number)) return prefix + a.name + " has no key " + std::to_string(a.number);
  }
  if (a.verb == Action::Verb::Language) {
    for (const std::string& language : languages)
      if (language == a.name) return "";
    return prefix + "the project has no texts in " + a.name;
  }
  return "";
}

std::string checkOrder(const std::vector<Action>& actions) {
  bool asked = false;  // the archive key was pressed since the last answer
  for (const Action& a : actions) {
    // Only another SchichtTaste key changes the state; clicks elsewhere leave it. "click
    // SchichtTaste 8", "archive cancel", "archive 3" fails at the third action, because the second
    // used up the question.
    if (a.verb == Action::Verb::Click && a.name == "SchichtTaste") asked = a.number == 8;
    if (a.verb != Action::Verb::Archive) continue;
    if (!asked)
      return "--do \"" + a.text +
             "\": the archive dialog is not open (--do \"click SchichtTaste 8\" opens it)";
    asked = false;
  }
  return "";
}

// Needs a runtime whose earlier actions have been carried out, since it reads the live footer and
// dialog. A Fault while reading them becomes the error text instead of leaving the function.
std::string checkNow(const Action& a, PanelRuntime& runtime) {
  const std::string prefix = "--do \"" + a.text + "\": ";
  const Elements& ui = runtime.control().ui;
  try {
    if (a.verb == Action::Verb::Click && a.name == kFooter && !ui.Fusszeile.keyVisible(a.number))
      return prefix + "footer key " + std::to_string(a.number) + " is not in use on this machine";
    if (a.verb == Action::Verb::Archive && !ui.QMVShiftSelect.active())
      return prefix + "the archive dialog is not open (the archive is off, or it was answered)";
  } catch (const Fault& fault) {
    return prefix + fault.description();
  }
  return "";
}

bool runAction(const Action& a, PanelRuntime& runtime, PanelInput& input, PanelExport& exports) {
  bool goOn = true;
  switch (a.verb) {
    case Action::Verb::Click:
      if (a.name == kFooter) {
        input.pressFooterKey(a.number);
        // The exit key has terminated the control inside pressFooterKey, so there is nothing left
        // to settle and the script must stop.
        goOn = a.number != forms::Footer::kKeys;
      } else if (const forms::Key* key = keyNamed(runtime.control().ui, a.name, a.number)) {
        input.pressKey(*key);
      }
      break;
    case Action::Verb::Scroll:
      input.scrollTo(a.number);
      break;
    case Action::Verb::Archive:
      input.answerArchive(a.name);
      break;
    case Action::Verb::Language:
      input.chooseLanguage(a.name);
      break;
    case Action::Verb::Export:
      exports.exportTable(a.name);
      break;
    case Action::Verb::WaitData: {
      // The count is taken before waiting, so only a delivery from now on ends the wait. Running
      // out of the 2000 ms is no failure: the script goes on either way.
      const std::uint64_t before = runtime.deliveries();
      runtime.waitFor([&] { return runtime.deliveries() > before; }, 2000);
      break;
    }
  }
  if (goOn) runtime.settle();
  return goOn;
}

}  // namespace qmv::panel
