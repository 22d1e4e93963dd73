/*
 * Shows a form for one calendar event and posts it in up to three requests: a login that yields a
 * token, the entry, and the entry again when the first post was not answered with "201 Created".
 * PostEvent reads top to bottom because Request blocks until the transfer ends; meanwhile
 * Inet1_StateChanged fills reply_ and failed_, which PostEvent and Request read afterwards. Input
 * is still handled during those waits, so Add and Cancel can arrive in the middle of a run. The
 * flags adding_ and closing_ keep a second run out and put off the closing of the form until the
 * run has unwound.
 */
#include "frmAddGoogleCalendarEvent.h"

#include "platform/Clock.h"
#include "platform/LineBreak.h"
#include "platform/MessageBox.h"
#include "platform/OleDate.h"
#include "platform/ProgramError.h"
#include "publish/ClientLogin.h"
#include "publish/RequestText.h"
#include "support/RegionalSettings.h"
#include "support/ServiceHosts.h"
#include "support/StoredText.h"
#include "support/modDate.h"
#include "support/modFormatting.h"
#include "support/modMsgBox.h"
#include "support/modString.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>

using platform::vbCritical;
using platform::vbOKOnly;

namespace {

using platform::kCrLf;
const QString kAtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
// Besides naming the gd prefix, this is the stem of the category, transparency and status values
// in the entry, so a change here alters those too.
const QString kGdNamespace = QStringLiteral("http://schemas.google.com/g/2005");
// The reply's headers a failure box shows at most, in characters.
constexpr qsizetype kShownHeaders = 4096;

// Never returns, which is what lets BuildEventEntry dereference its optionals right after the
// check. PostEvent catches the error and shows the description.
[[noreturn]] void Unreadable(const QString& description) {
    throw ProgramError(ErrorNumber::TypeMismatch, QStringLiteral("frmAddGoogleCalendarEvent"),
                       description);
}

// The date a box holds in the locale's (or the stored) form; a date and time counts by its date.
std::optional<double> DateOf(const QLineEdit* box) {
    bool ok = false;
    const double date = StoredText::ParseDate(box->text(), &ok);
    // A day part of 0 is what a time alone has in this date form (14:30 is about 0.604), so a box
    // that holds just a time counts as holding no date.
    if (!ok || platform::DateOnly(date) == 0) return std::nullopt;
    return platform::DateOnly(date);
}

// The time of day a box holds in the locale's long or short form (or the stored form); a
// date and time counts by its time.
std::optional<QTime> TimeOf(const QLineEdit* box) {
    const QString text = box->text().trimmed();
    const QLocale locale = RegionalSettings::Locale();
    // The long form is tried first and the short one next: where the long form has seconds,
    // "14:30" fails the first and is read by the second.
    for (const QString& format :
         {RegionalSettings::LongTimeFormat(), RegionalSettings::ShortTimeFormat()}) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid()) return time;
    }
    // Reached by text that is more than a time, or in the stored form. A date without a time has
    // no fraction and so gives midnight.
    bool ok = false;
    const double date = StoredText::ParseDate(text, &ok);
    if (!ok) return std::nullopt;
    const platform::DateParts parts = platform::SplitDate(date);
    return QTime(parts.hour, parts.minute, parts.second);
}

// The form owns both widgets, so nobody deletes them, and the rows appear in the order of the
// calls.
QLineEdit* Box(QWidget* form, QFormLayout* fields, const char* name, const char* caption) {
    auto* box = new QLineEdit(form);
    box->setObjectName(QLatin1String(name));
    auto* label = new QLabel(QString::fromLatin1(caption), form);
    label->setBuddy(box);
    fields->addRow(label, box);
    return box;
}

}  // namespace

frmAddGoogleCalendarEvent::frmAddGoogleCalendarEvent(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddGoogleCalendarEvent"));
    setWindowTitle(QStringLiteral("Add Google Calendar Event"));
    // An accepted close deletes the form, so it has to be created with new, and no member may be
    // touched after a close that went through.
    setAttribute(Qt::WA_DeleteOnClose);

    // Made without a parent; the addLayout call further down hands it to the form's main layout.
    auto* fields = new QFormLayout;
    txtEmailAddress = Box(this, fields, "txtEmailAddress", "Email Address:");
    txtPassword = Box(this, fields, "txtPassword", "Password:");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtYourName = Box(this, fields, "txtYourName", "Name:");
    txtEventName = Box(this, fields, "txtEventName", "Event Name:");
    txtLocation = Box(this, fields, "txtLocation", "Location (optional):");
    txtDescription = Box(this, fields, "txtDescription", "Description (optional):");
    txtDate = Box(this, fields, "txtDate", "Date:");
    txtTimeFrom = Box(this, fields, "txtTimeFrom", "Start Time:");
    txtTimeTo = Box(this, fields, "txtTimeTo", "End Time:");

    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdAdd, &QPushButton::clicked, this, &frmAddGoogleCalendarEvent::AddCalendarEvent);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddGoogleCalendarEvent::CloseForm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Inet1 is a member and a child at once. Members are destroyed before the QObject base, so it
    // has left the child list by the time the base deletes the remaining children.
    Inet1.setParent(this);
    Inet1.setObjectName(QStringLiteral("Inet1"));
    connect(&Inet1, &platform::InternetTransfer::StateChanged, this,
            &frmAddGoogleCalendarEvent::Inet1_StateChanged);
    // Has to come after the boxes are made, since it writes into them.
    Form_Load();
}

void frmAddGoogleCalendarEvent::Form_Load() {
    // The clock is read once, so the date and both times come from the same moment even around
    // midnight.
    const double now = platform::Now();
    const double later = modDate::DateAddEx(QStringLiteral("h"), 1, now);
    txtDate->setText(
        modFormatting::FormatDateTimeText(platform::DateOnly(now), modFormatting::ShortDate));
    txtTimeFrom->setText(modFormatting::FormatDateTimeText(now, modFormatting::LongTime));
    txtTimeTo->setText(modFormatting::FormatDateTimeText(later, modFormatting::LongTime));
}

void frmAddGoogleCalendarEvent::AddCalendarEvent() {
    // A second click on Add can arrive while PostEvent waits, and would otherwise overwrite
    // entry_, reply_ and token_ under the first run.
    if (adding_) return;
    {
        // The inner block ends before closing_ is looked at: were adding_ still true there,
        // closeEvent would refuse the close once more. The rollback also resets the flag when an
        // exception passes through.
        const QScopedValueRollback<bool> adding(adding_, true);
        PostEvent();
    }
    // The form could not go while its waits ran (they run inside it).
    if (closing_) close();
}

void frmAddGoogleCalendarEvent::PostEvent() {
    const auto failedBox = [this](const QString& text) {
        modMsgBox::ShowMessage(secrets_.Mask(text), vbOKOnly | vbCritical, QStringLiteral("Error"));
    };
    try {
        // Built once and kept, because the same text may be posted twice.
        entry_ = BuildEventEntry();
        secrets_.Remember(txtPassword->text());
        const QString login =
            ClientLogin::Body(txtEmailAddress->text(), txtPassword->text(),
                              QStringLiteral("marrowgate-example-1"), QStringLiteral("cl"));
        // False needs no message here: either the state handler has shown its box, or the user is
        // closing the form.
        if (!Request(ClientLogin::Url(), login, QString::fromUtf16(ClientLogin::kHeaders))) return;
        // Looked for before the token, since a refusal carries none and would otherwise end in the
        // general failure box.
        if (reply_.contains(QStringLiteral("BadAuthentication"))) {
            failedBox(
                QStringLiteral("Google refused authorization. Please check your email "
                               "address and password and try again."));
            return;
        }
        token_ = ClientLogin::Token(reply_);
        // An empty token may be passed as well; the mask ignores values below its shortest length.
        secrets_.Remember(token_);
        if (token_.isEmpty()) {
            ShowFailed(Inet1.GetHeader());
            return;
        }
        // Ends without a line break, so that it can be sent as it is or with a further header
        // joined by CR LF, as the first post does.
        const QString authorization = QStringLiteral("Authorization: GoogleLogin auth=") + token_ +
                                      kCrLf + QStringLiteral("Content-Type:application/atom+xml");
        const QString host = ServiceHosts::Current().GoogleCalendar;
        QString address = host + QStringLiteral("/calendar/feeds/default/private/full");
        if (!Request(address, entry_,
                     authorization + kCrLf + QStringLiteral("X-If-No-Redirect:True")))
            return;
        // Taken at once: the event exists, and a second post would add it twice.
        if (!Inet1.GetHeader().contains(QStringLiteral("201 Created"))) {
            // Without a redirect header the address stays as it was, and the entry is posted to it
            // again, this time without X-If-No-Redirect.
            const QString redirect =
                Inet1.GetHeader(QStringLiteral("X-Redirect-Location")).trimmed();
            if (!redirect.isEmpty()) {
                // The token goes nowhere but to the calendar host, over https.
                if (!RequestText::IsServiceAddress(redirect, host)) {
                    ShowFailed(Inet1.GetHeader());
                    return;
                }
                address = redirect;
            }
            if (!Request(address, entry_, authorization)) return;
        }
        // These belong to the latest reply: the first post's if that one was already "201
        // Created", otherwise the second post's.
        const QString headers = Inet1.GetHeader();
        if (headers.contains(QStringLiteral("201 Created")))
            modMsgBox::ShowMessage(QStringLiteral("Event added"), vbOKOnly,
                                   QStringLiteral("Success"));
        else
            ShowFailed(headers);
    } catch (const ProgramError& error) {
        failedBox(error.Description());
    }
}

QString frmAddGoogleCalendarEvent::BuildEventEntry() const {
    using RequestText::XmlAttribute;
    using RequestText::XmlText;
    // Read in the order date, start, end, and the first box that fails raises the error, so one
    // message names one box.
    const std::optional<double> date = DateOf(txtDate);
    if (!date) Unreadable(QStringLiteral("The date is not valid"));
    const std::optional<QTime> from = TimeOf(txtTimeFrom);
    if (!from) Unreadable(QStringLiteral("The start time is not valid"));
    const std::optional<QTime> to = TimeOf(txtTimeTo);
    if (!to) Unreadable(QStringLiteral("The end time is not valid"));
    // The two format languages differ: "mm" is the month here, while in the Qt format below it is
    // the minutes and "HH" the 24-hour clock. A start at 9:05 in the evening ends in "T21:05:00".
    const QString day = modFormatting::FormatEx(*date, QStringLiteral("yyyy-mm-dd"));
    const auto when = [&day](const QTime& time) {
        return XmlAttribute(day + u'T' + time.toString(QStringLiteral("HH:mm:ss")));
    };
    // Every line is filled in by itself, so a "%1" typed into a box stays as typed instead of
    // taking the next value. Several tags run over two lines, with the second beginning directly
    // with an attribute.
    const QStringList lines{
        QStringLiteral("<entry xmlns='%1'").arg(kAtomNamespace),
        QStringLiteral("xmlns:gd='%1'>").arg(kGdNamespace),
        QStringLiteral(" <category scheme='%1#kind'").arg(kGdNamespace),
        QStringLiteral("term='%1#event'></category>").arg(kGdNamespace),
        QStringLiteral(" <title type='text'>%1</title>").arg(XmlText(txtEventName->text())),
        QStringLiteral("<content type='text'>%1</content>").arg(XmlText(txtDescription->text())),
        QStringLiteral("<author>"),
        QStringLiteral("<name>%1</name>").arg(XmlText(txtYourName->text())),
        QStringLiteral("<email>%1</email>").arg(XmlText(txtEmailAddress->text())),
        QStringLiteral("</author>"),
        QStringLiteral("<gd:transparency"),
        QStringLiteral("value='%1#event.opaque'>").arg(kGdNamespace),
        QStringLiteral("</gd:transparency>"),
        QStringLiteral("<gd:eventStatus"),
        QStringLiteral("value='%1#event.confirmed'>").arg(kGdNamespace),
        QStringLiteral("</gd:eventStatus>"),
        QStringLiteral("<gd:where valueString='%1'></gd:where>")
            .arg(XmlAttribute(txtLocation->text())),
        QStringLiteral("<gd:when startTime='%1'").arg(when(*from)),
        QStringLiteral("endTime='%1'></gd:when>").arg(when(*to)),
        QStringLiteral("</entry>")};
    // The CR LF is also the blank that XML requires between those attributes; joined with nothing,
    // the entry would not be well formed.
    return lines.join(kCrLf);
}

// The same path as the window's own close button: closeEvent decides whether the form may go now.
void frmAddGoogleCalendarEvent::CloseForm() {
    close();
}

void frmAddGoogleCalendarEvent::closeEvent(QCloseEvent* event) {
    if (adding_) {
        // Set before Cancel, so that an error state raised by the cancelled transfer finds it and
        // shows no box.
        closing_ = true;
        // Accepting would delete the form while PostEvent is still on the stack and about to use
        // its members.
        event->ignore();
        Inet1.Cancel();
        return;
    }
    QDialog::closeEvent(event);
}

void frmAddGoogleCalendarEvent::Inet1_StateChanged(int16_t state) {
    if (state == platform::icResponseCompleted) {
        reply_.clear();
        // Reads until a piece comes back empty; a short piece does not end it. A reply of 2500
        // characters would arrive as 1024, 1024 and 452, then an empty piece.
        for (;;) {
            const QString piece = Inet1.GetChunk(1024, platform::icString).toString();
            if (piece.isEmpty()) break;
            reply_ += piece;
        }
    } else if (state == platform::icError) {
        if (!closing_)
            modMsgBox::ShowMessage(
                QStringLiteral("An error occured. Check both your and the server's "
                               "internet connection is working."),
                vbOKOnly | vbCritical, QStringLiteral("Error"));
        failed_ = true;
    }
}

bool frmAddGoogleCalendarEvent::Request(const QString& url, const QString& body,
                                        const QString& headers) {
    // Stops the sequence when the form was asked to close between two requests, for instance while
    // the login reply was being handled.
    if (closing_) return false;
    // Both are cleared for each request, so an earlier failure or the login's reply cannot be
    // taken for this one's result.
    failed_ = false;
    reply_.clear();
    // The form's Cancel stays usable meanwhile: it ends the request.
    Inet1.ExecuteAndWait(url, QStringLiteral("POST"), body, headers, platform::WaitInput::Handled);
    // True says only that no transport error came; whether the server accepted the request is for
    // PostEvent to read from the reply or its headers.
    return !failed_;
}

// Masks first and shortens afterwards: a cut through the middle of a token would leave a part that
// the mask no longer recognises.
void frmAddGoogleCalendarEvent::ShowFailed(const QString& headers) {
    modMsgBox::ShowMessage(
        QStringLiteral("Event not added. Please check your input and try again.") + kCrLf +
            modString::Shortened(secrets_.Mask(headers), kShownHeaders),
        vbOKOnly | vbCritical, QStringLiteral("Failed"));
}
