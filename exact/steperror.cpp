#include "exact/steperror.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exact/bignum.h"

namespace exact {

static_assert(std::numeric_limits<long double>::digits == 64, "extended is the 80-bit format");

float checkturn(const fpoint* pts, int n) {
  if (n < 2 || n > poly_unit::maxpoints) return std::numeric_limits<float>::quiet_NaN();
  return checkturn(cornerspan{pts, static_cast<std::uint32_t>(n)});
}

float checkturn(cornerspan pts) {
  if (pts.count < 2) return std::numeric_limits<float>::quiet_NaN();
  std::vector<poly_unit::edgerec> edges(pts.count - 1);
  poly_unit::makeedges(pts.data, pts.count, edges.data());
  return poly_unit::turndegrees(poly_unit::turnsum(edges.data(), pts.count - 1));
}

namespace {

// The decimal's digits as an integer and its power of ten: value = digits 10^power.
struct decimal {
  std::string digits;
  long power = 0;
};

// An unsigned decimal: digits with at most one point among them (one digit
// at least), then an optional exponent, e or E, a sign and up to 6 digits.
bool readdecimal(const std::string& text, decimal& out) {
  std::size_t k = 0;
  decimal d;
  bool anydigit = false, point = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      d.digits += c;
      anydigit = true;
      if (point) --d.power;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anydigit) return false;
  if (k < text.size()) {
    if (text[k] != 'e' && text[k] != 'E') return false;
    ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
    const std::size_t first = k;
    long e = 0;
    for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k)
      e = e * 10 + (text[k] - '0');
    if (k == first || k != text.size() || k - first > 6) return false;
    d.power += negative ? -e : e;
  }
  out = d;
  return true;
}

}  // namespace

// The decimal read, and above zero.
bool readpositive(const std::string& text, decimal& out) {
  return readdecimal(text, out) && out.digits.find_first_not_of('0') != std::string::npos;
}

bool exactdecimal(const std::string& distance) {
  decimal d;
  return readpositive(distance, d);
}

namespace {

// One edge's exact numbers: its vector (exact, differencebits places) and
// its length (rounded once at workbits).
struct edgenumbers {
  bignum dx{differencebits};
  bignum dy{differencebits};
  bignum len;

  void swap(edgenumbers& other) {
    mpfr_swap(dx, other.dx);
    mpfr_swap(dy, other.dy);
    mpfr_swap(len, other.len);
  }
};

// The true corners of one offset, one after the other, each computed from
// the edge before it and its own edge: only those two edges' numbers are
// held, so the memory does not grow with the corner count.
//
// For corner i, with D the exact vector of edge i, E that of the edge before
// it, L and M their lengths, and k = +-(steps/40) / L (plus to the right),
// the moved start of edge i is P + k (Dy, -Dx), and the corner is that point
// plus t D, where the two moved lines meet:
//   t = k (L M - D.E) / (D x E).
// By Lagrange's identity L^2 M^2 = (D.E)^2 + (D x E)^2 that is also
//   t = k (D x E) / (L M + D.E),
// and of the two forms the one whose sum has no cancellation is used: the
// second when D.E >= 0 (a corner near a straight run, where D x E is tiny),
// the first when D.E < 0 (a sharp corner). The differences are exact, the
// cross and dot products correctly rounded from them (so D x E is 0 exactly
// when the edges are exactly parallel, and then t = 0: the moved start).
// Every other operation rounds once at 256 bits, with no cancellation
// before the last two additions.
//
// The distance: steps/40 when none is given; else steps times the decimal
// D = digits 10^power exactly, so k = +-(steps digits 10^max(power, 0)) / L
// / 10^max(-power, 0), an integer rounded once and two divisions.
class offsetwalk {
 public:
  offsetwalk() {
    mpz_init(numerator_);
    mpz_init_set_ui(denominator_, 1);
  }
  ~offsetwalk() {
    mpz_clear(numerator_);
    mpz_clear(denominator_);
  }
  offsetwalk(const offsetwalk&) = delete;
  offsetwalk& operator=(const offsetwalk&) = delete;

  // Ready to walk the true offset of pts[0..n-1] by steps/40 (or steps
  // times the distance) to the given side; false when n < 3, the distance
  // is not an exact decimal or the last edge has length 0.
  bool start(cornerspan pts, bool toright, long long steps, const std::string& distance) {
    if (pts.count < 3) return false;
    decimal d;
    if (!distance.empty() && !readpositive(distance, d)) return false;
    pts_ = pts;
    count_ = pts.count - 1;
    next_ = 0;
    bydecimal_ = !distance.empty();
    sign_ = toright ? 1 : -1;
    steps_ = steps;
    if (bydecimal_) {
      mpz_set_str(numerator_, d.digits.c_str(), 10);
      mpz_mul_si(numerator_, numerator_, sign_ * static_cast<long>(steps));
      mpz_t ten;
      mpz_init(ten);
      mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(d.power < 0 ? -d.power : d.power));
      if (d.power >= 0)
        mpz_mul(numerator_, numerator_, ten);
      else
        mpz_set(denominator_, ten);
      mpz_clear(ten);
    }
    // Corner 1's edge before it is the last edge.
    return edge(count_ - 1, before_);
  }

  // The corner count (the closing copy not counted).
  std::uint32_t count() const { return count_; }

  // The next true corner, in order from corner 1; false when its edge has
  // length 0 (the corners walked so far stay as they were). At most count()
  // times after start.
  bool next(bignum& x, bignum& y) {
    const std::uint32_t i = next_++;
    if (!edge(i, own_)) return false;
    if (bydecimal_) {
      mpfr_set_z(k_, numerator_, MPFR_RNDN);
      mpfr_div(k_, k_, own_.len, MPFR_RNDN);
      mpfr_div_z(k_, k_, denominator_, MPFR_RNDN);
    } else {
      mpfr_si_div(k_, sign_ * static_cast<long>(steps_), own_.len, MPFR_RNDN);
      mpfr_div_ui(k_, k_, 40, MPFR_RNDN);
    }
    mpfr_fmms(cross_, own_.dx, before_.dy, own_.dy, before_.dx, MPFR_RNDN);
    mpfr_fmma(dot_, own_.dx, before_.dx, own_.dy, before_.dy, MPFR_RNDN);
    mpfr_mul(lm_, own_.len, before_.len, MPFR_RNDN);
    if (mpfr_zero_p(cross_.get())) {
      mpfr_set_zero(t_, 1);
    } else if (mpfr_sgn(dot_.get()) >= 0) {
      mpfr_add(sum_, lm_, dot_, MPFR_RNDN);
      mpfr_mul(t_, k_, cross_, MPFR_RNDN);
      mpfr_div(t_, t_, sum_, MPFR_RNDN);
    } else {
      mpfr_sub(sum_, lm_, dot_, MPFR_RNDN);
      mpfr_mul(t_, k_, sum_, MPFR_RNDN);
      mpfr_div(t_, t_, cross_, MPFR_RNDN);
    }
    // x = P.x + k Dy + t Dx;  y = P.y - k Dx + t Dy.
    mpfr_fmma(x, k_, own_.dy, t_, own_.dx, MPFR_RNDN);
    mpfr_add_d(x, x, static_cast<double>(pts_[i].x), MPFR_RNDN);
    mpfr_fmms(y, t_, own_.dy, k_, own_.dx, MPFR_RNDN);
    mpfr_add_d(y, y, static_cast<double>(pts_[i].y), MPFR_RNDN);
    // This corner's edge is the next corner's edge before it.
    before_.swap(own_);
    return true;
  }

 private:
  // The numbers of edge i (0-based); false when its length is 0.
  bool edge(std::uint32_t i, edgenumbers& e) const {
    // Exact: the precision holds any difference of two singles.
    mpfr_set_flt(e.dx, pts_[i + 1].x, MPFR_RNDN);
    mpfr_sub_d(e.dx, e.dx, static_cast<double>(pts_[i].x), MPFR_RNDN);
    mpfr_set_flt(e.dy, pts_[i + 1].y, MPFR_RNDN);
    mpfr_sub_d(e.dy, e.dy, static_cast<double>(pts_[i].y), MPFR_RNDN);
    mpfr_fmma(e.len, e.dx, e.dx, e.dy, e.dy, MPFR_RNDN);
    if (mpfr_zero_p(e.len.get()) || !mpfr_number_p(e.len.get())) return false;
    mpfr_sqrt(e.len, e.len, MPFR_RNDN);
    return true;
  }

  cornerspan pts_{nullptr, 0};
  std::uint32_t count_ = 0;
  std::uint32_t next_ = 0;
  bool bydecimal_ = false;
  long sign_ = 1;
  long long steps_ = 1;
  mpz_t numerator_, denominator_;
  edgenumbers before_, own_;
  bignum k_, cross_, dot_, lm_, t_, sum_;
};

// A value within 2^-100 of a whole number of hundredths counts as that
// number when rounding up: 256-bit arithmetic cannot tell them apart, and an
// error of exactly 0.2 (the unit square's 1.025) should not print as 0.21.
constexpr long slackexponent = -100;

// The errors of the engine's corners against the true ones, each true
// corner compared as soon as it is computed. The scale's ulp is known only
// after the last corner, but scaling by a power of two is exact (far inside
// MPFR's exponents) and keeps the order of any two errors, so the largest
// error and its first corner are found unscaled, and the largest alone is
// scaled at the end: the same figure as scaling every error first. And the
// largest magnitude m's exponent is the largest exponent of any true
// coordinate, so only that is kept. False when an edge has length 0.
bool errorof(const fpoint* result, offsetwalk& walk, measure& out) {
  const std::uint32_t c = walk.count();
  bignum x, y, worst, err;
  mpfr_set_zero(worst, 1);
  std::uint32_t corner = 1;
  bool anynonzero = false;
  mpfr_exp_t largest = 0;
  for (std::uint32_t i = 0; i < c; ++i) {
    if (!walk.next(x, y)) return false;
    for (int axis = 0; axis < 2; ++axis) {
      const bignum& exactvalue = axis == 0 ? x : y;
      if (!mpfr_zero_p(exactvalue.get())) {
        const mpfr_exp_t e = mpfr_get_exp(exactvalue);
        if (!anynonzero || e > largest) largest = e;
        anynonzero = true;
      }
      const float engine = axis == 0 ? result[i].x : result[i].y;
      mpfr_set_flt(err, engine, MPFR_RNDN);
      mpfr_sub(err, err, exactvalue, MPFR_RNDN);
      if (mpfr_nan_p(err.get())) mpfr_set_inf(err, 1);  // a single that is no number
      mpfr_abs(err, err, MPFR_RNDN);
      if (mpfr_cmp(err, worst) > 0) {
        mpfr_set(worst, err, MPFR_RNDN);
        corner = i + 1;
      }
    }
  }
  // For a non-zero m = f 2^E with 1/2 <= f < 1, 2^(E-1) <= m < 2^E: e = E - 1.
  long ulpexponent = -149;
  if (anynonzero) {
    const long e = static_cast<long>(largest) - 1;
    if (e - 23 > ulpexponent) ulpexponent = e - 23;
  }
  mpfr_mul_2si(worst, worst, -ulpexponent, MPFR_RNDN);

  measure m;
  m.corner = static_cast<int>(corner);
  m.ulps = mpfr_get_d(worst, MPFR_RNDU);
  if (mpfr_inf_p(worst.get())) {
    m.text = "inf";
    out = m;
    return true;
  }
  bignum hundredths, a;
  mpfr_mul_ui(hundredths, worst, 100, MPFR_RNDU);
  mpfr_set_si_2exp(a, 1, slackexponent, MPFR_RNDN);
  mpfr_sub(hundredths, hundredths, a, MPFR_RNDU);
  mpfr_ceil(hundredths, hundredths);
  if (mpfr_sgn(hundredths.get()) <= 0) mpfr_set_zero(hundredths, 1);
  char* digits = nullptr;
  if (mpfr_asprintf(&digits, "%.0Rf", static_cast<mpfr_srcptr>(hundredths)) < 0) {
    m.text = "inf";
    out = m;
    return true;
  }
  std::string d = digits;
  mpfr_free_str(digits);
  if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
  m.text = d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2);
  out = m;
  return true;
}

bool measurerun(cornerspan start, const fpoint* result, bool expand, long long steps,
                const std::string& distance, measure& out) {
  if (start.count < 3 || steps < 1) return false;
  const float turn = checkturn(start);
  if (std::fabs(turn) != 360) return false;
  offsetwalk walk;
  if (!walk.start(start, movesright(expand, turn), steps, distance)) return false;
  return errorof(result, walk, out);
}

bool inrange(int n) { return n >= 0 && n <= poly_unit::maxpoints; }

cornerspan spanof(const fpoint* pts, int n) { return {pts, static_cast<std::uint32_t>(n)}; }

}  // namespace

std::vector<exactpoint> trueoffset(cornerspan pts, bool toright, long long steps,
                                   const std::string& distance) {
  std::vector<exactpoint> out;
  offsetwalk walk;
  if (!walk.start(pts, toright, steps, distance)) return out;
  bignum x, y;
  for (std::uint32_t i = 0; i < walk.count(); ++i) {
    if (!walk.next(x, y)) return {};
    out.push_back({mpfr_get_ld(x, MPFR_RNDN), mpfr_get_ld(y, MPFR_RNDN)});
  }
  return out;
}

std::vector<exactpoint> trueoffset(const fpoint* pts, int n, bool toright, long long steps,
                                   const std::string& distance) {
  if (!inrange(n)) return {};
  return trueoffset(spanof(pts, n), toright, steps, distance);
}

bool steperror(cornerspan before, cornerspan after, bool expand, measure& out,
               const std::string& distance) {
  if (after.count != before.count) return false;
  return measurerun(before, after.data, expand, 1, distance, out);
}

bool steperror(const fpoint* before, const fpoint* after, int n, bool expand, measure& out,
               const std::string& distance) {
  if (!inrange(n)) return false;
  return steperror(spanof(before, n), spanof(after, n), expand, out, distance);
}

bool drift(cornerspan start, cornerspan final, bool expand, long long steps, measure& out,
           const std::string& distance) {
  if (final.count != start.count) return false;
  return measurerun(start, final.data, expand, steps, distance, out);
}

bool drift(const fpoint* start, const fpoint* final, int n, bool expand, long long steps,
           measure& out, const std::string& distance) {
  if (!inrange(n)) return false;
  return drift(spanof(start, n), spanof(final, n), expand, steps, out, distance);
}

std::string steptext(const measure& m) {
  return " exact=" + m.text + "@" + std::to_string(m.corner);
}

std::string drifttext(const measure& m, long long steps) {
  return "  drift: " + m.text + "@" + std::to_string(m.corner) + " after " +
         std::to_string(steps) + (steps == 1 ? " step\n" : " steps\n");
}

void releasethreadcaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }

}  // namespace exact
