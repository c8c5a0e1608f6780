#include "exact/steperror.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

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

bool exactdecimal(const std::string& distance) {
  decimal d;
  if (!readdecimal(distance, d)) return false;
  return d.digits.find_first_not_of('0') != std::string::npos;  // above zero
}

namespace {

// The true corners of one offset, 256 bits each.
struct truecorners {
  std::uint32_t count = 0;
  std::unique_ptr<bignum[]> x;
  std::unique_ptr<bignum[]> y;
};

// Fills out with the true offset of pts[0..n-1] by steps/40 to the given
// side; false when n is outside 3..maxpoints or an edge has length 0.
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
bool computeoffset(cornerspan pts, bool toright, long long steps, const std::string& distance,
                   truecorners& out) {
  if (pts.count < 3) return false;
  decimal d;
  if (!distance.empty() && !(exactdecimal(distance) && readdecimal(distance, d))) return false;
  const std::uint32_t c = pts.count - 1;
  std::unique_ptr<bignum[]> dx(new bignum[c]), dy(new bignum[c]), len(new bignum[c]);
  for (std::uint32_t i = 0; i < c; ++i) {
    mpfr_set_prec(dx[i], differencebits);
    mpfr_set_prec(dy[i], differencebits);
    // Exact: the precision holds any difference of two singles.
    mpfr_set_flt(dx[i], pts[i + 1].x, MPFR_RNDN);
    mpfr_sub_d(dx[i], dx[i], static_cast<double>(pts[i].x), MPFR_RNDN);
    mpfr_set_flt(dy[i], pts[i + 1].y, MPFR_RNDN);
    mpfr_sub_d(dy[i], dy[i], static_cast<double>(pts[i].y), MPFR_RNDN);
    mpfr_fmma(len[i], dx[i], dx[i], dy[i], dy[i], MPFR_RNDN);
    if (mpfr_zero_p(len[i].get()) || !mpfr_number_p(len[i].get())) return false;
    mpfr_sqrt(len[i], len[i], MPFR_RNDN);
  }
  const long sign = toright ? 1 : -1;
  mpz_t numerator, denominator;
  mpz_init(numerator);
  mpz_init_set_ui(denominator, 1);
  if (!distance.empty()) {
    mpz_set_str(numerator, d.digits.c_str(), 10);
    mpz_mul_si(numerator, numerator, sign * static_cast<long>(steps));
    mpz_t ten;
    mpz_init(ten);
    mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(d.power < 0 ? -d.power : d.power));
    if (d.power >= 0)
      mpz_mul(numerator, numerator, ten);
    else
      mpz_set(denominator, ten);
    mpz_clear(ten);
  }
  out.x.reset(new bignum[c]);
  out.y.reset(new bignum[c]);
  bignum k, cross, dot, lm, t, tmp;
  for (std::uint32_t i = 0; i < c; ++i) {
    const std::uint32_t p = i == 0 ? c - 1 : i - 1;
    if (distance.empty()) {
      mpfr_si_div(k, sign * static_cast<long>(steps), len[i], MPFR_RNDN);
      mpfr_div_ui(k, k, 40, MPFR_RNDN);
    } else {
      mpfr_set_z(k, numerator, MPFR_RNDN);
      mpfr_div(k, k, len[i], MPFR_RNDN);
      mpfr_div_z(k, k, denominator, MPFR_RNDN);
    }
    mpfr_fmms(cross, dx[i], dy[p], dy[i], dx[p], MPFR_RNDN);
    mpfr_fmma(dot, dx[i], dx[p], dy[i], dy[p], MPFR_RNDN);
    mpfr_mul(lm, len[i], len[p], MPFR_RNDN);
    if (mpfr_zero_p(cross.get())) {
      mpfr_set_zero(t, 1);
    } else if (mpfr_sgn(dot.get()) >= 0) {
      mpfr_add(tmp, lm, dot, MPFR_RNDN);
      mpfr_mul(t, k, cross, MPFR_RNDN);
      mpfr_div(t, t, tmp, MPFR_RNDN);
    } else {
      mpfr_sub(tmp, lm, dot, MPFR_RNDN);
      mpfr_mul(t, k, tmp, MPFR_RNDN);
      mpfr_div(t, t, cross, MPFR_RNDN);
    }
    // x = P.x + k Dy + t Dx;  y = P.y - k Dx + t Dy.
    mpfr_fmma(out.x[i], k, dy[i], t, dx[i], MPFR_RNDN);
    mpfr_add_d(out.x[i], out.x[i], static_cast<double>(pts[i].x), MPFR_RNDN);
    mpfr_fmms(out.y[i], t, dy[i], k, dx[i], MPFR_RNDN);
    mpfr_add_d(out.y[i], out.y[i], static_cast<double>(pts[i].y), MPFR_RNDN);
  }
  mpz_clear(numerator);
  mpz_clear(denominator);
  out.count = c;
  return true;
}

// A value within 2^-100 of a whole number of hundredths counts as that
// number when rounding up: 256-bit arithmetic cannot tell them apart, and an
// error of exactly 0.2 (the unit square's 1.025) should not print as 0.21.
constexpr long slackexponent = -100;

// The errors of the engine's corners against the true ones.
measure errorof(const fpoint* result, truecorners& exact) {
  const std::uint32_t c = exact.count;
  bignum scale, a;
  mpfr_set_zero(scale, 1);
  for (std::uint32_t i = 0; i < c; ++i) {
    mpfr_abs(a, exact.x[i], MPFR_RNDN);
    if (mpfr_cmp(a, scale) > 0) mpfr_set(scale, a, MPFR_RNDN);
    mpfr_abs(a, exact.y[i], MPFR_RNDN);
    if (mpfr_cmp(a, scale) > 0) mpfr_set(scale, a, MPFR_RNDN);
  }
  // For a non-zero m = f 2^E with 1/2 <= f < 1, 2^(E-1) <= m < 2^E: e = E - 1.
  long ulpexponent = -149;
  if (!mpfr_zero_p(scale.get())) {
    const long e = static_cast<long>(mpfr_get_exp(scale)) - 1;
    if (e - 23 > ulpexponent) ulpexponent = e - 23;
  }

  bignum worst, err;
  mpfr_set_zero(worst, 1);
  std::uint32_t corner = 1;
  for (std::uint32_t i = 0; i < c; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      const float engine = axis == 0 ? result[i].x : result[i].y;
      mpfr_set_flt(err, engine, MPFR_RNDN);
      mpfr_sub(err, err, axis == 0 ? exact.x[i] : exact.y[i], MPFR_RNDN);
      if (mpfr_nan_p(err.get())) mpfr_set_inf(err, 1);  // a single that is no number
      mpfr_abs(err, err, MPFR_RNDN);
      mpfr_mul_2si(err, err, -ulpexponent, MPFR_RNDN);
      if (mpfr_cmp(err, worst) > 0) {
        mpfr_set(worst, err, MPFR_RNDN);
        corner = i + 1;
      }
    }
  }

  measure m;
  m.corner = static_cast<int>(corner);
  m.ulps = mpfr_get_d(worst, MPFR_RNDU);
  if (mpfr_inf_p(worst.get())) {
    m.text = "inf";
    return m;
  }
  bignum hundredths;
  mpfr_mul_ui(hundredths, worst, 100, MPFR_RNDU);
  mpfr_set_si_2exp(a, 1, slackexponent, MPFR_RNDN);
  mpfr_sub(hundredths, hundredths, a, MPFR_RNDU);
  mpfr_ceil(hundredths, hundredths);
  if (mpfr_sgn(hundredths.get()) <= 0) mpfr_set_zero(hundredths, 1);
  char* digits = nullptr;
  if (mpfr_asprintf(&digits, "%.0Rf", static_cast<mpfr_srcptr>(hundredths)) < 0) {
    m.text = "inf";
    return m;
  }
  std::string d = digits;
  mpfr_free_str(digits);
  if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
  m.text = d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2);
  return m;
}

bool measurerun(cornerspan start, const fpoint* result, bool expand, long long steps,
                const std::string& distance, measure& out) {
  if (start.count < 3 || steps < 1) return false;
  const float turn = checkturn(start);
  if (std::fabs(turn) != 360) return false;
  truecorners exactcorners;
  if (!computeoffset(start, movesright(expand, turn), steps, distance, exactcorners)) return false;
  out = errorof(result, exactcorners);
  return true;
}

bool inrange(int n) { return n >= 0 && n <= poly_unit::maxpoints; }

cornerspan spanof(const fpoint* pts, int n) { return {pts, static_cast<std::uint32_t>(n)}; }

}  // namespace

std::vector<exactpoint> trueoffset(cornerspan pts, bool toright, long long steps,
                                   const std::string& distance) {
  std::vector<exactpoint> out;
  truecorners exactcorners;
  if (!computeoffset(pts, toright, steps, distance, exactcorners)) return out;
  for (std::uint32_t i = 0; i < exactcorners.count; ++i)
    out.push_back({mpfr_get_ld(exactcorners.x[i], MPFR_RNDN),
                   mpfr_get_ld(exactcorners.y[i], MPFR_RNDN)});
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
