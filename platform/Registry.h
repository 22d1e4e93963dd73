#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The registry: hierarchical keys below two roots, each key holding typed values, kept in one
// SQLite file per user ($XDG_CONFIG_HOME/Brackwen/registry.sqlite). Key and value names are
// case-insensitive and case-preserving, "\" is the only separator in a path, subkeys are
// listed in sorted order and values in the order they were first created. Every call returns
// 0 for success or one of the classic error numbers below, and every call is atomic; a
// RegistryTransaction groups calls so that a crash leaves all of them or none. Lookups are
// indexed and an enumeration goes on from its previous step, so a call costs what it touches:
// the names along its path, or one name or value per enumeration step.
namespace platform {

inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr uint32_t REG_MULTI_SZ = 7;

// Access rights of an open key.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

namespace RegistryError {
inline constexpr long Success = 0;
inline constexpr long FileNotFound = 2;       // no such key or value
inline constexpr long AccessDenied = 5;       // the key lacks the right, or still has subkeys
inline constexpr long InvalidHandle = 6;      // an unknown root or a key that is not open
inline constexpr long InvalidParameter = 87;  // a name too long, or one holding a NUL
inline constexpr long DiskFull = 112;
inline constexpr long BadPathname = 161;  // an empty name inside a path
inline constexpr long Busy = 170;         // another process held the store too long
inline constexpr long NoMoreItems = 259;  // an enumeration index past the end
inline constexpr long RegistryCorrupt = 1015;
inline constexpr long RegistryIoFailed = 1016;
inline constexpr long KeyDeleted = 1018;  // the open key was deleted meanwhile
}  // namespace RegistryError

inline constexpr int kMaxKeyNameLength = 255;
inline constexpr int kMaxValueNameLength = 16383;

struct RegistryValue {
    QString name;
    uint32_t type = REG_NONE;
    QByteArray data;
};

struct RegistryKeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLength = 0;  // characters
    uint32_t values = 0;
    uint32_t maxValueNameLength = 0;  // characters
    uint32_t maxValueDataSize = 0;    // bytes
};

// A name as the store compares and sorts it: every character upper-cased on its own (simple
// case mapping), so "ß" stays one character and never matches "SS", and "ı" matches "i".
QString RegistryFoldName(const QString& name);

class RegistryTree;

// An open key. It holds no resource of the store: closing it (or destroying it) only forgets
// it, and a key deleted while open answers KeyDeleted.
//
// Below HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Time Zones the keys
// are not the store's: the platform serves them read-only from the system's tz database (see
// TimeZoneRegistry.h). They are reached by a path from the root (the keys above them are the
// store's and do not list them); opening one with the right to write, creating, changing or
// deleting anything there answers AccessDenied. An open served key shows what the database
// said when it was opened.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key; an empty path opens the root itself.
    static long Open(uint32_t root, const QString& path, uint32_t access, RegistryKey& key);
    // Opens the key, creating it and every missing key along the path first. A name holding a
    // NUL is refused (InvalidParameter): no later call could name such a key. Keys left with
    // one by older versions can still be opened, enumerated and deleted.
    static long Create(uint32_t root, const QString& path, uint32_t access, RegistryKey& key);

    // The same for a path below this key, which walks only the names of that path.
    long OpenSubKey(const QString& path, uint32_t access, RegistryKey& key) const;
    long CreateSubKey(const QString& path, uint32_t access, RegistryKey& key) const;
    // Deletes a key below this one with its values, as RegistryDeleteKey does.
    long DeleteSubKey(const QString& path) const;

    bool IsOpen() const { return id_ != 0 || served_; }
    void Close() {
        id_ = 0;
        served_.reset();
    }

    long QueryValue(const QString& name, uint32_t& type, QByteArray& data) const;
    // A name holding a NUL is refused (InvalidParameter).
    long SetValue(const QString& name, uint32_t type, const QByteArray& data);
    long DeleteValue(const QString& name);
    // The index-th subkey's name in sorted order (case-insensitive), NoMoreItems past the end.
    long EnumKey(uint32_t index, QString& name) const;
    // The index-th value in creation order, NoMoreItems past the end.
    long EnumValue(uint32_t index, RegistryValue& value) const;
    long QueryInfo(RegistryKeyInfo& info) const;

private:
    // Where the last enumeration step stood, so that the next index goes on from there instead
    // of counting from the first name again; it holds only while the store is unchanged.
    struct Cursor {
        uint64_t version = 0;  // of the store when the step was taken; 0: no step yet
        uint32_t index = 0;
        QString fold;     // subkeys: the folded name at that index
        int64_t row = 0;  // values: the row at that index
    };

    struct Served;

    RegistryKey(int64_t id, uint32_t access) : id_(id), access_(access) {}
    long Check(uint32_t right) const;
    static long OpenServed(const RegistryTree& tree, const QStringList& path, uint32_t access,
                           RegistryKey& key);

    int64_t id_ = 0;
    uint32_t access_ = 0;
    std::shared_ptr<Served> served_;  // a key of a served tree, else the store's key id_
    mutable Cursor keyCursor_;
    mutable Cursor valueCursor_;
};

// Deletes a key below the root with its values; a key that has subkeys is not deleted
// (AccessDenied), nor is a root.
long RegistryDeleteKey(uint32_t root, const QString& path);

// What a result code means, in a sentence a user understands.
QString RegistryErrorText(long error);

// REG_SZ data as the registry keeps them: UTF-16LE with one terminating NUL.
QByteArray RegistryStringData(const QString& text);
// Text data decoded from UTF-16LE, every character kept (terminating and inner NULs too).
QString RegistryDataText(const QByteArray& data);
// Any value's data read as text, as a reader that does not look at the type sees them: the
// text types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-16LE, every other type (REG_BINARY,
// REG_DWORD, REG_NONE, ...) as bytes of UTF-8 text, so bytes of ASCII read as that ASCII.
// Every character is kept, NULs included.
QString RegistryValueText(uint32_t type, const QByteArray& data);

// The store's file for the current environment: $XDG_CONFIG_HOME (or ~/.config), then
// Brackwen/registry.sqlite. It is read again whenever no transaction is open, so a change of
// XDG_CONFIG_HOME takes effect at the next call.
QString RegistryStorePath();

// Closes the connection to the store, and drops what an open transaction held; the next call
// opens the store afresh at the path the environment then names.
void CloseRegistryStore();

// Groups the calls made while it lives into one unit: all of them are kept on Commit(),
// none when it is destroyed uncommitted (or the process dies first). A scope opened inside
// another joins it: its calls are kept only when the outer scope commits as well, and an
// inner scope destroyed uncommitted undoes only its own calls.
class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // 0 when the calls were kept; otherwise they are undone and the error is returned. When
    // the transaction could not begin (the store is missing, busy, ...), every call inside it
    // fails and Commit returns that error.
    long Commit();
    // 0 while the calls inside it can still be kept; otherwise the error Commit will return:
    // the transaction could not begin (the store is busy, ...) or the store has ended it. A
    // call that failed on its own does not count here; its result said so.
    long Error() const;

private:
    int depth_ = 0;
    bool finished_ = false;
};

// The reads made while it lives see one state of the store and take the file's read lock
// once, which makes a long series of reads (an export) both consistent and quicker; other
// processes may still write meanwhile, and their changes are seen once it ends. Inside a
// RegistryTransaction, or another snapshot, it does nothing. Only reads may be made in it.
class RegistrySnapshot {
public:
    RegistrySnapshot();
    ~RegistrySnapshot();
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

private:
    bool active_;
};

}  // namespace platform
