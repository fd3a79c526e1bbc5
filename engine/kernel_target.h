// The instruction sets the rendering kernel is built for, and the choice among them at run time.
#pragma once

enum class kernel_target { portable, avx2, avx512 };

// Whether this build has a kernel for the target and this processor can run it.
bool kernel_target_supported(kernel_target target);

// The fastest supported target; passes use it unless set_kernel_target chose another.
kernel_target best_kernel_target();

// Makes every following pass use `target`, which must be supported. Tests and benchmarks use it
// to hold the kernels side by side; the program never calls it.
void set_kernel_target(kernel_target target);

kernel_target current_kernel_target();

// "portable", "avx2" or "avx512".
const char *kernel_target_name(kernel_target target);
