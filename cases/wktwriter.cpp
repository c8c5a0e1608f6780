// The WKT writer: the list exactly as stored, each single as the shortest
// decimal that reads back, as a double, to its exact value.
#include "cases/wkt.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/runtime.h"

namespace cases {

namespace {

// A double holds every single exactly, and the shortest decimal that reads
// back to that double is std::to_chars' shortest form of it.
void appendnumber(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += platform::shortesttext(v);
    return;
  }
  // The longest, "-1.1754942106924411e-38", has 23 characters.
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
  out.append(buf, r.ptr);
}

void appendpoints(std::string& out, const fpoint* pts, long long count) {
  for (long long i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    appendnumber(out, pts[i].x);
    out += ' ';
    appendnumber(out, pts[i].y);
  }
}

}  // namespace

std::string wktnumber(float v) {
  std::string out;
  appendnumber(out, v);
  return out;
}

void appendwkt(std::string& out, const fpoint* pts, long long count) {
  if (count < 0) throw std::invalid_argument("negative point count " + std::to_string(count));
  if (count == 0) {
    out += "LINESTRING EMPTY";
    return;
  }
  // Room for the longest text: two numbers of 23 characters and ", " a
  // point. Pages a large ring's text does not reach are never touched.
  out.reserve(out.size() + static_cast<std::size_t>(count) * 49 + 16);
  if (count == 1) {
    out += "POINT (";
    appendpoints(out, pts, 1);
    out += ')';
  } else if (closedring(pts, static_cast<std::size_t>(count))) {
    out += "POLYGON ((";
    appendpoints(out, pts, count);
    out += "))";
  } else {
    out += "LINESTRING (";
    appendpoints(out, pts, count);
    out += ')';
  }
}

std::string writewkt(const fpoint* pts, long long count) {
  std::string out;
  appendwkt(out, pts, count);
  return out;
}

std::string writewkt(const std::vector<fpoint>& pts) {
  return writewkt(pts.data(), static_cast<long long>(pts.size()));
}

}  // namespace cases
