#pragma once

#include <functional>

namespace platform {

// A uniform random number in [0, 1), like the classic runtime's Rnd.
double Rnd();

// Replaces the random source while it lives, for tests.
class ScopedRandom {
public:
    explicit ScopedRandom(std::function<double()> source);
    ~ScopedRandom();
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

private:
    friend double Rnd();
    std::function<double()> source_;
    ScopedRandom* previous_;
};

}  // namespace platform
