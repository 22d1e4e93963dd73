#pragma once

#include <functional>

namespace platform {

// A uniform random number in [0, 1), like the classic runtime's Rnd.
double Rnd();

// For tests: while a source is set, Rnd() returns what it gives; an empty source draws from
// the system's generator again. Returns the source set before.
using RandomSource = std::function<double()>;
RandomSource SetRandomSource(RandomSource source);

}  // namespace platform
