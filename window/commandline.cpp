// Reading the window program's command line.
#include "window/commandline.h"

#include <string>

#include "window/Unit1.h"

namespace commandline {

options readoptions(int argc, const char* const* argv) {
  options o;
  bool wanthelp = false, wantversion = false, optionsend = false;
  int files = 0;
  std::string unknown;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (!optionsend && a == "--") {
      optionsend = true;
    } else if (!optionsend && (a == "--help" || a == "-h")) {
      wanthelp = true;
    } else if (!optionsend && a == "--version") {
      wantversion = true;
    } else if (!optionsend && a.size() > 1 && a[0] == '-') {
      if (unknown.empty()) unknown = a;
    } else {
      if (files++ == 0) o.file = a;
    }
  }
  if (wanthelp) {
    o.action = options::help;
  } else if (wantversion) {
    o.action = options::version;
  } else if (!unknown.empty()) {
    o.action = options::bad;
    o.error = "unknown option '" + unknown + "'";
  } else if (files > 1) {
    o.action = options::bad;
    o.error = "only one FILE may be given";
  } else if (files == 1 && o.file.empty()) {
    o.action = options::bad;
    o.error = "the FILE name is empty";
  }
  if (o.action != options::run) o.file.clear();
  return o;
}

std::string usage() {
  return "Usage: marendo [FILE]\n"
         "       marendo --help | --version\n"
         "Draw a closed polygon on a grid and offset it step by step.\n"
         "FILE, a point list as WKT text, is opened at start.\n"
         "\n"
         "Keys: Ctrl+C copies the point list as WKT text, Ctrl+V replaces it\n"
         "with the clipboard's text, Ctrl+O opens a file, Ctrl+S saves to the\n"
         "file last opened or saved, Ctrl+Shift+S saves to a file it asks for.\n"
         "\n"
         "  -h, --help  print this text and exit\n"
         "  --version   print the version and exit\n";
}

std::string version() { return std::string("marendo ") + MARENDO_VERSION; }

void openatstart(const options& o) {
  if (o.action == options::run && !o.file.empty()) Unit1::openfile(o.file);
}

}  // namespace commandline
