#include "exact/turnround.h"

#include "exact/bignum.h"

namespace exact {

namespace {

// The exact difference of two singles, into d (differencebits places).
void difference(bignum& d, float a, float b) {
  mpfr_set_flt(d, a, MPFR_RNDN);
  mpfr_sub_d(d, d, b, MPFR_RNDN);
}

}  // namespace

std::vector<std::uint32_t> turnededges(const poly_unit::fpoint* before,
                                       const poly_unit::fpoint* after, std::uint32_t count) {
  std::vector<std::uint32_t> turned;
  // Each difference is exact in differencebits places; each product of two
  // then in twice that, and their sum in one place more: the sign is exact.
  bignum bx(differencebits), by(differencebits), ax(differencebits), ay(differencebits);
  bignum px(2 * differencebits + 2), py(2 * differencebits + 2);
  for (std::uint32_t k = 1; k < count; ++k) {
    difference(bx, before[k].x, before[k - 1].x);
    difference(by, before[k].y, before[k - 1].y);
    difference(ax, after[k].x, after[k - 1].x);
    difference(ay, after[k].y, after[k - 1].y);
    mpfr_mul(px, bx, ax, MPFR_RNDN);
    mpfr_mul(py, by, ay, MPFR_RNDN);
    mpfr_add(px, px, py, MPFR_RNDN);
    if (mpfr_sgn(px.get()) < 0) turned.push_back(k);
  }
  return turned;
}

std::string turnedlines(const std::vector<std::uint32_t>& edges) {
  std::string text;
  for (const std::uint32_t k : edges)
    text += "  exact: edge " + std::to_string(k) +
            " turned round in this step; a true buffer drops a corner here\n";
  return text;
}

}  // namespace exact
