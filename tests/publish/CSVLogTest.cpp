// The CSV log: real files in a temporary folder, read back byte for byte and by a CSV reader.

#include "PublishFixture.h"

#include "publish/CSVLog.h"
#include "support/NoValue.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

class CSVLogTest : public PublishTest {
protected:
    CSVLog csv_{host_};
};

// The rows Python's csv module reads from the file, the blank after each separator skipped.
QJsonArray ReadByCsvReader(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral(PYTHON3_EXECUTABLE),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, skipinitialspace=True))))"),
         path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST_F(CSVLogTest, LinesByteForByte) {
    host_.AddMeter("Kitchen", 1500, 1500);
    host_.AddMeter("Fridge", 0, NoValue);
    host_.timer.start();

    // A new file starts with the column names; the average of a meter without samples is an
    // empty field after its separator.
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_EQ(CsvBytes(), "Timestamp, Kitchen, Fridge\r\n3/5/2024 10:15:00 AM, 1500.0, \r\n");
    EXPECT_EQ(host_.Status(), "CSV file: Updated 3/5/2024 10:15:00 AM");
    EXPECT_TRUE(host_.timer.isActive());
    EXPECT_EQ(csv_.CSVFileNumber, 0);

    // The menus' line: the last readings, appended under the same header.
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 14, 2, 9), false, false));
    EXPECT_EQ(CsvBytes(),
              "Timestamp, Kitchen, Fridge\r\n3/5/2024 10:15:00 AM, 1500.0, \r\n"
              "3/5/2024 2:02:09 PM, 1500.0, 0.00\r\n");
    EXPECT_TRUE(host_.errors.isEmpty());
}

TEST_F(CSVLogTest, NamesWithSeparatorsQuotesAndBreaksStayOneField) {
    host_.AddMeter("Fridge, old", 1500, 1500);
    host_.AddMeter("The \"big\" one", 2.5, 2.5);
    host_.AddMeter("Two\nlines", 0, NoValue);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_THAT(
        CsvBytes().toStdString(),
        StartsWith("Timestamp, \"Fridge, old\", \"The \"\"big\"\" one\", \"Two\nlines\"\r\n"));

    const QJsonArray rows = ReadByCsvReader(CsvPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray(),
              QJsonArray({"Timestamp", "Fridge, old", "The \"big\" one", "Two\nlines"}));
    EXPECT_EQ(rows[1].toArray(), QJsonArray({"3/5/2024 10:15:00 AM", "1500.0", "2.5000", ""}));
}

TEST_F(CSVLogTest, ValuesAreReadableInEveryLocale) {
    ScopedLocale german("de_DE");
    host_.AddMeter("Herd", 1500, 1500);
    host_.AddMeter("Lampe", 0.25, -0.25);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_EQ(CsvLines().value(1), "05.03.2024 10:15:00, 1500.0, -0.25000");
    EXPECT_EQ(ReadByCsvReader(CsvPath())[1].toArray().size(), 3);
    EXPECT_EQ(host_.Status(), "CSV file: Updated 05.03.2024 10:15:00");
}

TEST_F(CSVLogTest, HeaderComesWhenAskedForOrWhenTheFileIsEmpty) {
    host_.AddMeter("Kitchen", 100, 100);
    // A file with lines of an earlier run: appended to without a header.
    WriteFile(CsvPath(), "Timestamp, Kitchen\r\n3/4/2024 11:00:00 PM, 90.000\r\n");
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_EQ(CsvLines(), QStringList({"Timestamp, Kitchen", "3/4/2024 11:00:00 PM, 90.000",
                                       "3/5/2024 10:15:00 AM, 100.00"}));

    // The meters changed: the new names come before the next line, once.
    host_.AddMeter("Attic", 5, 5);
    host_.headerWanted = true;
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 20, 0), true, true));
    EXPECT_FALSE(host_.headerWanted);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 25, 0), true, true));
    EXPECT_EQ(CsvLines().mid(3),
              QStringList({"Timestamp, Kitchen, Attic", "3/5/2024 10:20:00 AM, 100.00, 5.000",
                           "3/5/2024 10:25:00 AM, 100.00, 5.000"}));

    // An empty file (made by hand, or left by a full disk) gets the names first.
    WriteFile(CsvPath(), "");
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 30, 0), true, true));
    EXPECT_EQ(CsvLines(),
              QStringList({"Timestamp, Kitchen, Attic", "3/5/2024 10:30:00 AM, 100.00, 5.000"}));

    // No meter: the header is the timestamp's name alone.
    host_.meters.clear();
    QFile::remove(CsvPath());
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 35, 0), true, true));
    EXPECT_EQ(CsvBytes(), "Timestamp\r\n3/5/2024 10:35:00 AM\r\n");
}

TEST_F(CSVLogTest, EveryFailureIsReportedAndNeverUpdated) {
    host_.AddMeter("Kitchen", 100, 100);
    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder"));
    struct Case {
        const char* what;
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder as the path", folder_.filePath("folder"), "Is a directory"},
        {"a missing folder", folder_.filePath("missing/log.csv"), "No such file or directory"},
        {"a full disk", "/dev/full", "No space left on device"},
    };
    for (const bool silent : {true, false}) {
        for (const bool timerOn : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << (silent ? ", silent" : "")
                                                << (timerOn ? ", timer on" : ""));
                Settings.CSVFilename = c.path;
                host_.headerWanted = true;
                host_.errors.clear();
                host_.statusTexts.clear();
                if (timerOn)
                    host_.timer.start();
                else
                    host_.timer.stop();

                EXPECT_FALSE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, silent));
                ASSERT_EQ(host_.errors.size(), 1);
                EXPECT_THAT(host_.errors[0].toStdString(), StartsWith("Error Writing Log File - "));
                EXPECT_THAT(host_.errors[0].toStdString(), HasSubstr(c.reason));
                EXPECT_EQ(host_.silent.back(), silent);
                EXPECT_TRUE(host_.statusTexts.isEmpty());
                // The header was not written: the next line tries it again.
                EXPECT_TRUE(host_.headerWanted);
                EXPECT_EQ(host_.timer.isActive(), timerOn);
                EXPECT_EQ(csv_.CSVFileNumber, 0);
            }
        }
    }
}
