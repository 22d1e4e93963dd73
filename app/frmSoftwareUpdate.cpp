/*
 * Fetches a small text file from the server, decides whether the version it names should be
 * offered, and runs the offer as a modal dialog. The static SoftwareUpdate is the way in: it
 * builds a dialog on the stack, lets Check do the work and returns the DownloadChosen flag that
 * the button slots leave behind. Check fills the version and address members before the dialog
 * opens, since the label texts and the slots read them. A skipped version goes through the
 * registry settings, where the next check finds it and measures the server's version against it.
 */
#include "frmSoftwareUpdate.h"

#include "app/ProgramSettings.h"
#include "platform/App.h"
#include "platform/Controls.h"
#include "platform/ElasticPanel.h"
#include "platform/InternetTransfer.h"
#include "platform/ProgramError.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "resources/MainWindowImages.h"
#include "support/ServiceHosts.h"
#include "support/StoredText.h"
#include "support/modMsgBox.h"
#include "support/modRegistry.h"
#include "support/modVersion.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextOption>
#include <QUrl>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kSkipVersion = QStringLiteral("SkipVersion");
const QString kNotesCut =
    QStringLiteral("(The release notes are longer than this; the rest is not shown.)");

// The one store behind RequestTimeout and SetRequestTimeout. The constructor copies it into the
// transfer object, so a change reaches the next check and not one already under way.
int32_t& Timeout() {
    static int32_t seconds = 60;
    return seconds;
}

using platform::NewButton;
using platform::Place;

// The dialog's texts wrap within their places.
QLabel* NewWrappedLabel(QWidget* parent, const QString& name, const QString& text, bool bold) {
    QLabel* label = platform::NewLabel(parent, name, text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The change log is the server's to size, and the notes box lays out all it is given before
// the dialog shows: beyond this many characters the log is cut at a line end.
constexpr qsizetype kLongestReleaseNotes = 64 * 1024;

// The release notes as the dialog shows them: the whole change log, or its lines up to the
// limit (a single line longer than that cut at it) and a note that the rest is left out.
QString ReleaseNotes(const QString& changeLog) {
    if (changeLog.size() <= kLongestReleaseNotes) return changeLog;
    // The search runs backwards from the limit itself, so a line end exactly at index 65536 still
    // counts and leaves 65536 characters; one at 65000 leaves 65000. The line feed is not part of
    // what is kept.
    const qsizetype lineEnd = changeLog.lastIndexOf(u'\n', kLongestReleaseNotes);
    // A line feed at index 0 counts as none, because cutting there would leave no notes at all.
    QString notes = changeLog.left(lineEnd > 0 ? lineEnd : kLongestReleaseNotes);
    // A cut inside a line can fall between the two halves of a surrogate pair; the lone first half
    // is dropped, as it is no character by itself.
    if (lineEnd <= 0 && notes.back().isHighSurrogate()) notes.chop(1);
    // In a log with CR LF line ends the cut before the LF leaves the CR behind.
    if (notes.endsWith(u'\r')) notes.chop(1);
    return notes + QStringLiteral("\n\n") + kNotesCut;
}

// Narrower than IsWebAddress, which the addresses inside the file have to pass: plain http is
// refused here.
bool IsHttps(const QString& url) {
    return platform::IsWebAddress(url) &&
           QUrl(url.trimmed()).scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

}  // namespace

bool frmSoftwareUpdate::SoftwareUpdate(const QString& INFFileURL, bool finalOnly,
                                       bool notifyUpToDate) {
    static bool running = false;
    // The offer's dialog lets the tick run, and the tick's hourly check must not start a second
    // check inside the first.
    if (running) return false;
    // Sets the flag back to false on every way out, an exception included, so that a failed check
    // cannot block the later ones.
    const QScopedValueRollback<bool> check(running, true);
    frmSoftwareUpdate dialog;
    dialog.Check(INFFileURL, finalOnly, notifyUpToDate);
    return dialog.DownloadChosen;
}

QString frmSoftwareUpdate::UpdateInformationURL() {
    return ServiceHosts::Current().UpdateServer + QStringLiteral("/pellucor/pellucor.inf");
}

int32_t frmSoftwareUpdate::RequestTimeout() {
    return Timeout();
}

void frmSoftwareUpdate::SetRequestTimeout(int32_t seconds) {
    Timeout() = seconds;
}

frmSoftwareUpdate::frmSoftwareUpdate()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmSoftwareUpdate"));
    setWindowTitle(QStringLiteral("Software Update"));
    setFixedSize(platform::TwipsToPixels(7515), platform::TwipsToPixels(4995));

    picAppIcon = new platform::ElasticPanel(this);
    picAppIcon->setObjectName(QStringLiteral("picAppIcon"));
    picAppIcon->SetPicture(MainWindowImages::LoadPicture(QStringLiteral("PROGRAM")));
    Place(picAppIcon, 240, 240, 975, 975);
    // This text and the message below are templates: Check has ReplacePlaceholders fill in the App
    // names once the server's version is known.
    lblTitle =
        NewWrappedLabel(this, QStringLiteral("lblTitle"),
                        QStringLiteral("A new version of App.ProductName is available!"), true);
    // Starting from the label's own font keeps the bold that NewWrappedLabel gave it.
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(9);
    lblTitle->setFont(titleFont);
    Place(lblTitle, 1440, 240, 5835, 285);
    lblMessage =
        NewWrappedLabel(this, QStringLiteral("lblMessage"),
                        QStringLiteral("App.ProductName App.ReleaseVersion is now available - "
                                       "you have App.CurrentVersion. Would you like to "
                                       "download the new version now?"),
                        false);
    Place(lblMessage, 1440, 600, 5835, 435);
    Label2 =
        NewWrappedLabel(this, QStringLiteral("Label2"), QStringLiteral("Release Notes:"), true);
    Place(Label2, 1440, 1140, 5835, 255);
    txtReleaseNotes = new QPlainTextEdit(this);
    txtReleaseNotes->setObjectName(QStringLiteral("txtReleaseNotes"));
    txtReleaseNotes->setReadOnly(true);
    txtReleaseNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines break between words only: breaking anywhere as a last resort takes time that grows
    // with the square of a line's length, and a change log may be one long line.
    txtReleaseNotes->setWordWrapMode(QTextOption::WordWrap);
    Place(txtReleaseNotes, 1440, 1440, 5835, 2835);
    cmdSkipThisVersion =
        NewButton(this, QStringLiteral("cmdSkipThisVersion"), QStringLiteral("Skip This Version"));
    Place(cmdSkipThisVersion, 1440, 4440, 1635, 315);
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Remind Me Later"));
    Place(cmdCancel, 3900, 4440, 1635, 315);
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("Download Update"));
    Place(cmdOK, 5640, 4440, 1635, 315);
    cmdOK->setDefault(true);
    // Each call places its second widget right after its first, so the chain holds only when built
    // in this order.
    setTabOrder(cmdSkipThisVersion, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);
    setTabOrder(cmdOK, txtReleaseNotes);
    cmdSkipThisVersion->setFocus();

    inetVersionAlert = new platform::InternetTransfer(this);
    inetVersionAlert->setObjectName(QStringLiteral("inetVersionAlert"));
    inetVersionAlert->SetRequestTimeout(Timeout());

    connect(cmdOK, &QPushButton::clicked, this, &frmSoftwareUpdate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSoftwareUpdate::cmdCancel_Click);
    connect(cmdSkipThisVersion, &QPushButton::clicked, this,
            &frmSoftwareUpdate::cmdSkipThisVersion_Click);
}

void frmSoftwareUpdate::Check(const QString& url, bool finalOnly, bool notifyUpToDate) {
    const QString app = platform::ProgramTitle();
    try {
        // The file says what the browser opens: it comes from the maker's server alone.
        if (!IsHttps(url)) return;
        const QString text = Fetch(url);
        // Fetch already turns a reply without a 2xx status into an empty text; the words catch an
        // error page sent with a success status.
        if (text.isEmpty() || text.contains(QLatin1String("Not Found")) ||
            text.contains(QLatin1String("404")) || text.contains(QLatin1String("403")))
            return;
        // A file with bare LF line ends stays one piece and is refused by the count below. A CR LF
        // after the third line yields an empty fourth piece, which means no change log.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        if (lines.size() < 3) return;
        ReleaseVersion = lines[0].trimmed();
        bool isDate = false;
        ReleaseDate = StoredText::ParseDate(lines[1].trimmed(), &isDate);
        if (!isDate) return;
        DownloadURL = lines[2].trimmed();
        ChangeLogURL = lines.size() > 3 ? lines[3] : QString();
        if (!platform::IsWebAddress(DownloadURL)) return;
        if (!ChangeLogURL.isEmpty() && !platform::IsWebAddress(ChangeLogURL)) return;

        const QString running = modVersion::GetVersionString();
        // The baseline is what the server's version must exceed. With 2.0 running and 2.1 skipped,
        // an offered 2.1 is passed over and 2.2 is shown; with nothing skipped, 2.0 is the
        // measure.
        QString baseline = modRegistry::GetSetting(app, kSection, kSkipVersion, QString());
        if (baseline.isEmpty()) baseline = running;
        // A skipped version stops mattering once a later one runs.
        if (modVersion::IsNewerVersion(running, baseline, false)) {
            // A value that stays does no harm: the running version outdoes it at every check.
            static_cast<void>(modRegistry::DeleteSetting(app, kSection, kSkipVersion));
            baseline = running;
        }
        if (modVersion::IsNewerVersion(ReleaseVersion, baseline, finalOnly)) {
            // Fetched before the dialog opens, so the notes are complete when it shows. A refused
            // log comes back empty and the offer appears without notes, but a ProgramError raised
            // here goes to the catch below and there is no offer.
            const QString notes = ChangeLogURL.isEmpty() ? QString() : Fetch(ChangeLogURL);
            ReplacePlaceholders(*lblTitle);
            ReplacePlaceholders(*lblMessage);
            if (!notes.isEmpty() && !notes.contains(QLatin1String("Not Found")))
                txtReleaseNotes->setPlainText(ReleaseNotes(notes));
            // Returns once one of the slots, or closing the window, has ended the dialog;
            // SoftwareUpdate then reads DownloadChosen.
            exec();
        } else if (notifyUpToDate) {
            modMsgBox::ShowMessage(platform::App::ProductName() + QLatin1Char(' ') + running +
                                       QStringLiteral(" is currently the newest version available"),
                                   platform::vbInformation | platform::vbOKOnly,
                                   QStringLiteral("You're up to date!"));
        }
    } catch (const ProgramError& e) {
        // The only failure the user hears of: a server that does not answer in time.
        if (e.Number() != platform::InetError::Timeout) return;
        const int32_t answer = modMsgBox::ShowMessage(
            QStringLiteral("Unable to contact version control server. Would you like to stop "
                           "checking for updates?"),
            platform::vbYesNo | platform::vbDefaultButton2);
        // Yes stores false and No stores true. No is the default button, so a hasty Enter keeps
        // the checks going.
        Settings.AutoUpdate = answer == platform::vbNo;
    }
}

QString frmSoftwareUpdate::Fetch(const QString& url) {
    const QString body = inetVersionAlert->FetchURL(url);
    // The status is the first word of the response line: "200 OK" gives 200. A line that does not
    // start with a number gives 0 and so counts as a failure. It must be read after FetchURL,
    // whose reply it describes.
    const int status = inetVersionAlert->ResponseInfo().section(QLatin1Char(' '), 0, 0).toInt();
    return status >= 200 && status < 300 ? body : QString();
}

// The replacements run one after another over the same text. The server's version goes in last, so
// nothing in it is taken for a placeholder.
void frmSoftwareUpdate::ReplacePlaceholders(QLabel& label) const {
    QString text = label.text();
    text.replace(QLatin1String("App.ProductName"), platform::App::ProductName())
        .replace(QLatin1String("App.CompanyName"), platform::App::CompanyName())
        .replace(QLatin1String("App.CurrentVersion"), modVersion::GetVersionString())
        .replace(QLatin1String("App.ReleaseVersion"), ReleaseVersion);
    label.setText(text);
}

void frmSoftwareUpdate::cmdOK_Click() {
    DownloadChosen = true;
    // Ends the modal loop, but exec() returns only after this slot does, so the dialog and its
    // DownloadURL still exist for the next line.
    accept();
    platform::ShellOpenURL(DownloadURL);
}

// Closing the window or pressing Escape does not come through here; DownloadChosen then keeps its
// initial false, with the same result.
void frmSoftwareUpdate::cmdCancel_Click() {
    DownloadChosen = false;
    reject();
}

void frmSoftwareUpdate::cmdSkipThisVersion_Click() {
    // The stored text becomes the baseline of later checks. If it cannot be stored, the user is
    // told and the dialog closes all the same.
    if (!modRegistry::SaveSetting(platform::ProgramTitle(), kSection, kSkipVersion,
                                  ReleaseVersion)) {
        modMsgBox::ShowMessage(platform::ProgramTitle() +
                                   QStringLiteral(" could not store the version to skip; it will "
                                                  "be offered again."),
                               platform::vbExclamation | platform::vbOKOnly,
                               QStringLiteral("Error!"));
    }
    DownloadChosen = false;
    reject();
}
