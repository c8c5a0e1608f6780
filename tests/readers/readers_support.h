// What the readers' tests share: every item of a text read whole, and WKB
// written byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stepper/sources.h"

namespace readerstest {

// Every item of text in format f, read as the file "t".
std::vector<stepper::sourceitem> readall(stepper::inputformat f, const std::string& text,
                                         const stepper::sourceoptions& o = {});

// A refusal's "LINE:COLUMN reason" or a geometry's "PLACE n=COUNT": one
// line per item, for tables of expected outcomes.
std::string summary(const std::vector<stepper::sourceitem>& items);

// Hex WKB, built field by field in one byte order.
class wkbtext {
 public:
  explicit wkbtext(bool little = true) : little_(little) {}
  wkbtext& order(bool little);  // writes the flag byte and switches to it
  wkbtext& byte(unsigned v);
  wkbtext& u32(std::uint32_t v);
  wkbtext& f64(double v);
  wkbtext& point(double x, double y) { return f64(x).f64(y); }
  // A ring or line: its count and points.
  wkbtext& points(const std::vector<std::pair<double, double>>& pts);
  const std::string& hex() const { return hex_; }

 private:
  bool little_;
  std::string hex_;
};

}  // namespace readerstest
