// Sine and cosine of an angle in degrees by IEEE basic operations alone, compiled with the
// engine's exact arithmetic, so that the light of a relief is the same bits on every machine.
// docs/algorithm.md ("Colourings") gives the method and its accuracy.
#pragma once

// sin and cos of `degrees` within 1 ulp for every finite angle, exact (0, 1 or -1) at the
// multiples of 90; NaN for an infinite angle or a NaN.
double sin_degrees(double degrees);
double cos_degrees(double degrees);
