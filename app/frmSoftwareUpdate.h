#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace platform {
class ElasticPanel;
class InternetTransfer;
}  // namespace platform

// The check for a newer version of the program on the maker's server, and the dialog that
// offers it: download it (the browser opens the download, and the caller ends the program),
// remind later, or skip that version for good ("SkipVersion" in the "Settings" section).
//
// The update-information file, fetched over https, holds lines separated by CR LF: the newest
// version's text, its release date (yyyy-mm-dd, or a date in the user's locale), the download
// address and, optionally, the address of a plain-text change log. Only http and https
// addresses are fetched or opened; a file that breaks any of this is passed over silently.
class frmSoftwareUpdate : public QDialog {
    Q_OBJECT
public:
    // Checks the file at INFFileURL and offers a newer version (with FinalOnly, only one
    // without a release letter); with NotifyUpToDate, says so when there is none. True only
    // when the user chose "Download Update". One check runs at a time: a call while another
    // is running (its offer open) returns False at once.
    static bool SoftwareUpdate(const QString& INFFileURL, bool finalOnly, bool notifyUpToDate);

    // The address of the update-information file on the maker's server.
    static QString UpdateInformationURL();

protected:
    // The seconds each request of a check may take: 60 unless set. Only a test waits less, to
    // meet a server that does not answer.
    static int32_t RequestTimeout();
    static void SetRequestTimeout(int32_t seconds);

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSkipThisVersion_Click();

private:
    frmSoftwareUpdate();
    void Check(const QString& url, bool finalOnly, bool notifyUpToDate);
    // The body of a reply with a 2xx status; empty for any other reply.
    QString Fetch(const QString& url);
    void ReplacePlaceholders(QLabel& label) const;

    // The result and what the file offered, in the order the file gives them.
    bool DownloadChosen = false;
    QString ChangeLogURL;
    double ReleaseDate = 0;
    QString ReleaseVersion;
    QString DownloadURL;

    platform::ElasticPanel* picAppIcon;
    QLabel* lblTitle;
    QLabel* lblMessage;
    QLabel* Label2;
    QPlainTextEdit* txtReleaseNotes;
    QPushButton* cmdSkipThisVersion;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;
    platform::InternetTransfer* inetVersionAlert;
};
