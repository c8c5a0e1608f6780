// The formats' names and their sniffing, the input the readers share, and
// the two line formats (WKT or EWKT lines, hex WKB or EWKB lines).
#include "stepper/sources.h"

#include <istream>
#include <streambuf>
#include <utility>

#include "stepper/captionsource.h"
#include "stepper/readerbase.h"
#include "stepper/rings.h"
#include "stepper/wkb.h"
#include "stepper/xmlsource.h"

namespace stepper {

using readers::textat;

// The switch has no default, so the return after it only serves a value outside the enum, which
// then reads as "wkt".
const char* formatname(inputformat f) {
  switch (f) {
    case inputformat::wkt: return "wkt";
    case inputformat::wkb: return "wkb";
    case inputformat::xml: return "xml";
    case inputformat::caption: return "caption";
  }
  return "wkt";
}

// Matches against formatname's own words, exact and case sensitive, so the two cannot disagree. A
// new format has to join this list too, or its word yields nothing.
std::optional<inputformat> formatnamed(std::string_view word) {
  for (inputformat f : {inputformat::wkt, inputformat::wkb, inputformat::xml, inputformat::caption})
    if (word == formatname(f)) return f;
  return std::nullopt;
}

namespace {

const char bom[] = "\xEF\xBB\xBF";

// The first line of text that is neither blank nor a comment, from its
// first non-blank byte; "" when there is none.
std::string_view firstmeaningful(std::string_view text) {
  // On a text shorter than three bytes the compare is simply unequal, so an empty input passes
  // through unharmed.
  if (text.compare(0, 3, bom) == 0) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    std::size_t k = 0;
    while (k < line.size() && readers::isblankbyte(line[k])) ++k;
    line.remove_prefix(k);
    if (!line.empty() && line[0] != '#') return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

inputformat detectformat(std::string_view first) {
  const std::string_view line = firstmeaningful(first);
  if (!line.empty() && line[0] == '<') return inputformat::xml;
  if (line.compare(0, 8, "CAPTION:") == 0) return inputformat::caption;
  // "0101000000" and "01 x" count as wkb. A lone "0" does not, nor does "CAFE", whose digits are
  // hex but do not begin with a byte order flag. Testing k >= 2 first also keeps line[1] inside
  // the line.
  std::size_t k = 0;
  while (k < line.size() && readers::ishexdigit(line[k])) ++k;
  const bool wordends = k == line.size() || readers::isblankbyte(line[k]);
  if (k >= 2 && wordends && line[0] == '0' && (line[1] == '0' || line[1] == '1'))
    return inputformat::wkb;
  return inputformat::wkt;
}

// Takes single bytes straight from the stream buffer, so nothing after the line's end is consumed
// or waited for. These bytes are gone from the stream afterwards: the caller has to pass them on
// to the reader.
std::string sniff(std::istream& in) {
  std::string got;
  std::streambuf* const buf = in.rdbuf();
  if (!buf) return got;
  bool meaningful = false;  // the current line has a byte that is not blank
  bool comment = false;     // the current line is a comment
  // When blank lines and comments alone fill the cap, detectformat finds no meaningful line in the
  // result and answers wkt.
  while (got.size() < sniffbytes) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    got.push_back(static_cast<char>(c));
    if (c == '\n') {
      if (meaningful && !comment) break;
      meaningful = comment = false;
    } else if (!meaningful && !readers::isblankbyte(static_cast<char>(c))) {
      // The byte order mark's bytes count as blank here.
      const bool inbom = got.size() <= 3 && got.compare(0, got.size(), bom, got.size()) == 0;
      // Were the mark's first byte to count as meaningful, a '#' line right after the mark would
      // pass for data and end the sniff there, before the line that shows the format.
      if (!inbom) {
        meaningful = true;
        comment = c == '#';
      }
    }
  }
  return got;
}

std::string sourceitem::error() const {
  std::string s = reason;
  if (line > 0) s += " at " + std::to_string(line) + ":" + std::to_string(column);
  // Byte 0 is a real position, so only a negative value means there is none.
  if (byte >= 0) s += " (byte " + std::to_string(byte) + ")";
  return s;
}

namespace readers {

// An index past the end stops at the end. For "ab\ncd" starting at 3:5, index 4 is the 'd': two
// columns on, a new line, one column on, giving 4:2.
textat locate(std::string_view text, std::size_t index, textat start) {
  textat at = start;
  for (std::size_t k = 0; k < index && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  return at;
}

// Only the first line of the inner text shares its line with what stands before it, so only there
// is the start column added. With a start of 7:10, 1:4 becomes 7:13 and 3:4 becomes 9:4.
textat shift(textat relative, textat start) {
  if (relative.line <= 1) return {start.line, start.column + relative.column - 1};
  return {start.line + relative.line - 1, relative.column};
}

parsed refusedat(std::string reason, textat at, long long byte) {
  parsed p;
  p.reason = std::move(reason);
  p.at = at;
  p.byte = byte;
  return p;
}

// A refusal becomes one item, and a success one item per part, with the points moved out of p. A
// success without parts adds nothing, so a caller must be ready to find out still empty.
void additems(parsed&& p, const std::string& place, const std::string& desc,
              std::deque<sourceitem>& out) {
  if (!p.ok) {
    sourceitem it;
    it.place = place;
    it.desc = desc;
    it.reason = p.reason;
    it.line = p.at.line;
    it.column = p.at.column;
    it.byte = p.byte;
    out.push_back(std::move(it));
    return;
  }
  long long k = 0;
  for (std::vector<fpoint>& part : p.parts) {
    sourceitem it;
    it.ok = true;
    it.place = p.split ? place + "#ring " + std::to_string(++k) : place;
    it.ring = p.ring && !part.empty();
    it.points = std::move(part);
    it.line = p.at.line;
    it.column = p.at.column;
    it.desc = desc;
    it.srid = p.srid;
    // k stays 0 for an unsplit geometry and is 1 at the first ring, so both pass.
    if (k <= 1) it.note = p.note;  // said once, with the first part
    out.push_back(std::move(it));
  }
}

std::string toomanypoints(long long maxpoints) {
  return "the point list holds at most " + std::to_string(maxpoints) + " points";
}

std::size_t maxgeometrybytes(const sourceoptions& o) {
  // A point is at most about 2 x 40 bytes of WKT and 32 bytes of hex WKB
  // as any tool writes it.
  const long long n = o.maxpoints > 0 ? o.maxpoints : 0;
  // With maxpoints 1000 this is 1048576 + 96000 = 1144576 bytes. A negative maxpoints counts as 0
  // and leaves the 1 MiB.
  return static_cast<std::size_t>((1LL << 20) + 96 * n);
}

bool isskippedline(std::string_view line) {
  for (char c : line) {
    if (isblankbyte(c)) continue;
    return c == '#';
  }
  return true;
}

input::input(std::istream& in, std::string first) : in_(in), first_(std::move(first)) {}

int input::get() {
  // The cast keeps a byte such as 0xFF at 255, distinct from the -1 that means the end.
  if (firstpos_ < first_.size()) return static_cast<unsigned char>(first_[firstpos_++]);
  std::streambuf* const buf = in_.rdbuf();
  if (!buf) return -1;
  const int c = buf->sbumpc();
  return c == std::char_traits<char>::eof() ? -1 : c;
}

void input::start() {
  if (started_) return;
  started_ = true;
  // The mark is in first_ when sniffed; otherwise look at the stream.
  if (first_.size() - firstpos_ < 3) {
    std::string more;
    // Bytes taken here that turn out not to be the mark stay in first_, where get() and read()
    // serve them before the stream.
    while (first_.size() - firstpos_ + more.size() < 3) {
      const int c = in_.rdbuf() ? in_.rdbuf()->sbumpc() : std::char_traits<char>::eof();
      if (c == std::char_traits<char>::eof()) break;
      more.push_back(static_cast<char>(c));
    }
    first_ += more;
  }
  if (first_.compare(firstpos_, 3, bom) == 0) firstpos_ += 3;
}

// Bytes beyond limit are dropped but still read up to the '\n', so the next call begins on the
// next line and memory stays bounded. A line of exactly limit bytes is not too long. An empty line
// returns true, as does a last line without '\n'; false means no byte was left.
bool input::getline(std::string& line, std::size_t limit, bool& toolong) {
  start();
  line.clear();
  toolong = false;
  int c = get();
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    if (line.size() < limit)
      line.push_back(static_cast<char>(c));
    else
      toolong = true;
    c = get();
  }
  return true;
}

// Fewer than n bytes come back only when the input has ended.
std::size_t input::read(char* to, std::size_t n) {
  start();
  std::size_t got = 0;
  while (got < n && firstpos_ < first_.size()) to[got++] = first_[firstpos_++];
  if (got < n && in_.rdbuf()) {
    got += static_cast<std::size_t>(in_.rdbuf()->sgetn(to + got, static_cast<std::streamsize>(n - got)));
  }
  return got;
}


}  // namespace readers

namespace {

// One geometry per line, WKT (or EWKT) or hex WKB (or EWKB).
class linesource : public source {
 public:
  linesource(bool hex, std::istream& in, std::string name, const sourceoptions& o,
             std::string first)
      : hex_(hex), in_(in, std::move(first)), name_(std::move(name)), o_(o),
        limit_(readers::maxgeometrybytes(o)) {}

  bool next(sourceitem& item) override {
    // One line can queue several rings, handed out over later calls, or none, in which case the
    // loop reads on.
    while (pending_.empty()) {
      bool toolong = false;
      if (!in_.getline(line_, limit_, toolong)) return false;
      // Counted before the skip, so that blank and comment lines keep PLACE in step with the
      // input.
      ++number_;
      // A blank start of an over-long line does not make it blank.
      const bool blank = line_.find_first_not_of(" \t\r\v\f") == std::string::npos;
      // line_ holds just the first limit_ bytes, so an all-blank start says nothing of the rest
      // and the line is refused. An over-long comment is still skipped, its '#' having been seen.
      if (readers::isskippedline(line_) && !(toolong && blank)) continue;
      const std::string place = name_ + ":" + std::to_string(number_);
      const textat start{number_, 1};
      readers::parsed p;
      if (toolong)
        p = readers::refusedat("the line is longer than " + std::to_string(limit_) + " bytes", start);
      else if (hex_)
        p = readers::readhexwkb(line_, start, o_);
      else
        p = readers::readwkttext(line_, start, o_);
      readers::additems(std::move(p), place, "", pending_);
    }
    item = std::move(pending_.front());
    pending_.pop_front();
    // Never reset, so one refusal marks the whole source although reading goes on.
    if (!item.ok) status_ = statusbadinput;
    return true;
  }

 private:
  bool hex_;
  readers::input in_;
  std::string name_;
  sourceoptions o_;
  std::size_t limit_;
  std::string line_;
  long long number_ = 0;
  std::deque<sourceitem> pending_;
};

}  // namespace

std::unique_ptr<source> opensource(inputformat f, std::istream& in, const std::string& name,
                                   const sourceoptions& o, std::string first) {
  switch (f) {
    case inputformat::xml: return readers::openxml(in, name, o, std::move(first));
    case inputformat::caption: return readers::opencaption(in, name, o, std::move(first));
    case inputformat::wkb: return std::make_unique<linesource>(true, in, name, o, std::move(first));
    // WKT leaves the switch for the final return, which also gives the function a result for a
    // value outside the enum.
    case inputformat::wkt: break;
  }
  return std::make_unique<linesource>(false, in, name, o, std::move(first));
}

}  // namespace stepper
