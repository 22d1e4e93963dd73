// The calendar-event form: its boxes, its entry, and its road to the calendar against a real
// TLS server on 127.0.0.1.

#include "ServicesFixture.h"

#include "platform/Clock.h"
#include "publish/frmAddGoogleCalendarEvent.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QXmlStreamReader>

#include <gmock/gmock.h>

#include <stdexcept>

using namespace platform;
using testing::ElementsAre;

namespace {

// The form's controls, found by name.
QLineEdit& Box(const frmAddGoogleCalendarEvent& form, const char* name) {
    return Child<QLineEdit>(form, name);
}
QPushButton& Button(const frmAddGoogleCalendarEvent& form, const char* name) {
    return Child<QPushButton>(form, name);
}

// The Auth line is the one that matters later: its value returns in the header of the entry's post
// as GoogleLogin auth=T0K.
const QByteArray kLoginReply = "SID=s1d\nLSID=ls1d\nAuth=T0K\n";

class CalendarFormTest : public ServicesTest {
protected:
    // Fills the boxes with an event that passes every check, so that a test needs to change only
    // the box it is about. The end time has no seconds, which covers the shorter form of a time as
    // well.
    CalendarFormTest() : form_(new frmAddGoogleCalendarEvent) {
        Box(*form_, "txtEmailAddress").setText("bob@example.com");
        Box(*form_, "txtPassword").setText("pa&ss");
        Box(*form_, "txtYourName").setText("Bob");
        Box(*form_, "txtEventName").setText("Check the heater");
        Box(*form_, "txtLocation").setText("Cellar");
        Box(*form_, "txtDescription").setText("Before winter");
        Box(*form_, "txtDate").setText("3/6/2024");
        Box(*form_, "txtTimeFrom").setText("1:05:00 PM");
        Box(*form_, "txtTimeTo").setText("2:30 PM");
    }
    // The pointer turns null when the form has deleted itself, so after the cancel tests this
    // deletes nothing.
    ~CalendarFormTest() override { delete form_; }

    // What the boxes said, as "title: text".
    std::vector<std::string> Boxes() const {
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : boxes_.Shown())
            shown.push_back((box.title + ": " + box.text).toStdString());
        return shown;
    }
    // The expected post of the entry. Its body comes from the form's own builder and from the
    // boxes as they are now, so this checks that the entry was sent unchanged, while its content
    // is checked in the entry test. The default header line belongs to the first post; the second
    // is expected without it.
    std::string Event(const std::string& extraHeader = "\nX-If-No-Redirect: True") const {
        return "POST /calendar/feeds/default/private/full\n"
               "Authorization: GoogleLogin auth=T0K\n"
               "Content-Type: application/atom+xml" +
               extraHeader + "\n\n" + form_->BuildEventEntry().toStdString();
    }
    // The answers are queued before the click because the click returns only when the whole
    // exchange is over and its boxes have been answered. Pass the number of boxes the run will
    // show.
    void Add(int boxes = 1) {
        for (int i = 0; i < boxes; ++i) boxes_.Answer(vbOK);
        Button(*form_, "cmdAdd").click();
    }

    // The form encoding turns @ into %40, and the & of the password into %26, which would
    // otherwise start a new field.
    const std::string login_ =
        "POST /accounts/ClientLogin\nContent-Type: application/x-www-form-urlencoded\n\n"
        "Email=bob%40example.com&Passwd=pa%26ss&source=marrowgate-example-1&service=cl";
    ScriptedMessageBoxes boxes_;
    QPointer<frmAddGoogleCalendarEvent> form_;
};

}  // namespace

TEST_F(CalendarFormTest, LoadFillsTodayNowAndAnHourLaterEachInItsForm) {
    EXPECT_EQ(form_->windowTitle(), "Add Google Calendar Event");
    EXPECT_EQ(Box(*form_, "txtPassword").echoMode(), QLineEdit::Password);
    EXPECT_EQ(Button(*form_, "cmdAdd").text(), "Add");
    EXPECT_EQ(Button(*form_, "cmdCancel").text(), "Cancel");
    struct Case {
        double now;
        const char* date;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {At(2024, 3, 5, 10, 14, 59), "3/5/2024", "10:14:59 AM", "11:14:59 AM"},
        // From 23:00 on the end time passes midnight and is still a time alone.
        {At(2024, 12, 31, 23, 30, 0), "12/31/2024", "11:30:00 PM", "12:30:00 AM"},
    };
    for (const Case& c : cases) {
        // The clock is set first because loading the form reads it. In the second case 11:30 PM
        // plus an hour gives 12:30 AM, while the date box keeps the day of the start, 12/31/2024.
        clock_.Set(c.now, 0);
        form_->Form_Load();
        EXPECT_EQ(Box(*form_, "txtDate").text(), c.date);
        EXPECT_EQ(Box(*form_, "txtTimeFrom").text(), c.from);
        EXPECT_EQ(Box(*form_, "txtTimeTo").text(), c.to);
        // What the form filled in, it reads back.
        EXPECT_NO_THROW(form_->BuildEventEntry());
    }
}

TEST_F(CalendarFormTest, EntryHoldsEveryFieldEscapedAndTimesIn24Hours) {
    // The whole text is compared, line ends included: 3/6/2024 with 1:05:00 PM becomes
    // 2024-03-06T13:05:00, and the missing seconds of 2:30 PM become 00. No line end follows the
    // last tag.
    EXPECT_EQ(form_->BuildEventEntry(),
              "<entry xmlns='http://www.w3.org/2005/Atom'\r\n"
              "xmlns:gd='http://schemas.google.com/g/2005'>\r\n"
              " <category scheme='http://schemas.google.com/g/2005#kind'\r\n"
              "term='http://schemas.google.com/g/2005#event'></category>\r\n"
              " <title type='text'>Check the heater</title>\r\n"
              "<content type='text'>Before winter</content>\r\n"
              "<author>\r\n<name>Bob</name>\r\n<email>bob@example.com</email>\r\n</author>\r\n"
              "<gd:transparency\r\nvalue='http://schemas.google.com/g/2005#event.opaque'>\r\n"
              "</gd:transparency>\r\n"
              "<gd:eventStatus\r\nvalue='http://schemas.google.com/g/2005#event.confirmed'>\r\n"
              "</gd:eventStatus>\r\n"
              "<gd:where valueString='Cellar'></gd:where>\r\n"
              "<gd:when startTime='2024-03-06T13:05:00'\r\n"
              "endTime='2024-03-06T14:30:00'></gd:when>\r\n"
              "</entry>");

    // Markup in every text box reads back as the text typed.
    const QString hostile = "A&B <x> 'q' \"d\"";
    // Both kinds of quote are in the text because the location goes into an attribute in single
    // quotes, where a bare apostrophe would end the value early.
    for (QLineEdit* box :
         {&Box(*form_, "txtEventName"), &Box(*form_, "txtDescription"), &Box(*form_, "txtYourName"),
          &Box(*form_, "txtEmailAddress"), &Box(*form_, "txtLocation")})
        box->setText(hostile);
    QXmlStreamReader reader(form_->BuildEventEntry());
    QStringList texts;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        // This is the name without its prefix, so gd:where is found as where.
        const QString name = reader.name().toString();
        if (name == u"where") texts << reader.attributes().value("valueString").toString();
        if (name == u"title" || name == u"content" || name == u"name" || name == u"email")
            texts << reader.readElementText();
    }
    // Checked before the texts, so that an entry which is not well-formed is told apart from one
    // that reads back differently.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(texts, QStringList(5, hostile));

    // Read in the user's locale.
    const ScopedLocale german("de_DE");
    // The other boxes still hold the markup, so only the times are compared. The day comes first
    // in this locale, 06.03. being 6 March, yet the entry keeps the same form as before.
    Box(*form_, "txtDate").setText("06.03.2024");
    Box(*form_, "txtTimeFrom").setText("13:05:00");
    Box(*form_, "txtTimeTo").setText("14:30");
    EXPECT_THAT(
        form_->BuildEventEntry().toStdString(),
        testing::HasSubstr("startTime='2024-03-06T13:05:00'\r\nendTime='2024-03-06T14:30:00'"));
}

TEST_F(CalendarFormTest, BoxesWithoutADateOrTimeAreSaidSoAndNothingIsSent) {
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* said;
    };
    // Each case spoils a single box: a month and day out of range, nothing at all, a time where a
    // date belongs, a word, and an hour past the end of the day.
    const Case cases[] = {
        {&Box(*form_, "txtDate"), "13/45/2024", "Error: The date is not valid"},
        {&Box(*form_, "txtDate"), "", "Error: The date is not valid"},
        {&Box(*form_, "txtDate"), "10:00:00 AM", "Error: The date is not valid"},
        {&Box(*form_, "txtTimeFrom"), "soon", "Error: The start time is not valid"},
        {&Box(*form_, "txtTimeTo"), "25:00", "Error: The end time is not valid"},
    };
    for (const Case& c : cases) {
        const QString before = c.box->text();
        c.box->setText(c.text);
        Add();
        EXPECT_EQ(Boxes().back(), c.said);
        EXPECT_EQ(boxes_.Shown().back().icon, vbCritical);
        // The good text is put back so that the next case fails on its own box and not on this
        // one.
        c.box->setText(before);
    }
    // Not even a login was sent, so the boxes are read before the first request.
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(CalendarFormTest, EventTakenAtTheFirstPostIsNotPostedAgain) {
    // Replies are used up in the order they are queued: the first answers the login, the second
    // the post of the entry.
    tls_.Reply(ScriptedReply().WithBody(kLoginReply))
        .Reply(ScriptedReply().WithStatus(201, "Created").WithBody("<entry/>"));
    Add();
    EXPECT_THAT(Requests(), ElementsAre(login_, Event()));
    EXPECT_THAT(Boxes(), ElementsAre("Success: Event added"));
    EXPECT_EQ(boxes_.Shown()[0].icon, 0);
}

TEST_F(CalendarFormTest, RedirectIsFollowedOnlyToTheCalendarHostOverHttps) {
    // The host table sends the calendar to this server, so an address on it counts as the
    // calendar's own. The blank put before it in the header below must not keep it from being
    // followed.
    const QByteArray redirect =
        tls_.Url("/calendar/feeds/default/private/full?gsessionid=s3").toUtf8();
    tls_.Reply(ScriptedReply().WithBody(kLoginReply))
        .Reply(ScriptedReply()
                   .WithStatus(302, "Redirect")
                   .WithHeader("X-Redirect-Location", " " + redirect))
        .Reply(ScriptedReply().WithStatus(201, "Created"));
    Add();
    std::string again = Event("");
    // Only the first line differs from a plain second post: the method stays POST and the target
    // gains the session id.
    again.replace(0, again.find('\n'), "POST /calendar/feeds/default/private/full?gsessionid=s3");
    EXPECT_THAT(Requests(), ElementsAre(login_, Event(), again));
    EXPECT_THAT(Boxes(), ElementsAre("Success: Event added"));

    // Elsewhere, the token is not sent.
    for (const QByteArray& elsewhere :
         {plain_.Url("/calendar/feeds/default/private/full").toUtf8(),
          QByteArray("https://calendar.example/calendar/feeds/default/private/full")}) {
        // Each round queues just a login and a redirect. One address is on the plain server, the
        // other is HTTPS but on another host.
        tls_.Reply(ScriptedReply().WithBody(kLoginReply))
            .Reply(ScriptedReply()
                       .WithStatus(302, "Redirect")
                       .WithHeader("X-Redirect-Location", elsewhere));
        Add();
        EXPECT_THAT(Boxes().back(),
                    testing::StartsWith("Failed: Event not added. Please check your "
                                        "input and try again.\r\nHTTP/1.1 302 Redirect"));
    }
    // Three requests for the redirect that was followed, then a login and one post for each of the
    // two that were not.
    EXPECT_EQ(tls_.Requests().size(), 3u + 4u);
    EXPECT_EQ(plain_.Requests().size(), 0u);
}

TEST_F(CalendarFormTest, RefusalsFailuresAndTransportErrors) {
    // Without a redirect the entry goes to the feed once more.
    tls_.Reply(ScriptedReply().WithBody(kLoginReply))
        .Reply(ScriptedReply().WithStatus(400, "Bad Request"))
        .Reply(ScriptedReply().WithStatus(400, "Bad Request").WithHeader("X-Reason", "no title"));
    Add();
    // The login, the first post and its repeat.
    EXPECT_EQ(tls_.Requests().size(), 3u);
    EXPECT_EQ(Described(tls_.Requests()[2]), Event(""));
    // The box quotes the status line and headers of the last reply: X-Reason was sent with the
    // second refusal alone.
    EXPECT_EQ(Boxes().back(),
              "Failed: Event not added. Please check your input and try again.\r\n"
              "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n"
              "X-Reason: no title");
    EXPECT_EQ(boxes_.Shown().back().icon, vbCritical);

    tls_.Reply(ScriptedReply().WithStatus(403, "Forbidden").WithBody("Error=BadAuthentication\n"));
    Add();
    EXPECT_EQ(Boxes().back(),
              "Error: Google refused authorization. Please check your email "
              "address and password and try again.");
    // A refused login ends the run, so the count grows by one, from 3 to 4.
    EXPECT_EQ(tls_.Requests().size(), 4u);

    // A login reply without a token.
    tls_.Reply(ScriptedReply().WithBody("Error=Unknown\n"));
    Add();
    EXPECT_THAT(Boxes().back(), testing::StartsWith("Failed: Event not added."));
    // Without a token no entry is posted, so again just the login is added.
    EXPECT_EQ(tls_.Requests().size(), 5u);

    // A transport error shows its box once, and nothing follows it.
    const size_t shown = boxes_.Shown().size();
    // Only the address for logins changes, so the very first request of the run cannot connect.
    ServiceHostTable refused = ServiceHosts::Current();
    refused.GoogleAccounts = TestHttpServer::RefusedUrl();
    ServiceHosts::Replace(refused);
    Add();
    EXPECT_EQ(boxes_.Shown().size(), shown + 1);
    EXPECT_EQ(Boxes().back(),
              "Error: An error occured. Check both your and the server's internet "
              "connection is working.");
    EXPECT_EQ(RequestCount(), 5u);
}

TEST_F(CalendarFormTest, CancelUnloadsTheForm) {
    form_->show();
    Button(*form_, "cmdCancel").click();
    // The form is deleted through a posted event, and no event loop runs here to deliver it, so it
    // is delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}

TEST_F(CalendarFormTest, CancelDuringAWaitEndsTheRequestAndThenTheForm) {
    form_->show();
    tls_.Reply(ScriptedReply().Silent());
    // The timer fires inside the wait that the click below starts, because that wait keeps
    // handling events.
    QTimer::singleShot(100, form_, [this] {
        Button(*form_, "cmdAdd").click();  // a second Add while the first waits does nothing
        Button(*form_, "cmdCancel").click();
    });
    Button(*form_, "cmdAdd").click();
    EXPECT_FALSE(form_.isNull());  // still there while its own code runs
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
    EXPECT_TRUE(boxes_.Shown().empty());
    // The one request is the login of the first Add; neither the second click nor the cancel led
    // to another.
    EXPECT_EQ(RequestCount(), 1u);
}

TEST_F(CalendarFormTest, AWaitEndedByAStopIsAFailureAndNothingFollowsIt) {
    tls_.Reply(ScriptedReply().Silent());
    // Unlike a cancel by the form's own button, a stop from outside is reported, so one box needs
    // an answer.
    boxes_.Answer(vbOK);
    QTimer::singleShot(100, form_, [] { InternetTransfer::CancelWaits(); });
    form_->AddCalendarEvent();
    EXPECT_THAT(Boxes(), ElementsAre("Error: An error occured. Check both your and the server's "
                                     "internet connection is working."));
    EXPECT_EQ(RequestCount(), 1u);
    EXPECT_EQ(InternetTransfer::RunningWaits(), 0);
}

TEST_F(CalendarFormTest, AFailureThatEscapesLeavesTheFormReadyForTheNextAdd) {
    Box(*form_, "txtDate").setText("13/45/2024");
    // The exception is thrown while the box is being answered. The method is called directly
    // because Qt does not support exceptions that pass through its signal handling, as a click
    // would make them do.
    boxes_.Answer(vbOK, [] { throw std::runtime_error("the box failed"); });
    EXPECT_THROW(form_->AddCalendarEvent(), std::runtime_error);

    Box(*form_, "txtDate").setText("3/6/2024");
    tls_.Reply(ScriptedReply().WithBody(kLoginReply))
        .Reply(ScriptedReply().WithStatus(201, "Created"));
    // The form ignores an Add while it takes itself to be busy. Had the exception left it in that
    // state, this click would send nothing.
    Add();
    EXPECT_THAT(Requests(), ElementsAre(login_, Event()));
    EXPECT_EQ(Boxes().back(), "Success: Event added");
}
