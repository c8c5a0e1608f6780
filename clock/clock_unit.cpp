#include "clock/clock_unit.h"
