// The command-line reader both programs share, so that they follow the same
// conventions:
//   -h and --help ask for the help, --version for the version;
//   --name=value or --name value for an option that takes a value;
//   "--" ends the options: every word after it is an operand, also one
//   that starts with '-'; a lone "-" and the empty word are operands too.
// Help and version win over everything else on the line, bad usage
// included; otherwise the first bad word is the usage error.
//
// Exit status: 0 after the help or version text, 1 when it cannot be
// written (a line on standard error says so), 2 for bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace arguments {

// An option a program knows besides --help and --version: its long name
// ("--steps") and, when it takes a value, what the value is ("a number",
// for "option '--steps' needs a number"); nullptr when it takes none.
struct option {
  const char* name;
  const char* value;
};

// One option as given, in the order given.
struct given {
  std::string name;   // the long name, without "=value"
  std::string value;  // its value, when it takes one
};

struct commandline {
  bool help = false;
  bool version = false;
  std::string error;                  // the first bad word: "unknown option '-x'"
  int errorat = -1;                   // how many options came before it
  std::vector<given> options;         // the good ones
  std::vector<std::string> operands;  // the words that are no option
};

commandline read(int argc, const char* const* argv, const std::vector<option>& known);

// Writes text to out and flushes it: 0 when it was written; else a line
// "PROGRAM: cannot write the output: REASON" on err, and 1.
int print(const std::string& text, const char* program, std::ostream& out, std::ostream& err);

}  // namespace arguments
