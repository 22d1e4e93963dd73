#include "CSVLog.h"

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/LineBreak.h"
#include "platform/ProgramError.h"
#include "publish/CSVRecord.h"
#include "publish/PublishHost.h"
#include "publish/TimerPause.h"
#include "support/modFile.h"
#include "support/modFormatting.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace {

using platform::kCrLf;

using Meters = std::vector<std::shared_ptr<clsKillAWatt>>;

QStringList Names(const Meters& meters) {
    QStringList names;
    for (const auto& meter : meters) names.append(meter->Name());
    return names;
}

QString HeaderLine(const QStringList& names) {
    return CSVRecord::Join(QStringList{QStringLiteral("Timestamp")} + names);
}

QString DataLine(double when, bool useAverage, const Meters& meters) {
    QStringList fields{modFormatting::FormatDateTimeText(when)};
    for (const auto& meter : meters) {
        const double watts =
            useAverage ? meter->AverageDemand(Settings.CSVInterval) : meter->Watts();
        fields.append(modFormatting::FormatNumberAutoInvariant(watts));
    }
    return CSVRecord::Join(fields);
}

}  // namespace

CSVLog::CSVLog(PublishHost& host) : host_(host) {}

bool CSVLog::WriteCSVLog(double when, bool useAverage, bool silent) {
    // No tick may start while the file is open.
    TimerPause pause(host_.UpdateTimer());
    QString failure;
    const bool written = WriteLines(when, useAverage, failure);
    modFile::CloseFile(CSVFileNumber);
    CSVFileNumber = 0;
    if (written) {
        host_.SetStatusText(QStringLiteral("CSV file: Updated ") +
                            modFormatting::FormatDateTimeText(when));
    } else {
        double now = 0;
        host_.LogError(QStringLiteral("Error Writing Log File - ") + failure, now, silent);
    }
    return written;
}

bool CSVLog::WriteLines(double when, bool useAverage, QString& failure) {
    CSVFileNumber = modFile::OpenFile(Settings.CSVFilename, modFile::Binary, modFile::ReadWrite,
                                      modFile::DefaultLock, &failure);
    if (CSVFileNumber < 1) return false;
    try {
        const int64_t length = modFile::FileLength(CSVFileNumber);
        modFile::Seek(CSVFileNumber, length + 1);
        const CSVFileTail tail = TailOf(length);
        const Meters meters = host_.KillAWatts();
        const QStringList names = Names(meters);
        // A file that ends inside a line (a write cut short by an older version, a crash) gets
        // that line ended, and the column names again, as no one knows what a reader makes of
        // the fragment.
        const bool header = host_.WriteCSVHeader() || !tail.lineEnded || tail.header != names;

        // One write for everything, so that a failure cuts it all back: a header is never
        // left half written, nor a line glued to a fragment.
        QString text = tail.lineEnded ? QString() : kCrLf;
        if (header) text += HeaderLine(names) + kCrLf;
        text += DataLine(when, useAverage, meters);
        if (!modFile::WriteLine(CSVFileNumber, text, kCrLf, &failure)) {
            CutBack(length, failure);
            return false;
        }
        if (header) host_.SetWriteCSVHeader(false);
        known_ = KnownFile{Settings.CSVFilename, modFile::FileLength(CSVFileNumber),
                           CSVFileTail{header ? names : tail.header, true}};
        return true;
    } catch (const ProgramError& error) {
        known_.reset();
        failure = error.Description();
        return false;
    }
}

CSVFileTail CSVLog::TailOf(int64_t length) const {
    if (known_ && known_->path == Settings.CSVFilename && known_->length == length)
        return known_->tail;
    return CSVFileTail::Read(CSVFileNumber, length);
}

void CSVLog::CutBack(int64_t length, QString& failure) {
    known_.reset();
    if (modFile::FileLength(CSVFileNumber) <= length) return;
    QString cutFailure;
    if (!modFile::TruncateFile(CSVFileNumber, length, &cutFailure))
        failure += QStringLiteral("; the part written stays in the file: ") + cutFailure;
}
