#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running instance of a program per user. The first start holds a lock in the user's
// runtime folder for as long as it runs and listens on a local socket beside it that only
// this user can reach; a later start finds the lock taken and may ask the running instance,
// over the socket, to bring its window forward. The lock dies with its process, so a crashed
// instance never blocks the next start, and its socket file is replaced.
class SingleInstance {
public:
    // Name tells programs apart: "<Name>.lock" and "<Name>.socket" in the runtime folder.
    explicit SingleInstance(QString name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other instance of this user runs: this one then holds the lock and answers
    // later starts until it is destroyed. Also true when the runtime folder is unusable, so
    // that a broken folder never keeps the program from starting. Needs a QCoreApplication.
    bool Claim();

    // Stops answering and gives the lock up (the destructor does it too).
    void Release();

    // From a later start: asks the running instance to come forward, trying for up to
    // TimeoutMs (it may still be starting). True when it answered that its window came forward.
    bool RequestComeForward(int timeoutMs) const;

    // In the running instance: what a request does; true when the window came forward.
    void SetComeForwardHandler(std::function<bool()> handler);

    // The socket's path (for tests); empty when the runtime folder is unusable.
    QString SocketPath() const;

private:
    QString PathOf(const char* suffix) const;
    void Answer(QLocalSocket* peer);

    QString name_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::function<bool()> handler_;
};

}  // namespace platform
