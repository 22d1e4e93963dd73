/*
 * Carries a termination signal out of its handler into ordinary code: the handler writes a byte to
 * one end of a socket pair, and a notifier on the other end runs the stored callback from the
 * event loop. The session manager's request runs that callback directly. Both routes first start a
 * single alarm, whose handler ends the process if it is still running.
 */
#include "ShutdownSignals.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe work in the handlers.
void DeadlineHandler(int) {
    static const char message[] = "pellucor: the shutdown did not end in time; ending now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(EXIT_FAILURE);
}

// The first request starts the deadline; later ones do not move it.
void StartDeadline() {
    static volatile sig_atomic_t started = 0;
    // A new alarm() replaces the pending one, so without this flag repeated signals would keep
    // postponing the end.
    if (started) return;
    started = 1;
    ::alarm(kShutdownDeadlineSeconds);
}

// One byte down the pipe; the event loop does the rest.
void SignalHandler(int) {
    StartDeadline();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

}  // namespace

void OnShutdownRequest(std::function<void()> handler) {
    static std::function<void()> callback;
    callback = std::move(handler);
    // The descriptors stay -1 until a socket pair exists; after that, another call only swaps the
    // callback.
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
        auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
            char byte;
            // Takes one byte per activation, so two signals run the callback twice.
            [[maybe_unused]] const ssize_t got = ::read(g_pipe[1], &byte, 1);
            if (callback) callback();
        });
        struct sigaction action {};
        action.sa_handler = SignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
        struct sigaction deadline {};
        deadline.sa_handler = DeadlineHandler;
        sigemptyset(&deadline.sa_mask);
        sigaction(SIGALRM, &deadline, nullptr);
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) {
                StartDeadline();
                if (callback) callback();
            });
        }
    }
}

}  // namespace platform
