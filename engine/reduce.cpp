#include "engine/reduce.h"

#include "engine/sized.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace reduce {

std::vector<fpoint> closed(const corners& c) {
  std::vector<fpoint> list(c);
  if (!c.empty()) list.push_back(c.front());
  return list;
}

corners opened(const std::vector<fpoint>& closedlist) {
  if (closedlist.empty()) return {};
  return corners(closedlist.begin(), closedlist.end() - 1);
}

int digitsof(float v) {
  if (!std::isfinite(v) || v == 0) return 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  int digits = 0;
  int trailingzeros = 0;
  for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    ++digits;
    trailingzeros = *p == '0' ? trailingzeros + 1 : 0;
  }
  return digits - trailingzeros;
}

int bitsof(float v) {
  if (!std::isfinite(v) || v == 0) return 0;
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  std::uint32_t significand = u & 0x7fffffu;
  if ((u & 0x7f800000u) != 0) significand |= 0x800000u;  // the implicit bit of a normal single
  const int high = 31 - __builtin_clz(significand);
  const int low = __builtin_ctz(significand);
  return high - low + 1;
}

float rounddigits(float v, int k) {
  if (!std::isfinite(v) || v == 0) return v;
  // The single widened to double is exact, printf's rounding to k digits is
  // correct to nearest, and strtof rounds that decimal to the nearest single.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", k - 1, static_cast<double>(v));
  return std::strtof(buf, nullptr);
}

float roundbits(float v, int k) {
  if (!std::isfinite(v) || v == 0) return v;
  int e = 0;
  const double f = std::frexp(static_cast<double>(v), &e);  // exact: |f| in [0.5, 1)
  // At most 24 significant bits and a scale by a power of two: every step is
  // exact in double but the rounding itself, to nearest with ties to even.
  const double r = std::nearbyint(std::ldexp(f, k));
  return static_cast<float>(std::ldexp(r, e - k));
}

measure measureof(const corners& c) {
  measure m;
  m.corners = static_cast<std::uint32_t>(c.size());
  for (const fpoint& p : c) {
    m.digits += static_cast<std::uint64_t>(digitsof(p.x)) + static_cast<std::uint64_t>(digitsof(p.y));
    m.bits += static_cast<std::uint64_t>(bitsof(p.x)) + static_cast<std::uint64_t>(bitsof(p.y));
    m.distance += std::fabs(static_cast<long double>(p.x)) + std::fabs(static_cast<long double>(p.y));
  }
  return m;
}

bool smaller(const measure& a, const measure& b) {
  if (a.corners != b.corners) return a.corners < b.corners;
  if (a.digits != b.digits) return a.digits < b.digits;
  if (a.bits != b.bits) return a.bits < b.bits;
  return a.distance < b.distance;
}

namespace {

// One coordinate of a case: corner j / 2, x for even j, y for odd j.
float& coordinate(corners& c, std::size_t j) { return j % 2 == 0 ? c[j / 2].x : c[j / 2].y; }

// The reduction's state: the case so far, its measure, and the judge.
class reducer {
 public:
  reducer(corners start, const judge& keeps) : best_(std::move(start)), keeps_(keeps) {
    now_ = measureof(best_);
  }

  bool startkeeps() { return ask(best_); }

  // The candidate becomes the case when it is smaller and keeps the outcome.
  bool accept(const corners& candidate) {
    const measure m = measureof(candidate);
    if (!smaller(m, now_) || !ask(candidate)) return false;
    best_ = candidate;
    now_ = m;
    return true;
  }

  // ddmin on the corners: the complements of n chunks, n doubling up to a
  // chunk a corner; a removal that keeps the outcome starts again with one
  // chunk fewer.
  bool corners_() {
    bool changed = false;
    std::size_t n = 2;
    while (best_.size() > 3) {
      const std::size_t len = best_.size();
      const std::size_t chunks = n < len ? n : len;
      bool removed = false;
      for (std::size_t k = 0; k < chunks && !removed; ++k) {
        const std::size_t from = k * len / chunks;
        const std::size_t to = (k + 1) * len / chunks;
        if (len - (to - from) < 3) continue;
        corners candidate;
        candidate.reserve(len - (to - from));
        candidate.insert(candidate.end(), best_.begin(), best_.begin() + static_cast<long>(from));
        candidate.insert(candidate.end(), best_.begin() + static_cast<long>(to), best_.end());
        removed = accept(candidate);
      }
      if (removed) {
        changed = true;
        n = chunks > 2 ? chunks - 1 : 2;
      } else if (chunks >= len) {
        break;
      } else {
        n = chunks * 2;
      }
    }
    return changed;
  }

  // Rounds coordinates to fewer significant units (digits or bits): first
  // every coordinate at once to half its units, then each coordinate by
  // halving the units it keeps, then one unit fewer until that fails.
  bool round(int (*units)(float), float (*roundto)(float, int)) {
    bool changed = false;
    const std::size_t n = best_.size() * 2;
    for (;;) {
      corners candidate = best_;
      bool any = false;
      for (std::size_t j = 0; j < n; ++j) {
        const int u = units(coordinate(candidate, j));
        if (u >= 2) {
          coordinate(candidate, j) = roundto(coordinate(candidate, j), u / 2);
          any = true;
        }
      }
      if (!any || !accept(candidate)) break;
      changed = true;
    }
    for (std::size_t j = 0; j < best_.size() * 2; ++j) {
      int lo = 1;
      int hi = units(coordinate(best_, j));  // the units the coordinate has now
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        corners candidate = best_;
        coordinate(candidate, j) = roundto(coordinate(candidate, j), mid);
        if (accept(candidate)) {
          changed = true;
          hi = units(coordinate(best_, j));
        } else {
          lo = mid + 1;
        }
      }
      for (int u = units(coordinate(best_, j)); u >= 2; u = units(coordinate(best_, j))) {
        corners candidate = best_;
        coordinate(candidate, j) = roundto(coordinate(candidate, j), u - 1);
        if (!accept(candidate)) break;
        changed = true;
      }
    }
    return changed;
  }

  // Moves the ring by whole units towards the origin, on each axis the
  // whole way to its box's centre first, then half of that, and so on.
  bool translate() {
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
      for (;;) {
        double low = HUGE_VAL;
        double high = -HUGE_VAL;
        for (const fpoint& p : best_) {
          const double v = axis == 0 ? p.x : p.y;
          if (!std::isfinite(v)) return changed;
          low = std::fmin(low, v);
          high = std::fmax(high, v);
        }
        double move = std::trunc(low / 2 + high / 2);
        bool moved = false;
        while (move != 0 && !moved) {
          corners candidate = best_;
          for (fpoint& p : candidate) {
            float& v = axis == 0 ? p.x : p.y;
            v = static_cast<float>(static_cast<double>(v) - move);
          }
          moved = accept(candidate);
          move = std::trunc(move / 2);
        }
        if (!moved) break;
        changed = true;
      }
    }
    return changed;
  }

  result finish(bool kept) { return {best_, judged_, kept}; }

 private:
  bool ask(const corners& c) {
    ++judged_;
    return keeps_(closed(c));
  }

  corners best_;
  measure now_;
  const judge& keeps_;
  std::uint64_t judged_ = 0;
};

}  // namespace

result shrink(const corners& start, const judge& keeps) {
  reducer r(start, keeps);
  if (!r.startkeeps()) return r.finish(false);
  for (;;) {
    bool changed = r.corners_();
    changed = r.round(digitsof, rounddigits) || changed;
    changed = r.round(bitsof, roundbits) || changed;
    changed = r.translate() || changed;
    if (!changed) break;
  }
  return r.finish(true);
}

bool reducible(std::uint8_t code) {
  return code >= poly_unit::status_wrongpolygon && code <= poly_unit::status_collapsed;
}

outcome outcomeof(std::uint8_t code, long long step, bool expand, long double distance) {
  outcome o;
  o.code = code;
  o.okfirst = reducible(code) && code != poly_unit::status_collapsed && step > 1;
  o.expand = expand;
  o.distance = distance;
  return o;
}

judge enginejudge(const outcome& o) {
  // One engine for every candidate of this judge, shared by its copies.
  auto engine = std::make_shared<poly_unit::sizedengine>();
  engine->distance = o.distance;
  return [engine, o](const std::vector<fpoint>& list) {
    engine->load({list.data(), static_cast<std::uint32_t>(list.size())});
    if (o.okfirst && poly_unit::offsetstep(*engine, o.expand) != poly_unit::status_ok) return false;
    return poly_unit::offsetstep(*engine, o.expand) == o.code;
  };
}

std::string outcometext(const outcome& o) {
  const std::string refused = poly_unit::polymessages[o.code];
  return o.okfirst ? "OK, then " + refused : refused;
}

}  // namespace reduce
