// pellucor-reg: the registry store from the shell, as reg.exe offers it on Windows.
#include "KeyName.h"
#include "KeyTree.h"
#include "RegFile.h"
#include "ValueData.h"

#include "platform/ProgramError.h"
#include "platform/Registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <unistd.h>
#include <cstdio>
#include <optional>

namespace {

// Passed to each ProgramError that Fail throws, beside the code and the message.
const QString kTool = QStringLiteral("pellucor-reg");

const char kUsage[] = R"(Usage: pellucor-reg COMMAND KEY [options]

Looks at and changes the registry store of the current user
($XDG_CONFIG_HOME/Brackwen/registry.sqlite, by default ~/.config/Brackwen/registry.sqlite).

Commands:
  query KEY [/v NAME | /ve]              shows the key's values and subkeys, or one value
  add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
                                         creates the key (and the keys above it) and
                                         writes the value; /f overwrites without asking
  delete KEY [/v NAME | /ve] [/f]        deletes one value, or the key with everything
                                         below it; /f deletes without asking
  export KEY FILE [/y]                   writes the key and everything below it to a .reg
                                         file; /y overwrites the file without asking
  import FILE                            applies a .reg file, every change or none

KEY is HKEY_CURRENT_USER\path or HKEY_LOCAL_MACHINE\path (HKCU, HKLM for short); names are
case-insensitive. /ve names the unnamed (default) value.
TYPE is REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ (parts separated by \0),
REG_DWORD, REG_DWORD_BIG_ENDIAN (decimal or 0x...), REG_BINARY or REG_NONE (hex digits).

Exit status: 0 on success, 1 on any failure.
)";

// Every error the tool finds by itself leaves as a ProgramError with the code InvalidParameter, so
// main reports it in the same way as the errors thrown by the registry helpers. It never returns,
// which lets callers carry on without an else branch.
[[noreturn]] void Fail(const QString& message) {
    throw ProgramError(platform::RegistryError::InvalidParameter, kTool, message);
}

// Converts to the locale's 8-bit encoding, the counterpart of the fromLocal8Bit with which main
// reads the arguments.
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The commands that change or write something call this as their last step, so the line appears
// only if nothing threw before it.
void Done() {
    Print(stdout, QStringLiteral("The operation completed successfully.\n"));
}

// Asks on the terminal; without one, nothing is confirmed and the caller's option is named.
bool Confirm(const QString& question, const QString& option) {
    // Only standard input is tested: in a script or a pipe the command fails here at once instead
    // of waiting for an answer or reading one from piped data.
    if (!::isatty(STDIN_FILENO))
        Fail(question +
             QStringLiteral(" Not confirmed: give %1 to do it without asking.").arg(option));
    Print(stdout, question + QStringLiteral(" (Yes/No)? "));
    // The question has no newline at its end, so it has to be flushed to be visible before fgets
    // waits.
    std::fflush(stdout);
    char answer[16] = {};
    // Only the first character counts: "y", "Yes" and "yes" confirm, while an empty line, end of
    // input or a leading space declines.
    return std::fgets(answer, sizeof answer, stdin) && (answer[0] == 'y' || answer[0] == 'Y');
}

// The parsed command line of one command. The constructor either fills it completely or throws, so
// the commands can read positional[0] up to the requested count without checking. The optionals
// keep "not given" apart from "given but empty".
struct Arguments {
    QStringList positional;
    std::optional<QString> valueName;  // set by /v NAME, or empty by /ve
    std::optional<QString> type;
    std::optional<QString> data;
    bool force = false;
    bool overwriteFile = false;

    // Takes the arguments after the command word. Each command passes the options it knows, in
    // lower case, and the exact number of positional arguments it needs; options and positionals
    // may come in any order.
    Arguments(const QStringList& args, const QStringList& allowed, int positionalCount) {
        for (int i = 0; i < args.size(); ++i) {
            const QString& arg = args[i];
            // Options are short ("/v", "/ve"); anything else, such as "/home/me/backup.reg",
            // is an argument.
            static const QRegularExpression optionForm(QStringLiteral("^/[A-Za-z]{1,2}$"));
            // A slash and one or two letters make an option, known or not: "/x" goes on to be
            // rejected below, while "/tmp" has three letters and is kept as a positional argument.
            if (!optionForm.match(arg).hasMatch()) {
                positional.append(arg);
                continue;
            }
            const QString option = arg.toLower();
            if (!allowed.contains(option))
                Fail(QStringLiteral("The option %1 is not valid here.").arg(arg));
            // Fetches the value of the current option and moves the loop index past it, so the
            // value is never examined as an option itself: "/d /f" stores the text "/f" and does
            // not set force.
            const auto next = [&]() -> QString {
                if (i + 1 >= args.size())
                    Fail(QStringLiteral("The option %1 needs a value.").arg(arg));
                return args[++i];
            };
            // Runs before the assignments below, so it catches /v twice, /ve twice and a mix of
            // both. A repeated /t or /d is accepted, and the last one counts.
            if (valueName && (option == u"/v" || option == u"/ve"))
                Fail(QStringLiteral("Give /v or /ve once."));
            if (option == u"/v") valueName = next();
            // An empty name inside the optional means the unnamed value; an optional without
            // content means that no value was named at all. The commands branch on that
            // difference.
            if (option == u"/ve") valueName = QString();
            if (option == u"/t") type = next();
            if (option == u"/d") data = next();
            if (option == u"/f") force = true;
            if (option == u"/y") overwriteFile = true;
        }
        if (positional.size() != positionalCount) {
            Fail(QStringLiteral("Expected %1 argument(s) after the command, got %2; see --help.")
                     .arg(positionalCount)
                     .arg(positional.size()));
        }
    }
};

// For output only. The registry calls get the empty name itself, never this text.
QString DisplayName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("(Default)") : name;
}

QString ValueLine(const platform::RegistryValue& value) {
    return QStringLiteral("    %1    %2    %3\n")
        .arg(DisplayName(value.name), ValueData::TypeName(value.type),
             ValueData::DisplayText(value.type, value.data));
}

// Prints the key's path and then either the one value asked for or all values, a blank line and
// the full paths of the direct subkeys. Output is collected first and printed at the end, so a
// failure on the way leaves standard output empty.
void Query(const QStringList& args) {
    const Arguments arguments(args, {QStringLiteral("/v"), QStringLiteral("/ve")}, 1);
    const KeyName key = KeyName::Parse(arguments.positional[0]);
    // Stays alive until the function returns and so spans the reading of both the values and the
    // subkeys.
    const platform::RegistrySnapshot snapshot;
    QString out = key.Text() + u'\n';
    const QList<platform::RegistryValue> values = KeyTree::Values(key);
    if (arguments.valueName) {
        const auto found =
            std::find_if(values.begin(), values.end(), [&](const platform::RegistryValue& value) {
                return value.name.compare(*arguments.valueName, Qt::CaseInsensitive) == 0;
            });
        // Check must not return for FileNotFound, because found is dereferenced right after it.
        // Code 0 lets a value that was found pass.
        KeyTree::Check(found == values.end() ? platform::RegistryError::FileNotFound : 0,
                       key.Text() + u'\\' + DisplayName(*arguments.valueName));
        Print(stdout, out + ValueLine(*found));
        return;
    }
    for (const platform::RegistryValue& value : values) out += ValueLine(value);
    out += u'\n';
    for (const QString& name : KeyTree::SubKeys(key)) out += key.Child(name).Text() + u'\n';
    Print(stdout, out);
}

// Creates the key and, if a value was named, writes it. Without /v or /ve only the key is created,
// and /t and /d are refused because they would have no value to apply to.
void Add(const QStringList& args) {
    const Arguments arguments(args,
                              {QStringLiteral("/v"), QStringLiteral("/ve"), QStringLiteral("/t"),
                               QStringLiteral("/d"), QStringLiteral("/f")},
                              1);
    const KeyName key = KeyName::Parse(arguments.positional[0]);
    if (!arguments.valueName && (arguments.type || arguments.data))
        Fail(QStringLiteral("Give /v NAME or /ve with /t and /d."));
    // Bad data fails before anything is written.
    const uint32_t type =
        ValueData::ParseTypeName(arguments.type.value_or(QStringLiteral("REG_SZ")));
    // A missing /d is treated as empty text, and a missing /t as REG_SZ, so "add KEY /v Name" asks
    // for an empty string value.
    const QByteArray data = ValueData::FromArgument(type, arguments.data.value_or(QString()));
    platform::RegistryKey handle;
    KeyTree::Check(
        platform::RegistryKey::Create(key.root, key.path, platform::KEY_ALL_ACCESS, handle),
        key.Text());
    if (arguments.valueName) {
        const QString& name = *arguments.valueName;
        uint32_t oldType = 0;
        QByteArray oldData;
        // The order of the conditions matters: /f skips the lookup, and the question is asked only
        // if the value is already there. A new value is written without asking.
        if (!arguments.force &&
            handle.QueryValue(name, oldType, oldData) == platform::RegistryError::Success &&
            !Confirm(QStringLiteral("Value %1 exists, overwrite?").arg(DisplayName(name)),
                     QStringLiteral("/f"))) {
            // The message holds although Create has already run: an existing value was found, so
            // the key was there before as well.
            Fail(QStringLiteral("Cancelled; nothing was changed."));
        }
        KeyTree::Check(handle.SetValue(name, type, data), key.Text() + u'\\' + DisplayName(name));
    }
    Done();
}

// With /v or /ve it removes a single value, otherwise the key and its whole tree. In both cases
// the target is looked up before the question, so a missing one is reported as an error and nobody
// is asked about it.
void Delete(const QStringList& args) {
    const Arguments arguments(
        args, {QStringLiteral("/v"), QStringLiteral("/ve"), QStringLiteral("/f")}, 1);
    const KeyName key = KeyName::Parse(arguments.positional[0]);
    if (arguments.valueName) {
        const QString what = key.Text() + u'\\' + DisplayName(*arguments.valueName);
        platform::RegistryKey handle;
        KeyTree::Check(
            platform::RegistryKey::Open(key.root, key.path, platform::KEY_ALL_ACCESS, handle),
            key.Text());
        uint32_t type = 0;
        QByteArray data;
        // Only the result matters here; type and data are not used afterwards. With /f this lookup
        // still runs, so deleting a missing value fails either way.
        KeyTree::Check(handle.QueryValue(*arguments.valueName, type, data), what);
        if (!arguments.force && !Confirm(QStringLiteral("Delete the registry value %1?").arg(what),
                                         QStringLiteral("/f"))) {
            Fail(QStringLiteral("Cancelled; nothing was deleted."));
        }
        KeyTree::Check(handle.DeleteValue(*arguments.valueName), what);
    } else {
        if (!KeyTree::Exists(key))
            KeyTree::Check(platform::RegistryError::FileNotFound, key.Text());
        if (!arguments.force &&
            !Confirm(QStringLiteral("Permanently delete the registry key %1?").arg(key.Text()),
                     QStringLiteral("/f"))) {
            Fail(QStringLiteral("Cancelled; nothing was deleted."));
        }
        // Begun only after the answer, so that no transaction is open while the user thinks.
        // Commit is reached only if DeleteTree returns without throwing.
        platform::RegistryTransaction transaction;
        KeyTree::DeleteTree(key);
        KeyTree::Check(transaction.Commit(), key.Text());
    }
    Done();
}

// Checks the key first and the file second, so a mistyped key neither raises the overwrite
// question nor touches the file.
void Export(const QStringList& args) {
    const Arguments arguments(args, {QStringLiteral("/y")}, 2);
    const KeyName key = KeyName::Parse(arguments.positional[0]);
    const QString& fileName = arguments.positional[1];
    if (!KeyTree::Exists(key)) KeyTree::Check(platform::RegistryError::FileNotFound, key.Text());
    if (!arguments.overwriteFile && QFile::exists(fileName) &&
        !Confirm(QStringLiteral("File %1 already exists. Overwrite?").arg(fileName),
                 QStringLiteral("/y"))) {
        Fail(QStringLiteral("Cancelled; the file was not written."));
    }
    // The file takes the place of an older one only once the whole export is in it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    // If this throws, commit is never reached and QSaveFile discards its temporary file, leaving
    // an existing file as it was.
    RegFile::Export(key, file);
    // Write errors during the export also show up here, since commit fails once a write to the
    // file has failed.
    if (!file.commit())
        Fail(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    Done();
}

// Accepts no options, hence the empty list. The whole file is read into memory and handed over in
// one piece.
void Import(const QStringList& args) {
    const Arguments arguments(args, {}, 1);
    QFile file(arguments.positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    try {
        RegFile::Import(file.readAll());
    } catch (const ProgramError& error) {
        // Rethrown with the file's name in front, since the importer receives only bytes and
        // cannot name the file in its messages.
        Fail(file.fileName() + QStringLiteral(", ") + error.Description());
    }
    Done();
}

}  // namespace

// Hands the arguments after the command word to one command function. Those functions return
// nothing: success is a normal return and exit status 0, failure a ProgramError that ends up as
// one line on standard error and status 1.
int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    // The isEmpty test must come first, because args[0] is not valid on an empty list. Help that
    // was asked for goes to standard output with status 0; a call without arguments prints the
    // same text to standard error with status 1.
    if (args.isEmpty() || args[0] == u"--help" || args[0] == u"-h" || args[0] == u"/?") {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    const QString command = args.takeFirst().toLower();
    try {
        if (command == u"query") {
            Query(args);
        } else if (command == u"add") {
            Add(args);
        } else if (command == u"delete") {
            Delete(args);
        } else if (command == u"export") {
            Export(args);
        } else if (command == u"import") {
            Import(args);
        } else {
            Fail(QStringLiteral("Unknown command \"%1\"; see --help.").arg(command));
        }
    } catch (const ProgramError& error) {
        Print(stderr, QStringLiteral("ERROR: ") + error.Description() + u'\n');
        return 1;
    }
    return 0;
}
