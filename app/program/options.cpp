/*
 * Turns the command line into an Options value or a one-line refusal. Each table entry pairs an
 * option's name and help with a handler that checks that one value and stores it, throwing
 * BadValue with the refusal text when it does not fit. parseOptions runs the arguments through the
 * table first and, only if that gave no error, checks how the options go together. The usage text
 * comes from the same table, so an option is added in one place, plus a rule in combinationProblem
 * if it depends on another.
 */
#include "program/options.h"

#include <array>
#include <limits>

#include "cli/option_table.h"
#include "feed/broker.h"
#include "history/open_store.h"

namespace qmv::panel {

namespace {

using cli::BadValue;
using cli::Shown;
using Value = const std::string&;

// Reads a whole number within lo..hi, both ends allowed. The refusal text has to end where the
// value belongs, since v is appended as typed: --web-port 70000 gives "--web-port takes a port 0
// to 65535, not 70000".
int intIn(Value v, int lo, int hi, const std::string& refusal) {
  int n = 0;
  if (!cli::readNumber(v, n) || n < lo || n > hi) throw BadValue(refusal + v);
  return n;
}

// The size has to equal the number of entries: too small does not compile, but too large leaves
// empty options at the end. Entries without .value are plain switches, whose handlers ignore their
// second argument.
const std::array<cli::Option<Options>, 29> kOptions{{
    {{.name = "--project",
      .value = "DIR",
      .help = "the panel project: Parameter/Program.ini, QMV_VazezeDur/ with its .ini and pictures, "
              "hmi_variables.txt, texts/, Data/, drive_c/TovinQMV/TQmv.ini"},
     [](Options& o, Value v) { o.project = v; }},
    {{.name = "--resolution",
      .value = "800|1024|1280",
      .help = "the page's width, instead of the HMI variable parameter<.aufloesung>"},
     [](Options& o, Value v) {
       // Read into a local first, so that o.resolution never holds a width other than the three
       // drawn ones.
       int res = 0;
       if (!cli::readNumber(v, res) || (res != 800 && res != 1024 && res != 1280))
         throw BadValue("--resolution takes 800, 1024 or 1280, not " + v);
       o.resolution = res;
     }},
    {{.name = "--fullscreen",
      .help = "the page fills the screen, without a window frame (kiosk); a screen of another size shows "
              "it scaled to fit, the margins black"},
     [](Options& o, Value) { o.fullscreen = true; }},
    {{.name = "--hide-cursor", .help = "no mouse cursor over the page (touch panels)"},
     [](Options& o, Value) { o.hideCursor = true; }},
    {{.name = "--snapshot", .value = "FILE.png", .help = "the page rendered headless"},
     [](Options& o, Value v) { o.snapshot = v; }},
    {{.name = "--dump", .value = "FILE.json", .help = "every element with its properties, headless"},
     [](Options& o, Value v) { o.dump = v; }},
    {{.name = "--grab",
      .value = "FILE.png",
      .help = "the real window as the display shows it, after --grab-after-ms; then the panel ends"},
     [](Options& o, Value v) { o.grab = v; }},
    {{.name = "--grab-after-ms",
      .value = "MS",
      .shown = Shown::Nested,
      .help = "how long after start-up --grab takes the window (default 1500)"},
     [](Options& o, Value v) {
       // 0 is allowed: the grab then comes as soon as the event loop runs.
       o.grabAfterMs = intIn(v, 0, std::numeric_limits<int>::max(),
                             "--grab-after-ms takes a number of milliseconds, not ");
     }},
    {{.name = "--do",
      .value = "ACTION",
      .shown = Shown::Repeated,
      .help = "after start-up and the first data, in order: click NAME [INDEX], scroll POSITION, archive "
              "RESULT|cancel, language CODE, wait-data, export FILE (the table shown as CSV)"},
     [](Options& o, Value v) { o.actions.push_back(v); }},
    {{.name = "--footer-command",
      .value = "CMD",
      .help = "start CMD (words split at blanks, \"...\" keeps blanks; no shell) with a footer key's code "
              "as its last argument"},
     [](Options& o, Value v) { o.footerCommand = v; }},
    {{.name = "--export-key",
      .value = "N",
      .help = "footer key N (1..10, one in use on the machine) exports the table shown as CSV instead of "
              "handing its code on; \"export FILE\" is printed for each file written"},
     [](Options& o, Value v) {
       // 0 is refused because exportKey == 0 stands for "no export key", both in
       // combinationProblem and in main.cpp.
       o.exportKey = intIn(v, 1, 10, "--export-key takes a footer key 1 to 10 (11 is the exit key), not ");
     }},
    {{.name = "--export-folder",
      .value = "DIR",
      .shown = Shown::Nested,
      .help = "where the export key writes (default PROJECT/export)"},
     [](Options& o, Value v) {
       // An empty folder would look the same as the option not being given: main.cpp would quietly
       // write to PROJECT/export, and combinationProblem would not miss the --export-key.
       if (v.empty()) throw BadValue("--export-folder needs a folder");
       o.exportFolder = v;
     }},
    {{.name = "--print-key",
      .value = "N",
      .help = "footer key N (1..10, one in use on the machine) writes the shift report of the shift shown "
              "as a PDF instead of handing its code on; \"report FILE\" is printed for each one written"},
     [](Options& o, Value v) {
       // The same range as the export key, 0 again meaning none; that the two differ can only be
       // checked once both are read.
       o.printKey = intIn(v, 1, 10, "--print-key takes a footer key 1 to 10 (11 is the exit key), not ");
     }},
    {{.name = "--report-folder",
      .value = "DIR",
      .shown = Shown::Nested,
      .help = "where the print key writes (default PROJECT/reports)"},
     [](Options& o, Value v) {
       if (v.empty()) throw BadValue("--report-folder needs a folder");
       o.reportFolder = v;
     }},
    {{.name = "--print-command",
      .value = "CMD",
      .shown = Shown::Nested,
      .help = "start CMD (words split as --footer-command's, no shell) with the report's file as its last "
              "argument, e.g. lp"},
     [](Options& o, Value v) {
       // An empty command is how Options says that no print command was given, so it cannot be
       // accepted as a value.
       if (v.empty()) throw BadValue("--print-command needs a command");
       o.printCommand = v;
     }},
    {{.name = "--no-history",
      .help = "store no ended shift in the project's history (drive_d/history.sqlite; by default each "
              "shift archived while the panel runs is stored, off the operator's path)"},
     [](Options& o, Value) { o.noHistory = true; }},
    {{.name = "--database",
      .value = "URL",
      .help = "the history in another SQLite file, or in the plant's PostgreSQL database "
              "(postgresql://[USER@]HOST[:PORT]/DB[?sslmode=...], no password in it): each ended shift "
              "is kept in the project's history and queued there until the database has it"},
     [](Options& o, Value v) { o.database = v; }},
    {{.name = "--database-password-file",
      .value = "FILE",
      .shown = Shown::Nested,
      .help = "the database's password, in a file only the panel's user may read (or libpq's ~/.pgpass, "
              "PGPASSFILE or a service file)"},
     [](Options& o, Value v) { o.databasePasswordFile = v; }},
    {{.name = "--web-port",
      .value = "PORT",
      .help = "also serve the page to browsers at http://ADDR:PORT/ (0: a free port; the address is "
              "printed as \"web URL\"), pushed live as it changes"},
     [](Options& o, Value v) { o.webPort = intIn(v, 0, 65535, "--web-port takes a port 0 to 65535, not "); }},
    {{.name = "--web-bind",
      .value = "ADDR",
      .shown = Shown::Nested,
      .help = "the address it listens on (default 127.0.0.1: this computer only)"},
     [](Options& o, Value v) { o.webBind = v; }},
    {{.name = "--web-host",
      .value = "NAME",
      .shown = Shown::Nested,
      .help = "a name of this computer that browsers may reach the page by, besides its address (and "
              "localhost on 127.0.0.1); repeatable. Requests naming another host are refused"},
     [](Options& o, Value v) {
       if (v.empty() || v.find_first_of(" /:@") != std::string::npos)
         throw BadValue("--web-host takes a host name, not " + v);
       o.webHosts.push_back(v);
     }},
    {{.name = "--web-operate",
      .shown = Shown::Nested,
      .help = "the browser may press the keys, with the token of --web-token-file"},
     [](Options& o, Value) { o.webOperate = true; }},
    {{.name = "--web-token-file",
      .value = "FILE",
      .shown = Shown::Joined,
      .help = "the token (its first line) a browser must send to operate"},
     [](Options& o, Value v) { o.webTokenFile = v; }},
    {{.name = "--mqtt",
      .value = "URL",
      .help = "publish the running shift's tables to the MQTT broker at URL (mqtt://HOST[:PORT], "
              "mqtts://HOST[:PORT] for TLS), retained, as PREFIX/MACHINE/alarms|warnings|rejects, and "
              "PREFIX/MACHINE/state online|offline"},
     [](Options& o, Value v) {
       // Only the check counts here; the parsed broker is dropped and the text kept. prepareFeed
       // in main.cpp parses it again and dereferences the result without testing it, relying on
       // this refusal.
       std::string error;
       if (!feed::parseBrokerUrl(v, error)) throw BadValue(error);
       o.mqtt = v;
     }},
    {{.name = "--mqtt-topic",
      .value = "PREFIX",
      .shown = Shown::Nested,
      .help = "the topics' prefix (default qmv)"},
     [](Options& o, Value v) {
       // A slash at either end or a double one would make an empty topic level, + and # are MQTT's
       // wildcards, which a published topic may not contain, and MQTT forbids the null character.
       // The empty test comes first because front() and back() need at least one character.
       if (v.empty() || v.front() == '/' || v.back() == '/' || v.find_first_of("+#") != std::string::npos ||
           v.find('\0') != std::string::npos || v.find("//") != std::string::npos)
         throw BadValue("--mqtt-topic takes topic levels without wildcards (such as plant/qmv), not " + v);
       o.mqttTopic = v;
     }},
    {{.name = "--mqtt-credentials",
      .value = "FILE",
      .shown = Shown::Nested,
      .help = "the broker's user (first line) and password (second line), in a file only the panel's user "
              "may read"},
     [](Options& o, Value v) { o.mqttCredentials = v; }},
    {{.name = "--mqtt-ca",
      .value = "FILE",
      .shown = Shown::Nested,
      .help = "the CA certificates (PEM) that the broker's certificate is checked against, instead of the "
              "system's (mqtts:// only)"},
     [](Options& o, Value v) { o.mqttCa = v; }},
    {{.name = "--quit-after-paint",
      .help = "end at the first painted page, printing \"first-paint NS\" (the monotonic clock in "
              "nanoseconds; for start-up timing)"},
     [](Options& o, Value) { o.quitAfterPaint = true; }},
    {{.name = "--help", .alias = "-h"}, [](Options& o, Value) { o.help = true; }},
}};

// The default folder and the exit statuses in these texts are set elsewhere, the statuses by the
// returns in main.cpp; a change there has to be repeated here.
const cli::Program kProgram{
    .name = "qmv-panel",
    .about =
        "Shows the fault statistics of the panel project DIR (default ./sample) in a window of the "
        "panel's size, or renders them headless (--snapshot, --dump: no display needed).",
    .closing =
        "Esc, Ctrl+Q and the footer's exit key end the panel.\n"
        "The control's errors are logged to DIR/log/qmv-errors.log; the panel's own problems go to "
        "standard error. Exit status: 0; 1 when an output or an export cannot be written; 2 for a bad "
        "command line, a folder that is no panel project, no display for a window, or a web view that "
        "cannot listen.",
};

// What the options say together; of several problems the last one found is told.
std::string combinationProblem(const Options& o) {
  // Each test below overwrites the one before, so their order is a ranking: put a more telling
  // message after a more general one.
  std::string problem;
  if (o.project.empty()) problem = "--project needs a folder";
  if (!o.exportFolder.empty() && o.exportKey == 0) problem = "--export-folder goes with --export-key";
  if ((!o.reportFolder.empty() || !o.printCommand.empty()) && o.printKey == 0)
    problem = "--report-folder and --print-command go with --print-key";
  // Both keys are 0 when not given, so without the first test every start without these options
  // would be refused.
  if (o.printKey && o.printKey == o.exportKey) problem = "--print-key and --export-key name the same key";
  // The bind address counts as given only when it differs from the default, so this literal has to
  // stay equal to the default in Options.
  const bool webOptions = o.webOperate || !o.webTokenFile.empty() || o.webBind != "127.0.0.1";
  // webPort is tested for being given, not for its value: --web-port 0, a free port, satisfies
  // this.
  if (webOptions && !o.webPort) problem = "--web-bind, --web-operate and --web-token-file go with --web-port";
  if (!o.webHosts.empty() && !o.webPort) problem = "--web-host goes with --web-port";
  // With --web-operate alone the port message above is set first and then replaced by this one.
  // Together with the next test it lets the switch and the token file through only as a pair.
  if (o.webOperate && o.webTokenFile.empty())
    problem = "--web-operate needs --web-token-file: operating is allowed with a token only";
  if (!o.webTokenFile.empty() && !o.webOperate)
    problem = "--web-token-file goes with --web-operate (viewing needs no token)";
  // The prefix is compared with its default, as the bind address is, so "qmv" here must match
  // Options.
  if ((o.mqttTopic != "qmv" || !o.mqttCredentials.empty() || !o.mqttCa.empty()) && o.mqtt.empty())
    problem = "--mqtt-topic, --mqtt-credentials and --mqtt-ca go with --mqtt";
  if (!o.mqttCa.empty() && !o.mqtt.empty() && o.mqtt.rfind("mqtts://", 0) != 0)
    problem = "--mqtt-ca goes with an mqtts:// broker";
  // A headless run returns after writing its outputs and never enters the event loop, so there is
  // no running panel to publish.
  if (!o.mqtt.empty() && o.headless()) problem = "--mqtt publishes a running panel, not --snapshot or --dump";
  // Only runWindow starts the web service; a headless run would otherwise ignore the port without
  // a word.
  if (o.webPort && o.headless()) problem = "--web-port serves a running panel, not --snapshot or --dump";
  if (!o.databasePasswordFile.empty() && !history::isPostgresUrl(o.database))
    problem = "--database-password-file goes with a postgresql:// --database";
  // main.cpp creates the history object, which is what receives the database address, only without
  // --no-history; the database would never be used.
  if (!o.database.empty() && o.noHistory)
    problem = "--database keeps the history that --no-history leaves out";
  // Stands last, so a refused database URL is told before any other problem. An accepted one
  // leaves an earlier message as it is.
  if (!o.database.empty())
    if (const std::string refused = history::databaseUrlProblem(o.database); !refused.empty())
      problem = refused;
  // Still empty when the options fit together, which parseOptions passes on as "no error".
  return problem;
}

}  // namespace

std::string usage() { return cli::usage(kProgram, kOptions); }

// main.cpp prints this on standard error and ends with status 2.
std::string refusal(const std::string& problem) { return cli::refusal(kProgram, problem); }

// On an error the options may be only partly filled, so a caller has to look at error before using
// them.
ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  r.error = cli::parse(kOptions, args, r.options);
  // Skipped after a parse error: the options read so far could seem to lack a partner that simply
  // was not reached, and the real cause would be overwritten.
  if (r.error.empty()) r.error = combinationProblem(r.options);
  return r;
}

}  // namespace qmv::panel
