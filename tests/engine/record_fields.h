// Comparing two fractal records field by field, for tests that need every field to agree.
#pragma once

#include "engine/jfractal.h"

// Expects every field of the two records, run_state's value included, to be equal.
void expect_same_fields(const JFRACTAL &a, const JFRACTAL &b);
