#pragma once

#include "platform/InternetTransfer.h"
#include "publish/SecretMask.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// Adds one event to the user's default Google Calendar: signs in with ClientLogin for the
// calendar service, posts an Atom event entry made from the boxes, follows the calendar
// server's redirect and says in a message box how it went. It has its own HTTP control and
// opens no other window; nothing in the program offers it. "Add" runs AddCalendarEvent,
// "Cancel" CloseForm.
class frmAddGoogleCalendarEvent : public QDialog {
    Q_OBJECT
public:
    explicit frmAddGoogleCalendarEvent(QWidget* parent = nullptr);

    // Fills the date with today and the times with now and an hour later, each in the
    // locale's form; the end time is a time alone also after 23:00.
    void Form_Load();
    // Signs in, posts the entry, reports. Boxes that hold no date or time are said so in a box
    // before anything is sent; a transport failure shows its box once and ends it. Nothing
    // while it already runs.
    void AddCalendarEvent();
    // The entry from the boxes, its lines joined by CR LF. The texts are escaped for XML, the
    // attribute values for attributes too; the date and the times are read in the locale and
    // written as yyyy-mm-dd and 24-hour hh:mm:ss. A box that holds none raises an error whose
    // description says which.
    QString BuildEventEntry() const;
    // Unloads the form; while a request runs, the request ends (without a box) and the form
    // goes once AddCalendarEvent has returned.
    void CloseForm();

    void Inet1_StateChanged(int16_t state);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PostEvent();
    // Sends the request and waits for its end; false after a transport failure, a cancel
    // included.
    bool Request(const QString& url, const QString& body, const QString& headers);
    void ShowFailed(const QString& headers);

    QLineEdit* txtEmailAddress;
    QLineEdit* txtPassword;
    QLineEdit* txtYourName;
    QLineEdit* txtEventName;
    QLineEdit* txtLocation;
    QLineEdit* txtDescription;
    QLineEdit* txtDate;
    QLineEdit* txtTimeFrom;
    QLineEdit* txtTimeTo;
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;
    platform::InternetTransfer Inet1;

    bool failed_ = false;
    bool adding_ = false;   // inside AddCalendarEvent
    bool closing_ = false;  // asked to close meanwhile
    QString reply_;
    QString token_;
    QString entry_;
    SecretMask secrets_;  // the password and the token, kept out of the boxes
};
