// Reading the window program's command line.
#include "window/commandline.h"

#include <string>

#include "platform/arguments.h"
#include "window/Unit1.h"

namespace commandline {

// Turns the parsed arguments into one action by testing in order of precedence, so the first match
// wins: with both --help and an unknown option, help is chosen and the error text is dropped. With
// no operand no branch is taken, leaving action at run and file empty.
options readoptions(int argc, const char* const* argv) {
  const arguments::commandline a = arguments::read(argc, argv, {});
  options o;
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
    // Refused here because openatstart reads an empty file as none given: marendo "" would
    // otherwise start with no file and no message.
    o.action = options::bad;
    o.error = "the FILE name is empty";
  } else if (a.operands.size() == 1) {
    o.file = a.operands[0];
  }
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
         "A file of one geometry per line opens as a list of cases: Alt+PageDown\n"
         "and Alt+PageUp load the next and the previous case.\n"
         "\n"
         "  -h, --help  print this text and exit\n"
         "  --version   print the version and exit\n";
}

// The std::string on the left makes + join text; two string literals cannot be added.
std::string version() { return std::string("marendo ") + MARENDO_VERSION; }

void openatstart(const options& o) {
  // The result of openfile can be ignored, since it puts the reason for a failure on the message
  // line itself.
  if (o.action == options::run && !o.file.empty()) Unit1::openfile(o.file);
}

}  // namespace commandline
