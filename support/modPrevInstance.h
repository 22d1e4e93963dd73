#pragma once

#include <functional>

// Bringing the program's running instance forward when it is started a second time.
namespace modPrevInstance {

// From the second start (after platform::App::PrevInstance() said another instance runs):
// asks the running instance to restore its main window and bring it to the foreground. True
// when it did. The caller ends the program whatever the result.
bool ActivatePrevInstance();

// In the running instance: what such a request does (the main window restores and raises
// itself and answers whether it came forward). Without a handler the request is refused.
void SetComeForwardHandler(std::function<bool()> handler);

}  // namespace modPrevInstance
