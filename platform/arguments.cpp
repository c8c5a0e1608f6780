/*
 * Sorts the words of a command line into options, operands, the help and version flags and a usage
 * error, and prints text with a check that it was written. Reading goes on after a bad word, so a
 * later request for help is still noticed.
 */
#include "platform/arguments.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace arguments {

namespace {

const option* find(const std::vector<option>& known, const std::string& name) {
  for (const option& o : known)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

commandline read(int argc, const char* const* argv, const std::vector<option>& known) {
  commandline c;
  auto bad = [&c](const std::string& why) {
    if (!c.error.empty()) return;
    c.error = why;
    c.errorat = static_cast<int>(c.options.size());
  };
  bool operandsonly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i] ? argv[i] : "";
    if (operandsonly || word.size() < 2 || word[0] != '-') {
      c.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      operandsonly = true;
      continue;
    }
    std::string name = word;
    std::string value;
    bool hasvalue = false;
    const std::size_t eq = word.find('=');
    // Only the first '=' splits: "--a=b=c" gives the value "b=c". A word with a single dash is
    // looked up whole.
    if (word.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      hasvalue = true;
    }
    const bool builtin = name == "--help" || name == "-h" || name == "--version";
    const option* o = builtin ? nullptr : find(known, name);
    if (!builtin && !o) {
      bad("unknown option '" + name + "'");
    } else if (hasvalue && (builtin || !o->value)) {
      bad("option '" + name + "' takes no value");
    } else if (builtin) {
      (name == "--version" ? c.version : c.help) = true;
    } else if (o->value && !hasvalue && i + 1 >= argc) {
      bad("option '" + name + "' needs " + o->value);
    } else {
      // The next word is taken whatever it looks like, so a "--help" there becomes the value;
      // advancing i keeps it from being read again.
      if (o->value && !hasvalue) value = argv[++i] ? argv[i] : "";
      c.options.push_back(given{name, value});
    }
  }
  return c;
}

int print(const std::string& text, const char* program, std::ostream& out, std::ostream& err) {
  // Cleared first so that an older error is not reported as the reason; the flush brings out
  // failures that buffering would hide.
  errno = 0;
  out << text << std::flush;
  if (out) return 0;
  const int why = errno;
  err << program << ": cannot write the output: "
      << (why != 0 ? strerrordesc_np(why) : "the stream failed") << '\n'
      << std::flush;
  return 1;
}

}  // namespace arguments
