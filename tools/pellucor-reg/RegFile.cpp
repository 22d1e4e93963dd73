/*
 * Turns keys of the store into .reg text and such text back into changes. Export walks the tree
 * and writes one block per key, using the short value forms only where they give back the same
 * bytes, and hex otherwise. Import decodes the content, joins continued lines and parses
 * everything into a list of Change records before it starts a transaction and hands them to an
 * Applier in order. The Applier relies on the order Parse guarantees: a value change follows the
 * CreateKey of its key, with no DeleteKey between them.
 */
#include "RegFile.h"

#include "KeyTree.h"

#include "platform/ProgramError.h"
#include "platform/Registry.h"

#include <QIODevice>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

namespace RegFile {
namespace {

using platform::RegistryKey;
using platform::RegistryValue;

const QString kHeader = QStringLiteral("REGEDIT4");
const QString kUnicodeHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// Hex data lines are wrapped once they reach this length, as regedit does.
constexpr qsizetype kWrapColumn = 76;

[[noreturn]] void Fail(const QString& message) {
    throw ProgramError(platform::RegistryError::InvalidParameter, QStringLiteral("pellucor-reg"),
                       message);
}

// A NUL counts as well, so names that hold one are refused on export and texts that hold one are
// written as hex.
bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

QString Quoted(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled first; the other way round, the backslash just put before a
    // quote would be doubled too. The text a"b becomes a\"b.
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + escaped + u'"';
}

// The text of REG_SZ data that a quoted string gives back byte for byte: one terminating NUL,
// no other, and nothing that would break the line.
std::optional<QString> PlainText(const QByteArray& data) {
    QString text = platform::RegistryDataText(data);
    if (!text.endsWith(QChar(u'\0'))) return std::nullopt;
    text.chop(1);
    // Data with two NULs at the end still holds one after the chop and is refused here. Encoding
    // the text again and comparing it catches whatever else the decoding did not carry over in
    // full.
    if (HasLineBreak(text) || platform::RegistryStringData(text) != data) return std::nullopt;
    return text;
}

QString HexList(const QString& prefix, const QByteArray& data) {
    QString text = prefix;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        text += QStringLiteral("%1").arg(static_cast<uint8_t>(data[i]), 2, 16, QChar(u'0'));
        // No comma follows the last byte, as ReadHexList would take it for the start of an empty
        // item and fail.
        if (i + 1 == data.size()) break;
        text += u',';
        // The length is tested only after a comma, so a break never splits a byte or the value
        // name in the prefix. A long name may therefore pass the limit before the first break.
        if (text.size() - lineStart >= kWrapColumn) {
            text += QLatin1String("\\\n  ");
            // The two spaces of indentation count towards the new line. It thus holds 25 bytes, 2
            // + 25 * 3 = 77 characters, before the next backslash.
            lineStart = text.size() - 2;
        }
    }
    return text;
}

// The short forms are tried first. Text that PlainText refuses and a REG_DWORD that is not four
// bytes long fall through to the hex form, which carries the type number and the raw bytes, so odd
// data survives a round trip.
QString ValueLine(const KeyName& key, const RegistryValue& value) {
    if (HasLineBreak(value.name)) {
        Fail(QStringLiteral("%1: the value name \"%2\" cannot be written to a .reg file.")
                 .arg(key.Text(), Shown(value.name)));
    }
    QString line = (value.name.isEmpty() ? QStringLiteral("@") : Quoted(value.name)) + u'=';
    if (value.type == platform::REG_SZ) {
        if (const auto text = PlainText(value.data)) return line + Quoted(*text);
    }
    if (value.type == platform::REG_DWORD && value.data.size() == 4) {
        uint32_t dword = 0;
        // The bytes are stored lowest first, so they are read from the last one down: 0A 00 00 00
        // gives dword:0000000a on machines of either byte order.
        for (int i = 3; i >= 0; --i) dword = (dword << 8) | static_cast<uint8_t>(value.data[i]);
        return line + QStringLiteral("dword:%1").arg(dword, 8, 16, QChar(u'0'));
    }
    const QString prefix = value.type == platform::REG_BINARY
                               ? QStringLiteral("hex:")
                               : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    return HexList(line + prefix, value.data);
}

void Write(QIODevice& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The comparison catches a partial write as well as the -1 of a failed one.
    if (out.write(utf8) != utf8.size())
        Fail(QStringLiteral("Cannot write the file: %1").arg(out.errorString()));
}

// The key's line, its values and a blank line.
QString KeyBlock(const KeyName& key, const RegistryKey& handle) {
    // A line break in the path would split the [KEY] line, and the import would read the rest as a
    // line of its own.
    if (HasLineBreak(key.path))
        Fail(QStringLiteral("The key name \"%1\" cannot be written to a .reg file.")
                 .arg(Shown(key.Text())));
    // The block is complete before Export writes it, so a value name that cannot be written leaves
    // no half block of this key in the output.
    QString block = u'[' + key.Text() + QLatin1String("]\n");
    for (const RegistryValue& value : KeyTree::Values(handle, key))
        block += ValueLine(key, value) + u'\n';
    return block + u'\n';
}

// The name counts only for the two value kinds, type and data only for SetValue; in the other
// kinds they keep their empty defaults.
struct Change {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    KeyName key;
    QString name;
    uint32_t type = platform::REG_NONE;
    QByteArray data;
};

// One line of the file and where it starts, continuation lines already joined.
struct Line {
    int number;
    QString text;
};

// The byte-order mark decides: FF FE means UTF-16 with the low byte first, and anything else is
// read as UTF-8. UTF-16 without its mark therefore fails at the header check in Parse.
QString Decode(const QByteArray& content) {
    if (content.startsWith("\xFF\xFE")) {
        return platform::RegistryDataText(content.mid(2));
    }
    return QString::fromUtf8(content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content);
}

QList<Line> LogicalLines(const QString& text) {
    QList<Line> lines;
    const QStringList physical = text.split(u'\n');
    for (int i = 0; i < physical.size(); ++i) {
        // The number is that of the first physical line, so a message about a long hex list points
        // to the line where the value starts.
        Line line{i + 1, physical[i]};
        if (line.text.endsWith(u'\r')) line.text.chop(1);
        while (line.text.trimmed().endsWith(u'\\') && i + 1 < physical.size()) {
            line.text = line.text.trimmed();
            line.text.chop(1);
            QString next = physical[++i];
            if (next.endsWith(u'\r')) next.chop(1);
            line.text += next.trimmed();
        }
        lines.append(line);
    }
    return lines;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
QString ReadQuoted(const QString& text, qsizetype& pos, const QString& where) {
    QString result;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == u'"') {
            ++pos;
            return result;
        }
        if (c == u'\\') {
            if (pos + 1 >= text.size() || (text[pos + 1] != u'\\' && text[pos + 1] != u'"')) {
                Fail(where + QStringLiteral(
                                 ": only \\\\ and \\\" may follow a backslash in a quoted text."));
            }
            // Stepping over the backslash makes the line below append the escaped character, so an
            // escaped quote never reaches the test for the closing one.
            ++pos;
        }
        result += text[pos];
    }
    Fail(where + QStringLiteral(": the quoted text has no closing quote."));
}

QByteArray ReadHexList(const QString& text, const QString& where) {
    QByteArray data;
    // An empty list is valid and means data of no bytes. It needs its own exit because split would
    // return one empty item, which fails below.
    if (text.trimmed().isEmpty()) return data;
    for (const QString& item : text.split(u',')) {
        bool ok = false;
        const QString digits = item.trimmed();
        const uint byte = digits.toUInt(&ok, 16);
        // Each byte needs exactly two digits, so 1,02 is refused, and so is a comma at the end.
        if (!ok || digits.size() != 2)
            Fail(where + QStringLiteral(": \"%1\" is not a byte in hexadecimal.").arg(digits));
        data.append(static_cast<char>(byte));
    }
    return data;
}

// The data after "=": -, "text", dword:..., hex:... or hex(N):...
void ReadData(const QString& text, const QString& where, Change& change) {
    if (text == u"-") {
        change.kind = Change::DeleteValue;
        return;
    }
    change.kind = Change::SetValue;
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        const QString value = ReadQuoted(text, pos, where);
        // Blanks may follow the closing quote, but nothing else may, not even a comment.
        if (!text.mid(pos).trimmed().isEmpty())
            Fail(where + QStringLiteral(": unexpected text after the closing quote."));
        change.type = platform::REG_SZ;
        change.data = platform::RegistryStringData(value);
        return;
    }
    if (text.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(6).trimmed();
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8)
            Fail(where + QStringLiteral(": dword: needs up to 8 hexadecimal digits."));
        change.type = platform::REG_DWORD;
        // The lowest byte goes first, the reverse of what ValueLine does. The bytes are appended,
        // so change must arrive with empty data, as ReadValueLine makes it.
        for (int i = 0; i < 4; ++i)
            change.data.append(static_cast<char>((value >> (8 * i)) & 0xff));
        return;
    }
    if (text.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        change.type = platform::REG_BINARY;
        change.data = ReadHexList(text.mid(4), where);
        return;
    }
    const qsizetype close = text.indexOf(QLatin1String("):"));
    // In hex(2): the closing bracket is at index 5, so one character is read as the type and the
    // bytes start at index 7. For hex(): the index is 4, and the line is refused for lack of a
    // type.
    if (text.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) && close > 4) {
        bool ok = false;
        change.type = text.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok) Fail(where + QStringLiteral(": hex(N): needs the type N in hexadecimal."));
        change.data = ReadHexList(text.mid(close + 2), where);
        return;
    }
    Fail(where + QStringLiteral(": the data must be \"text\", dword:, hex:, hex(N): or -."));
}

// An empty quoted name and @ both leave the name empty and so mean the unnamed value. The kind set
// here is provisional, as ReadData decides between setting and deleting.
Change ReadValueLine(const QString& text, const KeyName& key, const QString& where) {
    Change change{Change::SetValue, key, {}, platform::REG_NONE, {}};
    qsizetype pos = 0;
    if (text.startsWith(u'@')) {
        pos = 1;
    } else if (text.startsWith(u'"')) {
        change.name = ReadQuoted(text, pos, where);
    } else {
        Fail(where + QStringLiteral(": expected [KEY], \"name\"=data or @=data."));
    }
    if (change.name.contains(QChar(u'\0')))
        Fail(where + QStringLiteral(": the value name holds a NUL character."));
    const QString rest = text.mid(pos).trimmed();
    if (!rest.startsWith(u'=')) Fail(where + QStringLiteral(": expected = after the value name."));
    ReadData(rest.mid(1).trimmed(), where, change);
    return change;
}

QList<Change> Parse(const QString& content) {
    QList<Change> changes;
    // The key that value lines belong to. It is empty before the first [KEY] and again after a
    // [-KEY], so a value there is refused; the Applier has no open key at that point to apply it
    // to.
    std::optional<KeyName> current;
    bool headerSeen = false;
    for (const Line& line : LogicalLines(content)) {
        const QString text = line.text.trimmed();
        // Blank lines and comments are skipped before the header too, so the header need only be
        // the first line with content.
        if (text.isEmpty() || text.startsWith(u';')) continue;
        const QString where = QStringLiteral("line %1").arg(line.number);
        if (!headerSeen) {
            if (text != kHeader && text != kUnicodeHeader) {
                Fail(where +
                     QStringLiteral(": not a .reg file; the first line must be %1.").arg(kHeader));
            }
            headerSeen = true;
            continue;
        }
        if (text.startsWith(u'[')) {
            if (!text.endsWith(u']'))
                Fail(where + QStringLiteral(": the key name has no closing ]."));
            const QString name = text.mid(1, text.size() - 2);
            try {
                if (name.startsWith(u'-')) {
                    changes.append({Change::DeleteKey,
                                    KeyName::Parse(name.mid(1)),
                                    {},
                                    platform::REG_NONE,
                                    {}});
                    current.reset();
                } else {
                    current = KeyName::Parse(name);
                    changes.append({Change::CreateKey, *current, {}, platform::REG_NONE, {}});
                }
            } catch (const ProgramError& error) {
                // KeyName::Parse knows nothing of the file, so its message is thrown again with
                // the line number in front.
                Fail(where + QStringLiteral(": ") + error.Description());
            }
            continue;
        }
        if (!current) Fail(where + QStringLiteral(": a value outside of any [KEY]."));
        changes.append(ReadValueLine(text, *current, where));
    }
    if (!headerSeen) Fail(QStringLiteral("not a .reg file: it is empty."));
    return changes;
}

// Applies the changes in the file's order. Each key is made below the deepest key that it
// shares with the key made before it, so a file that lists a tree parents first (as an
// export does) walks no path twice; values go to the key made last.
class Applier {
public:
    void Apply(const Change& change) {
        switch (change.kind) {
            case Change::DeleteKey:
                // Deleting a key that does not exist is no error, so the same file can be imported
                // twice.
                if (KeyTree::Exists(change.key)) KeyTree::DeleteTree(change.key);
                branch_.clear();  // the keys on it may be gone
                return;
            case Change::CreateKey:
                MakeKey(change.key);
                return;
            case Change::SetValue:
                // The last key on the branch is the one change.key names, since Parse puts its
                // CreateKey before the value.
                KeyTree::Check(branch_.back().SetValue(change.name, change.type, change.data),
                               change.key.Text());
                return;
            case Change::DeleteValue: {
                const long error = branch_.back().DeleteValue(change.name);
                // A value that is already missing counts as deleted.
                if (error != platform::RegistryError::FileNotFound)
                    KeyTree::Check(error, change.key.Text());
                return;
            }
        }
    }

private:
    void MakeKey(const KeyName& key) {
        // Names are compared in folded form but created as written. The positions in ends_ come
        // from the written path and are used in the folded one as well, so folding must keep the
        // length.
        const QString fold = platform::RegistryFoldName(key.path);
        if (branch_.empty() || root_ != key.root) {
            branch_ = {KeyTree::Open(KeyName{key.root, {}}, platform::KEY_ALL_ACCESS)};
            ends_.clear();
            root_ = key.root;
            fold_.clear();
        }
        // The keys of the branch whose names the new path starts with stay; the rest go.
        qsizetype common = 0;
        while (common < fold.size() && common < fold_.size() && fold[common] == fold_[common])
            ++common;
        // After a\b\c, whose ends are 1, 3 and 5, the path a\b\d shares four characters. The ends
        // 1 and 3 are kept, and only d is created, below a\b. The test for a backslash keeps a\b
        // from passing as a parent of a\bc, where the shared part stops inside a name.
        size_t kept = 0;
        while (kept < ends_.size() && ends_[kept] <= common &&
               (ends_[kept] == fold.size() || fold[ends_[kept]] == u'\\'))
            ++kept;
        // The branch always has one entry more than ends_, because the root has no end.
        branch_.resize(kept + 1);
        ends_.resize(kept);
        // If the whole path was kept, start lies past its end and the loop creates nothing. The
        // same holds for the empty path, where the branch is left with the root alone.
        qsizetype start = kept == 0 ? 0 : ends_.back() + 1;
        while (start < key.path.size()) {
            qsizetype end = key.path.indexOf(u'\\', start);
            if (end < 0) end = key.path.size();
            RegistryKey below;
            const long error = branch_.back().CreateSubKey(key.path.mid(start, end - start),
                                                           platform::KEY_ALL_ACCESS, below);
            if (error) KeyTree::Check(error, key.Text());
            branch_.push_back(below);
            ends_.push_back(end);
            start = end + 1;
        }
        fold_ = fold;
    }

    uint32_t root_ = 0;
    // The root, then the key made last and the keys above it, from the top; ends_[i] is where
    // the name of branch_[i + 1] ends in the folded path fold_ of the key made last.
    std::vector<RegistryKey> branch_;
    std::vector<qsizetype> ends_;
    QString fold_;
};

}  // namespace

void Export(const KeyName& key, QIODevice& out) {
    const platform::RegistrySnapshot snapshot;  // one state of the store, even while it changes
    Write(out, kHeader + QLatin1String("\n\n"));
    KeyTree::Walk(key, [&](const KeyName& below, const RegistryKey& handle) {
        Write(out, KeyBlock(below, handle));
    });
}

void Import(const QByteArray& content) {
    // Parsing finishes before the transaction begins, so an error in the text is thrown with the
    // store untouched.
    const QList<Change> changes = Parse(Decode(content));
    platform::RegistryTransaction transaction;
    Applier applier;
    // An exception from Apply leaves before Commit, and the all-or-none rule rests on that.
    for (const Change& change : changes) applier.Apply(change);
    // The commit can fail as well, so its result is checked like that of a single change.
    KeyTree::Check(transaction.Commit(), QStringLiteral("import"));
}

}  // namespace RegFile
