// Reading the window program's command line.
#include "window/commandline.h"

#include <algorithm>
#include <string>

#include "platform/arguments.h"
#include "window/Unit1.h"
#include "window/keys.h"

namespace commandline {

options readoptions(int argc, const char* const* argv) {
  const arguments::commandline a = arguments::read(argc, argv, {});
  options o;
  // The order of these tests decides which outcome wins: a command line with both --help and an
  // unknown option still prints the help, because a.error is looked at later.
  if (a.help) {
    o.action = options::help;
  } else if (a.version) {
    o.action = options::version;
  } else if (!a.error.empty()) {
    o.action = options::bad;
    o.error = a.error;
  } else if (a.operands.size() > 1) {
    o.action = options::bad;
    o.error = "only one FILE may be given";
  } else if (a.operands.size() == 1 && a.operands[0].empty()) {
    // Refused here because an empty file in options means that none was given, so the window would
    // start empty without a word.
    o.action = options::bad;
    o.error = "the FILE name is empty";
  } else if (a.operands.size() == 1) {
    o.file = a.operands[0];
  }
  return o;
}

std::string usage() {
  std::string u =
      "Usage: marendo [FILE]\n"
      "       marendo --help | --version\n"
      "Draw a closed polygon on a grid and offset it step by step.\n"
      "FILE, a point list as WKT text (or a list of cases, one per line), is\n"
      "opened at start.\n"
      "\n"
      "  -h, --help  print this text and exit\n"
      "  --version   print the version and exit\n"
      "\n"
      "Keys in the window:\n";
  for (const Unit1::windowkey& k : Unit1::windowkeys()) {
    std::string key = k.keys;
    // Pads to 14 columns but leaves at least one space: a key text of 6 characters grows to 14,
    // one of 14 to 15. With the indent of 2, help normally starts at column 16, where the busy
    // line below is indented to.
    key.resize(std::max<std::size_t>(key.size() + 1, 14), ' ');
    u += "  " + key + k.help + "\n";
    const std::string busy = Unit1::busytext(k.busy);
    if (!busy.empty()) u += std::string(16, ' ') + "(" + busy + ")\n";
  }
  return u;
}

std::string version() { return std::string("marendo ") + MARENDO_VERSION; }

void openatstart(const options& o) {
  if (o.action == options::run && !o.file.empty()) Unit1::openfile(o.file);
}

}  // namespace commandline
