/*
 * One pass over the meters handles each tripped alarm whose notice is due, in the order given. The
 * steps for a meter don't wait on each other's outcome: a notice that is held back stops neither
 * the sound nor the tweet.
 */
#include "app/Alarms.h"

#include "app/PowerText.h"
#include "app/ProgramSettings.h"
#include "app/frmNotice.h"
#include "meters/clsKillAWatt.h"
#include "platform/App.h"
#include "platform/Forms.h"
#include "support/modPlaySound.h"

#include <QApplication>
#include <QPalette>

Alarms::Alarms(QWidget* mainWindow) : mainWindow_(mainWindow) {}

void Alarms::CheckAlarms(double when, const std::vector<std::shared_ptr<clsKillAWatt>>& meters) {
    QString noticeText;
    for (const auto& meter : meters) {
        if (!meter->AlarmTripped() || !meter->AlarmNotifyDue()) continue;
        // Restarted before anything is shown or sent, so the interval runs on even when the notice
        // below is held back; that meter then waits for its next due time.
        meter->ResetAlarmNotify();
        modPlaySound::PlaySoundFile(platform::App::DataFile(QStringLiteral("notice.wav")));
        // A notice only while the main window is the program's one window: an open dialog,
        // or a notice still showing, keeps it back.
        if (platform::Forms::Count() == 1) {
            noticeText += meter->Name() + QStringLiteral(": Using ") +
                          FormatPower(meter->Watts(), 1, false) + QStringLiteral("\r\n");
            auto* notice = new frmNotice;
            notice->ScrollNotice(
                QStringLiteral("Alarm!"), noticeText, QStringLiteral("Click here for details..."),
                QString(), QApplication::palette().color(QPalette::ToolTipBase), 7000, mainWindow_);
        }
        if (Settings.AlarmsToTwitter && PostToTwitter)
            PostToTwitter(when, meter, Settings.TwitterAlarmMessage, true);
    }
}
