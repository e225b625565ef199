#include "program/options.h"

#include <charconv>

namespace qmv::panel {

namespace {

bool toInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::string usage() {
  return "usage: qmv-panel [--project DIR] [--resolution 800|1024|1280] [--fullscreen] [--hide-cursor]\n"
         "                 [--snapshot FILE.png] [--dump FILE.json] [--grab FILE.png [--grab-after-ms MS]]\n"
         "                 [--do ACTION]... [--footer-command CMD] [--export-key N [--export-folder DIR]]\n"
         "                 [--web-port PORT [--web-bind ADDR] [--web-operate --web-token-file FILE]]\n"
         "                 [--quit-after-paint] [--help]\n"
         "Shows the fault statistics of the panel project DIR (default ./sample) in a window of the\n"
         "panel's size, or renders them headless (--snapshot, --dump: no display needed).\n"
         "  --project DIR        the panel project: Parameter/Program.ini, QMV_VazezeDur/ with its .ini\n"
         "                       and pictures, hmi_variables.txt, texts/, Data/, drive_c/TovinQMV/TQmv.ini\n"
         "  --resolution R       the page's width, instead of the HMI variable parameter<.aufloesung>\n"
         "  --fullscreen         the page fills the screen, without a window frame (kiosk); a screen\n"
         "                       of another size shows it scaled to fit, the margins black\n"
         "  --hide-cursor        no mouse cursor over the page (touch panels)\n"
         "  --snapshot FILE.png  the page rendered headless\n"
         "  --dump FILE.json     every element with its properties, headless\n"
         "  --grab FILE.png      the real window as the display shows it, after MS milliseconds\n"
         "                       (default 1500); then the panel ends\n"
         "  --do ACTION          after start-up and the first data, in order: click NAME [INDEX],\n"
         "                       scroll POSITION, archive RESULT|cancel, language CODE, wait-data,\n"
         "                       export FILE (the table shown as CSV)\n"
         "  --footer-command CMD start CMD (words split at blanks, \"...\" keeps blanks; no shell)\n"
         "                       with a footer key's code as its last argument\n"
         "  --export-key N       footer key N (1..10, one in use on the machine) exports the table\n"
         "                       shown as CSV into DIR (default PROJECT/export) instead of handing\n"
         "                       its code on; \"export FILE\" is printed for each file written\n"
         "  --web-port PORT      also serve the page to browsers at http://ADDR:PORT/ (0: a free port;\n"
         "                       the address is printed as \"web URL\"), pushed live as it changes\n"
         "  --web-bind ADDR      the address it listens on (default 127.0.0.1: this computer only)\n"
         "  --web-operate        the browser may press the keys, with the token of --web-token-file\n"
         "  --web-token-file FILE  the token (its first line) a browser must send to operate\n"
         "  --quit-after-paint   end at the first painted page, printing \"first-paint NS\" (the\n"
         "                       monotonic clock in nanoseconds; for start-up timing)\n"
         "Esc, Ctrl+Q and the footer's exit key end the panel.\n"
         "The control's errors are logged to DIR/log/qmv-errors.log; the panel's own problems go to\n"
         "standard error. Exit status: 0; 1 when an output or an export cannot be written; 2 for a bad\n"
         "command line, a folder that is no panel project, no display for a window, or a web view that\n"
         "cannot listen.\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      continue;
    }
    if (a == "--fullscreen" || a == "--hide-cursor" || a == "--quit-after-paint" || a == "--web-operate") {
      (a == "--fullscreen"    ? o.fullscreen
       : a == "--hide-cursor" ? o.hideCursor
       : a == "--web-operate" ? o.webOperate
                              : o.quitAfterPaint) = true;
      continue;
    }

    if (i + 1 >= args.size()) {
      r.error = a == "--project" || a == "--resolution" || a == "--snapshot" || a == "--dump" ||
                        a == "--grab" || a == "--grab-after-ms" || a == "--do" || a == "--footer-command" ||
                        a == "--export-key" || a == "--export-folder" || a == "--web-port" ||
                        a == "--web-bind" || a == "--web-token-file"
                    ? "missing value after " + a
                    : "unknown option " + a;
      return r;
    }
    const std::string& v = args[++i];
    if (a == "--project") {
      o.project = v;
    } else if (a == "--resolution") {
      int res = 0;
      if (!toInt(v, res) || (res != 800 && res != 1024 && res != 1280)) {
        r.error = "--resolution takes 800, 1024 or 1280, not " + v;
        return r;
      }
      o.resolution = res;
    } else if (a == "--snapshot") {
      o.snapshot = v;
    } else if (a == "--dump") {
      o.dump = v;
    } else if (a == "--grab") {
      o.grab = v;
    } else if (a == "--do") {
      o.actions.push_back(v);
    } else if (a == "--footer-command") {
      o.footerCommand = v;
    } else if (a == "--export-key") {
      if (!toInt(v, o.exportKey) || o.exportKey < 1 || o.exportKey > 10) {
        r.error = "--export-key takes a footer key 1 to 10 (11 is the exit key), not " + v;
        return r;
      }
    } else if (a == "--export-folder") {
      if (v.empty()) {
        r.error = "--export-folder needs a folder";
        return r;
      }
      o.exportFolder = v;
    } else if (a == "--web-port") {
      int port = 0;
      if (!toInt(v, port) || port < 0 || port > 65535) {
        r.error = "--web-port takes a port 0 to 65535, not " + v;
        return r;
      }
      o.webPort = port;
    } else if (a == "--web-bind") {
      o.webBind = v;
    } else if (a == "--web-token-file") {
      o.webTokenFile = v;
    } else if (a == "--grab-after-ms") {
      if (!toInt(v, o.grabAfterMs) || o.grabAfterMs < 0) {
        r.error = "--grab-after-ms takes a number of milliseconds, not " + v;
        return r;
      }
    } else {
      r.error = "unknown option " + a;
      return r;
    }
  }
  if (o.project.empty()) r.error = "--project needs a folder";
  if (!o.exportFolder.empty() && o.exportKey == 0) r.error = "--export-folder goes with --export-key";
  const bool webOptions = o.webOperate || !o.webTokenFile.empty() || o.webBind != "127.0.0.1";
  if (webOptions && !o.webPort) r.error = "--web-bind, --web-operate and --web-token-file go with --web-port";
  if (o.webOperate && o.webTokenFile.empty())
    r.error = "--web-operate needs --web-token-file: operating is allowed with a token only";
  if (!o.webTokenFile.empty() && !o.webOperate)
    r.error = "--web-token-file goes with --web-operate (viewing needs no token)";
  if (o.webPort && o.headless()) r.error = "--web-port serves a running panel, not --snapshot or --dump";
  return r;
}

}  // namespace qmv::panel
