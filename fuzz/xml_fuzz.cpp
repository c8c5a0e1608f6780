// Coverage-guided fuzz target for the XML test files' reader: byte 0 picks
// the options (readers_check.h), the rest is the file.
#include "readers_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A WKB inside an element is hex in the file: its bytes are half the text.
  readersfuzz::readboth(stepper::inputformat::xml, text, readersfuzz::setupof(data[0]), text.size() / 2 + 1);
  return 0;
}
