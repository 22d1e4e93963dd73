// The update check's offer, from the call until its dialog is painted with the release notes,
// for change logs of growing length: one long line, and lines of 80 characters. The time must
// grow no faster than the notes' length, and stop growing where the notes are cut. The update
// file and the change log come from a TLS server on 127.0.0.1, as the maker's server sends them.
#include "app/frmSoftwareUpdate.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tests/fixtures/ScopedServiceHosts.h"
#include "tests/fixtures/TestHttpServer.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QByteArray ChangeLog(qsizetype length, bool oneLine) {
    if (oneLine) return QByteArray(length, 'a');
    const QByteArray line = QByteArray(78, 'a') + "\r\n";
    return line.repeated(length / line.size() + 1).left(length);
}

// Paints the offer once it shows and answers it "Remind Me Later".
void AnswerTheOffer() {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* dialog = qobject_cast<frmSoftwareUpdate*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        poll->stop();
        dialog->grab();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    poll->start(0);
}

void BM_OfferWithChangeLog(benchmark::State& state) {
    ScopedRegistryStore store;
    TestHttpServer server(TestHttpServer::Security::Tls);
    ScopedServiceHosts hosts(server);
    const QByteArray file =
        "9.9\r\n2024-03-01\r\nhttps://example.org/get\r\n" + server.Url("/changes.txt").toUtf8();
    const QByteArray changeLog = ChangeLog(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        server.Reply(ScriptedReply().WithBody(file)).Reply(ScriptedReply().WithBody(changeLog));
        AnswerTheOffer();
        frmSoftwareUpdate::SoftwareUpdate(frmSoftwareUpdate::UpdateInformationURL(), false, false);
    }
    state.SetBytesProcessed(state.iterations() * changeLog.size());
}
BENCHMARK(BM_OfferWithChangeLog)
    ->ArgsProduct({{4 << 10, 16 << 10, 64 << 10, 256 << 10, 1000 << 10}, {1, 0}})
    ->ArgNames({"length", "oneLine"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
