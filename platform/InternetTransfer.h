#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <optional>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// The states that StateChanged reports, with the classic control's numbers.
enum StateConstants : int16_t {
    icNone = 0,
    icResolvingHost = 1,
    icHostResolved = 2,
    icConnecting = 3,
    icConnected = 4,
    icRequesting = 5,
    icRequestSent = 6,
    icReceivingResponse = 7,
    icResponseReceived = 8,
    icDisconnecting = 9,
    icDisconnected = 10,
    icError = 11,
    icResponseCompleted = 12,
};

enum DataTypeConstants : int16_t {
    icString = 0,
    icByteArray = 1,
};

// The errors the control raises (ProgramError numbers, the classic texts).
namespace InetError {
inline constexpr int BadUrl = 35752;
inline constexpr int Timeout = 35761;
inline constexpr int Executing = 35764;
inline constexpr int InvalidOperation = 35763;
inline constexpr int RequestFailed = 35756;
}  // namespace InetError

// The codes ResponseCode holds after a transport failure (the platform's internet error codes).
namespace InternetErrorCode {
inline constexpr int32_t Timeout = 12002;
inline constexpr int32_t NameNotResolved = 12007;
inline constexpr int32_t OperationCancelled = 12017;
inline constexpr int32_t CannotConnect = 12029;
inline constexpr int32_t ConnectionAborted = 12030;
inline constexpr int32_t ConnectionReset = 12031;
inline constexpr int32_t CertificateDateInvalid = 12037;
inline constexpr int32_t CertificateNameInvalid = 12038;
inline constexpr int32_t CertificateAuthorityInvalid = 12045;
inline constexpr int32_t InvalidServerResponse = 12152;
inline constexpr int32_t SecureChannelError = 12157;
inline constexpr int32_t ReplyTooLarge = 12164;
}  // namespace InternetErrorCode

// How a wait for a reply treats the user's input meanwhile.
enum class WaitInput {
    Handled,   // the user's commands run inside the wait
    Excluded,  // the user's input waits until the wait is over, as if the call blocked
};

// The classic internet transfer control for HTTP and HTTPS, over QNetworkAccessManager.
//
// Execute starts one request and returns at once; StateChanged reports its progress (the
// states the network library lets us observe: connecting, connected for TLS, request sent,
// receiving, response received) and its end: icResponseCompleted for every reply that carries
// an HTTP status, 4xx and 5xx included, icError for a transport failure. After the end the body
// is read with GetChunk, the headers with GetHeader.
//
// What the control guards, whatever its caller asks:
// - certificates are verified against the system's trusted authorities (and those of the
//   default TLS configuration); a failed verification is a transport failure;
// - redirects are delivered as replies and never followed: a request's headers (its
//   Authorization among them) go to the address the caller named and nowhere else;
// - a whole request, from Execute to the last byte, has RequestTimeout seconds; after them it
//   ends as a transport failure;
// - a reply body larger than MaxReplySize ends the request as a transport failure, and so does
//   a head (the status line and the headers) larger than MaxHeadSize, or one whose headers the
//   network library could not take (it then drops them all: too many, too large or malformed);
// - the network library takes a head in whole before it shows any of it, holding all of it in
//   memory: a head that is not complete a quarter of RequestTimeout after Execute ends the
//   request as a time-out, so that a server sending one without end cannot fill the memory;
// - the reason of a status is the server's text: texts keep its first line and at most
//   MaxReasonLength characters of it;
// - request headers are checked before anything is sent: a line break inside a header line,
//   or a line that is no "Name: value", refuses the request;
// - its texts (ResponseInfo, the descriptions of its errors) name a request's address only
//   as LoggableUrl gives it, never with the user name, password or query.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MaxReplySize = 1024 * 1024;
    static constexpr qsizetype MaxHeadSize = 64 * 1024;
    static constexpr qsizetype MaxReasonLength = 128;

    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    // Seconds a whole request may take: 60 unless set, and never less than 1.
    int32_t RequestTimeout() const { return requestTimeout_; }
    void SetRequestTimeout(int32_t seconds);

    // True from Execute until the request has ended.
    bool StillExecuting() const { return reply_ != nullptr; }

    // Starts Operation ("GET", "POST", "PUT", ...) on an http or https URL, with Data as the
    // body (UTF-8) and RequestHeaders as header lines separated by CR LF. Raises BadUrl for an
    // address that is not http or https, Executing while a request runs, InvalidOperation for
    // an empty operation or a header that is refused.
    void Execute(const QString& url, const QString& operation, const QString& data = QString(),
                 const QString& requestHeaders = QString());

    // Ends the running request as a failure (StateChanged reports icError); nothing when none.
    void Cancel();

    // Starts the request as Execute does and returns once it has ended, waiting in a nested
    // event loop that treats the user's input as Input says. A wait ended from outside (the
    // application quits) cancels its request: on return the request has always ended.
    void ExecuteAndWait(const QString& url, const QString& operation, const QString& data,
                        const QString& requestHeaders, WaitInput input);

    // The waits of every control that are running now, the nested ones included.
    static int RunningWaits();
    // Cancels the request of every running wait, so that each wait returns: the program is
    // ending and waits for no server.
    static void CancelWaits();

    // The next piece of the last reply's body, at most Size (and never more than 1024)
    // characters (icString) or bytes (icByteArray); empty once the body has been read.
    QVariant GetChunk(int32_t size, DataTypeConstants dataType = icString);

    // Every response header line of the last reply, the status line first, separated by CR LF;
    // with a name, that header's value (empty when the reply has none).
    QString GetHeader(const QString& name = QString()) const;

    // 0 after a reply with an HTTP status; the internet error code after a transport failure.
    int32_t ResponseCode() const { return responseCode_; }
    // The status and its reason after a reply ("404 Not Found"), the failure's text after a
    // transport failure.
    QString ResponseInfo() const { return responseInfo_; }

    // Fetches the document at URL with GET and returns its body as text, waiting for it
    // without raising StateChanged. Any reply with a status answers its body; a transport
    // failure raises RequestFailed, the time limit Timeout. User input waits meanwhile.
    QString FetchURL(const QString& url);

    // The address as texts may show it: scheme, host, port and path, without the user name,
    // password, query and fragment.
    static QString LoggableUrl(const QUrl& url);

signals:
    void StateChanged(int16_t state);

private:
    void Start(const QUrl& url, const QByteArray& operation, const QByteArray& body,
               const QList<QPair<QByteArray, QByteArray>>& headers);
    void reply_metaDataChanged();
    // Ends the request when the reply's head breaks a limit; true when it did.
    bool RefusedHead();
    void reply_readyRead();
    void reply_finished();
    void Fail(int32_t code, const QString& text);
    void End(int16_t state);
    void Report(int16_t state);
    void ReleaseReply();

    QNetworkAccessManager* manager_ = nullptr;  // a child, replaced after a failure
    QNetworkReply* reply_ = nullptr;
    QEventLoop* wait_ = nullptr;  // the running wait for the request's end
    QUrl url_;
    QTimer deadline_;
    QTimer headDeadline_;
    int32_t requestTimeout_ = 60;
    bool quiet_ = false;  // FetchURL's request raises no events
    bool receiving_ = false;
    QByteArray body_;
    QString text_;  // the body as text, decoded once the reply has ended
    qsizetype textRead_ = 0;
    qsizetype bytesRead_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QString statusLine_;
    std::optional<QSslError> certificateFailure_;
    int32_t responseCode_ = 0;
    QString responseInfo_;
};

}  // namespace platform
