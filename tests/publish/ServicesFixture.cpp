/*
 * Plays the user at the login dialogs and turns recorded requests into text for the service tests.
 * A timer looks for an open login dialog every 5 ms, notes what it shows and answers it through
 * the dialog's own button handlers; this works while a test is blocked in a post because a modal
 * dialog runs an event loop.
 */
#include "ServicesFixture.h"

#include "app/frmLogin.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

ScriptedLogins::ScriptedLogins() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenPrompt(); });
    timer_.start();
}

ScriptedLogins::~ScriptedLogins() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " login answers left unused";
}

ScriptedLogins& ScriptedLogins::Confirm(const QString& username, const QString& password) {
    answers_.push_back({true, username, password});
    return *this;
}

ScriptedLogins& ScriptedLogins::Cancel() {
    answers_.push_back({false, {}, {}});
    return *this;
}

void ScriptedLogins::AnswerOpenPrompt() {
    auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
    if (!login || !login->isVisible()) return;
    shown.push_back(
        {login->windowTitle(), login->Username(), login->Password(), login->parentWidget()});
    // The dialog is cancelled as well, because a failure alone would leave the test blocked in it.
    if (answers_.empty()) {
        ADD_FAILURE() << "a login prompt nobody answers: " << login->windowTitle().toStdString();
        login->cmdCancel_Click();
        return;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (!answer.ok) {
        login->cmdCancel_Click();
        return;
    }
    login->txtUserName->setText(answer.username);
    login->txtPassword->setText(answer.password);
    login->cmdOK_Click();
}

std::string Described(const RecordedRequest& request) {
    // What the network library adds to every request on its own.
    static const QSet<QByteArray> own = {
        "host", "connection", "accept-encoding", "accept-language", "user-agent", "content-length"};
    QByteArray text = request.Method + ' ' + request.Target + '\n';
    // Header names have no fixed case, so they are compared in lower case but written as they
    // came.
    for (const auto& [name, value] : request.Headers) {
        if (!own.contains(name.toLower())) text += name + ": " + value + '\n';
    }
    text += '\n' + request.Body;
    return text.toStdString();
}

ServicesTest::ServicesTest() {
    // A test can then check that a post which sends nothing leaves this timer running.
    host_.timer.start();
}

std::vector<std::string> ServicesTest::Requests() const {
    std::vector<std::string> described;
    // The order is by server, plain before TLS, not by time of arrival across both.
    for (const TestHttpServer* server : {&plain_, &tls_}) {
        for (const RecordedRequest& request : server->Requests())
            described.push_back(Described(request));
    }
    return described;
}
