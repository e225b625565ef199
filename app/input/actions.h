#pragma once
// Scripted operator actions (qmv-panel --do ACTION), for integrators' screen tests:
//
//   click NAME [INDEX]   a key: SchichtTaste, AuswahlTaste, ZoomTaste, SortTaste, MTaste with their
//                        index, or a footer key as "Fusszeile N" (1..11)
//   scroll POSITION      the scroll bar to POSITION (1 = the first entry in row 1)
//   archive RESULT       the archive dialog's OK with RESULT ("DDMMYYSS", or a live shift's digit);
//                        "archive cancel" its Cancel; the dialog must be open (click SchichtTaste 8)
//   language CODE        the header's language key CODE (one of the project's texts)
//   wait-data            up to two seconds for new data from the sheets, then until the control is idle
//   export FILE          every entry of the table shown as CSV into FILE (the rest of the action, blanks
//                        and all), as the footer's export key makes it
//
// Every action goes through the same element events as a press in the window, and the panel lets
// the control finish (all queued events) before the next one.

#include <string>
#include <vector>

#include "export/panel_export.h"
#include "input/panel_input.h"

namespace qmv::panel {

struct Action {
  enum class Verb { Click, Scroll, Archive, Language, WaitData, Export };
  Verb verb = Verb::WaitData;
  std::string name;  // click: the element's name; archive: the result; language: its code; export: the file
  int number = 0;    // click: the index; scroll: the position
  std::string text;  // as written, for messages
};

// The action `text` spells, or an error that names it.
struct ParsedAction {
  Action action;
  std::string error;
};
ParsedAction parseAction(const std::string& text);

// Whether the element, index or language of `action` exists in a panel of the element set `ui`
// with texts in `languages`; an error text if not.
std::string checkAction(const Action& action, const Elements& ui, const std::vector<std::string>& languages);

// Whether the actions come in an order that can work: an archive answer only after the archive
// key, with no other answer between; an error text naming the first one that cannot.
std::string checkOrder(const std::vector<Action>& actions);

// Whether `action` can be done on the panel as it stands, as the window and the browser would let
// an operator do it: a footer key in use, an archive answer while the dialog is open. An error
// text if not; "" for an action that does not depend on the panel's state.
std::string checkNow(const Action& action, PanelRuntime& runtime);

// Runs `action` and lets the control finish; false when it ended the panel (the exit key).
bool runAction(const Action& action, PanelRuntime& runtime, PanelInput& input, PanelExport& exports);

}  // namespace qmv::panel
