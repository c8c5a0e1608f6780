// Why the ids cannot meet: the file's part is written by an escaping that
// can be undone (letters and digits as they are, '.' as '-', any other byte
// as '_' and two lower-case hex digits), and never starts with "_z" or "_-"
// ('z' and '-' are no hex digits), so the two prefixes stand out. The
// rest's grammar holds "case" only at its start, so in an id the rest
// begins at the last "-case-", and its words and numbers are read back
// between the '-'s. Line ids are "line-" and digits, which no other id is.
#include "stepper/placeid.h"

namespace stepper {

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string escaped(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (char c : s) {
    if (isletter(c) || isdigit(c)) {
      out += c;
    } else if (c == '.') {
      out += '-';
    } else {
      const unsigned char b = static_cast<unsigned char>(c);
      out += '_';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

// Reads the words of a grammar off a text.
class words {
 public:
  explicit words(std::string_view s) : s_(s) {}
  bool word(std::string_view w) {
    if (s_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  bool number() {
    const std::size_t from = at_;
    while (at_ < s_.size() && isdigit(s_[at_])) ++at_;
    return at_ > from;
  }
  bool done() const { return at_ == s_.size(); }
  std::size_t at() const { return at_; }
  void back(std::size_t to) { at_ = to; }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

// "#ring K" at the end, or nothing.
bool ringsuffix(words& w) {
  if (w.done()) return true;
  return w.word("#ring ") && w.number() && w.done();
}

// "case N", "case N a", "case N b", "case N subject K", "case N clip K",
// "case N open K", each with an optional "#ring K".
bool caserest(std::string_view rest) {
  words w(rest);
  if (!w.word("case ") || !w.number()) return false;
  if (w.done()) return true;
  const std::size_t at = w.at();
  if (w.word(" a") || w.word(" b")) {
    if (ringsuffix(w)) return true;
  }
  for (std::string_view kind : {" subject ", " clip ", " open "}) {
    w.back(at);
    if (w.word(kind) && w.number() && ringsuffix(w)) return true;
  }
  w.back(at);
  return ringsuffix(w);
}

bool linerest(std::string_view rest) {
  words w(rest);
  return w.number() && ringsuffix(w);
}

// The rest with '-' for its blanks and its '#'.
std::string dashed(std::string_view rest) {
  std::string out;
  for (char c : rest) {
    if (c == ' ') {
      out += '-';
    } else if (c == '#') {
      out += '-';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string placeid(std::string_view place) {
  const std::size_t colon = place.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view file = place.substr(0, colon);
    const std::string_view rest = place.substr(colon + 1);
    if (linerest(rest)) return "line-" + dashed(rest);
    if (caserest(rest)) {
      std::string name = escaped(file);
      if (name.empty() || !(isletter(name[0]) || name[0] == '_')) name = "_z" + name;
      return name + "-" + dashed(rest);
    }
  }
  return "_-" + escaped(place);
}

}  // namespace stepper
