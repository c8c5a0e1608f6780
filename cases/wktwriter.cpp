// The WKT writer: the list exactly as stored, each single as the shortest
// decimal that reads back to it.
#include "cases/wkt.h"

#include <stdexcept>

#include "platform/runtime.h"

namespace cases {

namespace {

[[noreturn]] void badcount() {
  throw std::invalid_argument("point count outside 0.." + std::to_string(maxpoints));
}

void appendpoints(std::string& out, const fpoint* pts, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += platform::shortesttext(pts[i].x);
    out += ' ';
    out += platform::shortesttext(pts[i].y);
  }
}

}  // namespace

std::string writewkt(const fpoint* pts, int count) {
  if (count < 0 || count > maxpoints) badcount();
  // Returns before pts is read, so pts may be null here, as data() of an empty vector can be.
  if (count == 0) return "LINESTRING EMPTY";
  std::string out;
  // Only a starting capacity: 4 points reserve 4 * 24 + 16 = 112 bytes, and longer text makes the
  // string grow.
  out.reserve(static_cast<std::size_t>(count) * 24 + 16);
  if (count == 1) {
    out = "POINT (";
    appendpoints(out, pts, 1);
    out += ')';
  } else if (count >= 4 && samebits(pts[0].x, pts[count - 1].x) &&
             samebits(pts[0].y, pts[count - 1].y)) {
    out = "POLYGON ((";
    appendpoints(out, pts, count);
    out += "))";
  } else {
    // Also takes a closed list of 2 or 3 points, because the reader refuses a ring of fewer than
    // 4.
    out = "LINESTRING (";
    appendpoints(out, pts, count);
    out += ')';
  }
  return out;
}

std::string writewkt(const std::vector<fpoint>& pts) {
  // Compared before the cast to int, which could turn a huge size into a count the other overload
  // accepts.
  if (pts.size() > static_cast<std::size_t>(maxpoints)) badcount();
  return writewkt(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace cases
