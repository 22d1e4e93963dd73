#pragma once

#include "PublishFixture.h"

#include "publish/HttpChannel.h"
#include "publish/OnlineServiceClients.h"
#include "publish/PostRoad.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QString>
#include <QTimer>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

class QWidget;

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Answers the login prompts in place of the user while it lives: every prompt is recorded as
// it was shown and answered from a queue, with a new account and OK, or with Cancel. A prompt
// without an answer, and answers left at the end, fail the running test.
class ScriptedLogins {
public:
    ScriptedLogins();
    ~ScriptedLogins();
    ScriptedLogins(const ScriptedLogins&) = delete;
    ScriptedLogins& operator=(const ScriptedLogins&) = delete;

    ScriptedLogins& Confirm(const QString& username, const QString& password);
    ScriptedLogins& Cancel();

    struct Shown {
        QString caption;
        QString username;
        QString password;
        QWidget* owner;
    };
    std::vector<Shown> shown;

private:
    struct Answer {
        bool ok;
        QString username;
        QString password;
    };
    void AnswerOpenPrompt();

    QTimer timer_;
    std::deque<Answer> answers_;
};

// A request as a service wrote it: its method, target, the header lines it set (the network
// library's own left out) and its body.
std::string Described(const RecordedRequest& request);

// The services against real servers on 127.0.0.1: Pachube at the plain server's address as
// the user would type it, every other service at the TLS server through the host table.
class ServicesTest : public PublishTest {
protected:
    ServicesTest();

    // The requests that reached both servers, described.
    std::vector<std::string> Requests() const;
    size_t RequestCount() const { return plain_.Requests().size() + tls_.Requests().size(); }
    QString Errors() const { return host_.errors.join(u'\n'); }

    TestHttpServer plain_;
    TestHttpServer tls_{TestHttpServer::Security::Tls};
    ScopedServiceHosts hosts_{tls_};
    HttpChannel google_{host_, "inetGoogleLogger", "Google: "};
    HttpChannel pachube_{host_, "inetPachubeLogger", "Pachube: "};
    HttpChannel twitter_{host_, "inetTwitterLogger", "Twitter: "};
    PostRoad road_{host_};
    OnlineServiceClients services_{host_, road_, google_, pachube_, twitter_};
    const double when_ = At(2024, 3, 5, 10, 15, 0);
};
