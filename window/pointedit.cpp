// Point list editing and points table (stub: to be built).
#include "window/Unit1.h"

namespace Unit1 {
std::uint16_t hotpoint = 0;
void insertpoint(std::uint16_t) {}
void deletepoint() {}
void pickendpoint() {}
void pickpoint() {}
bool lastisfirst() { return false; }
void cleartable() {}
void filltable() {}
}  // namespace Unit1
