#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The one request a later start may send, and the running instance's two answers.
constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "1\n";
constexpr char kStayedBack[] = "0\n";
// Anything longer than the request is not the request.
constexpr qint64 kMaxRequest = 64;

bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// The user's runtime folder, or else a private folder of ours in the temporary folder (which
// others can write to: a folder found there must be a real one of this user, closed to others).
QString RuntimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.startsWith('/') && IsPrivateFolder(xdg)) return QString::fromLocal8Bit(xdg);
    const QString fallback = QDir::tempPath() + QStringLiteral("/pellucor-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(fallback);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(native) ? fallback : QString();
}

}  // namespace

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    Release();
}

void SingleInstance::Release() {
    server_.reset();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

QString SingleInstance::PathOf(const char* suffix) const {
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name_ + QLatin1String(suffix);
}

QString SingleInstance::SocketPath() const {
    return PathOf(".socket");
}

bool SingleInstance::Claim() {
    if (lockFd_ >= 0) return true;
    const QString socketPath = SocketPath();
    if (socketPath.isEmpty()) return true;
    const QByteArray lockPath = QFile::encodeName(PathOf(".lock"));
    // Close-on-exec: a program started from here (a browser) must not keep the lock alive.
    const int fd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(fd);
        return !taken;
    }
    lockFd_ = fd;

    // Holding the lock, any socket file left is a crashed instance's.
    QLocalServer::removeServer(socketPath);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { Answer(peer); });
        }
    });
    server_->listen(socketPath);  // when it fails, later starts simply find nobody to ask
    return true;
}

void SingleInstance::Answer(QLocalSocket* peer) {
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > kMaxRequest) peer->disconnectFromServer();
        return;
    }
    const QByteArray request = peer->readLine(kMaxRequest);
    if (request == kComeForward) {
        const bool cameForward = handler_ && handler_();
        peer->write(cameForward ? kCameForward : kStayedBack);
    }
    peer->disconnectFromServer();  // one request per connection; sends the answer first
}

bool SingleInstance::RequestComeForward(int timeoutMs) const {
    const QString socketPath = SocketPath();
    if (socketPath.isEmpty()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);  // the running instance may not be listening yet
    }
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    while (!socket.canReadLine() && socket.bytesAvailable() <= kMaxRequest) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
    return socket.readLine(kMaxRequest) == kCameForward;
}

void SingleInstance::SetComeForwardHandler(std::function<bool()> handler) {
    handler_ = std::move(handler);
}

}  // namespace platform
