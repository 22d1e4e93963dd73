#include "InternetTransfer.h"

#include "platform/LineBreak.h"
#include "platform/ProgramError.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSslError>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr int32_t kLargestChunk = 1024;

// The characters of a header name (a token of HTTP).
bool IsHeaderName(const QString& name) {
    static const QString marks = QStringLiteral("!#$%&'*+-.^_`|~");
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || marks.contains(c));
    });
}

bool IsOperation(const QString& operation) {
    return !operation.isEmpty() && std::all_of(operation.begin(), operation.end(), [](QChar c) {
        return c.unicode() < 128 && c.isLetter();
    });
}

// A failure below HTTP (no usable reply) as opposed to a reply whose status says no.
bool IsTransportFailure(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// The code and text of a transport failure, in our own words: the library's texts may carry
// the address with its user name, password and query.
std::pair<int32_t, QString> DescribeFailure(QNetworkReply::NetworkError error) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
        case E::ConnectionRefusedError:
            return {InternetErrorCode::CannotConnect,
                    QStringLiteral("The server refused the connection")};
        case E::RemoteHostClosedError:
            return {
                InternetErrorCode::ConnectionAborted,
                QStringLiteral("The server closed the connection before the reply was complete")};
        case E::HostNotFoundError:
            return {InternetErrorCode::NameNotResolved,
                    QStringLiteral("The server name could not be resolved")};
        case E::TimeoutError:
            return {InternetErrorCode::Timeout, QStringLiteral("The request timed out")};
        case E::OperationCanceledError:
            return {InternetErrorCode::OperationCancelled,
                    QStringLiteral("The request was cancelled")};
        case E::SslHandshakeFailedError:
            return {InternetErrorCode::SecureChannelError,
                    QStringLiteral("The secure connection could not be established")};
        case E::ProtocolUnknownError:
        case E::ProtocolFailure:
            return {InternetErrorCode::InvalidServerResponse,
                    QStringLiteral("The server's reply could not be read")};
        default:
            if (error >= E::ProxyConnectionRefusedError && error < E::ContentAccessDenied)
                return {InternetErrorCode::CannotConnect,
                        QStringLiteral("The proxy server failed")};
            return {InternetErrorCode::ConnectionReset,
                    QStringLiteral("The network connection failed")};
    }
}

// The bytes of a reply's head as it came: the status line, a line per header and the blank
// line that ends it.
qsizetype HeadSize(const QNetworkReply& reply) {
    static constexpr qsizetype framing = sizeof("HTTP/1.1 200 \r\n\r\n") - 1;
    qsizetype size =
        framing + reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().size();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        size += name.size() + 2 + value.size() + 2;
    return size;
}

// What texts keep of the reason a server gives with its status: the line up to the first
// control character (no reason holds one) and no more than a status bar shows.
QString ShownReason(const QString& reason) {
    const auto end = std::find_if(reason.begin(), reason.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\t';
    });
    return reason.left(
        std::min<qsizetype>(end - reason.begin(), InternetTransfer::MaxReasonLength));
}

// The controls whose waits run now, outermost first.
std::vector<InternetTransfer*>& Waiting() {
    static std::vector<InternetTransfer*> waiting;
    return waiting;
}

int32_t CertificateCode(const QSslError& error) {
    switch (error.error()) {
        case QSslError::HostNameMismatch:
            return InternetErrorCode::CertificateNameInvalid;
        case QSslError::CertificateExpired:
        case QSslError::CertificateNotYetValid:
            return InternetErrorCode::CertificateDateInvalid;
        default:
            return InternetErrorCode::CertificateAuthorityInvalid;
    }
}

}  // namespace

InternetTransfer::InternetTransfer(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        Fail(InternetErrorCode::Timeout,
             QStringLiteral("The request timed out after %1 seconds").arg(requestTimeout_));
    });
    headDeadline_.setSingleShot(true);
    headDeadline_.setTimerType(Qt::PreciseTimer);  // its text names the seconds
    connect(&headDeadline_, &QTimer::timeout, this, [this] {
        Fail(InternetErrorCode::Timeout,
             QStringLiteral("The request timed out: the reply's status and headers took longer "
                            "than %1 seconds")
                 .arg(QString::number(headDeadline_.interval() / 1000.0)));
    });
}

InternetTransfer::~InternetTransfer() {
    // The reply goes with the manager; it must not report to a control half destroyed.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void InternetTransfer::SetRequestTimeout(int32_t seconds) {
    // Every request ends some time: there is no "wait for ever".
    requestTimeout_ = std::max(seconds, 1);
}

void InternetTransfer::Execute(const QString& url, const QString& operation, const QString& data,
                               const QString& requestHeaders) {
    const QString source =
        objectName().isEmpty() ? QStringLiteral("InternetTransfer") : objectName();
    if (StillExecuting())
        throw ProgramError(InetError::Executing, source,
                           QStringLiteral("Still executing last request"));
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty())
        throw ProgramError(InetError::BadUrl, source, QStringLiteral("URL is malformed"));
    if (!IsOperation(operation))
        throw ProgramError(InetError::InvalidOperation, source,
                           QStringLiteral("The request's operation is not valid"));

    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QString& line : requestHeaders.split(kCrLf)) {
        if (line.isEmpty()) continue;
        // A line break inside a line would start a header the caller never wrote.
        if (line.contains(u'\r') || line.contains(u'\n'))
            throw ProgramError(InetError::InvalidOperation, source,
                               QStringLiteral("A request header holds a line break"));
        const qsizetype colon = line.indexOf(u':');
        const QString name = line.left(colon).trimmed();
        if (colon < 0 || !IsHeaderName(name))
            throw ProgramError(InetError::InvalidOperation, source,
                               QStringLiteral("A request header is not of the form Name: value"));
        headers.append({name.toLatin1(), line.mid(colon + 1).trimmed().toUtf8()});
    }
    Start(parsed, operation.toLatin1(), data.toUtf8(), headers);
}

void InternetTransfer::Start(const QUrl& url, const QByteArray& operation, const QByteArray& body,
                             const QList<QPair<QByteArray, QByteArray>>& headers) {
    url_ = url;
    body_.clear();
    text_.clear();
    textRead_ = 0;
    bytesRead_ = 0;
    headers_.clear();
    statusLine_.clear();
    responseCode_ = 0;
    responseInfo_.clear();
    receiving_ = false;
    certificateFailure_.reset();

    if (!manager_) manager_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    reply_ = manager_->sendCustomRequest(request, operation, body);
    connect(reply_, &QNetworkReply::socketStartedConnecting, this,
            [this] { Report(icConnecting); });
    connect(reply_, &QNetworkReply::encrypted, this, [this] { Report(icConnected); });
    connect(reply_, &QNetworkReply::requestSent, this, [this] { Report(icRequestSent); });
    connect(reply_, &QNetworkReply::metaDataChanged, this,
            &InternetTransfer::reply_metaDataChanged);
    connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Never ignored: the handshake fails, and the first reason is what the user reads.
        if (!errors.isEmpty() && !certificateFailure_) certificateFailure_ = errors.first();
    });
    connect(reply_, &QNetworkReply::readyRead, this, &InternetTransfer::reply_readyRead);
    connect(reply_, &QNetworkReply::finished, this, &InternetTransfer::reply_finished);
    deadline_.start(requestTimeout_ * 1000);
    headDeadline_.start(requestTimeout_ * 1000 / 4);
}

void InternetTransfer::Cancel() {
    if (StillExecuting())
        Fail(InternetErrorCode::OperationCancelled, QStringLiteral("The request was cancelled"));
}

void InternetTransfer::reply_metaDataChanged() {
    headDeadline_.stop();
    if (RefusedHead()) return;
    if (std::exchange(receiving_, true)) return;
    Report(icReceivingResponse);
}

bool InternetTransfer::RefusedHead() {
    if (!reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
    if (HeadSize(*reply_) > MaxHeadSize) {
        Fail(InternetErrorCode::ReplyTooLarge,
             QStringLiteral("The reply's status and headers are larger than %1 bytes")
                 .arg(MaxHeadSize));
        return true;
    }
    // Every server we talk to sends some; none at all is a head the library refused.
    if (reply_->rawHeaderPairs().isEmpty()) {
        Fail(InternetErrorCode::InvalidServerResponse,
             QStringLiteral("The server's reply headers could not be read"));
        return true;
    }
    return false;
}

void InternetTransfer::reply_readyRead() {
    body_ += reply_->read(MaxReplySize + 1 - body_.size());
    if (body_.size() > MaxReplySize) {
        body_.truncate(MaxReplySize);
        Fail(InternetErrorCode::ReplyTooLarge,
             QStringLiteral("The reply is larger than %1 bytes").arg(MaxReplySize));
    }
}

void InternetTransfer::reply_finished() {
    reply_readyRead();
    if (!reply_) return;  // cut off as too large
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply_->error();
    if (!status.isValid() || IsTransportFailure(error)) {
        if (error == QNetworkReply::SslHandshakeFailedError && certificateFailure_) {
            Fail(CertificateCode(*certificateFailure_),
                 QStringLiteral("The server's certificate was refused: ") +
                     certificateFailure_->errorString());
            return;
        }
        const auto [code, text] = DescribeFailure(error);
        Fail(code, text);
        return;
    }
    // The head is taken here: it is checked here too, in whatever order the library told of
    // the head and the end.
    if (RefusedHead()) return;
    const QString reason = ShownReason(QString::fromUtf8(
        reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    responseInfo_ = (QString::number(status.toInt()) + u' ' + reason).trimmed();
    statusLine_ = QStringLiteral("HTTP/1.1 ") + responseInfo_;
    headers_ = reply_->rawHeaderPairs();
    responseCode_ = 0;
    ReleaseReply();
    Report(icResponseReceived);
    End(icResponseCompleted);
}

void InternetTransfer::Fail(int32_t code, const QString& text) {
    if (!reply_) return;
    responseCode_ = code;
    responseInfo_ = text + QStringLiteral(" (") + LoggableUrl(url_) + u')';
    ReleaseReply();
    // What failed may be the connection the manager keeps (a failed TLS session among them):
    // the next request starts on a fresh one.
    manager_->deleteLater();
    manager_ = nullptr;
    End(icError);
}

void InternetTransfer::ReleaseReply() {
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

void InternetTransfer::End(int16_t state) {
    deadline_.stop();
    headDeadline_.stop();
    text_ = QString::fromUtf8(body_);
    if (wait_) wait_->quit();
    Report(state);
}

void InternetTransfer::Report(int16_t state) {
    if (!quiet_) emit StateChanged(state);
}

QVariant InternetTransfer::GetChunk(int32_t size, DataTypeConstants dataType) {
    const qsizetype wanted = std::clamp(size, 0, kLargestChunk);
    if (dataType == icByteArray) {
        const QByteArray piece = body_.mid(bytesRead_, wanted);
        bytesRead_ += piece.size();
        return piece;
    }
    const QString piece = text_.mid(textRead_, wanted);
    textRead_ += piece.size();
    return piece;
}

QString InternetTransfer::GetHeader(const QString& name) const {
    if (!name.isEmpty()) {
        for (const auto& [header, value] : headers_) {
            if (QString::fromLatin1(header).compare(name, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(value);
        }
        return {};
    }
    if (statusLine_.isEmpty()) return {};
    QStringList lines{statusLine_};
    for (const auto& [header, value] : headers_)
        lines.append(QString::fromLatin1(header) + QStringLiteral(": ") + QString::fromUtf8(value));
    return lines.join(kCrLf);
}

void InternetTransfer::ExecuteAndWait(const QString& url, const QString& operation,
                                      const QString& data, const QString& requestHeaders,
                                      WaitInput input) {
    Execute(url, operation, data, requestHeaders);
    QEventLoop loop;
    const QScopedValueRollback<QEventLoop*> waiting(wait_, &loop);
    Waiting().push_back(this);
    const auto unlist = qScopeGuard([this] { std::erase(Waiting(), this); });
    // A quit before the loop runs would be lost: a request that has already ended is not
    // waited for.
    if (StillExecuting()) {
        loop.exec(input == WaitInput::Excluded ? QEventLoop::ExcludeUserInputEvents
                                               : QEventLoop::AllEvents);
    }
    Cancel();  // the loop was ended from outside (the program is quitting)
}

int InternetTransfer::RunningWaits() {
    return static_cast<int>(Waiting().size());
}

void InternetTransfer::CancelWaits() {
    // Innermost first, as they unwind. A cancelled request's handlers may start or end other
    // waits meanwhile: the list is copied first.
    const std::vector<InternetTransfer*> waiting = Waiting();
    std::for_each(waiting.rbegin(), waiting.rend(),
                  [](InternetTransfer* control) { control->Cancel(); });
}

QString InternetTransfer::FetchURL(const QString& url) {
    const QString source =
        objectName().isEmpty() ? QStringLiteral("InternetTransfer") : objectName();
    {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        ExecuteAndWait(url, QStringLiteral("GET"), QString(), QString(), WaitInput::Excluded);
    }
    if (responseCode_ == InternetErrorCode::Timeout)
        throw ProgramError(InetError::Timeout, source, QStringLiteral("Request timed out"));
    if (responseCode_ != 0) throw ProgramError(InetError::RequestFailed, source, responseInfo_);
    textRead_ = text_.size();
    bytesRead_ = body_.size();
    return text_;
}

QString InternetTransfer::LoggableUrl(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

}  // namespace platform
