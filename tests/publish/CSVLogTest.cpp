// The CSV log: real files in a temporary folder, read back byte for byte and by CSV readers.

#include "PublishFixture.h"

#include "publish/CSVLog.h"
#include "support/DoubleArray.h"
#include "support/NoValue.h"
#include "tests/fixtures/ScopedLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gmock/gmock.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>

#include <sys/resource.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

class CSVLogTest : public PublishTest {
protected:
    CSVLog csv_{host_};

    // One run of the program as it starts: the meters loaded in the order of Names, nothing
    // asked of the log yet, and a line written at each minute past ten of Minutes.
    void Run(const QStringList& names, std::initializer_list<int> minutes) {
        FakePublishHost host;
        for (const QString& name : names) host.AddMeter(name, Watts(name), Watts(name));
        CSVLog csv(host);
        for (const int minute : minutes)
            EXPECT_TRUE(csv.WriteCSVLog(At(2024, 3, 5, 10, minute, 0), true, true));
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
    }

    // Each meter's power, and the text of it that a line holds.
    static double Watts(const QString& name) { return kWatts.at(name).first; }
    static QByteArray Value(const QString& name) { return kWatts.at(name).second; }
    // The line at Minute past ten with the values of Names, its CR LF included.
    static QByteArray Line(int minute, const QStringList& names) {
        QByteArray line = "3/5/2024 10:" + QByteArray::number(minute) + ":00 AM";
        for (const QString& name : names) line += ", " + Value(name);
        return line + "\r\n";
    }

    static inline const std::map<QString, std::pair<double, QByteArray>> kWatts = {
        {"Kitchen", {1500, "1500.0"}},     {"Fridge", {60.03, "60.03"}},
        {"Attic", {5, "5.000"}},           {"Kettle, old", {2000, "2000.0"}},
        {"Two\r\nlines", {2.5, "2.5000"}},
    };
};

// The C library's text for Error in the present locale, as the reports carry it.
QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What Python reads from the file: "initialspace", the rows of its csv module told to skip the
// blank after a separator; "defaults", its rows with the module's defaults; "pandas", the
// columns and data of pandas.read_csv with its defaults (or the error it met: it reads only
// files of one header), null where pandas is not installed. Nothing where python3 is not.
std::optional<QJsonObject> ReadByPython(const QString& path) {
    const QString python = QStringLiteral(PYTHON3_EXECUTABLE);
    if (python.isEmpty() || !QFileInfo(python).isExecutable()) return std::nullopt;
    QProcess process;
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import csv, json, sys\n"
                                  "def rows(**options):\n"
                                  "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                  "        return list(csv.reader(f, **options))\n"
                                  "read = {'initialspace': rows(skipinitialspace=True),\n"
                                  "        'defaults': rows(), 'pandas': None}\n"
                                  "try:\n"
                                  "    import pandas\n"
                                  "except ImportError:\n"
                                  "    pass\n"
                                  "else:\n"
                                  "    try:\n"
                                  "        frame = pandas.read_csv(sys.argv[1])\n"
                                  "        read['pandas'] = json.loads(frame.to_json(\n"
                                  "            orient='split', index=False))\n"
                                  "    except ValueError as error:\n"
                                  "        read['pandas'] = {'error': str(error)}\n"
                                  "print(json.dumps(read))"),
                   path});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// A value that Python read, as compact JSON text.
std::string Json(const QJsonValue& value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return document.toJson(QJsonDocument::Compact).toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A limit on the size of the files this process writes, as a full quota or a system limit
// sets one: a write past it writes what fits and then fails (EFBIG). SIGXFSZ is ignored
// meanwhile, or it would end the process.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(qint64 bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &savedAction_), 0);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~ScopedFileSizeLimit() {
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_), 0);
        EXPECT_EQ(::sigaction(SIGXFSZ, &savedAction_, nullptr), 0);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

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
    EXPECT_THAT(CsvBytes().toStdString(),
                StartsWith("Timestamp,\"Fridge, old\",\"The \"\"big\"\" one\",\"Two\nlines\"\r\n"));

    const auto read = ReadByPython(CsvPath());
    if (!read) GTEST_SKIP() << "python3 is not installed";
    const QJsonArray rows = read->value("initialspace").toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray(),
              QJsonArray({"Timestamp", "Fridge, old", "The \"big\" one", "Two\nlines"}));
    EXPECT_EQ(rows[1].toArray(), QJsonArray({"3/5/2024 10:15:00 AM", "1500.0", "2.5000", ""}));
}

TEST_F(CSVLogTest, ReadersWithTheirDefaultsFindTheColumnsOfQuotedNames) {
    host_.AddMeter("Fridge", 60.03, 60.03);
    host_.AddMeter("Kettle, old", 2000, 2000);
    host_.AddMeter("Attic", 5, 5);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    // No blank before the quoted name, or a reader takes its quote for text.
    EXPECT_EQ(CsvBytes().toStdString(),
              "Timestamp, Fridge,\"Kettle, old\", Attic\r\n"
              "3/5/2024 10:15:00 AM, 60.03, 2000.0, 5.000\r\n");

    const auto read = ReadByPython(CsvPath());
    if (!read) GTEST_SKIP() << "python3 is not installed";
    // The blank of every other separator stays in its field, as in every earlier file.
    EXPECT_EQ(Json(read->value("defaults")),
              R"([["Timestamp"," Fridge","Kettle, old"," Attic"],)"
              R"(["3/5/2024 10:15:00 AM"," 60.03"," 2000.0"," 5.000"]])");
    EXPECT_EQ(Json(read->value("initialspace")[0]),
              R"(["Timestamp","Fridge","Kettle, old","Attic"])");
    const QJsonValue pandas = read->value("pandas");
    RecordProperty("pandas", pandas.isNull() ? "not installed" : "read the file");
    if (!pandas.isNull()) {
        EXPECT_EQ(Json(pandas), R"({"columns":["Timestamp"," Fridge","Kettle, old"," Attic"],)"
                                R"("data":[["3/5/2024 10:15:00 AM",60.03,2000,5]]})");
    }
}

TEST_F(CSVLogTest, ValuesAreReadableInEveryLocale) {
    ScopedLocale german("de_DE");
    host_.AddMeter("Herd", 1500, 1500);
    host_.AddMeter("Lampe", 0.25, -0.25);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_EQ(CsvLines().value(1), "05.03.2024 10:15:00, 1500.0, -0.25000");
    EXPECT_EQ(host_.Status(), "CSV file: Updated 05.03.2024 10:15:00");
    const auto read = ReadByPython(CsvPath());
    if (!read) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(read->value("initialspace").toArray()[1].toArray().size(), 3);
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
        int reason;
    };
    const Case cases[] = {
        {"a folder as the path", folder_.filePath("folder"), EISDIR},
        {"a missing folder", folder_.filePath("missing/log.csv"), ENOENT},
        {"a full disk", "/dev/full", ENOSPC},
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
                EXPECT_THAT(host_.errors[0].toStdString(),
                            HasSubstr(SystemText(c.reason).toStdString()));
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

TEST_F(CSVLogTest, AfterARestartEveryValueStaysUnderItsMetersName) {
    struct Case {
        const char* what;
        QStringList second;  // the meters of the second run, in the order it loads them
        bool header;
    };
    const Case cases[] = {
        {"the store loads the meters in another order", {"Fridge", "Kitchen"}, true},
        {"a meter was added to the store between runs", {"Kitchen", "Fridge", "Attic"}, true},
        {"a meter was removed between runs", {"Fridge"}, true},
        {"nothing changed", {"Kitchen", "Fridge"}, false},
    };
    bool pythonRead = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(CsvPath());
        Run({"Kitchen", "Fridge"}, {15, 20});
        const QByteArray first = CsvBytes();
        ASSERT_EQ(first.toStdString(),
                  ("Timestamp, Kitchen, Fridge\r\n" + Line(15, {"Kitchen", "Fridge"}) +
                   Line(20, {"Kitchen", "Fridge"}))
                      .toStdString());

        // The first line after start-up names the columns when they changed, once.
        Run(c.second, {25, 30});
        const QByteArray header = "Timestamp, " + c.second.join(", ").toUtf8() + "\r\n";
        EXPECT_EQ(CsvBytes().toStdString(),
                  (first + (c.header ? header : "") + Line(25, c.second) + Line(30, c.second))
                      .toStdString());

        // A reader with its defaults finds each value under the last header's names.
        const auto read = ReadByPython(CsvPath());
        if (!read) {
            pythonRead = false;
            continue;
        }
        QStringList names;
        int lines = 0;
        for (const QJsonValue& row : read->value("defaults").toArray()) {
            const QJsonArray fields = row.toArray();
            if (fields[0] == "Timestamp") {
                names.clear();
                for (qsizetype i = 1; i < fields.size(); ++i)
                    names.append(fields[i].toString().trimmed());
                continue;
            }
            ++lines;
            ASSERT_EQ(fields.size(), names.size() + 1);
            for (qsizetype i = 0; i < names.size(); ++i)
                EXPECT_EQ(fields[i + 1].toString().trimmed().toUtf8(), Value(names[i]))
                    << names[i].toStdString();
        }
        EXPECT_EQ(lines, 4);
        // A file that kept its one header is read whole by pandas too.
        const QJsonValue pandas = read->value("pandas");
        if (!c.header && !pandas.isNull()) {
            EXPECT_EQ(Json(pandas), R"({"columns":["Timestamp"," Kitchen"," Fridge"],"data":[)"
                                    R"(["3/5/2024 10:15:00 AM",1500,60.03],)"
                                    R"(["3/5/2024 10:20:00 AM",1500,60.03],)"
                                    R"(["3/5/2024 10:25:00 AM",1500,60.03],)"
                                    R"(["3/5/2024 10:30:00 AM",1500,60.03]]})");
        }
    }
    if (!pythonRead) GTEST_SKIP() << "python3 is not installed: only the bytes were checked";
}

TEST_F(CSVLogTest, AtStartUpTheFilesLastHeaderLineDecides) {
    const QByteArray line = "3/4/2024 11:00:00 PM, 90.000, 1.0000\r\n";
    const QByteArray header = "Timestamp, Fridge,\"Kettle, old\"\r\n";
    QByteArray years;  // more lines than one read back from the end takes
    for (int i = 0; i < 5000; ++i) years += line;
    const QStringList meters = {"Fridge", "Kettle, old"};
    struct Case {
        const char* what;
        QByteArray file;
        QStringList meters;
        QByteArray before;  // what comes before the new line
    };
    const Case cases[] = {
        {"the last header names the meters", header + line + line, meters, ""},
        {"quoted with the blank of older versions", "Timestamp, Fridge, \"Kettle, old\"\r\n" + line,
         meters, ""},
        {"years of lines after it", header + years, meters, ""},
        {"no line after it yet", header, meters, ""},
        {"a name holding a line break",
         "Timestamp,\"Two\r\nlines\", Fridge\r\n" + line,
         {"Two\r\nlines", "Fridge"},
         ""},
        {"only an earlier header names them", header + line + "Timestamp, Fridge\r\n" + line,
         meters, header},
        {"the same names in another order", "Timestamp,\"Kettle, old\", Fridge\r\n" + line, meters,
         header},
        {"a header far back names others", "Timestamp, Fridge\r\n" + years, meters, header},
        {"lines without a header", line + line, meters, header},
        {"an empty file", "", meters, header},
        // The fragment's line is ended; what a reader makes of it, the header puts right.
        {"a last line cut short", header + line + "3/4/2024 11:05", meters, "\r\n" + header},
        {"a last header cut short", header + line + "Timestamp, Fri", meters, "\r\n" + header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(CsvPath(), c.file);
        host_.meters.clear();
        for (const QString& name : c.meters) host_.AddMeter(name, Watts(name), Watts(name));
        CSVLog started(host_);
        EXPECT_TRUE(started.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
        EXPECT_EQ(CsvBytes().toStdString(), (c.file + c.before + Line(15, c.meters)).toStdString());
    }
}

TEST_F(CSVLogTest, TheFileIsReadAgainWhenAnotherWroteToItOrThePathChanged) {
    host_.AddMeter("Kitchen", 1500, 1500);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    const QByteArray ours = "Timestamp, Kitchen\r\n" + Line(15, {"Kitchen"});
    ASSERT_EQ(CsvBytes().toStdString(), ours.toStdString());

    // Another program appended lines under names of its own.
    const QByteArray theirs = "Timestamp, Pantry\r\n3/5/2024 10:17:00 AM, 7\r\n";
    WriteFile(CsvPath(), ours + theirs);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 20, 0), true, true));
    const QByteArray log = ours + theirs + "Timestamp, Kitchen\r\n" + Line(20, {"Kitchen"});
    EXPECT_EQ(CsvBytes().toStdString(), log.toStdString());

    // Another file, just as long, whose last header names another meter.
    QByteArray other = log;
    other.replace("Kitchen", "Cellar!");
    Settings.CSVFilename = folder_.filePath("other.csv");
    WriteFile(Settings.CSVFilename, other);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 25, 0), true, true));
    QFile written(Settings.CSVFilename);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(),
              (other + "Timestamp, Kitchen\r\n" + Line(25, {"Kitchen"})).toStdString());
    EXPECT_TRUE(host_.errors.isEmpty());
}

TEST_F(CSVLogTest, ALineThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
    Run({"Kitchen", "Fridge"}, {15, 20});
    const QByteArray before = CsvBytes();
    const QByteArray reordered = "Timestamp, Fridge, Kitchen\r\n" + Line(25, {"Fridge", "Kitchen"});
    struct Case {
        const char* what;
        QStringList meters;
        bool asked;          // the host wants a header (a meter was edited)
        qint64 room;         // the bytes the file may still grow by
        QByteArray written;  // what the next call writes once the limit is lifted
    };
    const Case cases[] = {
        {"no room for the header", {"Fridge", "Kitchen"}, false, 0, reordered},
        {"the header cut short", {"Fridge", "Kitchen"}, false, 5, reordered},
        {"the line after the header cut short", {"Fridge", "Kitchen"}, false, 32, reordered},
        {"the header asked for cut short",
         {"Kitchen", "Fridge"},
         true,
         5,
         "Timestamp, Kitchen, Fridge\r\n" + Line(25, {"Kitchen", "Fridge"})},
        {"a line under the same header cut short",
         {"Kitchen", "Fridge"},
         false,
         10,
         Line(25, {"Kitchen", "Fridge"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(CsvPath(), before);
        FakePublishHost host;
        for (const QString& name : c.meters) host.AddMeter(name, Watts(name), Watts(name));
        host.headerWanted = c.asked;
        host.timer.start();
        CSVLog started(host);
        {
            const ScopedFileSizeLimit limit(before.size() + c.room);
            EXPECT_FALSE(started.WriteCSVLog(At(2024, 3, 5, 10, 25, 0), true, true));
        }
        EXPECT_EQ(CsvBytes().toStdString(), before.toStdString());
        EXPECT_EQ(host.errors, QStringList("Error Writing Log File - " + SystemText(EFBIG)));
        EXPECT_TRUE(host.statusTexts.isEmpty());
        EXPECT_EQ(host.headerWanted, c.asked);
        EXPECT_TRUE(host.timer.isActive());

        EXPECT_TRUE(started.WriteCSVLog(At(2024, 3, 5, 10, 25, 0), true, true));
        EXPECT_EQ(CsvBytes().toStdString(), (before + c.written).toStdString());
        EXPECT_FALSE(host.headerWanted);
    }
}

TEST_F(CSVLogTest, TheLastHeaderLineIsFoundAtAnyDistanceFromTheEnd) {
    host_.AddMeter("Fridge", 60.03, 60.03);
    const QByteArray header = "Timestamp, Fridge\r\n";
    const QByteArray line = "3/4/2024 11:00:00 PM, 90.000\r\n";
    // Around 64 KiB, what the log reads back at a time: the header's first byte, its
    // "Timestamp" or the line end before it falls on either side of a read's first byte.
    constexpr qsizetype kRead = 64 * 1024;
    for (qsizetype distance = kRead - 12; distance <= kRead + 12; ++distance) {
        SCOPED_TRACE(distance);
        QByteArray file = "Timestamp, Pantry\r\n" + line + header;
        const qsizetype fill = distance - header.size();
        for (qsizetype i = 1; i < fill / line.size(); ++i) file += line;
        file += line.chopped(2) + QByteArray(fill % line.size(), ' ') + "\r\n";
        ASSERT_EQ(file.size() - file.lastIndexOf(header), distance);
        WriteFile(CsvPath(), file);
        CSVLog started(host_);
        EXPECT_TRUE(started.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
        EXPECT_EQ(CsvBytes().size(), file.size() + Line(15, {"Fridge"}).size());
    }
}

// The line averages over the CSV interval, whatever the other outputs' intervals: an hour of
// 100 W whose last five minutes drew 1000 W reads 1000 W on a five-minute line.
TEST_F(CSVLogTest, LineAveragesOverTheCSVIntervalAlone) {
    Settings.CSVInterval = 300;
    Settings.PachubeInterval = Settings.GoogleInterval = Settings.PowerMeterInterval = 3600;
    DoubleArray minutes(0, 59, 100);
    for (int32_t slot = 55; slot <= 59; ++slot) minutes(slot) = 1000;
    host_.AddMeter("Kettle", 1000, 100)->SetDemandRecent(Hour, minutes);
    EXPECT_TRUE(csv_.WriteCSVLog(At(2024, 3, 5, 10, 15, 0), true, true));
    EXPECT_EQ(CsvLines().value(1).toStdString(), "3/5/2024 10:15:00 AM, 1000.0");
}
