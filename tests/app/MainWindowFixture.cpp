/*
 * Gives each test a real main window on a private registry, clock, locale and data folder, and
 * finds the window's controls by object name. A test first stores meters and settings, then calls
 * Start(), which loads them into a new window. Captions(), Visibility() and AddThroughDialog() use
 * that window and so need Start() before them. The store helpers need no window.
 */
#include "MainWindowFixture.h"

#include "app/MainMenus.h"
#include "meters/clsKillAWatt.h"
#include "meters/frmEditKillAWatt.h"
#include "platform/CommControl.h"
#include "platform/ElasticPanel.h"
#include "platform/OleDate.h"
#include "platform/Registry.h"
#include "platform/StatusBar.h"
#include "tests/fixtures/Child.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

const QString MainWindowTest::kNoDevice = QStringLiteral("/nonexistent/ttyUSB9");

namespace {
const QString kApp = QStringLiteral("Pellucor");

// The current table with only the update server changed, to an address that refuses connections,
// so the update check at start-up fails without reaching a real server.
ServiceHostTable WithoutUpdateServer() {
    ServiceHostTable hosts = ServiceHosts::Current();
    hosts.UpdateServer = TestHttpServer::RefusedUrl().replace("http:", "https:");
    return hosts;
}
}  // namespace

platform::TabStrip& Tabs(const frmMain& w) {
    return Child<platform::TabStrip>(w, "tabKillAWatt");
}
platform::StatusBar& StatusBar(const frmMain& w) {
    return Child<platform::StatusBar>(w, "sbStatusBar");
}
platform::CommControl& Port(const frmMain& w) {
    return Child<platform::CommControl>(w, "commXBee");
}
MainMenus& Menus(const frmMain& w) {
    return Child<MainMenus>(w, QString());
}
QTimer& Timer(const frmMain& w, const char* name) {
    return Child<QTimer>(w, QString::fromLatin1(name));
}
platform::ElasticPanel& Panel(const frmMain& w, const QString& name) {
    return Child<platform::ElasticPanel>(w, name);
}
platform::ElasticPanel& Panel(const frmMain& w, const QString& prefix, int index) {
    return Panel(w, prefix + QString::number(index));
}
QAction& Action(const frmMain& w, const QString& prefix, int index) {
    return Child<QAction>(w, prefix + QString::number(index));
}

// Polls every 20 ms instead of waiting for one event. A modal window runs its own event loop, in
// which this timer still fires, so the window can be closed from there and the blocked test goes
// on.
NoModalExpected::NoModalExpected() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a window opened: " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            modal->close();
        }
    });
    timer_.start(20);
}

NoModalExpected::~NoModalExpected() = default;

// previousHosts_ keeps the table that Replace() put out, for the destructor. LinkPort() writes
// into the store's folder, so it waits for the body, when store_ exists.
MainWindowTest::MainWindowTest()
    : dataEnvironment_("XDG_DATA_HOME", QFile::encodeName(dataHome_.path())),
      clock_(StartTime(), 5000000),
      previousHosts_(ServiceHosts::Replace(WithoutUpdateServer())) {
    LinkPort(3, kNoDevice);
}

// The window goes first, while the replaced hosts, the registry store and the clock are still in
// force for whatever it does on its way out.
MainWindowTest::~MainWindowTest() {
    window_.reset();
    ServiceHosts::Replace(previousHosts_);
}

double MainWindowTest::StartTime() {
    return platform::DateSerial(2024, 3, 5) + platform::TimeSerial(10, 0, 0);
}

void MainWindowTest::StoreMeter(const clsKillAWatt& meter, const QString& subkey) {
    meter.SaveSettings(QStringLiteral("KillAWatts\\") + (subkey.isEmpty() ? meter.Name() : subkey));
}

std::shared_ptr<clsKillAWatt> MainWindowTest::StoreMeter(const QString& name, int16_t address) {
    auto meter = std::make_shared<clsKillAWatt>();
    meter->SetName(name);
    meter->SetXBeeAddress(address);
    StoreMeter(*meter);
    return meter;
}

void MainWindowTest::StoreSetting(const QString& name, const QString& text) {
    EXPECT_TRUE(modRegistry::SaveSetting(kApp, QStringLiteral("Settings"), name, text))
        << name.toStdString();
}

QString MainWindowTest::StoredSetting(const QString& name) {
    return modRegistry::GetSetting(kApp, QStringLiteral("Settings"), name,
                                   QStringLiteral("<missing>"));
}

bool MainWindowTest::SectionStored(const QString& section) {
    return modRegistry::SectionExists(kApp, section);
}

void MainWindowTest::DeleteStoredSection(const QString& section) {
    static_cast<void>(modRegistry::DeleteSection(kApp, section));  // false when it was not there
    EXPECT_FALSE(SectionStored(section)) << section.toStdString();
}

QStringList MainWindowTest::StoredMeterKeys() {
    QStringList keys;
    EXPECT_EQ(
        modRegistry::ListRegKeys(modRegistry::HKEY_CURRENT_USER,
                                 QStringLiteral("Software\\Brackwen\\Pellucor\\KillAWatts"), keys),
        platform::RegistryError::Success);
    return keys;
}

std::shared_ptr<clsKillAWatt> MainWindowTest::LoadStoredMeter(const QString& subkey) {
    auto meter = std::make_shared<clsKillAWatt>();
    EXPECT_TRUE(meter->LoadSettings(QStringLiteral("KillAWatts\\") + subkey))
        << subkey.toStdString();
    return meter;
}

void MainWindowTest::LinkPort(int port, const QString& device) {
    const QString folder = store_.ConfigHome() + QStringLiteral("/Brackwen/Pellucor/dosdevices");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/com%1").arg(port);
    // QFile::link() does not overwrite, so an older link for the port goes first; this lets a test
    // redirect port 3 after the constructor linked it. The link may point to a device that does
    // not exist.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(device, link));
}

// The window is stored in window_ before it loads, so Window() already works for handlers that run
// during the start. The returned reference holds until the next Start() or the end of the test.
MainWindowUnderTest& MainWindowTest::Start() {
    window_.reset();
    auto window = std::make_unique<MainWindowUnderTest>();
    MainWindowUnderTest& started = *window;
    window_ = std::move(window);
    started.Form_Load();
    started.StartLogging();
    return started;
}

MainWindowUnderTest& MainWindowTest::StartWith(int meters, bool demo) {
    // Meters stored earlier would otherwise load beside the new ones. With meters = 2 the window
    // starts with A at address 1 and B at address 2.
    DeleteStoredSection(QStringLiteral("KillAWatts"));
    StoreSetting(QStringLiteral("DemoMode"),
                 demo ? QStringLiteral("True") : QStringLiteral("False"));
    for (int i = 0; i < meters; ++i)
        StoreMeter(QString(QChar(u'A' + i)), static_cast<int16_t>(i + 1));
    return Start();
}

std::string MainWindowTest::Captions() const {
    QStringList captions;
    for (int i = 0; i < Tabs(*window_).NumTabs(); ++i) captions << Tabs(*window_).Caption(i);
    return captions.join(u'|').toStdString();
}

// One mark for each tab in the same order as Captions(), hidden tabs included, so the two strings
// can be read side by side.
std::string MainWindowTest::Visibility() const {
    std::string marks;
    for (int i = 0; i < Tabs(*window_).NumTabs(); ++i)
        marks += Tabs(*window_).TabVisible(i) ? '+' : '-';
    return marks;
}

void MainWindowTest::AddThroughDialog(const QString& name, int address) {
    // Name and address are captured by value and the handler is set before AddKillAWatt(), which
    // returns only after the dialog is closed. An accepted dialog is already hidden after OK, so
    // Cancel is clicked only on a refusal.
    OnNextModal<frmEditKillAWatt>([name, address](frmEditKillAWatt* dialog) {
        dialog->txtName->setText(name);
        dialog->txtXBeeAddress->setText(QString::number(address));
        dialog->cmdOK->click();
        // Refused (an address in use): the dialog stays open, and the user gives up.
        if (dialog->isVisible()) dialog->cmdCancel->click();
    });
    window_->Commands().AddKillAWatt();
}
