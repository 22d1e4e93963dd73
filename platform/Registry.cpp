#include "Registry.h"

#include "platform/PrivateFolder.h"
#include "platform/RegistryTree.h"
#include "platform/TimeZoneRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// How long a call waits for another process (the program, pellucor-reg) that holds the store.
constexpr int kBusyTimeoutMs = 5000;

constexpr int64_t kCurrentUserId = 1;
constexpr int64_t kLocalMachineId = 2;

// Keys and values each carry their name as given and its folded form, on which the unique
// indexes, the lookups and the sort order of subkeys rest. Value rows are numbered as they
// are created, which is their enumeration order (indexed per key); an overwrite keeps the row.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES reg_keys(id),
    name TEXT NOT NULL,
    fold TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, fold);
CREATE TABLE IF NOT EXISTS reg_values(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES reg_keys(id),
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS reg_values_name ON reg_values(key, fold);
CREATE INDEX IF NOT EXISTS reg_values_order ON reg_values(key, seq);
INSERT OR IGNORE INTO reg_keys(id, parent, name, fold) VALUES
    (1, NULL, 'HKEY_CURRENT_USER', ''),
    (2, NULL, 'HKEY_LOCAL_MACHINE', '');
PRAGMA user_version = 1;
)sql";

long FromSqlite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return RegistryError::Success;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return RegistryError::Busy;
        case SQLITE_FULL:
            return RegistryError::DiskFull;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return RegistryError::RegistryCorrupt;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return RegistryError::AccessDenied;
        default:
            return RegistryError::RegistryIoFailed;
    }
}

long FromErrno(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? RegistryError::AccessDenied
                                                               : RegistryError::RegistryIoFailed;
}

// A prepared statement borrowed from the store's cache; it is reset when the borrow ends.
class Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() {
        if (!statement_) return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int64_t value) {
        sqlite3_bind_int64(statement_, ++bound_, value);
        return *this;
    }
    Statement& Bind(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement_, ++bound_, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(const QByteArray& data) {
        // A null pointer would bind NULL; the empty value is a zero-length blob.
        sqlite3_bind_blob(statement_, ++bound_, data.isEmpty() ? "" : data.constData(),
                          static_cast<int>(data.size()), SQLITE_TRANSIENT);
        return *this;
    }

    int Step() { return sqlite3_step(statement_); }
    // Runs a statement that returns no rows.
    long Run() { return FromSqlite(Step()); }

    int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    QString Text(int column) const {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
            sqlite3_column_bytes(statement_, column));
    }
    QByteArray Blob(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(statement_, column));
    }

private:
    sqlite3_stmt* statement_;
    int bound_ = 0;
};

// The one connection of this process to the store file, opened at the first call and again
// whenever the file's place has changed while no transaction was open.
class Store {
public:
    static Store& Instance() {
        static Store store;
        return store;
    }
    ~Store() { Close(); }

    // The statement for sql (a literal), prepared once per connection; error is set when the
    // store cannot be opened, the statement not prepared, or the open transaction has failed.
    sqlite3_stmt* Prepare(const char* sql, long& error) {
        error = Usable();
        return error == RegistryError::Success ? Cached(sql, error) : nullptr;
    }

    // The statement for sql, prepared once per connection.
    sqlite3_stmt* Cached(const char* sql, long& error) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            error = FromSqlite(rc);
            return nullptr;
        }
        statements_.emplace(sql, statement);
        return statement;
    }

    // Runs a cached statement that returns no rows, on the connection as it is.
    long RunCached(const char* sql) {
        long error = RegistryError::Success;
        sqlite3_stmt* statement = Cached(sql, error);
        if (error != RegistryError::Success) return error;
        error = FromSqlite(sqlite3_step(statement));
        sqlite3_reset(statement);
        return error;
    }

    int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }

    // A number that moves whenever the store may have changed since it was last asked: with
    // every row this connection writes or rolls back, with every commit of another process
    // (SQLite's data version) and with every new connection. Never 0.
    long Version(uint64_t& version) {
        long error = RegistryError::Success;
        sqlite3_stmt* statement = Prepare("PRAGMA data_version", error);
        if (error != RegistryError::Success) return error;
        const int rc = sqlite3_step(statement);
        const int64_t others = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_reset(statement);
        if (rc != SQLITE_ROW) return FromSqlite(rc);
        if (others != othersVersion_) {
            othersVersion_ = others;
            ++version_;
        }
        version = version_;
        return RegistryError::Success;
    }

    // Begins the outermost transaction or a savepoint inside it; depth is the new depth. When
    // beginning fails, the scope still counts, and every call inside it fails with the same
    // error, so that nothing is written outside a transaction that its caller believes open.
    // Every savepoint has the same name: SQLite releases and rolls back to the innermost one of
    // a name, which is the scope that ends, since scopes end in reverse order. So the statements
    // that open and end scopes are fixed texts, prepared once like every other.
    long Begin(int& depth) {
        long error = failure_;
        if (error == RegistryError::Success) {
            error = depth_ == 0 ? Connect() : RegistryError::Success;
            if (error == RegistryError::Success) {
                error = RunCached(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT registry_scope");
            }
            failure_ = error;
        }
        depth = ++depth_;
        return error;
    }

    long Commit(int depth) {
        if (depth != depth_) return RegistryError::InvalidHandle;  // scopes end in reverse order
        --depth_;
        if (depth_ > 0) return failure_ ? failure_ : RunCached("RELEASE registry_scope");
        long error = failure_ ? failure_ : RunCached("COMMIT");
        if (error != RegistryError::Success) RollbackAll();
        return error;
    }

    void Rollback(int depth) {
        if (depth != depth_) return;
        --depth_;
        if (depth_ == 0) {
            RollbackAll();
        } else if (!failure_) {
            RunCached("ROLLBACK TO registry_scope");
            RunCached("RELEASE registry_scope");
            ++version_;
        }
    }

    bool InTransaction() const { return depth_ > 0; }

    // Why the open transaction can no longer commit; Success while it can, or outside one.
    long Failure() { return depth_ == 0 ? RegistryError::Success : Usable(); }

    // Outside a transaction, the statements of one call read one snapshot and take the file's
    // read lock once, instead of once each; false when there was nothing to begin.
    bool BeginRead() {
        if (depth_ != 0 || reading_ || Connect() != RegistryError::Success) return false;
        reading_ = RunCached("BEGIN") == RegistryError::Success;
        return reading_;
    }
    void EndRead() {
        RunCached("COMMIT");
        reading_ = false;
    }

    void Close() {
        for (auto& entry : statements_) sqlite3_finalize(entry.second);
        statements_.clear();
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        path_.clear();
        depth_ = 0;
        reading_ = false;
        failure_ = RegistryError::Success;
    }

private:
    Store() = default;

    // Fixed statements only (pragmas, schema): nothing from outside goes in here.
    long Execute(const char* sql) {
        return FromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
    }

    // Inside a transaction, the transaction must still be there: SQLite ends one by itself
    // after some failures (a full disk), and later statements must not run on their own.
    long Usable() {
        if (depth_ == 0) return reading_ ? RegistryError::Success : Connect();
        if (failure_ == RegistryError::Success && sqlite3_get_autocommit(db_)) {
            const long error = FromSqlite(sqlite3_errcode(db_));
            failure_ = error != RegistryError::Success ? error : RegistryError::RegistryIoFailed;
        }
        return failure_;
    }

    void RollbackAll() {
        if (db_ && !sqlite3_get_autocommit(db_)) RunCached("ROLLBACK");
        failure_ = RegistryError::Success;
        ++version_;
    }

    static void RowChanged(void* store, int, const char*, const char*, sqlite3_int64) {
        ++static_cast<Store*>(store)->version_;
    }

    long Connect() {
        const QString path = RegistryStorePath();
        if (db_ && path == path_) return RegistryError::Success;
        Close();
        long error = PrepareFile(path);
        if (error != RegistryError::Success) return error;
        const QByteArray file = QFile::encodeName(path);
        const int rc = sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            error = FromSqlite(rc);
            Close();
            return error;
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_update_hook(db_, &Store::RowChanged, this);
        ++version_;
        // WAL keeps readers and the writer apart and survives a killed process; NORMAL sync
        // keeps every commit through a crash of the program (only a power cut may lose the
        // last ones, never consistency); deleted settings are overwritten on disk. What a
        // savepoint or a statement keeps to undo itself (the pages as they were) stays in
        // memory: in a temporary file it would cost a write of each page, and put settings the
        // store has since erased on the disk again.
        error = Execute(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA secure_delete=ON; "
            "PRAGMA temp_store=MEMORY;");
        if (error == RegistryError::Success) error = Execute(kSchema);
        if (error != RegistryError::Success) {
            Close();
            return error;
        }
        path_ = path;
        return RegistryError::Success;
    }

    // Creates the missing folders (0700) and the file (0600) before SQLite sees it, so the
    // store is never readable by others, not even for a moment; SQLite gives its -wal and
    // -shm files the same mode.
    static long PrepareFile(const QString& path) {
        if (const int error = MakePrivateFolders(QFileInfo(path).absolutePath()); error != 0)
            return FromErrno(error);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return FromErrno(errno);
        struct stat status {};
        long error = RegistryError::Success;
        if (::fstat(fd, &status) != 0 ||
            ((status.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0)) {
            error = FromErrno(errno);
        }
        ::close(fd);
        return error;
    }

    sqlite3* db_ = nullptr;
    QString path_;
    std::map<const char*, sqlite3_stmt*> statements_;
    int depth_ = 0;
    long failure_ = RegistryError::Success;  // why the open transaction can no longer commit
    bool reading_ = false;                   // inside a call's read scope
    uint64_t version_ = 1;
    int64_t othersVersion_ = 0;
};

// Borrows the statement for sql; on failure error is set and the statement must not be used.
struct Prepared {
    explicit Prepared(const char* sql) : statement(Store::Instance().Prepare(sql, error)) {}
    long error = RegistryError::Success;  // declared first: Prepare sets it
    sqlite3_stmt* statement;
};

long RootId(uint32_t root, int64_t& id) {
    switch (root) {
        case HKEY_CURRENT_USER:
            id = kCurrentUserId;
            return RegistryError::Success;
        case HKEY_LOCAL_MACHINE:
            id = kLocalMachineId;
            return RegistryError::Success;
        default:
            return RegistryError::InvalidHandle;
    }
}

// The names along a path; the empty path names the key it starts from, and one trailing "\"
// is tolerated as the registry does. Names that are to be created must not hold a NUL.
long SplitPath(const QString& path, bool create, QStringList& names) {
    names.clear();
    if (path.isEmpty()) return RegistryError::Success;
    QString trimmed = path;
    if (trimmed.endsWith(u'\\')) trimmed.chop(1);
    names = trimmed.split(u'\\');
    for (const QString& name : names) {
        if (name.isEmpty()) return RegistryError::BadPathname;
        if (name.size() > kMaxKeyNameLength || (create && name.contains(QChar(u'\0'))))
            return RegistryError::InvalidParameter;
    }
    return RegistryError::Success;
}

long FindChild(int64_t parent, const QString& name, int64_t& id) {
    Prepared prepared("SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    select.Bind(parent).Bind(RegistryFoldName(name));
    const int rc = select.Step();
    if (rc == SQLITE_ROW) {
        id = select.Int(0);
        return RegistryError::Success;
    }
    return rc == SQLITE_DONE ? RegistryError::FileNotFound : FromSqlite(rc);
}

long AddChild(int64_t parent, const QString& name, int64_t& id) {
    Prepared prepared("INSERT INTO reg_keys(parent, name, fold) VALUES (?, ?, ?)");
    if (prepared.error) return prepared.error;
    Statement insert(prepared.statement);
    const long error = insert.Bind(parent).Bind(name).Bind(RegistryFoldName(name)).Run();
    if (error == RegistryError::Success) id = Store::Instance().LastInsertId();
    return error;
}

// Runs body inside a transaction of its own (or a savepoint of the caller's), so that a
// call made of several statements is kept whole or not at all.
template <typename Body>
long Atomically(Body body) {
    RegistryTransaction transaction;
    const long error = body();
    return error == RegistryError::Success ? transaction.Commit() : error;
}

// Runs body holding the store's write lock, which is all that a call whose only write is one
// statement needs to be atomic: SQLite keeps a statement whole or undoes it. Inside the open
// transaction, which holds the lock already, body runs as it is; outside, in a transaction of
// its own, so that what the call reads before it writes stays as it read it.
template <typename Body>
long Locked(Body body) {
    return Store::Instance().InTransaction() ? body() : Atomically(body);
}

// Walks the path from the key from; with create, the missing keys are added on the way, all
// of them or none.
long Walk(int64_t from, const QString& path, bool create, int64_t& id) {
    QStringList names;
    if (const long error = SplitPath(path, create, names)) return error;
    id = from;
    qsizetype found = 0;
    long error = RegistryError::Success;
    while (found < names.size() &&
           (error = FindChild(id, names[found], id)) == RegistryError::Success)
        ++found;
    if (error != RegistryError::FileNotFound || !create) return error;
    return Atomically([&]() -> long {
        for (qsizetype added = found; added < names.size(); ++added) {
            if (const long failed = AddChild(id, names[added], id)) return failed;
        }
        return RegistryError::Success;
    });
}

long Resolve(uint32_t root, const QString& path, bool create, int64_t& id) {
    int64_t rootId = 0;
    const long error = RootId(root, rootId);
    return error ? error : Walk(rootId, path, create, id);
}

long KeyExists(int64_t id) {
    Prepared prepared("SELECT 1 FROM reg_keys WHERE id = ?");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    const int rc = select.Bind(id).Step();
    if (rc == SQLITE_ROW) return RegistryError::Success;
    return rc == SQLITE_DONE ? RegistryError::KeyDeleted : FromSqlite(rc);
}

long HasChildren(int64_t id, bool& children) {
    Prepared prepared("SELECT EXISTS (SELECT 1 FROM reg_keys WHERE parent = ?)");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    const int rc = select.Bind(id).Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc);
    children = select.Int(0) != 0;
    return RegistryError::Success;
}

long RunOnKey(const char* sql, int64_t id) {
    Prepared prepared(sql);
    if (prepared.error) return prepared.error;
    return Statement(prepared.statement).Bind(id).Run();
}

struct Children {
    uint32_t count = 0;
    uint32_t longestName = 0;  // in UTF-16 characters, as the registry counts them
    uint32_t largestData = 0;
};

// Counts the rows of sql (name, size) for a key and finds the longest name and largest size.
long Measure(const char* sql, int64_t id, Children& children) {
    Prepared prepared(sql);
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    select.Bind(id);
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        ++children.count;
        children.longestName = std::max<uint32_t>(children.longestName, select.Text(0).size());
        children.largestData = std::max<uint32_t>(children.largestData, select.Int(1));
    }
    return rc == SQLITE_DONE ? RegistryError::Success : FromSqlite(rc);
}

// Deletes the key at path below the key from (never from itself) with its values, when it
// has no subkeys.
long DeleteBelow(int64_t from, const QString& path) {
    return Atomically([&]() -> long {
        int64_t id = 0;
        if (const long error = Walk(from, path, false, id)) return error;
        if (id == from) return RegistryError::AccessDenied;
        bool children = false;
        if (const long error = HasChildren(id, children)) return error;
        if (children) return RegistryError::AccessDenied;
        if (const long error = RunOnKey("DELETE FROM reg_values WHERE key = ?", id)) return error;
        return RunOnKey("DELETE FROM reg_keys WHERE id = ?", id);
    });
}

// The rights a served key never grants.
constexpr uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// A tree that the platform serves in place of the store, and where.
struct Mount {
    uint32_t root;
    QStringList path;
    const RegistryTree& tree;
};

const std::vector<Mount>& Mounts() {
    static const TimeZoneRegistry timeZones;
    static const std::vector<Mount> mounts{
        {HKEY_LOCAL_MACHINE, QString::fromUtf16(kTimeZonesKey).split(u'\\'), timeZones}};
    return mounts;
}

// The served tree that a path from Root leads into, with the names below its top in Below;
// nothing when the path is the store's.
const RegistryTree* ServedTree(uint32_t root, const QString& path, QStringList& below) {
    QStringList names;
    if (SplitPath(path, false, names) != RegistryError::Success) return nullptr;
    for (const Mount& mount : Mounts()) {
        if (mount.root != root || names.size() < mount.path.size()) continue;
        const bool inside = std::equal(mount.path.begin(), mount.path.end(), names.begin(),
                                       [](const QString& a, const QString& b) {
                                           return RegistryFoldName(a) == RegistryFoldName(b);
                                       });
        if (!inside) continue;
        below = names.mid(mount.path.size());
        return &mount.tree;
    }
    return nullptr;
}

}  // namespace

bool RegistryTree::QueryValue(const QStringList& path, const QString& name,
                              RegistryValue& value) const {
    const QString fold = RegistryFoldName(name);
    for (const RegistryValue& candidate : Values(path)) {
        if (RegistryFoldName(candidate.name) != fold) continue;
        value = candidate;
        return true;
    }
    return false;
}

// An open key of a served tree, with its lists as the tree gave them at their first use, so
// that an enumeration steps through one list.
struct RegistryKey::Served {
    const RegistryTree* tree;
    QStringList path;
    std::optional<QStringList> subKeys;
    std::optional<std::vector<RegistryValue>> values;

    const QStringList& SubKeys() {
        if (!subKeys) {
            // In the store's order: by the folded names.
            std::vector<std::pair<QString, QString>> sorted;
            for (const QString& name : tree->SubKeys(path))
                sorted.emplace_back(RegistryFoldName(name), name);
            std::sort(sorted.begin(), sorted.end());
            subKeys.emplace();
            for (const auto& entry : sorted) subKeys->append(entry.second);
        }
        return *subKeys;
    }
    const std::vector<RegistryValue>& Values() {
        if (!values) values = tree->Values(path);
        return *values;
    }
};

long RegistryKey::OpenServed(const RegistryTree& tree, const QStringList& path, uint32_t access,
                             RegistryKey& key) {
    if (access & kWriteRights) return RegistryError::AccessDenied;
    QStringList names;
    if (!tree.FindKey(path, names)) return RegistryError::FileNotFound;
    RegistryKey served;
    served.access_ = access;
    served.served_ = std::make_shared<Served>(Served{&tree, names, {}, {}});
    key = served;
    return RegistryError::Success;
}

QString RegistryFoldName(const QString& name) {
    QList<uint> characters = name.toUcs4();
    for (uint& c : characters) c = QChar::toUpper(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             characters.size());
}

long RegistryKey::Open(uint32_t root, const QString& path, uint32_t access, RegistryKey& key) {
    QStringList below;
    if (const RegistryTree* tree = ServedTree(root, path, below))
        return OpenServed(*tree, below, access, key);
    const RegistrySnapshot read;
    int64_t id = 0;
    const long error = Resolve(root, path, false, id);
    if (error == RegistryError::Success) key = RegistryKey(id, access);
    return error;
}

long RegistryKey::Create(uint32_t root, const QString& path, uint32_t access, RegistryKey& key) {
    QStringList below;
    if (const RegistryTree* tree = ServedTree(root, path, below)) {
        // Only a key that is there can be opened; nothing can be made.
        const long error = OpenServed(*tree, below, access, key);
        return error == RegistryError::FileNotFound ? RegistryError::AccessDenied : error;
    }
    int64_t id = 0;
    const long error = Locked([&] { return Resolve(root, path, true, id); });
    if (error == RegistryError::Success) key = RegistryKey(id, access);
    return error;
}

long RegistryKey::OpenSubKey(const QString& path, uint32_t access, RegistryKey& key) const {
    if (served_) {
        QStringList names;
        const long error = SplitPath(path, false, names);
        return error ? error : OpenServed(*served_->tree, served_->path + names, access, key);
    }
    const RegistrySnapshot read;
    int64_t id = 0;
    long error = Check(0);
    if (error == RegistryError::Success) error = Walk(id_, path, false, id);
    if (error == RegistryError::Success) key = RegistryKey(id, access);
    return error;
}

long RegistryKey::CreateSubKey(const QString& path, uint32_t access, RegistryKey& key) const {
    if (served_) {
        const long error = OpenSubKey(path, access, key);
        return error == RegistryError::FileNotFound ? RegistryError::AccessDenied : error;
    }
    int64_t id = 0;
    const long error = Locked([&]() -> long {
        const long checked = Check(KEY_CREATE_SUB_KEY);
        return checked ? checked : Walk(id_, path, true, id);
    });
    if (error == RegistryError::Success) key = RegistryKey(id, access);
    return error;
}

long RegistryKey::DeleteSubKey(const QString& path) const {
    if (served_) return RegistryError::AccessDenied;
    const long error = Check(0);
    return error ? error : DeleteBelow(id_, path);
}

long RegistryKey::Check(uint32_t right) const {
    if (!IsOpen()) return RegistryError::InvalidHandle;
    if ((access_ & right) != right) return RegistryError::AccessDenied;
    if (served_)
        return (right & kWriteRights) ? RegistryError::AccessDenied : RegistryError::Success;
    return KeyExists(id_);
}

long RegistryKey::QueryValue(const QString& name, uint32_t& type, QByteArray& data) const {
    if (served_) {
        const long error = Check(KEY_QUERY_VALUE);
        if (error) return error;
        RegistryValue value;
        if (!served_->tree->QueryValue(served_->path, name, value))
            return RegistryError::FileNotFound;
        type = value.type;
        data = value.data;
        return RegistryError::Success;
    }
    const RegistrySnapshot read;
    long error = Check(KEY_QUERY_VALUE);
    if (error) return error;
    Prepared prepared("SELECT type, data FROM reg_values WHERE key = ? AND fold = ?");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    const int rc = select.Bind(id_).Bind(RegistryFoldName(name)).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? RegistryError::FileNotFound : FromSqlite(rc);
    type = static_cast<uint32_t>(select.Int(0));
    data = select.Blob(1);
    return RegistryError::Success;
}

long RegistryKey::SetValue(const QString& name, uint32_t type, const QByteArray& data) {
    if (served_) return RegistryError::AccessDenied;
    if (name.size() > kMaxValueNameLength || name.contains(QChar(u'\0')))
        return RegistryError::InvalidParameter;
    return Locked([&]() -> long {
        const long error = Check(KEY_SET_VALUE);
        if (error) return error;
        Prepared prepared(
            "INSERT INTO reg_values(key, name, fold, type, data) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        if (prepared.error) return prepared.error;
        return Statement(prepared.statement)
            .Bind(id_)
            .Bind(name)
            .Bind(RegistryFoldName(name))
            .Bind(int64_t{type})
            .BindBlob(data)
            .Run();
    });
}

long RegistryKey::DeleteValue(const QString& name) {
    if (served_) return RegistryError::AccessDenied;
    return Locked([&]() -> long {
        const long error = Check(KEY_SET_VALUE);
        if (error) return error;
        Prepared prepared("DELETE FROM reg_values WHERE key = ? AND fold = ?");
        if (prepared.error) return prepared.error;
        const long result =
            Statement(prepared.statement).Bind(id_).Bind(RegistryFoldName(name)).Run();
        if (result) return result;
        return Store::Instance().Changes() == 0 ? RegistryError::FileNotFound
                                                : RegistryError::Success;
    });
}

// The step after the cursor's goes on from the cursor's name or row; any other index, or any
// change of the store since, counts from the start.
long RegistryKey::EnumKey(uint32_t index, QString& name) const {
    if (served_) {
        if (const long error = Check(KEY_ENUMERATE_SUB_KEYS)) return error;
        const QStringList& names = served_->SubKeys();
        if (index >= static_cast<uint32_t>(names.size())) return RegistryError::NoMoreItems;
        name = names[index];
        return RegistryError::Success;
    }
    const RegistrySnapshot read;
    long error = Check(KEY_ENUMERATE_SUB_KEYS);
    uint64_t version = 0;
    if (error == RegistryError::Success) error = Store::Instance().Version(version);
    if (error) return error;
    const bool onward = keyCursor_.version == version && index == keyCursor_.index + 1;
    Prepared prepared(onward ? "SELECT name, fold FROM reg_keys WHERE parent = ? AND fold > ? "
                               "ORDER BY fold LIMIT 1"
                             : "SELECT name, fold FROM reg_keys WHERE parent = ? "
                               "ORDER BY fold LIMIT 1 OFFSET ?");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    select.Bind(id_);
    onward ? select.Bind(keyCursor_.fold) : select.Bind(int64_t{index});
    keyCursor_ = Cursor();
    const int rc = select.Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? RegistryError::NoMoreItems : FromSqlite(rc);
    name = select.Text(0);
    keyCursor_ = {version, index, select.Text(1), 0};
    return RegistryError::Success;
}

long RegistryKey::EnumValue(uint32_t index, RegistryValue& value) const {
    if (served_) {
        if (const long error = Check(KEY_QUERY_VALUE)) return error;
        const std::vector<RegistryValue>& values = served_->Values();
        if (index >= values.size()) return RegistryError::NoMoreItems;
        value = values[index];
        return RegistryError::Success;
    }
    const RegistrySnapshot read;
    long error = Check(KEY_QUERY_VALUE);
    uint64_t version = 0;
    if (error == RegistryError::Success) error = Store::Instance().Version(version);
    if (error) return error;
    const bool onward = valueCursor_.version == version && index == valueCursor_.index + 1;
    Prepared prepared(onward ? "SELECT name, type, data, seq FROM reg_values "
                               "WHERE key = ? AND seq > ? ORDER BY seq LIMIT 1"
                             : "SELECT name, type, data, seq FROM reg_values "
                               "WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
    if (prepared.error) return prepared.error;
    Statement select(prepared.statement);
    select.Bind(id_).Bind(onward ? valueCursor_.row : int64_t{index});
    valueCursor_ = Cursor();
    const int rc = select.Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? RegistryError::NoMoreItems : FromSqlite(rc);
    value.name = select.Text(0);
    value.type = static_cast<uint32_t>(select.Int(1));
    value.data = select.Blob(2);
    valueCursor_ = {version, index, QString(), select.Int(3)};
    return RegistryError::Success;
}

long RegistryKey::QueryInfo(RegistryKeyInfo& info) const {
    if (served_) {
        if (const long error = Check(KEY_QUERY_VALUE)) return error;
        info = RegistryKeyInfo();
        for (const QString& name : served_->SubKeys()) {
            ++info.subKeys;
            info.maxSubKeyLength = std::max<uint32_t>(info.maxSubKeyLength, name.size());
        }
        for (const RegistryValue& value : served_->Values()) {
            ++info.values;
            info.maxValueNameLength =
                std::max<uint32_t>(info.maxValueNameLength, value.name.size());
            info.maxValueDataSize = std::max<uint32_t>(info.maxValueDataSize, value.data.size());
        }
        return RegistryError::Success;
    }
    const RegistrySnapshot read;
    long error = Check(KEY_QUERY_VALUE);
    if (error) return error;
    Children keys, values;
    error = Measure("SELECT name, 0 FROM reg_keys WHERE parent = ?", id_, keys);
    if (error) return error;
    error = Measure("SELECT name, length(data) FROM reg_values WHERE key = ?", id_, values);
    if (error) return error;
    info = {keys.count, keys.longestName, values.count, values.longestName, values.largestData};
    return RegistryError::Success;
}

long RegistryDeleteKey(uint32_t root, const QString& path) {
    QStringList below;
    if (ServedTree(root, path, below)) return RegistryError::AccessDenied;
    int64_t rootId = 0;
    const long error = RootId(root, rootId);
    return error ? error : DeleteBelow(rootId, path);
}

QByteArray RegistryStringData(const QString& text) {
    // The text's UTF-16 with the NUL that utf16() always ends in, copied as it is where the
    // machine is little-endian.
    const qsizetype units = text.size() + 1;
    QByteArray data(units * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), units, data.data());
    return data;
}

QString RegistryDataText(const QByteArray& data) {
    QString text;
    text.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        text.append(QChar(static_cast<char16_t>(static_cast<uint8_t>(data[i]) |
                                                (static_cast<uint8_t>(data[i + 1]) << 8))));
    }
    return text;
}

QString RegistryValueText(uint32_t type, const QByteArray& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
        case REG_MULTI_SZ:
            return RegistryDataText(data);
        default:
            return QString::fromUtf8(data);
    }
}

QString RegistryStorePath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directories say.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(configHome + QStringLiteral("/Brackwen/registry.sqlite"));
}

RegistryTransaction::RegistryTransaction() {
    Store::Instance().Begin(depth_);
}

RegistryTransaction::~RegistryTransaction() {
    if (!finished_) Store::Instance().Rollback(depth_);
}

long RegistryTransaction::Commit() {
    if (finished_) return RegistryError::InvalidHandle;
    finished_ = true;
    return Store::Instance().Commit(depth_);
}

long RegistryTransaction::Error() const {
    return Store::Instance().Failure();
}

RegistrySnapshot::RegistrySnapshot() : active_(Store::Instance().BeginRead()) {}

RegistrySnapshot::~RegistrySnapshot() {
    if (active_) Store::Instance().EndRead();
}

void CloseRegistryStore() {
    Store::Instance().Close();
}

QString RegistryErrorText(long error) {
    switch (error) {
        case RegistryError::FileNotFound:
            return QStringLiteral(
                "The system was unable to find the specified registry key or value.");
        case RegistryError::AccessDenied:
            return QStringLiteral("Access is denied.");
        case RegistryError::InvalidParameter:
            return QStringLiteral("A name is too long or holds a NUL character.");
        case RegistryError::DiskFull:
            return QStringLiteral("There is not enough space on the disk.");
        case RegistryError::BadPathname:
            return QStringLiteral("The key name holds an empty name between backslashes.");
        case RegistryError::Busy:
            return QStringLiteral("The registry store is in use by another program; try again.");
        case RegistryError::RegistryCorrupt:
            return QStringLiteral("The registry store is damaged.");
        case RegistryError::RegistryIoFailed:
            return QStringLiteral("The registry store could not be read or written.");
        default:
            return QStringLiteral("Registry error %1.").arg(error);
    }
}

}  // namespace platform
