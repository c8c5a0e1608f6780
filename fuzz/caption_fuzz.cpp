// Coverage-guided fuzz target for the CAPTION blocks' reader: byte 0 picks
// the options (readers_check.h), the rest is the text.
#include "readers_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  readersfuzz::readboth(stepper::inputformat::caption, text, readersfuzz::setupof(data[0]));
  return 0;
}
