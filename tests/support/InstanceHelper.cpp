// A second program for the single-instance tests: the first copy started prints "first" and
// answers requests until it is ended, printing "come forward" for each; a later copy asks the
// first to come forward and prints the answer.
#include "platform/App.h"
#include "support/modPrevInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (platform::App::PrevInstance()) {
        const bool cameForward = modPrevInstance::ActivatePrevInstance();
        Say(cameForward ? "came forward" : "stayed back");
        return cameForward ? 0 : 1;
    }
    modPrevInstance::SetComeForwardHandler([] {
        Say("come forward");
        return true;
    });
    Say("first");
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);  // never outlives a broken test
    return app.exec();
}
