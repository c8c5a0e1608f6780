// The CAPTION blocks, a line at a time: a block's state is its number, its
// caption, the section being read and the paths counted in each.
#include "stepper/captionsource.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <deque>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cases/text.h"
#include "stepper/readerbase.h"

namespace stepper::readers {

namespace {

enum class section { none, subjects, clips, open, unknown };

bool isseparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\v' || c == '\f'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The exact integer a single holds (a finite single of magnitude 2^24 or
// more is a whole number, and double prints it exactly).
std::string exactdigits(float v) {
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(v)), std::chars_format::fixed, 0);
  return std::string(buf, r.ptr);
}

// true iff the digits (no sign) are the single's exact integer or its
// shortest decimal: the text holds no more than the single keeps.
bool heldexactly(std::string_view digits, float v) {
  std::size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
  digits.remove_prefix(lead);
  if (digits.size() < 8) return true;  // below 10^7 every integer is a single
  if (digits == exactdigits(v)) return true;
  // The shortest decimal as a whole number: its significant digits, then
  // zeros up to its exponent ("1.234568e+09" is 1234568000).
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string shortest;
  for (char c : sci.substr(0, e))
    if (c != '.') shortest += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  if (exponent + 1 < static_cast<int>(shortest.size())) return false;
  shortest.append(static_cast<std::size_t>(exponent + 1) - shortest.size(), '0');
  return digits == shortest;
}

// A word of the input as a message shows it: printable, at most 40 bytes.
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += (c >= ' ' && c <= '~' && c != '\'') ? c : '?';
  if (s.size() > 40) out += "...";
  return out;
}

class captionsource : public source {
 public:
  captionsource(std::istream& in, std::string name, const sourceoptions& o, std::string first)
      : in_(in, std::move(first)), name_(std::move(name)), o_(o), limit_(maxgeometrybytes(o)) {}

  bool next(sourceitem& item) override {
    while (pending_.empty()) {
      if (done_) return false;
      bool toolong = false;
      if (!in_.getline(line_, limit_, toolong)) {
        endblock();
        done_ = true;
        continue;
      }
      ++number_;
      if (toolong) {
        refuse("the line is longer than " + std::to_string(limit_) + " bytes", 1, name_);
        continue;
      }
      oneline();
    }
    item = std::move(pending_.front());
    pending_.pop_front();
    if (!item.ok) status_ = statusbadinput;
    return true;
  }

 private:
  input in_;
  std::string name_;
  sourceoptions o_;
  std::size_t limit_;
  std::string line_;
  long long number_ = 0;
  bool done_ = false;
  std::deque<sourceitem> pending_;

  // The block being read.
  bool inblock_ = false;
  long long block_ = 0;
  std::string caption_;
  long long captionline_ = 0;
  section section_ = section::none;
  long long subjects_ = 0, clips_ = 0, opens_ = 0;

  std::string blockplace() const { return name_ + ":case " + std::to_string(block_); }

  void refuse(const std::string& reason, long long column, const std::string& place) {
    parsed p = refusedat(reason, textat{number_, column});
    additems(std::move(p), place, inblock_ ? caption_ : std::string(), pending_);
  }

  void endblock() {
    if (inblock_ && subjects_ + opens_ == 0) {
      parsed p = refusedat("the block holds no subject paths", textat{captionline_, 1});
      additems(std::move(p), blockplace(), caption_, pending_);
    }
    inblock_ = false;
  }

  void oneline() {
    if (isskippedline(line_)) return;
    std::size_t from = 0;
    const std::string_view text = trimmed(line_, from);
    const long long column = static_cast<long long>(from) + 1;
    if (text.compare(0, 8, "CAPTION:") == 0) {
      endblock();
      inblock_ = true;
      ++block_;
      std::size_t at = 0;
      caption_ = std::string(trimmed(text.substr(8), at));
      captionline_ = number_;
      section_ = section::none;
      subjects_ = clips_ = opens_ = 0;
      return;
    }
    if (!inblock_) return refuse("expected a CAPTION: line", column, name_);
    if (isletter(text[0])) return heading(text, column);
    switch (section_) {
      case section::subjects: return path(++subjects_, "subject", true);
      case section::clips: return path(++clips_, "clip", true);
      case section::open: return path(++opens_, "open", false);
      case section::unknown: return;  // refused with its heading
      case section::none: break;
    }
    refuse("a path outside a SUBJECTS, CLIPS or SUBJECTS_OPEN section", column, blockplace());
  }

  // A section's name, or a setting of the block.
  void heading(std::string_view text, long long column) {
    if (text.find(':') != std::string_view::npos) {
      section_ = section::none;
      return;
    }
    if (text == "SUBJECTS")
      section_ = section::subjects;
    else if (text == "CLIPS")
      section_ = section::clips;
    else if (text == "SUBJECTS_OPEN")
      section_ = section::open;
    else {
      section_ = section::unknown;
      refuse("unknown section '" + shown(text) + "'", column, blockplace());
    }
  }

  // One path of the line; k is its number in its kind.
  void path(long long k, const char* kind, bool closed) {
    const std::string place = blockplace() + " " + kind + " " + std::to_string(k);
    const std::string_view s = line_;
    std::vector<float> numbers;
    std::size_t lastnumber = 0;
    cases::roundingnote note;
    std::size_t i = 0;
    while (true) {
      while (i < s.size() && isseparator(s[i])) ++i;
      if (i >= s.size()) break;
      const std::size_t start = i;
      if (s[i] == '+' || s[i] == '-') ++i;
      const std::size_t digits = i;
      while (i < s.size() && isdigit(s[i])) ++i;
      if (i == digits) return refuse("expected an integer", static_cast<long long>(i) + 1, place);
      if (i < s.size() && !isseparator(s[i]))
        return refuse("expected an integer", static_cast<long long>(i) + 1, place);
      if (static_cast<long long>(numbers.size()) >= 2 * o_.maxpoints)
        return refuse(toomanypoints(o_.maxpoints), static_cast<long long>(start) + 1, place);
      float v = 0;
      const std::from_chars_result r = std::from_chars(s.data() + digits, s.data() + i, v);
      if (r.ec != std::errc() || !std::isfinite(v))
        return refuse("number too large for a single", static_cast<long long>(start) + 1, place);
      numbers.push_back(s[start] == '-' ? -v : v);
      lastnumber = start;
      // An integer past 2^24 that its single does not hold: noted once, the
      // first one where it is, as the WKT reader notes a decimal.
      if (!heldexactly(s.substr(digits, i - digits), v) && note.count++ == 0) {
        const std::string_view text = s.substr(start, i - start);
        note.text = text.size() <= 40 ? std::string(text) : std::string(text.substr(0, 37)) + "...";
        note.line = static_cast<int>(number_);
        note.column = static_cast<int>(start) + 1;
        note.heldas = (s[start] == '-' ? "-" : "") + exactdigits(v);
      }
    }
    if (numbers.size() % 2 != 0)
      return refuse("a coordinate pair is missing its y", static_cast<long long>(lastnumber) + 1, place);
    parsed p;
    p.ok = true;
    p.ring = closed;
    p.note = note;
    p.at = textat{number_, static_cast<long long>(s.find_first_not_of(" \t\r\v\f")) + 1};
    p.parts.emplace_back();
    std::vector<fpoint>& pts = p.parts.back();
    pts.reserve(numbers.size() / 2 + 1);
    for (std::size_t n = 0; n + 1 < numbers.size(); n += 2) pts.push_back(fpoint{numbers[n], numbers[n + 1]});
    if (closed) {
      if (!pts.empty() &&
          (!cases::samebits(pts.front().x, pts.back().x) || !cases::samebits(pts.front().y, pts.back().y)))
        pts.push_back(pts.front());
      if (pts.size() < 4) return refuse("a closed path needs at least 3 points", 1, place);
      // The closing point is one of the list's points too.
      if (static_cast<long long>(pts.size()) > o_.maxpoints)
        return refuse(toomanypoints(o_.maxpoints), static_cast<long long>(s.size()) + 1, place);
    } else if (pts.size() < 2) {
      return refuse("an open path needs at least 2 points", 1, place);
    }
    additems(std::move(p), place, caption_, pending_);
  }
};

}  // namespace

std::unique_ptr<source> opencaption(std::istream& in, const std::string& name, const sourceoptions& o,
                                    std::string first) {
  return std::make_unique<captionsource>(in, name, o, std::move(first));
}

}  // namespace stepper::readers
