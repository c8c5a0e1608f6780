#include "engine/poly_unit.h"
