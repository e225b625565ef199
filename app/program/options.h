#pragma once
// Command line of qmv-panel.

#include <optional>
#include <string>
#include <vector>

namespace qmv::panel {

struct Options {
  std::string project = "sample";
  std::optional<int> resolution;  // 800, 1024 or 1280
  std::string snapshot;           // PNG written headless
  std::string dump;               // JSON of every element
  std::string grab;               // PNG grabbed from the real window
  int grabAfterMs = 1500;
  std::vector<std::string> actions;   // --do, in order
  std::string footerCommand;          // run with a footer key's code as its last argument
  int exportKey = 0;                  // footer key 1..10 that exports the table; 0: none
  std::string exportFolder;           // where it exports; default <project>/export
  int printKey = 0;                   // footer key 1..10 that writes the shift report; 0: none
  std::string reportFolder;           // where it writes; default <project>/reports
  std::string printCommand;           // started with the report's file as its last argument
  std::optional<int> webPort;         // the web view's port (0: any free one)
  std::string webBind = "127.0.0.1";  // the address it listens on
  std::vector<std::string> webHosts;  // names a request's Host may give besides the address
  bool webOperate = false;            // presses from the web view are taken, with the token
  std::string webTokenFile;           // the file holding that token
  bool fullscreen = false;            // the page fills the screen, no window frame
  bool hideCursor = false;
  std::string mqtt;               // the broker of the live feed (mqtt://, mqtts://); empty: none
  std::string mqttTopic = "qmv";  // the feed's topic prefix
  std::string mqttCredentials;    // the file with the broker's user and password
  std::string mqttCa;             // a private CA for mqtts://
  bool noHistory = false;         // the shifts that end are not stored in the project's history
  std::string database;           // the history elsewhere: an SQLite file or postgresql://...
  std::string databasePasswordFile;
  bool quitAfterPaint = false;  // start-up timing: quit at the first painted page
  bool help = false;

  // Headless runs render or dump without showing a window and without waiting for the operator.
  bool headless() const { return !snapshot.empty() || !dump.empty(); }
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is fine
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();
// The one line qmv-panel refuses a command line with, naming the problem and --help.
std::string refusal(const std::string& problem);

}  // namespace qmv::panel
