/*
 * Draws numbers from a replaceable function or, while that is empty, from a randomly seeded
 * engine.
 */
#include "Random.h"

#include <random>
#include <utility>

namespace platform {
namespace {

RandomSource& Source() {
    // Built at first use, so even static initialisers elsewhere find it ready.
    static RandomSource source;
    return source;
}

}  // namespace

double Rnd() {
    if (Source()) return Source()();
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

RandomSource SetRandomSource(RandomSource source) {
    return std::exchange(Source(), std::move(source));
}

}  // namespace platform
