#include "modPrevInstance.h"

#include "platform/App.h"

namespace modPrevInstance {
namespace {
// Long enough for an instance that is still starting up to begin answering.
constexpr int kTimeoutMs = 5000;
}  // namespace

bool ActivatePrevInstance() {
    return platform::App::Instance().RequestComeForward(kTimeoutMs);
}

void SetComeForwardHandler(std::function<bool()> handler) {
    platform::App::Instance().SetComeForwardHandler(std::move(handler));
}

}  // namespace modPrevInstance
