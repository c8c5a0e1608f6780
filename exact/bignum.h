// An MPFR number that owns its storage: made with a precision, freed with
// the object. Internal to the exact module; nothing outside it sees MPFR.
#pragma once

#include <mpfr.h>

namespace exact {

// The working precision of the true offset.
constexpr mpfr_prec_t workbits = 256;
// Enough for the exact difference of any two singles: their bits run from
// 2^127 down to 2^-149, 277 places.
constexpr mpfr_prec_t differencebits = 280;

class bignum {
 public:
  explicit bignum(mpfr_prec_t bits = workbits) { mpfr_init2(v_, bits); }
  ~bignum() { mpfr_clear(v_); }
  bignum(const bignum&) = delete;
  bignum& operator=(const bignum&) = delete;

  operator mpfr_ptr() { return v_; }
  operator mpfr_srcptr() const { return v_; }
  // For MPFR's macros (mpfr_sgn, mpfr_zero_p ...), which need a pointer.
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

}  // namespace exact
