// The options dialog on a real store: what its load shows, what OK writes and applies, what
// Cancel leaves alone, and the per-state rates through the real list.

#include "tests/app/MainWindowFixture.h"

#include "app/ProgramSettings.h"
#include "options/frmOptions.h"
#include "options/modStateRates.h"
#include "platform/Autostart.h"
#include "platform/ElasticPanel.h"
#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "platform/TabStrip.h"
#include "support/NoValue.h"
#include "support/modFile.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/PtyPair.h"
#include "tests/fixtures/ScopedLocale.h"
#include "tests/fixtures/StoreFaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace {

// The settings live under this name: StoredSection joins it with "Settings" to get the registry
// path it reads. It has to match the name the dialog's own code saves under, or the snapshots
// would look at another section.
const QString kApp = QStringLiteral("Pellucor");

// The 34 settings the dialog saves, in its order.
const QStringList kSaved = {"ShowAtLaunch",       "AutoUpdate",
                            "RunAtStartup",       "PortNum",
                            "BaudRate",           "Parity",
                            "DataBits",           "StopBits",
                            "ServiceState",       "Mils",
                            "CO2perKWh",          "LogToCSV",
                            "CSVFilename",        "CSVInterval",
                            "LogToPachube",       "PachubeInterval",
                            "PachubeFeedURL",     "PachubeAPIKey",
                            "LogToGoogle",        "GoogleInterval",
                            "GoogleUsername",     "GooglePassword",
                            "GoogleDocName",      "GoogleWorksheetName",
                            "LogToPowerMeter",    "PowerMeterInterval",
                            "PowerMeterAuthInfo", "LogToTwitter",
                            "AlarmsToTwitter",    "TwitterInterval",
                            "TwitterUsername",    "TwitterPassword",
                            "TwitterMessage",     "TwitterAlarmMessage"};
const QStringList kProtected = {"PachubeAPIKey", "GooglePassword", "PowerMeterAuthInfo",
                                "TwitterPassword"};
// The sentence that closes the dialog's save failures, whatever the cause. The tests put it after
// the specific reason and a "\r\n", or check only the ending where the reason is the system's own
// text.
const QString kNothingSaved = "Nothing was saved, and the settings in use are as they were.";

// Records what the dialog applies through the main window.
class RecordingHost : public OptionsHost {
public:
    void ClosePort() override { calls.push_back("ClosePort"); }
    void OpenPort() override { calls.push_back("OpenPort"); }
    // The argument is folded into the recorded name, so comparing the calls checks the value as
    // well. A call with false would be recorded as "NoCSVHeader", which no case here expects, and
    // would fail the comparison.
    void SetWriteCSVHeader(bool write) override {
        calls.push_back(write ? "WriteCSVHeader" : "NoCSVHeader");
    }
    void ClearGoogleAuthToken() override { calls.push_back("ClearGoogleAuthToken"); }

    // Kept in call order with repeats, so comparing the whole vector also proves that nothing was
    // called twice or in the wrong order. It outlives the dialogs of one test; loops that open
    // several clear it at the start of each round.
    std::vector<std::string> calls;
};

// The parent is const but the control comes back mutable, so a test can edit through a dialog it
// holds by const reference. The lookup fixes the widget type, as the two after it do for lists and
// check boxes.
QLineEdit& Box(const QWidget& d, const char* name) {
    return Child<QLineEdit>(d, name);
}
QComboBox& List(const QWidget& d, const char* name) {
    return Child<QComboBox>(d, name);
}
QCheckBox& Check(const QWidget& d, const char* name) {
    return Child<QCheckBox>(d, name);
}
// The click runs the dialog's handler before it returns, message boxes included. Answers must
// therefore be queued with boxes_.Answer, and modal handlers with OnNextModal, before this is
// called.
void Click(const QWidget& d, const char* name) {
    Child<QPushButton>(d, name).click();
}

// The list entry a user picks: the open list, the entry chosen with the keyboard.
void Pick(QComboBox& list, int index) {
    // Setting the index on the combo box itself would not count as a user's choice: Qt sends
    // activated only for interaction, and then also when the entry picked is the one already
    // current. The state list depends on that second case, so the pick goes through the open
    // popup.
    list.showPopup();
    QAbstractItemView* view = list.view();
    // Only the highlight in the popup moves here; the combo box takes the entry when Return
    // arrives. The row must exist in the list, since an invalid index would leave Return nothing
    // to confirm.
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// Every value of the "Settings" section as it is stored.
QMap<QString, QString> StoredSection() {
    QStringList names;
    QMap<QString, QString> values;
    // Comparing two of these maps shows added and dropped values as well as changed ones, which
    // checking single settings would miss. A failed read marks the test as failed but does not
    // stop it, and the caller goes on with whatever was filled in.
    EXPECT_TRUE(modRegistry::EnumRegValues(
        modRegistry::HKEY_CURRENT_USER, modRegistry::GetKeyPath(kApp, QStringLiteral("Settings")),
        names, values));
    return values;
}

// Most tests take the same path: put texts into the store, call LoadSettings to bring them into
// the global Settings, open a dialog, edit its controls and click OK. The result then shows in
// four places: the store, Settings, the calls recorded by host_ and the message boxes in boxes_.
// LoadSettings has to come before Open, because the dialog shows what Settings holds at that
// moment, not what was stored since.
class OptionsTest : public MainWindowTest {
protected:
    // The settings as start-up reads them from what is stored now.
    static void LoadSettings() {
        // An output that LoadSettings hands back beside the global Settings. The dialog's tests
        // have no use for it, so it is dropped.
        bool alwaysOnTop = false;
        ProgramSettingsStore::LoadSettings(alwaysOnTop);
    }
    // The dialog has no parent, so the unique_ptr alone owns it. In "dialog = Open()" the new
    // dialog is built from the current Settings first, and only then is the old one destroyed.
    std::unique_ptr<frmOptions> Open() { return std::make_unique<frmOptions>(nullptr, host_); }
    // A protected value as the store holds it, encrypted.
    static void StoreSecret(const QString& name, const QString& plain) {
        // Protect has to succeed here, as its result is dereferenced at once. A test that swaps
        // the data folder must store its secrets before the swap.
        StoreSetting(name, *platform::ProtectedData::Protect(plain));
    }
    static QString StoredSecret(const QString& name) {
        // The marker keeps a text that cannot be decrypted apart from a secret that is really
        // empty, which would otherwise both read as "".
        return platform::ProtectedData::Unprotect(StoredSetting(name)).value_or("<sealed>");
    }

    // A member of the fixture rather than a local of the tests, so it is still there when the last
    // dialog of a test body is destroyed.
    RecordingHost host_;
};

}  // namespace

// A round trip through the controls must lose nothing. The 30 plain values and 4 secrets together
// are the 34 names of kSaved, so a setting added to the dialog needs a line here as well.
TEST_F(OptionsTest, OkWithNothingTouchedWritesEverySettingBackAsItWas) {
    // The part after the data folder is already 60 characters long, so CompactPath has to shorten
    // it to fit 55. The box then shows less than the setting holds, and OK must save the full
    // path, not the text of the box.
    const QString longPath =
        dataHome_.path() + "/a folder with a rather long name/and another one/my log.csv";
    const std::map<QString, QString> plain = {
        {"ShowAtLaunch", "False"},
        {"AutoUpdate", "False"},
        {"RunAtStartup", "False"},
        {"PortNum", "11"},
        {"BaudRate", "57600"},
        {"Parity", "E"},
        {"DataBits", "7"},
        {"StopBits", "1.5"},
        {"ServiceState", "5"},
        {"Mils", "0.1234"},
        {"CO2perKWh", "1.986"},
        {"LogToCSV", "False"},
        {"CSVFilename", longPath},
        {"CSVInterval", "1800"},
        {"LogToPachube", "True"},
        {"PachubeInterval", "60"},
        {"PachubeFeedURL", "https://example.org/feeds/9.xml"},
        {"LogToGoogle", "True"},
        {"GoogleInterval", "3600"},
        {"GoogleUsername", "kim@example.org"},
        {"GoogleDocName", " Haus "},
        {"GoogleWorksheetName", "Küche"},
        {"LogToPowerMeter", "True"},
        {"PowerMeterInterval", "900"},
        {"LogToTwitter", "True"},
        {"AlarmsToTwitter", "True"},
        {"TwitterInterval", "12"},
        {"TwitterUsername", "kim"},
        {"TwitterMessage", "%W now"},
        {"TwitterAlarmMessage", "%N alarm"},
    };
    // Spaces, quotes, slashes and "=" are in these on purpose: a secret must come back from
    // encryption exactly as it went in.
    const std::map<QString, QString> secrets = {
        {"PachubeAPIKey", "pk-123"},
        {"GooglePassword", "g p w"},
        {"PowerMeterAuthInfo", "token=abc path=/user/1/2/variable/x.d1"},
        {"TwitterPassword", "t\"w$"},
    };
    // German and French write a decimal comma, but the stored texts keep the point. "0.1234" and
    // "1.5" must therefore be read and written back the same under all three locales, though the
    // price box shows the local form.
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        SCOPED_TRACE(locale);
        ScopedLocale pin(locale);
        DeleteStoredSection("Settings");
        for (const auto& [name, text] : plain) StoreSetting(name, text);
        for (const auto& [name, text] : secrets) StoreSecret(name, text);
        LoadSettings();
        host_.calls.clear();

        auto dialog = Open();
        EXPECT_EQ(List(*dialog, "cboStopBits").currentText(), "1.5");
        EXPECT_EQ(Box(*dialog, "txtCSVFilename").text(), modFile::CompactPath(longPath, 55));
        Click(*dialog, "cmdOK");

        for (const auto& [name, text] : plain)
            EXPECT_EQ(StoredSetting(name), text) << name.toStdString();
        for (const auto& [name, text] : secrets) {
            EXPECT_EQ(StoredSecret(name), text) << name.toStdString();
            EXPECT_NE(StoredSetting(name), text) << name.toStdString();  // never in the clear
        }
        EXPECT_EQ(Settings.Mils, 0.1234);
        // Writing a setting back unchanged is not a change: the port is not reopened and the
        // Google token is kept.
        EXPECT_TRUE(host_.calls.empty());
        EXPECT_TRUE(boxes_.Shown().empty());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

// With nothing stored beforehand, LoadSettings supplies the defaults and OK writes them out.
// Finding all the names of kSaved and an equal count together prove that exactly those settings
// are stored and no others.
TEST_F(OptionsTest, AFirstOkSavesAllThirtyFourSettings) {
    LoadSettings();
    auto dialog = Open();
    Click(*dialog, "cmdOK");
    const QMap<QString, QString> stored = StoredSection();
    for (const QString& name : kSaved) EXPECT_TRUE(stored.contains(name)) << name.toStdString();
    // Demo mode waits for the exit; the Google feeds are the exit's too.
    EXPECT_EQ(stored.size(), kSaved.size());
    EXPECT_EQ(StoredSetting("Mils"), "0.106");
    EXPECT_EQ(StoredSetting("ServiceState"), "0");
}

// A stored value may have no entry in its list, such as port 12 where the list ends at 11 or state
// 60 where the table has 51. The list then has no selection, and OK must take the value from the
// settings instead of working it out from index -1.
TEST_F(OptionsTest, ValuesThatNoListOffersAreKept) {
    const std::map<QString, QString> outside = {
        {"PortNum", "12"},
        {"BaudRate", "12345"},
        {"Parity", "X"},
        {"DataBits", "9"},
        {"StopBits", "3"},
        {"ServiceState", "60"},
        {"CSVInterval", "120"},
        {"PachubeInterval", "45"},
        {"GoogleInterval", "7200"},
        {"PowerMeterInterval", "60"},
        {"TwitterInterval", "5"},
    };
    for (const auto& [name, text] : outside) StoreSetting(name, text);
    LoadSettings();
    auto dialog = Open();
    for (const char* list : {"cboPortNum", "cboBaudRate", "cboParity", "cboDataBits", "cboStopBits",
                             "cboServiceState", "cboCSVInterval", "cboPachubeInterval",
                             "cboGoogleInterval", "cboPowerMeterInterval", "cboTwitterInterval"})
        EXPECT_EQ(List(*dialog, list).currentIndex(), -1) << list;
    Click(*dialog, "cmdOK");
    for (const auto& [name, text] : outside)
        EXPECT_EQ(StoredSetting(name), text) << name.toStdString();
    // The value in force is checked too, since an unselected list could leave the store right and
    // still reset the running setting.
    EXPECT_EQ(Settings.CSVInterval, 120);
    EXPECT_TRUE(host_.calls.empty());  // no list changed: the port stays as it is
}

// One port setting is changed per round, so each of the five is shown to reopen the port by
// itself. The section is deleted between rounds, or the choice of one round would be the starting
// point of the next.
TEST_F(OptionsTest, PortSettingsReopenThePortWhenTheyChange) {
    struct Case {
        const char* list;
        int index;
        const char* setting;
        const char* stored;
    };
    // The index is the position in the list and the last column the text it must be stored as. For
    // stop bits, position 1 is stored as "1.5"; for the port, position 0 is stored as "1".
    const Case cases[] = {
        {"cboPortNum", 0, "PortNum", "1"},     {"cboBaudRate", 2, "BaudRate", "115200"},
        {"cboParity", 0, "Parity", "E"},       {"cboDataBits", 0, "DataBits", "4"},
        {"cboStopBits", 1, "StopBits", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        DeleteStoredSection("Settings");
        LoadSettings();
        host_.calls.clear();
        auto dialog = Open();
        Pick(List(*dialog, c.list), c.index);
        Click(*dialog, "cmdOK");
        EXPECT_EQ(StoredSetting(c.setting), c.stored);
        // The order counts: the port is closed before it is opened again, and each happens once.
        EXPECT_EQ(host_.calls, (std::vector<std::string>{"ClosePort", "OpenPort"}));
    }
}

// The user tells the adapter's port by its device, as the window names it; the setting stays
// the port's number.
TEST_F(OptionsTest, EachPortNamesTheDeviceItReaches) {
    // The pair has to stay alive while the port list is read, as port 3 is linked to its device
    // path.
    PtyPair pty;
    LinkPort(3, pty.SlavePath());
    LinkPort(5, kNoDevice);
    LoadSettings();
    auto dialog = Open();
    QComboBox& ports = List(*dialog, "cboPortNum");
    // Stops the test here if the count is wrong, because the lines below read fixed positions.
    // Port N stands at position N - 1, so COM3 is item 2 and COM5 is item 4.
    ASSERT_EQ(ports.count(), 11);
    EXPECT_EQ(ports.itemText(2), "COM3: " + pty.SlavePath());
    EXPECT_EQ(ports.itemText(4), "COM5: " + kNoDevice);
    // The others name the system's N-th serial device, where it has one.
    for (int i = 0; i < ports.count(); ++i)
        EXPECT_TRUE(ports.itemText(i).startsWith(QStringLiteral("COM%1:").arg(i + 1)))
            << ports.itemText(i).toStdString();
    EXPECT_EQ(ports.currentIndex(), 2);  // the default port, 3
    // A long link name does not widen the dialog.
    LinkPort(4,
             "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_0001-"
             "if00-port0");
    // The long link is made after the first dialog was built, so that dialog still has the short
    // names. A second one, built now, lists the long name, and the two width hints must be equal.
    EXPECT_EQ(Open()->sizeHint().width(), dialog->sizeHint().width());

    // Position 4 is port 5, which was linked to no device above. Saving it makes the main window,
    // started below, fail to open its port and show the message under test.
    Pick(ports, 4);
    Click(*dialog, "cmdOK");
    EXPECT_EQ(StoredSetting("PortNum"), "5");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"ClosePort", "OpenPort"}));
    // The window names the port that does not open as the list does.
    frmMain& w = Start();
    const QString message = Panel(w, "elaWindow").Caption();
    EXPECT_TRUE(message.startsWith("Unable to communicate on " + ports.itemText(4) + "\r\n"))
        << message.toStdString();
}

// The four rounds pair the stored state with the check box. Only switching on asks a question, and
// Cancel there drops demo mode alone: the Twitter name typed in the same dialog is still saved.
TEST_F(OptionsTest, DemoMode) {
    const QString warning =
        "Running in 'Demo Mode' will ignore all real device inputs, even if they are connnected "
        "and communicating.\r\nPellucor will display entirely fictitious data for each channel "
        "until this mode is switched off.";
    struct Case {
        const char* name;
        bool stored;
        bool checked;
        int answer;  // 0: no question
        bool demo;
        bool reopens;
    };
    const Case cases[] = {
        {"switched on, OK", false, true, platform::vbOK, true, true},
        {"switched on, Cancel", false, true, platform::vbCancel, false, false},
        {"switched off", true, false, 0, false, true},
        {"left on", true, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = c.stored ? "True" : "False";
        StoreSetting("DemoMode", stored);
        LoadSettings();
        host_.calls.clear();
        // The shown boxes pile up over the rounds, so the count before the click is kept and only
        // the difference is checked.
        const size_t boxes = boxes_.Shown().size();
        if (c.answer) boxes_.Answer(c.answer);
        auto dialog = Open();
        EXPECT_EQ(Check(*dialog, "chkDemoMode").isChecked(), c.stored);
        Check(*dialog, "chkDemoMode").setChecked(c.checked);
        // The round's own name serves as the typed text. It differs each time, so a value left in
        // the store by an earlier round cannot pass for this one's.
        Box(*dialog, "txtTwitterUsername").setText(c.name);
        Click(*dialog, "cmdOK");

        EXPECT_EQ(Settings.DemoMode, c.demo);
        // Two calls are the close and the open. Switching demo mode either way reopens the port;
        // leaving it on, or declining the warning, does not.
        EXPECT_EQ(host_.calls.size(), c.reopens ? 2u : 0u);
        ASSERT_EQ(boxes_.Shown().size(), boxes + (c.answer ? 1 : 0));
        if (c.answer) {
            const platform::MessageBoxRequest& box = boxes_.Shown().back();
            EXPECT_EQ(box.text, warning);
            EXPECT_EQ(box.title, "Consider yourself warned!");
            EXPECT_EQ(box.buttons, platform::vbOKCancel);
            EXPECT_EQ(box.icon, platform::vbInformation);
            EXPECT_EQ(box.defaultButton, 1);
        }
        // The rest is applied and saved whatever the answer; demo mode is saved at exit.
        EXPECT_EQ(StoredSetting("TwitterUsername"), c.name);
        // Still the text from before the dialog, even where Settings.DemoMode has just changed.
        EXPECT_EQ(StoredSetting("DemoMode"), stored);
    }
}

// The same switch through the real menu and main window instead of the recording host. The port is
// closed throughout, so a reading can only come from demo mode.
TEST_F(OptionsTest, DemoModeThroughTheMainWindow) {
    StoreMeter("Fridge", 1);
    frmMain& w = Start();  // port 3 leads nowhere
    ASSERT_FALSE(Port(w).PortOpen());
    boxes_.Answer(platform::vbOK);
    // Registered before the menu action, because the action does not return until the modal dialog
    // has closed. The handler runs inside that call.
    OnNextModal<frmOptions>([](frmOptions* dialog) {
        Check(*dialog, "chkDemoMode").setChecked(true);
        Click(*dialog, "cmdOK");
    });
    Action(w, "mnuToolsSub_", 9).trigger();
    EXPECT_TRUE(Settings.DemoMode);
    EXPECT_EQ(StoredSetting("DemoMode"), "<missing>");
    // The next tick makes the demo samples.
    clock_.Advance(1000);
    // The timer's handler is called directly after moving the test clock, so the test does not
    // wait for real time to pass.
    w.tmrUpdate_Timer();
    EXPECT_NE(w.colKillAWatts().Item(1)->Watts(), NoValue);
}

// Each edit must clear only what was derived from the value it changes. A new spreadsheet name
// makes the worksheets feed stale, a new worksheet name the list feed, and a new user name or
// password the sign-in token but neither feed.
TEST_F(OptionsTest, WhatAChangeClearsForTheOutputs) {
    struct Case {
        const char* name;
        std::function<void(frmOptions&)> edit;
        std::vector<std::string> calls;
        bool worksheetsFeed;  // kept
        bool listFeed;        // kept
    };
    // The inner lambda copies the two pointers, which point to string literals, so it can be
    // stored in the table and called after this one has returned.
    const auto type = [](const char* box, const char* text) {
        return [box, text](frmOptions& d) { Box(d, box).setText(text); };
    };
    const Case cases[] = {
        {"user name",
         type("txtGoogleUsername", "kim@example.org"),
         {"ClearGoogleAuthToken"},
         true,
         true},
        {"password", type("txtGooglePassword", "secret"), {"ClearGoogleAuthToken"}, true, true},
        {"spreadsheet", type("txtGoogleDocName", "Pellucor"), {}, false, true},
        {"worksheet", type("txtGoogleWorksheetName", "Sheet2"), {}, true, false},
        {"twitter", type("txtTwitterPassword", "other"), {}, true, true},
        {"path typed", type("txtCSVFilename", "/tmp/typed.csv"), {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSettings();
        // Set after LoadSettings and before the dialog opens. Both feeds must hold something at
        // the click, or "cleared" and "never filled" would look the same.
        Settings.GoogleWorksheetsFeed = "https://spreadsheets.example/worksheets";
        Settings.GoogleListFeed = "https://spreadsheets.example/list";
        const QString path = Settings.CSVFilename;
        host_.calls.clear();
        auto dialog = Open();
        c.edit(*dialog);
        Click(*dialog, "cmdOK");
        EXPECT_EQ(host_.calls, c.calls);
        EXPECT_EQ(!Settings.GoogleWorksheetsFeed.isEmpty(), c.worksheetsFeed);
        EXPECT_EQ(!Settings.GoogleListFeed.isEmpty(), c.listFeed);
        EXPECT_EQ(Settings.CSVFilename, path);  // only "Set..." changes the file
    }
}

// The new file comes last on purpose: its OK stores another path, and the next round's
// LoadSettings would take that as the current file. The first two rounds leave the path as it was.
TEST_F(OptionsTest, TheCsvFileIsChosenWithSet) {
    LoadSettings();
    const QString current = Settings.CSVFilename;
    const QString chosen = dataHome_.path() + "/new log.csv";
    struct Case {
        const char* name;
        QString file;  // empty: the chooser is cancelled
        bool asked;    // the file does not exist: create it?
        QString kept;
        std::vector<std::string> calls;
    };
    // Opening for writing creates the file, and the temporary closes it at the end of the
    // statement. Without it, choosing the same file would bring up the question whether to create
    // it.
    QFile(current).open(QIODevice::WriteOnly);  // the current file exists
    const Case cases[] = {
        {"cancelled", {}, false, current, {}},
        {"the same file", current, false, current, {}},
        {"a new file", chosen, true, chosen, {"WriteCSVHeader"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSettings();
        host_.calls.clear();
        auto dialog = Open();
        QString title;
        // The chooser is modal as well, so its handler is set before the button is clicked. The
        // title is copied out because the chooser cannot be inspected once the click has returned.
        OnNextModal<QFileDialog>([&](QFileDialog* chooser) {
            title = chooser->windowTitle();
            if (c.file.isEmpty()) {
                chooser->reject();
                return;
            }
            // Typed into the name box and confirmed, as the user does: with the focus there,
            // the file the chooser had selected is no longer what it answers.
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QApplication::setActiveWindow(chooser);
            name->setFocus();
            name->setText(c.file);
            QTest::keyClick(name, Qt::Key_Return);
        });
        if (c.asked) boxes_.Answer(platform::vbYes);
        Click(*dialog, "cmdSetCSVFilename");
        EXPECT_EQ(title, "Save Log File");
        EXPECT_EQ(Box(*dialog, "txtCSVFilename").text(), modFile::CompactPath(c.kept, 55));
        // "Set..." changes only what the dialog shows and remembers. The path in force moves with
        // OK, so Cancel can still drop the choice.
        EXPECT_EQ(Settings.CSVFilename, current);  // nothing is saved before OK
        Click(*dialog, "cmdOK");
        EXPECT_EQ(StoredSetting("CSVFilename"), c.kept);
        EXPECT_EQ(host_.calls, c.calls);
    }
    ASSERT_FALSE(boxes_.Shown().empty());
    EXPECT_THAT(boxes_.Shown().back().text.toStdString(), HasSubstr("This file does not exist."));
}

TEST_F(OptionsTest, CancelAfterEditingEverythingChangesNothing) {
    StoreSecret("GooglePassword", "old");
    LoadSettings();
    // A full copy of the settings in force, compared as a whole below. Together with the stored
    // section it shows that the edits stayed in the controls.
    const ProgramSettings before = Settings;
    const QMap<QString, QString> stored = StoredSection();
    auto dialog = Open();
    // This also toggles demo mode and the autostart box. That no message appears and no autostart
    // entry exists afterwards shows that both act on OK and not on the toggle.
    for (QCheckBox* check : dialog->findChildren<QCheckBox*>()) check->toggle();
    for (QComboBox* list : dialog->findChildren<QComboBox*>())
        Pick(*list, list->currentIndex() == 0 ? 1 : 0);
    // The boxes come after the lists, because picking a state fills the price and rate boxes. The
    // line before it picks entry 1 where 0 is current and entry 0 otherwise, so each list really
    // changes.
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) box->setText("edited");
    Click(*dialog, "cmdCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Settings == before);
    EXPECT_EQ(StoredSection(), stored);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_FALSE(QFile::exists(platform::Autostart::EntryPath()));
}

TEST_F(OptionsTest, PriceAndRateEntries) {
    struct Case {
        const char* price;
        const char* rate;
        double mils;
        double co2;
    };
    // A typed price is rounded to four decimals, a typed rate is not: 0.123456 becomes 0.1235 as a
    // price and stays 0.123456 as a rate. The currency sign and the thousands separators are
    // accepted, so "$1,000.00" gives 1000.
    const Case cases[] = {
        {"abc", "", 0.106, 0.1251},  // what does not convert stays as it was
        {"0.123456", "0.123456", 0.1235, 0.123456},
        {"$0.123456", "2", 0.1235, 2},
        {"$1,000.00", "1,000", 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        DeleteStoredSection("Settings");
        LoadSettings();
        auto dialog = Open();
        Box(*dialog, "txtMils").setText(c.price);
        Box(*dialog, "txtCO2").setText(c.rate);
        Click(*dialog, "cmdOK");
        EXPECT_DOUBLE_EQ(Settings.Mils, c.mils);
        EXPECT_DOUBLE_EQ(Settings.CO2perKWh, c.co2);
        EXPECT_EQ(StoredSetting("Mils"), QString::number(c.mils));
    }
}

// Rounding belongs to typing, not to saving. A stored price of 0.123456 has more decimals than a
// typed one may have, and an OK that leaves the box alone must write all six back, also where the
// box shows them with a decimal comma.
TEST_F(OptionsTest, RatesLeftAloneAreWrittenBackAsStored) {
    const struct {
        const char* locale;
        const char* price;
        const char* rate;
    } cases[] = {{"en_US", "$0.123456", "0.123456"}, {"de_DE", "0,123456\u00A0€", "0,123456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale pin(c.locale);
        StoreSetting("Mils", "0.123456");
        StoreSetting("CO2perKWh", "0.123456");
        LoadSettings();
        auto dialog = Open();
        // Every stored decimal is shown, and OK with the boxes as they are rounds nothing.
        EXPECT_EQ(Box(*dialog, "txtMils").text(), QString::fromUtf8(c.price));
        EXPECT_EQ(Box(*dialog, "txtCO2").text(), c.rate);
        Click(*dialog, "cmdOK");
        EXPECT_EQ(StoredSetting("Mils"), "0.123456");
        EXPECT_EQ(StoredSetting("CO2perKWh"), "0.123456");
    }

    // Typed, a price has four decimals and a rate what was typed; the next load shows them so.
    LoadSettings();
    auto dialog = Open();
    Box(*dialog, "txtMils").setText("0.654321");
    Box(*dialog, "txtCO2").setText("0.654321");
    Click(*dialog, "cmdOK");
    EXPECT_EQ(StoredSetting("Mils"), "0.6543");
    EXPECT_EQ(StoredSetting("CO2perKWh"), "0.654321");
    // Opened without another LoadSettings, so it shows what OK left in force: the price rounded to
    // 0.6543 and the rate with all the digits typed.
    dialog = Open();
    EXPECT_EQ(Box(*dialog, "txtMils").text(), "$0.6543");
    EXPECT_EQ(Box(*dialog, "txtCO2").text(), "0.654321");
}

TEST_F(OptionsTest, RunAtStartupWritesTheUsersAutostartEntry) {
    LoadSettings();
    auto dialog = Open();
    Check(*dialog, "chkRunAtStartup").setChecked(true);
    Click(*dialog, "cmdOK");
    // This object stands for the path, not for one open file. It is closed after reading and asked
    // again below whether the entry still exists.
    QFile entry(platform::Autostart::EntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_THAT(
        entry.readAll().toStdString(),
        HasSubstr(
            "\nExec=" +
            platform::Autostart::ExecValue(QCoreApplication::applicationFilePath()).toStdString() +
            "\n"));
    entry.close();
    EXPECT_EQ(StoredSetting("RunAtStartup"), "True");

    dialog = Open();
    Check(*dialog, "chkRunAtStartup").setChecked(false);
    Click(*dialog, "cmdOK");
    EXPECT_FALSE(entry.exists());
    EXPECT_TRUE(boxes_.Shown().empty());

    // A folder that cannot be made: the user is told, and the setting stays as it was, in the
    // store and in force, as every other one does.
    ASSERT_TRUE(QDir(store_.ConfigHome() + "/autostart").removeRecursively());
    // A plain file now sits where the autostart folder belongs, so the folder cannot be made and
    // writing the entry fails. The real folder had to be removed first, as the name would
    // otherwise be taken.
    QFile blocker(store_.ConfigHome() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    boxes_.Answer(platform::vbOK);
    dialog = Open();
    // The dialog must be shown for the last check to mean anything: one that was never shown
    // reports itself as not visible, just like one that OK has closed.
    dialog->show();
    Check(*dialog, "chkRunAtStartup").setChecked(true);
    Box(*dialog, "txtTwitterUsername").setText("kim");
    Click(*dialog, "cmdOK");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_THAT(boxes_.Shown()[0].text.toStdString(),
                HasSubstr("Pellucor could not be set to run when you log in: "));
    EXPECT_TRUE(boxes_.Shown()[0].text.endsWith(kNothingSaved));
    EXPECT_EQ(StoredSetting("RunAtStartup"), "False");
    EXPECT_EQ(StoredSetting("TwitterUsername"), "<missing>");
    EXPECT_FALSE(Settings.RunAtStartup);
    EXPECT_TRUE(dialog->isVisible());
}

// The two passwords stay masked while they are typed; the two keys are readable during editing and
// masked afterwards. The second half covers a secret that can no longer be decrypted.
TEST_F(OptionsTest, SecretsAreMaskedAndASealedOneStaysStored) {
    StoreSecret("TwitterPassword", "kept");
    LoadSettings();
    {
        auto dialog = Open();
        for (const char* name : {"txtGooglePassword", "txtTwitterPassword"})
            EXPECT_EQ(Box(*dialog, name).echoMode(), QLineEdit::Password) << name;
        for (const char* name : {"txtPachubeAPIKey", "txtPowerMeterAuthToken"})
            EXPECT_EQ(Box(*dialog, name).echoMode(), QLineEdit::PasswordEchoOnEdit) << name;
    }
    // The key is lost (another data folder): the secret reads as empty and stays as stored.
    const QString sealed = StoredSetting("TwitterPassword");
    QTemporaryDir otherData;
    // Declared after the temporary folder, so the variable is put back before the folder is
    // deleted. Both last to the end of the test, which keeps the old key out of reach during the
    // load and the save.
    ScopedEnvironment otherKey("XDG_DATA_HOME", QFile::encodeName(otherData.path()));
    LoadSettings();
    ASSERT_EQ(Settings.TwitterPassword, "");
    auto dialog = Open();
    EXPECT_EQ(Box(*dialog, "txtTwitterPassword").text(), "");
    Click(*dialog, "cmdOK");
    // Compares the encrypted text itself. If OK wrote the empty box back, the secret would be gone
    // even after its key became available again.
    EXPECT_EQ(StoredSetting("TwitterPassword"), sealed);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(OptionsTest, ASettingTheStoreRefusesFailsTheWholeSave) {
    LoadSettings();
    const ProgramSettings before = Settings;
    // "Mils" is the tenth of the 34 names in kSaved, so nine settings come before it and 24 after.
    // A save that simply stopped at the failure would leave the first nine behind.
    StoreFaults::RefuseWritesOf("Mils");
    boxes_.Answer(platform::vbOK);
    auto dialog = Open();
    dialog->show();
    Box(*dialog, "txtTwitterUsername").setText("kim");
    Click(*dialog, "cmdOK");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].title, "Error!");
    EXPECT_EQ(boxes_.Shown()[0].text,
              "The setting \"Mils\" could not be written.\r\n" + kNothingSaved);
    // The settings written before it and after it are not kept either.
    EXPECT_FALSE(SectionStored("Settings"));
    EXPECT_TRUE(Settings == before);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog keeps what was typed, so the user can press OK again without entering it anew.
    EXPECT_EQ(Box(*dialog, "txtTwitterUsername").text(), "kim");
}

// Saving comes before applying: when the store cannot be locked, the port, the autostart file, the
// token and the feeds must all stay untouched. The second half presses the same OK with the lock
// gone, which shows that the failed try left the edits usable.
TEST_F(OptionsTest, OkWhileAnotherProgramHoldsTheStoreSavesAndAppliesNothing) {
    StoreSetting("TwitterUsername", "before");
    LoadSettings();
    const QMap<QString, QString> stored = StoredSection();
    Settings.GoogleListFeed = "https://spreadsheets.example/list";
    auto dialog = Open();
    dialog->show();
    // What OK applies as well as saves: demo mode and the port, the autostart entry, the
    // spreadsheet's sign-in and feeds, the CSV header (none: the file stays).
    Check(*dialog, "chkDemoMode").setChecked(true);
    Check(*dialog, "chkRunAtStartup").setChecked(true);
    Pick(List(*dialog, "cboPortNum"), 0);
    Box(*dialog, "txtGoogleUsername").setText("kim@example.org");
    Box(*dialog, "txtGoogleWorksheetName").setText("Sheet2");
    Box(*dialog, "txtMils").setText("0.2");
    Box(*dialog, "txtTwitterUsername").setText("after");
    // Taken after the edits, which have only touched the controls, and with the list feed filled
    // in above. It is therefore the state that the failed OK has to leave.
    const ProgramSettings held = Settings;

    // The lock is taken only now, after everything that has to be read or prepared, so the click
    // is the first save that meets it.
    StoreFaults::HeldLock lock;
    // Answers are used in the order they are queued. Demo mode asks first, before the save is
    // tried, and the failure follows.
    boxes_.Answer(platform::vbOK).Answer(platform::vbOK);  // the demo warning, the failure
    QElapsedTimer waited;
    waited.start();
    Click(*dialog, "cmdOK");
    // One wait for the lock, not one for every setting.
    EXPECT_LT(waited.elapsed(), 15000);
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    const platform::MessageBoxRequest& box = boxes_.Shown()[1];
    EXPECT_EQ(box.title, "Error!");
    EXPECT_EQ(box.text,
              platform::RegistryErrorText(platform::RegistryError::Busy) + "\r\n" + kNothingSaved);
    EXPECT_EQ(StoredSection(), stored);
    EXPECT_TRUE(Settings == held);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_FALSE(QFile::exists(platform::Autostart::EntryPath()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Box(*dialog, "txtTwitterUsername").text(), "after");
    EXPECT_TRUE(Check(*dialog, "chkRunAtStartup").isChecked());
    EXPECT_EQ(List(*dialog, "cboPortNum").currentIndex(), 0);

    // The other program is done: the same OK saves and applies everything.
    lock.Release();
    // One answer this time, for the demo warning alone. The dialog asks again because the failed
    // save did not switch demo mode on.
    boxes_.Answer(platform::vbOK);
    Click(*dialog, "cmdOK");
    EXPECT_EQ(boxes_.Shown().size(), 3u);  // the demo warning again, no failure
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(StoredSetting("TwitterUsername"), "after");
    EXPECT_EQ(StoredSetting("PortNum"), "1");
    EXPECT_EQ(StoredSetting("RunAtStartup"), "True");
    EXPECT_EQ(StoredSetting("Mils"), "0.2");
    EXPECT_EQ(StoredSetting("DemoMode"), "<missing>");  // the exit saves it
    EXPECT_TRUE(Settings.DemoMode);
    EXPECT_EQ(Settings.PortNum, 1);
    EXPECT_EQ(Settings.GoogleListFeed, "");
    EXPECT_TRUE(QFile::exists(platform::Autostart::EntryPath()));
    // The list was never cleared, so it also shows that the first try made no calls. Demo mode and
    // the port number both changed, yet the port is closed and opened only once.
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{"ClearGoogleAuthToken", "ClosePort", "OpenPort"}));
}

// The autostart entry and the settings are two separate files that must change together or not at
// all. The rounds cover an entry that would be removed, one that would be created and one that
// stays.
TEST_F(OptionsTest, AFullDiskLeavesTheStoreAndTheAutostartEntryAsTheyWere) {
    const QString entryPath = platform::Autostart::EntryPath();
    struct Case {
        const char* name;
        bool stored;   // RunAtStartup, with its entry
        bool checked;  // in the dialog
    };
    const Case cases[] = {
        {"switched off", true, false}, {"switched on", false, true}, {"left on", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSettings();
        auto dialog = Open();
        // This first dialog and its OK only build the starting state: the setting and, where it is
        // on, the real entry file. The dialog under test is the second one.
        Check(*dialog, "chkRunAtStartup").setChecked(c.stored);
        Click(*dialog, "cmdOK");
        ASSERT_EQ(QFile::exists(entryPath), c.stored);
        // Stays empty when no entry exists at the start; otherwise it holds the bytes that must be
        // found again after the failed save.
        QByteArray entry;
        if (c.stored) {
            QFile file(entryPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            entry = file.readAll();
        }
        const QMap<QString, QString> stored = StoredSection();

        const size_t shown = boxes_.Shown().size();
        boxes_.Answer(platform::vbOK);
        dialog = Open();
        dialog->show();
        Check(*dialog, "chkRunAtStartup").setChecked(c.checked);
        {
            // The disk takes no more data: the settings' commit fails, and so does a new entry.
            StoreFaults::FailingCommits full;
            // The fault lasts only for this click. The inner block ends it before the checks read
            // the store and before the next round has to save its own starting state.
            Click(*dialog, "cmdOK");
        }
        ASSERT_EQ(boxes_.Shown().size(), shown + 1);
        EXPECT_EQ(boxes_.Shown().back().title, "Error!");
        EXPECT_TRUE(boxes_.Shown().back().text.endsWith(kNothingSaved));
        EXPECT_EQ(StoredSection(), stored);
        EXPECT_EQ(Settings.RunAtStartup, c.stored);
        EXPECT_TRUE(dialog->isVisible());
        QFile file(entryPath);
        ASSERT_EQ(file.exists(), c.stored);
        if (c.stored) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), entry);
        }
        // Nothing of the change is left beside the entry.
        EXPECT_EQ(QDir(QFileInfo(entryPath).path()).entryList(QDir::Files | QDir::Hidden),
                  c.stored ? QStringList{"pellucor.desktop"} : QStringList{});
    }
}

TEST_F(OptionsTest, PricesAndRatesOutsideTheirRangeAreRefused) {
    struct Case {
        const char* locale;
        const char* entry;
        double taken;  // 0: refused
    };
    // Both limits belong to the range: 1000 is taken and 1000.01 refused. 1e305 is a finite number
    // but too large, 1e999 does not fit a double at all, and "nan" and "inf" must not pass as
    // amounts. In German "1.000" is one thousand, since the point separates groups there, and the
    // comma in "1000,01" starts the decimals.
    const Case cases[] = {
        {"en_US", "1e305", 0},   {"en_US", "1E+308", 0},   {"en_US", "-0.01", 0},
        {"en_US", "nan", 0},     {"en_US", "inf", 0},      {"en_US", "1e999", 0},
        {"en_US", "1000.01", 0}, {"en_US", "1000", 1000},  {"de_DE", "1000,01", 0},
        {"de_DE", "-0,01", 0},   {"de_DE", "1.000", 1000},
    };
    const struct {
        const char* box;
        const char* message;
        const char* name;
        // A pointer to the member lets one loop body check either setting as Settings.*b.setting,
        // so the price and the rate go through the same cases.
        double ProgramSettings::*setting;
    } boxes[] = {
        {"txtMils",
         "The entry for \"Average cost of electricity:\" must be an amount from 0 to %1 "
         "per kWh.",
         "Mils", &ProgramSettings::Mils},
        {"txtCO2",
         "The entry for \"Average CO2 emissions rate:\" must be a number from 0 to %1 "
         "lbs per kWh.",
         "CO2perKWh", &ProgramSettings::CO2perKWh},
    };
    for (const auto& b : boxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.box) + " " + c.locale + " " + c.entry);
            ScopedLocale pin(c.locale);
            DeleteStoredSection("Settings");
            LoadSettings();
            const ProgramSettings before = Settings;
            auto dialog = Open();
            dialog->show();
            auto& tabs = Child<platform::TabStrip>(*dialog, "tabOptions");
            // The two boxes are on page 0, so the dialog is moved to another page first. Finding
            // page 0 again below then proves that the refusal brought it back.
            tabs.SetCurrentTab(5);
            QLineEdit& box = Box(*dialog, b.box);
            box.setText(c.entry);
            // An unrelated, valid edit: it must not be saved on its own when the price or the rate
            // is refused.
            Box(*dialog, "txtTwitterUsername").setText("kim");
            const size_t shown = boxes_.Shown().size();
            if (!c.taken) boxes_.Answer(platform::vbOK);
            Click(*dialog, "cmdOK");
            if (c.taken) {
                EXPECT_EQ(Settings.*b.setting, c.taken);
                EXPECT_EQ(StoredSetting(b.name), "1000");
                EXPECT_FALSE(dialog->isVisible());
                continue;
            }
            ASSERT_EQ(boxes_.Shown().size(), shown + 1);
            const platform::MessageBoxRequest& refusal = boxes_.Shown().back();
            // The limit in the message follows the locale, "1,000" or "1.000". The std::string
            // makes this a comparison of the text and not of two pointers.
            EXPECT_EQ(refusal.text,
                      QString(b.message).arg(c.locale == std::string("de_DE") ? "1.000" : "1,000"));
            EXPECT_EQ(refusal.title, "Pellucor");
            EXPECT_EQ(refusal.icon, platform::vbExclamation);
            // The user is back in the box, on its page, with nothing saved or changed.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(tabs.CurrentTab(), 0);
            EXPECT_TRUE(box.isVisible());
            // The whole entry is selected, so the next key typed replaces it.
            EXPECT_EQ(box.selectedText(), c.entry);
            EXPECT_TRUE(Settings == before);
            EXPECT_EQ(StoredSetting("TwitterUsername"), "<missing>");
        }
    }
}

TEST_F(OptionsTest, ControlCharactersAreRefusedInEveryBox) {
    // The length is given because the text holds a NUL as its fourth character; without it the
    // string would end after "0.1". All six characters are needed for the parts after the NUL to
    // be tested.
    const QString withNul = QString::fromUtf16(u"0.1\0 9", 6);
    const struct {
        const char* box;
        const char* label;
        int tab;
        const char* setting;
    } boxes[] = {
        {"txtMils", "Average cost of electricity:", 0, "Mils"},
        {"txtCO2", "Average CO2 emissions rate:", 0, "CO2perKWh"},
        {"txtPachubeFeedURL", "Pachube Feed URL:", 2, "PachubeFeedURL"},
        {"txtPachubeAPIKey", "Pachube API Key:", 2, "PachubeAPIKey"},
        {"txtGoogleDocName", "Spreadsheet Name:", 3, "GoogleDocName"},
        {"txtGoogleWorksheetName", "Worksheet Name:", 3, "GoogleWorksheetName"},
        {"txtGoogleUsername", "Username (email address):", 3, "GoogleUsername"},
        {"txtGooglePassword", "Password:", 3, "GooglePassword"},
        {"txtPowerMeterAuthToken", "Google PowerMeter Key:", 4, "PowerMeterAuthInfo"},
        {"txtTwitterMessage", "Status Message*:", 5, "TwitterMessage"},
        {"txtTwitterAlarmMessage", "Alarm Message*:", 5, "TwitterAlarmMessage"},
        {"txtTwitterUsername", "Username:", 5, "TwitterUsername"},
        {"txtTwitterPassword", "Password:", 5, "TwitterPassword"},
    };
    // Typed (a key, or an input method's text) or pasted, a control character is refused
    // with the whole entry, and the box keeps what it held.
    LoadSettings();
    auto dialog = Open();
    for (const char* name :
         {"txtMils", "txtCO2", "txtCSVFilename", "txtPachubeFeedURL", "txtPachubeAPIKey",
          "txtGoogleDocName", "txtGoogleWorksheetName", "txtGoogleUsername", "txtGooglePassword",
          "txtPowerMeterAuthToken", "txtTwitterMessage", "txtTwitterAlarmMessage",
          "txtTwitterUsername", "txtTwitterPassword"}) {
        SCOPED_TRACE(name);
        QLineEdit& box = Box(*dialog, name);
        box.clear();
        for (const QString& key :
             {QString(QChar(0)), QStringLiteral("\x1b"), QStringLiteral("\t")}) {
            // Sent straight to the box as text with an unknown key code, so Tab and Escape arrive
            // as characters to insert and not as a move of the focus or a command to the dialog.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
            QApplication::sendEvent(&box, &press);
        }
        EXPECT_EQ(box.text(), "");
        box.setText("kept");
        QInputMethodEvent composed;
        // Refusing means the whole entry, not just the bad character. If the NUL were only
        // filtered out, "0.1 9" would be added to "kept" and the check below would see it.
        composed.setCommitString(withNul);
        QApplication::sendEvent(&box, &composed);
        for (const QString& pasted : {withNul, QStringLiteral("a\tb"), QStringLiteral("a\x7f")}) {
            QApplication::clipboard()->setText(pasted);
            box.paste();
        }
        EXPECT_EQ(box.text(), "kept");
    }
    // Only the key box takes lines, a key pasted in two of them, and keeps them.
    const QString twoLines = "token=abc&\r\npath=/user/1/2/variable/x";
    for (const char* name : {"txtPowerMeterAuthToken", "txtTwitterMessage"}) {
        QLineEdit& box = Box(*dialog, name);
        box.clear();
        QApplication::clipboard()->setText(twoLines);
        box.paste();
        // The names are compared as text through std::string. The key box must give back both
        // lines with their "\r\n", while the message box, which was cleared first, stays empty.
        EXPECT_EQ(box.text(), name == std::string("txtTwitterMessage") ? "" : twoLines) << name;
    }
    // The price and rate boxes still hold "kept" from the loop above. This is no number, so those
    // two settings stay as they were and OK goes through.
    Click(*dialog, "cmdOK");
    EXPECT_EQ(StoredSecret("PowerMeterAuthInfo"), twoLines);

    // A text put there otherwise (a stored one) is refused by OK, naming its box.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        DeleteStoredSection("Settings");
        LoadSettings();
        const ProgramSettings before = Settings;
        dialog = Open();
        dialog->show();
        // Setting the text from code does not pass the filter on typing and pasting, which is how
        // a control character can get into the box for OK to find.
        Box(*dialog, b.box).setText(withNul);
        boxes_.Answer(platform::vbOK);
        Click(*dialog, "cmdOK");
        ASSERT_FALSE(boxes_.Shown().empty());
        EXPECT_EQ(boxes_.Shown().back().text,
                  QString("The entry for \"%1\" must not contain control characters such as a "
                          "NUL or a tab.")
                      .arg(b.label));
        // Two boxes share the label "Password:", so the message alone does not tell them apart.
        // The page does: 3 for Google and 5 for Twitter.
        EXPECT_EQ(Child<platform::TabStrip>(*dialog, "tabOptions").CurrentTab(), b.tab);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Settings == before);
        EXPECT_EQ(StoredSetting(b.setting), "<missing>");
    }
}

TEST(StateRates, TheTableFillsTheListInOrder) {
    const auto& rates = modStateRates::kStateRates;
    static_assert(rates.size() == 51);
    static_assert(modStateRates::StateRateAt(-1) == nullptr);
    static_assert(modStateRates::StateRateAt(51) == nullptr);
    // Strictly rising codes rule out duplicates as well as disorder. The setting stores a state as
    // its position in this table, so moving a row would turn a user's saved state into another
    // one.
    for (size_t i = 1; i < rates.size(); ++i)
        EXPECT_LT(QString(rates[i - 1].Code), QString(rates[i].Code)) << rates[i].Code;
    // The CO2 rates are lbs per kWh, the prices dollars per kWh.
    EXPECT_EQ(modStateRates::StateRateAt(46)->CO2perKWh, 0.007);  // VT
    EXPECT_EQ(modStateRates::StateRateAt(11)->Mils, 0.207);       // HI
}

TEST_F(OptionsTest, AStatePutsItsRatesIntoTheBoxes) {
    struct Case {
        int state;
        const char* price;
        const char* rate;
    };
    const Case cases[] = {
        {0, "$0.1330", "1.1060"},   // AK
        {4, "$0.1251", "0.7000"},   // CA
        {46, "$0.1296", "0.0070"},  // VT
        {1, "$0.0800", "1.2990"},   // AL
        {2, "$0.0800", "1.2800"},   // AR
    };
    LoadSettings();
    auto dialog = Open();
    // The load leaves the stored values in the boxes, not the state's.
    EXPECT_EQ(List(*dialog, "cboServiceState").currentText(), "AK");
    EXPECT_EQ(Box(*dialog, "txtMils").text(), "$0.1060");
    EXPECT_EQ(Box(*dialog, "txtCO2").text(), "0.1251");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Pick(List(*dialog, "cboServiceState"), c.state);
        EXPECT_EQ(Box(*dialog, "txtMils").text(), c.price);
        EXPECT_EQ(Box(*dialog, "txtCO2").text(), c.rate);
    }
    // A pick, a hand edit, the same pick again: the boxes are filled anew.
    Box(*dialog, "txtMils").setText("$0.2000");
    // The last round of the loop already picked entry 2, so the list does not change here. Filling
    // the boxes must hang on the user's pick and not on a change of index.
    Pick(List(*dialog, "cboServiceState"), 2);
    EXPECT_EQ(Box(*dialog, "txtMils").text(), "$0.0800");
    // Edited after the pick, the edit is what OK saves, with the state's position.
    Box(*dialog, "txtCO2").setText("0.5");
    Click(*dialog, "cmdOK");
    EXPECT_EQ(StoredSetting("ServiceState"), "2");
    // The box reads "$0.0800", but the setting is stored without the zeros that pad it for
    // display.
    EXPECT_EQ(StoredSetting("Mils"), "0.08");
    EXPECT_EQ(StoredSetting("CO2perKWh"), "0.5");

    // No state selected: the boxes keep the stored values, and so does the setting.
    StoreSetting("ServiceState", "-1");
    LoadSettings();
    dialog = Open();
    EXPECT_EQ(List(*dialog, "cboServiceState").currentIndex(), -1);
    EXPECT_EQ(Box(*dialog, "txtMils").text(), "$0.0800");
    EXPECT_EQ(Box(*dialog, "txtCO2").text(), "0.5000");
    Click(*dialog, "cmdOK");
    EXPECT_EQ(StoredSetting("ServiceState"), "-1");
}

// The picked rates are written into the boxes in the local form and read back from there by OK.
// "0,1251" with a no-break space and the euro sign must come out as 0.1251, and the store gets the
// point under either locale.
TEST_F(OptionsTest, APickedStateUnderOtherLocales) {
    const struct {
        const char* locale;
        const char* price;
        const char* rate;
    } cases[] = {{"de_DE", "0,1251\u00A0€", "0,7000"}, {"fr_FR", "0,1251\u00A0€", "0,7000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale pin(c.locale);
        LoadSettings();
        auto dialog = Open();
        Pick(List(*dialog, "cboServiceState"), 4);  // CA
        EXPECT_EQ(Box(*dialog, "txtMils").text(), QString::fromUtf8(c.price));
        EXPECT_EQ(Box(*dialog, "txtCO2").text(), c.rate);
        Click(*dialog, "cmdOK");
        EXPECT_EQ(StoredSetting("Mils"), "0.1251");
        EXPECT_EQ(StoredSetting("CO2perKWh"), "0.7");
    }
}
