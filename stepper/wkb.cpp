// The WKB reader: one pass over the bytes, every count checked against the
// bytes left before anything is taken, so no count makes it allocate or
// loop beyond the input.
#include "stepper/wkb.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cases/text.h"

namespace stepper::readers {

namespace {

struct refusal {
  std::string reason;
  std::size_t byte;
};

// The type flags of EWKB, and the types read.
constexpr std::uint32_t flagz = 0x80000000u;
constexpr std::uint32_t flagm = 0x40000000u;
constexpr std::uint32_t flagsrid = 0x20000000u;
constexpr std::uint32_t typemask = 0x1FFFFFFFu;
constexpr std::uint32_t wkbpoint = 1, wkblinestring = 2, wkbpolygon = 3, wkbmultipoint = 4,
                        wkbmultilinestring = 5, wkbmultipolygon = 6, wkbcollection = 7;

// The largest magnitude that rounds to a finite single: FLT_MAX and half
// its spacing; from there on (ties to even go up to 2^128) it is infinity.
const double singlelimit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);

class wkbparser {
 public:
  wkbparser(const unsigned char* b, std::size_t n, const sourceoptions& o) : b_(b), n_(n), o_(o) {}

  parsed document() {
    parsed p;
    p.ok = true;
    geometry(p, true);
    if (pos_ != n_) throw refusal{"unexpected bytes after the geometry", pos_};
    return p;
  }

 private:
  const unsigned char* b_;
  std::size_t n_;
  const sourceoptions& o_;
  std::size_t pos_ = 0;
  long long total_ = 0;     // points taken so far, every ring together
  std::size_t typeat_ = 0;  // where the type last read is

  void need(std::size_t bytes) {
    if (n_ - pos_ < bytes) throw refusal{"the WKB is cut short", n_};
  }

  std::uint32_t u32(bool little) {
    need(4);
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t byte = b_[pos_ + static_cast<std::size_t>(little ? k : 3 - k)];
      v |= byte << (8 * k);
    }
    pos_ += 4;
    return v;
  }

  double f64(bool little) {
    need(8);
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) {
      const std::uint64_t byte = b_[pos_ + static_cast<std::size_t>(little ? k : 7 - k)];
      v |= byte << (8 * k);
    }
    pos_ += 8;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }

  // The nearest single, or the cases module's refusal for a number that
  // has none.
  static float single(double v, std::size_t at) {
    if (!std::isfinite(v)) throw refusal{"the coordinate is not a finite number", at};
    if (std::fabs(v) >= singlelimit) throw refusal{"number too large for a single", at};
    // Between FLT_MAX and the limit it rounds down to FLT_MAX; a conversion
    // out of the single's range is not defined, so say it here.
    const float s = std::fabs(v) <= static_cast<double>(FLT_MAX) ? static_cast<float>(v)
                    : v > 0                                    ? FLT_MAX
                                                               : -FLT_MAX;
    if (s == 0 && v != 0) throw refusal{"number too small for a single", at};
    return s;
  }

  fpoint point(bool little) {
    const std::size_t at = pos_;
    const double x = f64(little);
    const double y = f64(little);
    fpoint p;
    p.x = single(x, at);
    p.y = single(y, at + 8);
    return p;
  }

  // A count of items of at least itembytes each: what is left must hold them.
  std::uint32_t count(bool little, std::size_t itembytes) {
    const std::uint32_t c = u32(little);
    if (static_cast<std::uint64_t>(c) * itembytes > n_ - pos_) throw refusal{"the WKB is cut short", n_};
    return c;
  }

  // The points of a line or ring, after its count.
  void points(bool little, std::vector<fpoint>& pts) {
    const std::size_t at = pos_;
    const std::uint32_t c = u32(little);
    if (static_cast<long long>(c) > o_.maxpoints - total_) {
      const long long over = o_.maxpoints - total_;  // the first point too many
      const std::uint64_t byte = at + 4 + static_cast<std::uint64_t>(over > 0 ? over : 0) * 16;
      throw refusal{toomanypoints(o_.maxpoints), static_cast<std::size_t>(byte < n_ ? byte : n_)};
    }
    pos_ = at;
    count(little, 16);
    pts.reserve(c);
    for (std::uint32_t k = 0; k < c; ++k) pts.push_back(point(little));
    total_ += c;
  }

  void ring(bool little, std::vector<fpoint>& pts) {
    const std::size_t at = pos_;
    points(little, pts);
    if (pts.size() < 4) throw refusal{"a polygon ring needs at least 4 points", at};
    const fpoint& a = pts.front();
    const fpoint& b = pts.back();
    if (!cases::samebits(a.x, b.x) || !cases::samebits(a.y, b.y))
      throw refusal{"the polygon ring is not closed", pos_ - 16};
  }

  // The rings of a polygon, after its type.
  void polygonrings(bool little, parsed& p, bool holes) {
    const std::uint32_t rings = count(little, 4);
    for (std::uint32_t k = 0; k < rings; ++k) {
      if (k == 1 && !holes) throw refusal{"a polygon with holes is not supported", pos_};
      p.parts.emplace_back();
      ring(little, p.parts.back());
    }
  }

  // Its byte order and type; returns the type without its flags.
  std::uint32_t header(bool& little, parsed& p, bool top) {
    need(1);
    const unsigned char order = b_[pos_];
    if (order > 1) throw refusal{"the byte order flag is neither 0 nor 1", pos_};
    little = order == 1;
    ++pos_;
    const std::size_t at = pos_;
    const std::uint32_t type = u32(little);
    const std::uint32_t base = type & typemask;
    const bool isozm = base >= 1000 && base < 4000 && base % 1000 >= 1 && base % 1000 <= 7;
    if ((type & (flagz | flagm)) != 0 || isozm) throw refusal{"Z and M coordinates are not supported", at};
    if (base < wkbpoint || base > wkbcollection)
      throw refusal{"unknown WKB geometry type " + std::to_string(base), at};
    if ((type & flagsrid) != 0) {
      if (!top) throw refusal{"an SRID inside a multipolygon is not supported", at};
      const std::uint32_t srid = u32(little);
      p.srid = static_cast<long long>(static_cast<std::int32_t>(srid));
    }
    typeat_ = at;
    return base;
  }

  void geometry(parsed& p, bool top) {
    bool little = true;
    const std::uint32_t base = header(little, p, top);
    switch (base) {
      case wkbpoint: {
        const std::size_t at = pos_;
        need(16);
        const double x = f64(little), y = f64(little);
        p.parts.emplace_back();
        if (std::isnan(x) && std::isnan(y)) return;  // POINT EMPTY
        pos_ = at;
        p.parts.back().push_back(point(little));
        ++total_;
        if (total_ > o_.maxpoints) throw refusal{toomanypoints(o_.maxpoints), at};
        return;
      }
      case wkblinestring: {
        const std::size_t at = pos_;
        p.parts.emplace_back();
        points(little, p.parts.back());
        const std::vector<fpoint>& pts = p.parts.back();
        if (pts.size() == 1) throw refusal{"a line needs at least 2 points", at};
        p.ring = cases::closedring(pts.data(), pts.size());
        return;
      }
      case wkbpolygon:
        p.ring = true;
        polygonrings(little, p, o_.rings);
        p.split = p.parts.size() > 1;
        if (p.parts.empty()) {  // POLYGON EMPTY
          p.parts.emplace_back();
          p.ring = false;
        }
        return;
      case wkbmultipolygon: {
        if (!o_.rings) throw refusal{"multi-part geometries are not supported", typeat_};
        const std::uint32_t polygons = count(little, 9);
        p.ring = true;
        p.split = true;
        for (std::uint32_t k = 0; k < polygons; ++k) {
          bool sublittle = true;
          if (header(sublittle, p, false) != wkbpolygon)
            throw refusal{"a multipolygon holds only polygons", typeat_};
          polygonrings(sublittle, p, true);
        }
        if (p.parts.empty()) {  // nothing but empty polygons
          p.parts.emplace_back();
          p.ring = false;
          p.split = false;
        }
        return;
      }
      case wkbmultipoint:
      case wkbmultilinestring:
      case wkbcollection:
        break;
    }
    throw refusal{"multi-part geometries are not supported", typeat_};
  }
};

int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

parsed readwkb(const unsigned char* bytes, std::size_t size, const sourceoptions& o) {
  try {
    return wkbparser(bytes, size, o).document();
  } catch (const refusal& f) {
    return refusedat(f.reason, textat{}, static_cast<long long>(f.byte));
  }
}

parsed readhexwkb(std::string_view text, textat start, const sourceoptions& o) {
  std::size_t first = 0;
  const std::size_t digits = trimmed(text, first).size();
  const std::size_t end = first + digits;
  if (first == end) return refusedat("the text holds no geometry", locate(text, end, start));
  for (std::size_t k = first; k < end; ++k)
    if (!ishexdigit(text[k])) return refusedat("bad hex digit", locate(text, k, start));
  if ((end - first) % 2 != 0) return refusedat("odd number of hex digits", locate(text, end - 1, start));
  std::vector<unsigned char> bytes((end - first) / 2);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<unsigned char>(hexvalue(text[first + 2 * k]) * 16 + hexvalue(text[first + 2 * k + 1]));
  parsed p = readwkb(bytes.data(), bytes.size(), o);
  p.at = locate(text, p.ok ? first : first + 2 * static_cast<std::size_t>(p.byte), start);
  return p;
}

}  // namespace stepper::readers
