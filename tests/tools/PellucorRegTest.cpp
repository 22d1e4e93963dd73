// pellucor-reg, run as the real program against a store in a temporary folder.
#include "platform/Registry.h"
#include "tests/fixtures/ScopedRegistryStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// The test process and the tool work on the same store, so a test can prepare keys with Put, run
// the tool, and look at the outcome with Dump without trusting the tool's own output. Googletest
// builds a new fixture object for each test, which gives every test its own store and folder.
class PellucorRegTest : public testing::Test {
protected:
    // Waits for the tool to end before reading, so both streams are complete. A run of more than
    // 30 seconds is recorded as a failure, but the calling test goes on.
    ToolRun Tool(const QStringList& args) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());  // never a terminal: nothing is asked
        process.start(QStringLiteral(PELLUCOR_REG), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Without content the file is not created and the result is just a path, which suits export
    // targets and tests of a missing file. The check is for null and not for empty: QByteArray("")
    // is empty but not null and does create a file of zero bytes. An existing file of that name is
    // truncated.
    QString File(const char* name, const QByteArray& content = QByteArray()) {
        const QString path = files_.filePath(QLatin1String(name));
        if (!content.isNull()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        return path;
    }

    // Creates the key along with missing parents. The ASSERT macros return from this helper alone,
    // so a failure here is recorded while the calling test continues.
    static void Put(const QString& path, const QString& name, uint32_t type,
                    const QByteArray& data) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, key), 0);
        ASSERT_EQ(key.SetValue(name, type, data), 0);
    }

    // Everything below a key, one line per key and value, bytes in hex.
    static QStringList Dump(const QString& path) {
        RegistryKey key;
        // Every open error gives the same single line, so tests compare with a one-item list to
        // see that a key is gone.
        if (RegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ, key) != 0)
            return {QStringLiteral("<missing>")};
        QStringList lines;
        Dump(key, path, lines);
        return lines;
    }

    // Lists the values of a key first and then goes down into its subkeys, each loop ending at the
    // first index that returns an error. Lines keep the order of enumeration, so two equal dumps
    // also agree in order. It recurses once per key level, which the chain of 2000 keys below has
    // to fit into.
    static void Dump(const RegistryKey& key, const QString& path, QStringList& lines) {
        lines.append(u'[' + path + u']');
        RegistryValue value;
        for (uint32_t i = 0; key.EnumValue(i, value) == 0; ++i) {
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(value.name)
                             .arg(value.type)
                             .arg(QString::fromLatin1(value.data.toHex())));
        }
        QString name;
        for (uint32_t i = 0; key.EnumKey(i, name) == 0; ++i) {
            RegistryKey below;
            ASSERT_EQ(key.OpenSubKey(name, KEY_READ, below), 0);
            Dump(below, path + u'\\' + name, lines);
        }
    }

    ScopedRegistryStore store_;  // the tool inherits its XDG_CONFIG_HOME
    QTemporaryDir files_;
};

TEST_F(PellucorRegTest, ExportThenImportRestoresEveryValueByteForByte) {
    const QString root = QStringLiteral("Software\\Brackwen\\Pellucor");
    Put(root, QString(), REG_SZ, RegistryStringData(QStringLiteral("unnamed")));
    // Quotes and backslashes, one of them at the very end, where a missed escape would swallow the
    // closing quote in the file.
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Path"), REG_SZ,
        RegistryStringData(QStringLiteral("C:\\\"quoted\" \\")));
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Unicode"), REG_SZ,
        RegistryStringData(QStringLiteral("Zählerstand €")));
    // The length 7 is given because the text would otherwise end at its inner NUL.
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Inner"), REG_SZ,
        RegistryStringData(QString::fromUtf16(u"abc\0def", 7)));
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Lines"), REG_SZ,
        RegistryStringData(QStringLiteral("one\ntwo")));
    // A string value of zero bytes, without even a terminator, must come back as zero bytes.
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Empty"), REG_SZ, QByteArray());
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Port"), REG_DWORD,
        QByteArray("\x0a\x00\x00\x00", 4));
    // The same number as Port with its bytes the other way round; the type has to survive as well
    // as the bytes.
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Big"), REG_DWORD_BIG_ENDIAN,
        QByteArray("\x00\x00\x00\x0a", 4));
    // 100 bytes are long enough to make the exporter wrap the hex data over several lines.
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Blob"), REG_BINARY,
        QByteArray(100, '\xab'));
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("Expand"), REG_EXPAND_SZ,
        RegistryStringData(QStringLiteral("%HOME%")));
    Put(root + QStringLiteral("\\Settings"), QStringLiteral("None"), REG_NONE, QByteArray());
    Put(root + QStringLiteral("\\KillAWatts\\Fridge"), QStringLiteral("Name"), REG_SZ,
        RegistryStringData(QStringLiteral("Fridge")));
    RegistryKey empty;
    // A key without values must survive too; in the file it is a bare header line.
    RegistryKey::Create(HKEY_CURRENT_USER, root + QStringLiteral("\\Empty key"), KEY_ALL_ACCESS,
                        empty);
    const QStringList before = Dump(root);

    const QString file = File("backup.reg");
    ASSERT_EQ(Tool({"export", "HKCU\\Software\\Brackwen\\Pellucor", file}).exitCode, 0);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(exported.readAll());
    // Path shows the escaping: each backslash and quote gets a backslash in front. Inner cannot
    // stand as quoted text because of its NUL and appears as hex(1), the bytes of its UTF-16 units
    // with the low byte first. Port is written as a number, so its bytes 0a 00 00 00 become
    // 0000000a. Wrapped hex lines end in a backslash and go on after two blanks.
    for (const char* line :
         {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwen\\Pellucor]\n@=\"unnamed\"\n",
          "\"Path\"=\"C:\\\\\\\"quoted\\\" \\\\\"\n", "\"Unicode\"=\"Zählerstand €\"\n",
          "\"Port\"=dword:0000000a\n", "\"Inner\"=hex(1):61,00,62,00,63,00,00,00,64,00,",
          "\"Blob\"=hex:ab,ab,", ",\\\n  ab,ab,", "\"None\"=hex(0):\n",
          "[HKEY_CURRENT_USER\\Software\\Brackwen\\Pellucor\\Empty key]\n\n"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    }

    // Deletes the parent of the exported key, so the import also has to create the levels above it
    // again.
    ASSERT_EQ(Tool({"delete", "HKEY_CURRENT_USER\\Software\\Brackwen", "/f"}).exitCode, 0);
    EXPECT_EQ(Dump(root), QStringList{QStringLiteral("<missing>")});
    const ToolRun import = Tool({"import", file});
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(Dump(root), before);
}

TEST_F(PellucorRegTest, ImportDeletesKeysAndValuesAndReadsUtf16Files) {
    // The value sits one level below Old, so the deletion of Old has to take its subkeys along.
    Put(QStringLiteral("Software\\Old\\Below"), QStringLiteral("x"), REG_SZ,
        RegistryStringData(QStringLiteral("1")));
    Put(QStringLiteral("Software\\Keep"), QStringLiteral("gone"), REG_SZ,
        RegistryStringData(QStringLiteral("1")));
    // Covers both forms of deletion: a minus before the key name and a minus as a value's data.
    // Deleting NeverThere must not be an error. The last value continues on a second line, and the
    // number in hex(7) becomes its type.
    const QString content = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "[-HKCU\\Software\\NeverThere]\r\n"
        "[HKCU\\Software\\Keep]\r\n"
        "\"gone\"=-\r\n"
        "\"new\"=hex(7):61,00,00,00,\\\r\n"
        "  00,00\r\n");
    // The byte order mark ff fe announces UTF-16 with the low byte first, and the loop writes each
    // unit in that order.
    QByteArray utf16("\xff\xfe");
    for (QChar c : content)
        utf16.append(static_cast<char>(c.unicode() & 0xff))
            .append(static_cast<char>(c.unicode() >> 8));
    const ToolRun run = Tool({"import", File("changes.reg", utf16)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Dump(QStringLiteral("Software\\Old")), QStringList{QStringLiteral("<missing>")});
    // "gone" has been removed, and "new" holds the six bytes from both lines joined.
    EXPECT_EQ(Dump(QStringLiteral("Software\\Keep")),
              (QStringList{"[Software\\Keep]", "new 7 610000000000"}));
}

TEST_F(PellucorRegTest, BadFilesAreRefusedWithTheLineAndChangeNothing) {
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"[HKCU\\Software\\Made]\n", "first line must be REGEDIT4"},
        {"", "it is empty"},
        {"REGEDIT4\n\n\"x\"=\"1\"\n", "line 3: a value outside of any [KEY]"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=hex:zz\n", "line 3: \"zz\" is not a byte"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=\"open\n",
         "line 3: the quoted text has no closing quote"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=\"a\\n\"\n",
         "line 3: only \\\\ and \\\" may follow"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=dword:123456789\n",
         "line 3: dword: needs up to 8"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=word:1\n", "line 3: the data must be"},
        {"REGEDIT4\n[HKCU\\Software\\Made]\n[HKEY_CLASSES_ROOT\\x]\n", "line 3: Invalid key name"},
        {"REGEDIT4\n[HKCU\\Software\\\\Made]\n", "line 2: Invalid key name"},
        {"REGEDIT4\n[HKCU\\Software\\Made\n", "line 2: the key name has no closing ]"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool({"import", File("bad.reg", QByteArray(c.content))});
        EXPECT_EQ(run.exitCode, 1) << c.content;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message)))
            << c.content << " -> " << run.err.toStdString();
        // Software\Made must not exist even where its header was read without error, so an import
        // takes effect as a whole or not at all.
        EXPECT_EQ(Dump(QStringLiteral("Software\\Made")), QStringList{QStringLiteral("<missing>")})
            << c.content;
    }
    // File gets no content here and so creates nothing; the import fails because the file does not
    // exist.
    EXPECT_EQ(Tool({"import", File("missing.reg")}).exitCode, 1);
}

// No key or value of a name with a NUL comes into being: no command could name it later.
TEST_F(PellucorRegTest, ImportRefusesNamesHoldingANul) {
    Put(QStringLiteral("Software\\Made"), QStringLiteral("x"), REG_SZ,
        RegistryStringData(QStringLiteral("before")));
    const QStringList before = Dump(QStringLiteral("Software"));
    using namespace std::string_literals;
    // The contents are built from std::string literals with the s suffix, which keep their full
    // length; a plain character pointer would end at the NUL. The expected message spells the NUL
    // as a backslash and a zero.
    const struct {
        QByteArray content;
        const char* message;
    } cases[] = {
        {QByteArray::fromStdString("REGEDIT4\n[HKCU\\Software\\Made\\a\0b]\n"s),
         "line 2: Invalid key name \"HKCU\\Software\\Made\\a\\0b\": it holds a NUL"},
        {QByteArray::fromStdString(
             "REGEDIT4\n[HKCU\\Software\\Made]\n\"x\"=\"after\"\n\"a\0b\"=\"1\"\n"s),
         "line 4: the value name holds a NUL character"},
    };
    for (const auto& c : cases) {
        const QString file = File("nul.reg", c.content);
        const ToolRun run = Tool({"import", file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_EQ(Dump(QStringLiteral("Software")), before);
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        // Shows that the import left its source alone, and that the NUL really was in the file the
        // tool read.
        EXPECT_EQ(read.readAll(), c.content);
    }
}

// Trees are walked without recursion and without walking a path twice; a chain many keys
// deep goes out and comes back whole, and a failed export leaves an older file as it was.
TEST_F(PellucorRegTest, DeepChainsGoOutAndComeBackWhole) {
    const QString top = QStringLiteral("Software\\Chain");
    {
        // The whole chain is built inside one transaction, which is committed before the block
        // ends so that the tool, a separate process, finds it.
        RegistryTransaction transaction;
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(HKEY_CURRENT_USER, top, KEY_ALL_ACCESS, key), 0);
        for (int level = 0; level < 2000; ++level) {
            RegistryKey below;
            ASSERT_EQ(key.CreateSubKey(QStringLiteral("L"), KEY_ALL_ACCESS, below), 0);
            below.SetValue(QStringLiteral("Level"), REG_SZ,
                           RegistryStringData(QString::number(level)));
            // True for levels 0 and 1000, which makes two side keys. They are created under the
            // current parent, next to its L, and reuse the handle because the new key's value has
            // already been written.
            if (level % 1000 == 0)  // a side branch now and then
                key.CreateSubKey(QStringLiteral("Side"), KEY_ALL_ACCESS, below);
            // The key is both the source and the target of the call, which moves it one level down
            // for the next round.
            key.OpenSubKey(QStringLiteral("L"), KEY_ALL_ACCESS, key);
        }
        ASSERT_EQ(transaction.Commit(), 0);
    }
    const QStringList before = Dump(top);
    // Each of the 2000 keys named L gives a header line and a value line, and the top and the two
    // side keys give a header each: 4003 lines.
    ASSERT_EQ(before.size(), 2 * 2000 + 1 + 2);  // keys and values, the top, two side keys
    const QString file = File("chain.reg");
    ASSERT_EQ(Tool({"export", "HKCU\\" + top, file}).exitCode, 0);
    ASSERT_EQ(Tool({"delete", "HKCU\\" + top, "/f"}).exitCode, 0);
    EXPECT_EQ(Dump(top), QStringList{QStringLiteral("<missing>")});
    const ToolRun import = Tool({"import", file});
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(Dump(top), before);

    // A line break in a value name makes the export fail. The value sits in a side key, so the top
    // key itself gives no reason to fail.
    Put(top + QStringLiteral("\\Side"), QStringLiteral("two\nlines"), REG_SZ, QByteArray());
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray old = exported.readAll();
    exported.close();
    // With /y the overwriting is already agreed to, so the failure comes from the name and not
    // from the existing file.
    const ToolRun run = Tool({"export", "HKCU\\" + top, file, "/y"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be written"))) << run.err.toStdString();
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), old);
}

TEST_F(PellucorRegTest, CommandLineAddsQueriesAndDeletes) {
    const QString key = QStringLiteral("HKCU\\Software\\Brackwen\\Pellucor\\Settings");
    // The data is given in decimal and shown in hex by the query, so 10 comes back as 0xa.
    EXPECT_EQ(Tool({"add", key, "/v", "CSVInterval", "/t", "REG_DWORD", "/d", "10"}).exitCode, 0);
    // Without /t the type is REG_SZ, as the query below shows.
    EXPECT_EQ(Tool({"add", key, "/ve", "/d", "unnamed"}).exitCode, 0);
    EXPECT_EQ(Tool({"add", key + QStringLiteral("\\Sub")}).exitCode, 0);
    // Key names are found whatever their case. The output repeats the path as typed, except that
    // the short root is written out as HKEY_CURRENT_USER.
    ToolRun run = Tool({"query", "hkcu\\software\\brackwen\\pellucor\\settings"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.out,
        QStringLiteral("hkcu\\software\\brackwen\\pellucor\\settings")
                .replace(0, 4, "HKEY_CURRENT_USER") +
            QStringLiteral(
                "\n    CSVInterval    REG_DWORD    0xa\n    (Default)    REG_SZ    unnamed\n\n"
                "HKEY_CURRENT_USER\\software\\brackwen\\pellucor\\settings\\Sub\n"));

    // An existing value is only overwritten with /f, as nobody can be asked here.
    run = Tool({"add", key, "/v", "csvinterval", "/d", "text"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("give /f"))) << run.err.toStdString();
    // The refused command must have left both type and data as they were; csvinterval and
    // CSVInterval are the same value.
    EXPECT_TRUE(
        Tool({"query", key, "/v", "CSVInterval"}).out.contains(QStringLiteral("REG_DWORD    0xa")));
    // With /f the type changes along with the data, from REG_DWORD to REG_SZ.
    EXPECT_EQ(Tool({"add", key, "/v", "csvinterval", "/d", "text", "/f"}).exitCode, 0);
    EXPECT_TRUE(Tool({"query", key, "/v", "CSVInterval"})
                    .out.contains(QStringLiteral("CSVInterval    REG_SZ    text")));

    // Deleting needs /f as well when there is no terminal to confirm on. The next call succeeds,
    // so this one left the value in place.
    EXPECT_EQ(Tool({"delete", key, "/v", "CSVInterval"}).exitCode, 1);
    EXPECT_EQ(Tool({"delete", key, "/v", "CSVInterval", "/f"}).exitCode, 0);
    EXPECT_EQ(Tool({"query", key, "/v", "CSVInterval"}).exitCode, 1);
    // The key still holds the unnamed value and the subkey Sub, and both go with it.
    EXPECT_EQ(Tool({"delete", key, "/f"}).exitCode, 0);
    run = Tool({"query", key});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("unable to find"))) << run.err.toStdString();
}

TEST_F(PellucorRegTest, BadCommandLinesFailClearly) {
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case breaks one rule. 4294967296 is one more than a 32-bit DWORD can hold, and binary
    // data is given as bare hex digits, so the x in 0x12 is refused. Deleting the root HKCU is
    // denied even with /f.
    const Case cases[] = {
        {{"frobnicate"}, "Unknown command"},
        {{"query"}, "Expected 1 argument"},
        {{"query", "HKCR\\Software"}, "Invalid key name"},
        {{"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_QWORD"}, "Unknown value type"},
        {{"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
         "Invalid DWORD"},
        {{"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_BINARY", "/d", "0x12"},
         "Invalid binary data"},
        {{"add", "HKCU\\Software\\X", "/d", "x"}, "Give /v NAME or /ve"},
        {{"add", "HKCU\\Software\\X", "/v"}, "needs a value"},
        {{"query", "HKCU\\Software", "/q"}, "not valid here"},
        {{"export", "HKCU\\Software\\X", "/tmp/never.reg"}, "unable to find"},
        {{"delete", "HKCU", "/f"}, "Access is denied"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("ERROR: ")) &&
                    run.err.contains(QString::fromUtf8(c.message)))
            << c.args.join(u' ').toStdString() << " -> " << run.err.toStdString();
    }
    // Several of the refused commands were adds to this key, so arguments have to be checked
    // before a key is created.
    EXPECT_EQ(Dump(QStringLiteral("Software\\X")), QStringList{QStringLiteral("<missing>")});
    // Help that was asked for is a success: it goes to standard output with exit code 0, not to
    // the error stream.
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: pellucor-reg")));
}

}  // namespace
