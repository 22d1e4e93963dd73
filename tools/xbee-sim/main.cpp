// Simulates the meters' XBee radios: writes I/O-sample frames for one or more meters to a
// serial device, so that the program can be tried and tested without hardware.
#include "FrameEncoder.h"
#include "KillAWattSignal.h"
#include "SerialOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace xbeesim;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kDescription[] =
    "Writes the XBee I/O-sample frames of simulated Kill-A-Watt meters to a serial device:\n"
    "19 samples of A0 (voltage) and A4 (current) per frame, one frame per meter every\n"
    "interval, paced at the line rate. A meter with the default calibration reads the given\n"
    "nominal voltage and power.\n"
    "\n"
    "To try the program without hardware:\n"
    "  pellucor-xbee-sim --pty --meter 1:60 --meter 2:1500:0.9\n"
    "prints the pseudo-terminal's device, e.g. /dev/pts/7; link a port number to it with\n"
    "  ln -sf /dev/pts/7 ~/.config/Brackwen/Pellucor/dosdevices/com3\n"
    "and choose port 3 in the program's options.";

// Each field is a period in frames, and 0 switches the fault off. The periods are independent, so
// several faults can fall on the same frame.
struct Faults {
    int badChecksumEvery = 0;
    int truncateEvery = 0;
    int garbageEvery = 0;
    int noCurrentEvery = 0;
};

// What ParseOptions hands to main, already checked. An unset duration or frames means no such
// limit, which differs from 0.
struct Options {
    QString device;
    bool pty = false;
    std::vector<MeterLoad> meters;
    double interval = 2;
    int baud = 9600;
    uint8_t rssi = 40;
    std::optional<double> duration;
    std::optional<long> frames;
    Faults faults;
    bool verbose = false;
};

// Ends the process directly. Code 2 is used for a wrong command line, code 1 for a line that
// cannot be opened.
[[noreturn]] void Fail(const QString& message, int code) {
    std::fprintf(stderr, "pellucor-xbee-sim: %s\n", qPrintable(message));
    std::exit(code);
}

[[noreturn]] void UsageError(const QString& message) {
    Fail(message + QStringLiteral("\nTry 'pellucor-xbee-sim --help'."), 2);
}

// Converts the whole text or exits; empty text is not a number either, so "1::0.9" is refused as a
// meter. "nan" does convert, which is why the callers' range checks are written as a negated
// comparison.
double Number(const QString& text, const QString& what) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) UsageError(QStringLiteral("%1 is not a number: %2").arg(what, text));
    return value;
}

// Reads an option as a decimal whole number and exits if it is malformed or below the least value
// allowed.
long Count(const QCommandLineParser& parser, const QString& name, long least) {
    bool ok = false;
    const long value = parser.value(name).toLong(&ok);
    if (!ok || value < least)
        UsageError(QStringLiteral("--%1 needs a whole number of at least %2").arg(name).arg(least));
    return value;
}

// ADDRESS[:WATTS[:POWER-FACTOR[:NOMINAL-VOLTS]]]
MeterLoad ParseMeter(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 4) UsageError(QStringLiteral("--meter takes at most four fields: ") + text);
    MeterLoad load;
    bool ok = false;
    // Base 0 recognises the prefix, so both 31 and 0x1F give address 31. split returns at least
    // one part, so parts[0] exists even for empty text.
    const uint address = parts[0].toUInt(&ok, 0);
    if (!ok || address > 0xFFFF) UsageError(QStringLiteral("bad meter address: ") + parts[0]);
    load.address = uint16_t(address);
    if (parts.size() > 1) load.watts = Number(parts[1], QStringLiteral("the power"));
    if (parts.size() > 2) load.powerFactor = Number(parts[2], QStringLiteral("the power factor"));
    if (parts.size() > 3) load.nominalVoltage = Number(parts[3], QStringLiteral("the voltage"));
    // The frame is built only for its checks and then dropped. They cover voltage, power, power
    // factor and the range of the current input, so an impossible meter is refused at startup and
    // not in the middle of a run.
    try {
        KillAWattFrame(load, 0);
    } catch (const std::invalid_argument& error) {
        UsageError(QStringLiteral("meter %1: %2").arg(text, QString::fromUtf8(error.what())));
    }
    return load;
}

// Declares the options, lets the parser handle --help and unknown options, which end the process,
// and then checks each value. Whatever it returns can be used without further tests in main.
Options ParseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    const auto every = [](const QString& name, const QString& fault) {
        return QCommandLineOption(name,
                                  QStringLiteral("Every N-th frame ") + fault + QLatin1Char('.'),
                                  QStringLiteral("N"));
    };
    parser.addOptions({
        {QStringLiteral("device"),
         QStringLiteral("Serial device to write to: a tty, or one end of a pseudo-terminal."),
         QStringLiteral("path")},
        {QStringLiteral("pty"),
         QStringLiteral("Create a pseudo-terminal, print its device and write to it.")},
        {QStringLiteral("meter"),
         QStringLiteral("A meter: XBee address (decimal or 0x hex), real power in W (100), power "
                        "factor (1) and nominal voltage (120). Repeat for more meters; "
                        "default 1:100:1:120."),
         QStringLiteral("address[:watts[:pf[:volts]]]")},
        {QStringLiteral("interval"), QStringLiteral("Seconds between two frames of a meter (2)."),
         QStringLiteral("seconds"), QStringLiteral("2")},
        {QStringLiteral("baud"), QStringLiteral("Line rate (9600)."), QStringLiteral("rate"),
         QStringLiteral("9600")},
        {QStringLiteral("rssi"), QStringLiteral("Signal strength byte, 0..255 (40)."),
         QStringLiteral("value"), QStringLiteral("40")},
        {QStringLiteral("duration"), QStringLiteral("Stop after this many seconds."),
         QStringLiteral("seconds")},
        {QStringLiteral("frames"), QStringLiteral("Stop after this many frames."),
         QStringLiteral("count")},
        every(QStringLiteral("bad-checksum-every"), QStringLiteral("has a wrong checksum")),
        every(QStringLiteral("truncate-every"),
              QStringLiteral("is cut off after half its bytes (the receiver then usually loses "
                             "the next frame too)")),
        every(QStringLiteral("garbage-every"),
              QStringLiteral("is preceded by 8 to 32 noise bytes (never 0x7E)")),
        every(QStringLiteral("no-current-every"), QStringLiteral("carries A0 only, no A4")),
        {QStringLiteral("verbose"), QStringLiteral("Report every frame on standard error.")},
    });
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        UsageError(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());

    Options options;
    options.pty = parser.isSet(QStringLiteral("pty"));
    options.device = parser.value(QStringLiteral("device"));
    // True when both are given and when neither is; exactly one has to be chosen. An empty
    // --device counts as not given.
    if (options.pty == !options.device.isEmpty())
        UsageError(QStringLiteral("give either --device or --pty"));
    for (const QString& meter : parser.values(QStringLiteral("meter")))
        options.meters.push_back(ParseMeter(meter));
    if (options.meters.empty()) options.meters.push_back(MeterLoad{});
    // The parser supplies its own default text when the option is absent, so for interval, baud
    // and rssi the defaults declared above take effect and not those in Options. Change both
    // together.
    options.interval =
        Number(parser.value(QStringLiteral("interval")), QStringLiteral("--interval"));
    // Written as a negation so that NaN, for which every comparison is false, is refused too. The
    // lower limit also keeps the schedule in main advancing.
    if (!(options.interval >= 0.1)) UsageError(QStringLiteral("--interval must be at least 0.1"));
    options.baud = int(Count(parser, QStringLiteral("baud"), 1));
    const long rssi = Count(parser, QStringLiteral("rssi"), 0);
    if (rssi > 255) UsageError(QStringLiteral("--rssi must be 0..255"));
    options.rssi = uint8_t(rssi);
    if (parser.isSet(QStringLiteral("duration"))) {
        options.duration =
            Number(parser.value(QStringLiteral("duration")), QStringLiteral("--duration"));
        if (!(*options.duration >= 0))
            UsageError(QStringLiteral("--duration must not be negative"));
    }
    if (parser.isSet(QStringLiteral("frames")))
        options.frames = Count(parser, QStringLiteral("frames"), 0);
    // An absent option gives 0, which means off; a given one must be at least 1. The results below
    // must follow the order of the fields in Faults.
    const auto fault = [&](const char* name) {
        const QString option = QString::fromLatin1(name);
        return parser.isSet(option) ? int(Count(parser, option, 1)) : 0;
    };
    options.faults = {fault("bad-checksum-every"), fault("truncate-every"), fault("garbage-every"),
                      fault("no-current-every")};
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    return options;
}

// Frames are numbered from 1 across all meters, so a period of 3 hits frames 3, 6 and 9 whichever
// meter sends them. The test for 0 also prevents a division by zero.
bool Due(int every, long frameNumber) {
    return every > 0 && frameNumber % every == 0;
}

// The bytes that go on the line for one frame, with the faults that fall on it.
QByteArray FrameBytes(const MeterLoad& load, const Options& options, long frameNumber,
                      std::minstd_rand& random, QStringList& notes) {
    const Faults& faults = options.faults;
    const bool noCurrent = Due(faults.noCurrentEvery, frameNumber);
    // The missing current is a property of the frame's content, not damage to its bytes: it is
    // encoded with a matching mask, length and checksum. The faults below alter the finished
    // bytes.
    QByteArray frame = EncodeIOSampleFrame(KillAWattFrame(load, options.rssi, !noCurrent));
    if (noCurrent) notes << QStringLiteral("no A4");
    if (Due(faults.badChecksumEvery, frameNumber)) {
        // The checksum is the last byte, so this has to happen before the truncation. Adding 1
        // always changes it; 0xFF wraps to 0x00.
        frame.back() = char(frame.back() + 1);
        notes << QStringLiteral("bad checksum");
    }
    if (Due(faults.truncateEvery, frameNumber)) {
        // A frame with both inputs has 88 bytes (4 around 8 header bytes and 19 samples of 4
        // bytes) and is cut to 44; one without the current has 50 and is cut to 25.
        frame.truncate(frame.size() / 2);
        notes << QStringLiteral("truncated");
    }
    if (Due(faults.garbageEvery, frameNumber)) {
        // Added last, so that the truncation above halves the frame alone and leaves the noise
        // whole.
        QByteArray noise(std::uniform_int_distribution<int>(8, 32)(random), '\0');
        for (char& byte : noise) {
            // Draws again on 0x7E, the start byte of a frame, so that the noise cannot look like
            // the beginning of one.
            do byte = char(std::uniform_int_distribution<int>(0, 255)(random));
            while (byte == char(0x7E));
        }
        frame.prepend(noise);
        notes << QStringLiteral("%1 noise bytes first").arg(noise.size());
    }
    return frame;
}

}  // namespace

// Opens the line, then sends one frame at a time in a single thread: pick the meter that is due
// first, sleep until then, build its bytes, send them, and count what was taken. It ends at the
// frame or time limit, or runs until it is stopped.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellucor-xbee-sim"));
    const Options options = ParseOptions(app);

    std::unique_ptr<SerialOutput> line;
    try {
        line = options.pty ? SerialOutput::CreatePty(options.baud)
                           : SerialOutput::OpenDevice(options.device, options.baud);
    } catch (const std::runtime_error& error) {
        Fail(QString::fromUtf8(error.what()), 1);
    }
    if (options.pty) {
        std::printf("%s\n", qPrintable(line->DevicePath()));
        // Standard output may be a pipe, where the path would otherwise sit in the buffer while
        // the loop runs.
        std::fflush(stdout);
    }

    // The meters take turns, spread evenly over the interval.
    const auto start = Clock::now();
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    const auto end =
        options.duration ? std::optional(start + seconds(*options.duration)) : std::nullopt;
    // When each meter sends next, with the same index as options.meters. Two meters at an interval
    // of 2 s start at 0 s and 1 s, and then send at 2 s, 3 s and so on.
    std::vector<Clock::time_point> next;
    for (size_t i = 0; i < options.meters.size(); ++i)
        next.push_back(start +
                       seconds(options.interval * double(i) / double(options.meters.size())));

    // The fixed seed gives the same sequence of noise on each run, so a run with faults can be
    // repeated.
    std::minstd_rand random(1);
    long frameNumber = 0;
    qsizetype written = 0;
    qsizetype lost = 0;
    while (!options.frames || frameNumber < *options.frames) {
        // There is at least one meter, because ParseOptions adds a default one, so min_element has
        // a valid result. On a tie the meter given first goes first.
        const size_t meter = size_t(std::min_element(next.begin(), next.end()) - next.begin());
        // A frame due exactly at the end is no longer sent, but the program still waits out the
        // duration. One meter at 2 s with a duration of 5 s sends at 0, 2 and 4 s and ends at 5 s.
        if (end && next[meter] >= *end) {
            std::this_thread::sleep_until(*end);
            break;
        }
        std::this_thread::sleep_until(next[meter]);
        // Advances from the planned time, not from now, so delays in sending do not add up. If the
        // line is too slow for the schedule, frames follow each other without a pause.
        next[meter] += seconds(options.interval);

        ++frameNumber;
        QStringList notes;
        const QByteArray bytes =
            FrameBytes(options.meters[meter], options, frameNumber, random, notes);
        const qsizetype sent = line->Send(bytes);
        written += sent;
        // A frame counts as sent even if the line took none of it; the shortfall is added up here
        // and not sent again.
        lost += bytes.size() - sent;
        if (sent < bytes.size()) notes << QStringLiteral("%1 bytes lost").arg(bytes.size() - sent);
        // Reports go to standard error, so standard output carries nothing but the device path
        // printed for --pty.
        if (options.verbose) {
            std::fprintf(stderr, "frame %ld: meter %u, %lld bytes%s%s\n", frameNumber,
                         unsigned(options.meters[meter].address),
                         static_cast<long long>(bytes.size()), notes.isEmpty() ? "" : ", ",
                         qPrintable(notes.join(QStringLiteral(", "))));
        }
    }
    std::fprintf(stderr, "pellucor-xbee-sim: %ld frames, %lld bytes written, %lld lost\n",
                 frameNumber, static_cast<long long>(written), static_cast<long long>(lost));
    return 0;
}
