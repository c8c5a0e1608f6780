// Coverage-guided fuzz target for the WKB reader: byte 0 picks the options
// (readers_check.h), the rest is WKB bytes. They are read as bytes, and as
// a hex line, which must give the same outcome, each refusal at the hex
// digit of its byte; the bytes are also read as a text of hex lines.
#include "readers_check.h"
#include "stepper/wkb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const readersfuzz::setup s = readersfuzz::setupof(data[0]);
  const std::uint8_t* const wkb = data + 1;
  const std::size_t n = size - 1;
  const stepper::readers::parsed direct = stepper::readers::readwkb(wkb, n, s.o);
  if (!direct.ok && (direct.reason.empty() || direct.byte < 0 || direct.byte > static_cast<long long>(n)))
    readersfuzz::fail("a WKB refusal without its byte");
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t k = 0; k < n; ++k) {
    hex += digits[wkb[k] >> 4];
    hex += digits[wkb[k] & 15];
  }
  const std::string items = readersfuzz::readboth(stepper::inputformat::wkb, hex, s, n);
  if (n > 0) {
    if (direct.ok != (items.find(" at 1:") == std::string::npos)) readersfuzz::fail("hex and bytes disagree");
    if (!direct.ok) {
      const std::string at = "at 1:" + std::to_string(1 + 2 * direct.byte) + " (byte " + std::to_string(direct.byte) + ")";
      if (items.find(direct.reason + " " + at) == std::string::npos) readersfuzz::fail("hex refusal elsewhere");
    }
  }
  // The bytes as text: hex lines, anything at all.
  readersfuzz::readboth(stepper::inputformat::wkb,
                        std::string_view(reinterpret_cast<const char*>(wkb), n), s, n / 2 + 1);
  return 0;
}
