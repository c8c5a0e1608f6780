/*
 * Runs a text through a stepper::source to its end and turns the items into lines that tests
 * compare as one string. Refused items stay in the list beside the good ones, so their order is
 * tested too. The WKB writer appends hex to one string, and each call returns the writer for
 * chaining. Its multi-byte numbers follow the byte order last set, so order() must come before the
 * fields it governs.
 */
#include "readers_support.h"

#include <cstring>
#include <sstream>

namespace readerstest {

std::vector<stepper::sourceitem> readall(stepper::inputformat f, const std::string& text,
                                         const stepper::sourceoptions& o) {
  // Declared ahead of the source so that it is destroyed after it.
  std::istringstream in(text);
  std::unique_ptr<stepper::source> s = stepper::opensource(f, in, "t", o);
  std::vector<stepper::sourceitem> items;
  stepper::sourceitem it;
  while (s->next(it)) items.push_back(it);
  return items;
}

std::string summary(const std::vector<stepper::sourceitem>& items) {
  std::string out;
  for (const stepper::sourceitem& it : items) {
    if (it.ok)
      out += it.place + " n=" + std::to_string(it.points.size()) + "\n";
    else
      out += std::to_string(it.line) + ":" + std::to_string(it.column) + " " + it.reason + "\n";
  }
  return out;
}

wkbtext& wkbtext::order(bool little) {
  little_ = little;
  return byte(little ? 1 : 0);
}

wkbtext& wkbtext::byte(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  hex_ += digits[(v >> 4) & 15];
  hex_ += digits[v & 15];
  return *this;
}

wkbtext& wkbtext::u32(std::uint32_t v) {
  // The shift picks the lowest byte first for little-endian and the highest first for big-endian:
  // 1 gives 01000000 or 00000001.
  for (int k = 0; k < 4; ++k) byte((v >> (8 * (little_ ? k : 3 - k))) & 255);
  return *this;
}

wkbtext& wkbtext::f64(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  for (int k = 0; k < 8; ++k) byte(static_cast<unsigned>((b >> (8 * (little_ ? k : 7 - k))) & 255));
  return *this;
}

wkbtext& wkbtext::points(const std::vector<std::pair<double, double>>& pts) {
  u32(static_cast<std::uint32_t>(pts.size()));
  for (const auto& [x, y] : pts) point(x, y);
  return *this;
}

}  // namespace readerstest
