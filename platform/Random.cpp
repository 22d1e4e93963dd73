#include "Random.h"

#include <random>
#include <utility>

namespace platform {
namespace {
ScopedRandom* g_override = nullptr;
}

double Rnd() {
    if (g_override) return g_override->source_();
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

ScopedRandom::ScopedRandom(std::function<double()> source)
    : source_(std::move(source)), previous_(g_override) {
    g_override = this;
}

ScopedRandom::~ScopedRandom() {
    g_override = previous_;
}

}  // namespace platform
