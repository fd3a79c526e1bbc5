// e^x by IEEE basic operations alone, compiled with the engine's exact arithmetic, so that the
// colourings that use it give the same bits on every machine and C library. docs/algorithm.md
// ("Colourings") gives the method and its accuracy.
#pragma once

// e^x within 1 ulp for every double: e^-inf = 0, e^+inf = +inf, NaN for a NaN; 0 below about
// -745.13 and +inf above about 709.78, where the result leaves the doubles.
double portable_exp(double x);
