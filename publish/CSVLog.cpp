#include "CSVLog.h"

#include "app/ProgramSettings.h"
#include "meters/clsKillAWatt.h"
#include "platform/ProgramError.h"
#include "publish/PublishHost.h"
#include "publish/TimerPause.h"
#include "support/NoValue.h"
#include "support/modFile.h"
#include "support/modFormatting.h"

#include <memory>
#include <vector>

namespace {

const QString kSeparator = QStringLiteral(", ");
const QString kCrLf = QStringLiteral("\r\n");

using Meters = std::vector<std::shared_ptr<clsKillAWatt>>;

// A field as RFC 4180 writes it: quoted when it holds a separator, a quote or a line break.
QString Field(const QString& text) {
    const bool plain = !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
                       !text.contains(u'\n');
    if (plain) return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString HeaderLine(const Meters& meters) {
    QString line = QStringLiteral("Timestamp");
    for (const auto& meter : meters) line += kSeparator + Field(meter->Name());
    return line;
}

QString DataLine(double when, bool useAverage, const Meters& meters) {
    QString line = Field(modFormatting::FormatDateTimeText(when));
    for (const auto& meter : meters) {
        const double watts =
            useAverage ? meter->AverageDemand(Settings.CSVInterval) : meter->Watts();
        line += kSeparator + modFormatting::FormatNumberAutoInvariant(watts);
    }
    return line;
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
        const Meters meters = host_.KillAWatts();
        // A file without lines gets its column names, whatever else asks for them.
        if (host_.WriteCSVHeader() || length == 0) {
            if (!modFile::WriteLine(CSVFileNumber, HeaderLine(meters), kCrLf, &failure))
                return false;
            host_.SetWriteCSVHeader(false);
        }
        return modFile::WriteLine(CSVFileNumber, DataLine(when, useAverage, meters), kCrLf,
                                  &failure);
    } catch (const ProgramError& error) {
        failure = error.Description();
        return false;
    }
}
