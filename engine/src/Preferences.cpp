/*
 * Keeps named integers and texts in an SQLite file with a full copy in memory. The free functions
 * take one mutex and pass the call to a single Store, which opens itself under the data folder on
 * first use unless Open chose a path. Reads come from the map in memory; writes change the map
 * and, when the store is writable, the table. When the file cannot be opened for writing, the
 * store falls back to reading it, or to memory alone, and the program carries on with the same
 * calls.
 */
#include "engine/Preferences.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine::Preferences {
namespace {

using Value = std::variant<int, std::string>;

// Words for the log: what went wrong, as a player or tester would say it.
std::string Reason(int rc, const std::string& message, int systemErrno) {
    // The system error is looked at first because it names the cause more exactly: ENOSPC under an
    // SQLITE_CANTOPEN reads "disk full", not "cannot open".
    switch (systemErrno) {
        case ENOSPC:
        case EDQUOT: return "disk full";
        case EROFS: return "read-only file system";
        case EACCES:
        case EPERM: return "permission denied";
        default: break;
    }
    // Extended codes keep the primary code in the low byte, so SQLITE_IOERR_WRITE (778) & 0xff
    // gives 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_NOTADB: return "not a database";
        case SQLITE_CORRUPT: return "corrupt";
        case SQLITE_FULL: return "disk full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "locked by another process";
        case SQLITE_READONLY: return "read-only";
        case SQLITE_PERM: return "permission denied";
        case SQLITE_CANTOPEN: return "cannot open the file or its -wal or -shm";
        case SQLITE_IOERR:
            return "I/O error: " + (systemErrno ? std::string(std::strerror(systemErrno)) : message);
        default: return message;
    }
}

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Paths go into an SQLite URI for the read-only modes; these characters would end or change it.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            // A folder "a#b" becomes "a%23b": '#' is 0x23, its high half picks '2' and its low
            // half '3'.
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// Values are read once at open and served from memory; writes go through to SQLite at once.
class Store {
    using Values = std::map<std::string, Value, std::less<>>;
    static constexpr size_t kSpareNodes = 32;
    static constexpr size_t kSpareKeyLength = 47;

public:
    ~Store() { CloseDb(); }

    // Tries in turn: read-write; the same again on a fresh file if the old one is proven corrupt
    // and moved away; read-only; read-only as immutable; and at last memory alone. m_path is set
    // first, so a failed open is not tried again by EnsureOpen.
    void OpenAt(const std::string& path) {
        CloseDb();
        m_path = path;
        m_values.clear();
        m_errno = 0;
        // These values hold when the header check skips TryOpen, so a foreign file goes on to the
        // corruption check below as SQLITE_NOTADB.
        int rc = SQLITE_NOTADB;
        std::string message = "not a database";
        // SQLite would open a foreign file's -wal and drop it on close; such a file is not opened for writing.
        if (!HeaderIsForeign() && TryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m_path, true, rc, message)) return;
        if (IsCorrupt(rc) && CorruptionConfirmed()) {
            if (std::string aside; SetAside(aside)) {
                Log::Error("preference store " + m_path + " is " + Reason(rc, message, m_errno) + "; moved it to " + aside +
                           " and started a fresh one");
                if (TryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m_path, true, rc, message)) return;
            } else {
                Log::Error("preference store " + m_path + " is " + Reason(rc, message, m_errno) + " and cannot be moved aside (" +
                           aside + "); preferences are kept in memory for this run");
                CloseDb();
                return;
            }
        }
        // Busy, full, read-only or I/O trouble says nothing about the file itself: leave it as it is.
        if (m_errno == 0 || m_errno == ENOENT) m_errno = FolderTrouble();
        // Worded before the read-only attempts, which overwrite rc, message and m_errno when they
        // fail.
        const std::string why = Reason(rc, message, m_errno);
        // A busy store gets no read-only attempt. The immutable mode makes SQLite skip locking and
        // ignore the -wal, so it is used only when the -wal holds nothing; otherwise committed
        // writes still in it would be missing from what is read.
        if (!IsBusy(rc) && (TryOpen(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, FileUri(m_path, "mode=ro"), false, rc, message) ||
                            (!WalHoldsData() && TryOpen(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                                        FileUri(m_path, "immutable=1"), false, rc, message)))) {
            m_readOnly = true;
            Log::Error("preference store " + m_path + ": cannot open it for writing (" + why +
                       "); it is read, but changes are not kept after this run");
            return;
        }
        CloseDb();
        Log::Error("preference store " + m_path + ": cannot open it (" + why +
                   "); left it as it is, preferences are kept in memory for this run");
    }

    void EnsureOpen() {
        // An empty m_path means nothing has been opened since the start or since Forget; a store
        // that failed to open has a path and stays in memory.
        if (m_path.empty()) OpenAt(App::DataFolder() + "/prefs.sqlite");
    }

    // With a read-only store m_db is set but the write statements are not prepared, so every
    // writer checks this before touching one.
    bool Persistent() const { return m_db && !m_readOnly; }

    const Value* Find(std::string_view key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }

    void Write(std::string_view key, int value) {
        Remember(key, value);
        if (!Persistent()) return;
        Exec(m_upsert, [&](sqlite3_stmt* st) { BindKeyValue(st, key, Value(value)); });
    }

    // Assigning into an existing string can reuse its buffer. The statement binds the copy in the
    // map, and a failed write is logged while memory keeps the new value.
    void Write(std::string_view key, std::string_view text) {
        Value& v = Slot(key);
        if (std::string* s = std::get_if<std::string>(&v)) s->assign(text);
        else v.emplace<std::string>(text);
        if (!Persistent()) return;
        Exec(m_upsert, [&](sqlite3_stmt* st) { BindKeyValue(st, key, v); });
    }

    void Erase(std::string_view key) {
        auto it = m_values.find(key);
        if (it != m_values.end()) Shelve(m_values.extract(it));
        if (!Persistent()) return;
        Exec(m_delete, [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        });
    }

    void EraseAll() {
        while (!m_values.empty() && m_spare.size() < kSpareNodes) Shelve(m_values.extract(m_values.begin()));
        m_values.clear();
        if (Persistent()) sqlite3_exec(m_db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    }

    // Applies the batch as one transaction on the values in the file, so changes made by another
    // process since the open are counted: with 5 in memory and 8 in the file, Add 1 yields 9.
    // Returns true only after a commit; otherwise the changes are applied to memory alone and
    // false is returned.
    bool Update(std::span<IntChange> changes) {
        if (!Persistent()) {
            for (IntChange& c : changes) Apply(c, Find(c.key));
            return false;
        }
        // IMMEDIATE takes the write lock before the reads, so no other process writes in between.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            Log::Error(std::string("preference write failed: ") + sqlite3_errmsg(m_db));
            for (IntChange& c : changes) Apply(c, Find(c.key));
            return false;
        }
        // A key named twice reads what the batch wrote before: the transaction sees its own writes.
        bool ok = true;
        // Marks the entries written in the table; memory follows only after COMMIT, so a rollback
        // leaves the map as it was.
        m_written.assign(changes.size(), false);
        for (size_t i = 0; ok && i < changes.size(); ++i) {
            IntChange& c = changes[i];
            std::optional<Value> stored;
            ok = ReadStored(c.key, stored);
            if (!ok || !Apply(c, stored ? &*stored : nullptr, false)) continue;
            m_written[i] = true;
            ok = Step(m_upsert, [&](sqlite3_stmt* st) { BindKeyValue(st, c.key, Value(c.result)); });
        }
        if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            for (size_t i = 0; i < changes.size(); ++i)
                if (m_written[i]) Remember(changes[i].key, changes[i].result);
            return true;
        }
        Log::Error(std::string("preference write failed: ") + sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Results computed from the file no longer hold after the rollback, so each is worked out
        // again from the value in memory.
        for (IntChange& c : changes) Apply(c, Find(c.key));
        return false;
    }

    void Forget() {
        CloseDb();
        m_path.clear();
        m_values.clear();
    }

    const std::string& path() const { return m_path; }

private:
    static bool IsCorrupt(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

    // Applies one change on a stored value and, unless told otherwise, to the values in memory.
    // False when nothing is to be written: a Max that does not beat the stored value.
    bool Apply(IntChange& c, const Value* stored, bool toMemory = true) {
        const int* current = stored ? std::get_if<int>(stored) : nullptr;
        // A missing key and a text both count as 0. The wide type keeps the sum from overflowing
        // before the clamp: 2147483647 + 1 is 2147483648, stored as 2147483647.
        const long long base = current ? *current : 0;
        long long next = c.value;
        if (c.kind == IntChange::Kind::Add) next = base + c.value;
        if (c.kind == IntChange::Kind::Max) next = std::max<long long>(base, c.value);
        c.result = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
        // With 10 stored, a Max of 7 leaves the result at 10 and writes nothing; an equal value
        // writes nothing either, nor does a Max of 0 on a missing key.
        if (c.kind == IntChange::Kind::Max && c.value <= base) return false;
        if (toMemory) Remember(c.key, c.result);
        return true;
    }

    void Remember(std::string_view key, int value) { Slot(key) = value; }

    // The value in memory under a key (a new key reads 0). A new key takes a node kept from an
    // earlier erase or made at open, so steady use does not allocate.
    Value& Slot(std::string_view key) {
        if (auto it = m_values.find(key); it != m_values.end()) return it->second;
        if (m_spare.empty()) return m_values.emplace(std::string(key), 0).first->second;
        // The node is outside the map, so its key may be changed; assign can reuse the buffer, and
        // setting the value to 0 drops whatever text it held.
        auto node = std::move(m_spare.back());
        m_spare.pop_back();
        node.key().assign(key);
        node.mapped() = 0;
        return m_values.insert(std::move(node)).position->second;
    }

    void Shelve(Values::node_type node) {
        if (m_spare.size() < kSpareNodes) m_spare.push_back(std::move(node));
    }

    // Room for the keys a session adds (round results, settings), with key text of typical length.
    void FillSpare() {
        if (m_spare.capacity() < kSpareNodes) m_spare.reserve(kSpareNodes);
        // A map node can only be made by a map, so scratch makes each one and gives it up at once.
        // The keys are empty, and taking the node out each round keeps the next empty key from
        // being a duplicate.
        Values scratch;
        while (m_spare.size() < kSpareNodes) {
            std::string key;
            key.reserve(kSpareKeyLength);
            scratch.emplace(std::move(key), 0);
            m_spare.push_back(scratch.extract(scratch.begin()));
        }
        if (m_written.capacity() < kSpareNodes) m_written.reserve(kSpareNodes);
    }

    // Leaves out unset when no row has the key. False means the read itself failed and the batch
    // has to be rolled back.
    bool ReadStored(std::string_view key, std::optional<Value>& out) {
        sqlite3_reset(m_select);
        sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(m_select);
        if (rc == SQLITE_ROW) {
            if (sqlite3_column_type(m_select, 0) == SQLITE_INTEGER)
                out = static_cast<int>(sqlite3_column_int(m_select, 0));
            else
                out = std::string();  // a text under an integer key reads as absent
        }
        sqlite3_reset(m_select);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    static void BindKeyValue(sqlite3_stmt* st, std::string_view key, const Value& v) {
        // A string_view need not end in a zero, so the length is passed; SQLITE_TRANSIENT makes
        // SQLite take its own copy before the call returns.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const int* i = std::get_if<int>(&v)) {
            sqlite3_bind_int(st, 2, *i);
        } else {
            const std::string& s = std::get<std::string>(v);
            sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }

    // Opens the file one way and loads the whole table into m_values. On failure rc, message and
    // m_errno tell why, and the handle may stay open until the next CloseDb.
    bool TryOpen(int flags, const std::string& name, bool writable, int& rc, std::string& message) {
        CloseDb();
        m_values.clear();
        m_readOnly = false;
        auto failed = [&] {
            rc = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
            message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            m_errno = m_db ? sqlite3_system_errno(m_db) : 0;
            if (rc == SQLITE_OK) rc = SQLITE_ERROR;
            return false;
        };
        if (sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr) != SQLITE_OK) return failed();
        sqlite3_extended_result_codes(m_db, 1);
        // Waits up to 2000 ms for another connection's lock before a call gives up as busy.
        sqlite3_busy_timeout(m_db, 2000);
        // WAL with full sync: a committed write survives the process being killed right after.
        const char* setup = writable ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                       "CREATE TABLE IF NOT EXISTS prefs (k TEXT PRIMARY KEY, v);"
                                     : "SELECT count(*) FROM sqlite_schema;";
        // Opening alone does not read the file; the first statement does, so a bad header or a
        // lock shows up here.
        if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT k, v FROM prefs", -1, &st, nullptr) != SQLITE_OK) return failed();
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // SQLite lets a TEXT PRIMARY KEY be NULL, so such a row is passed over.
            if (!k) continue;
            if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                m_values.insert_or_assign(k, static_cast<int>(sqlite3_column_int(st, 1)));
            } else {
                const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                m_values.insert_or_assign(k, std::string(v ? v : ""));
            }
        }
        sqlite3_finalize(st);
        // A partly read table is thrown away, lest missing keys pass for unset ones.
        if (step != SQLITE_DONE) {
            m_values.clear();
            return failed();
        }
        FillSpare();
        if (!writable) return true;
        if (sqlite3_prepare_v2(m_db, "INSERT INTO prefs (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v",
                               -1, &m_upsert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE k = ?1", -1, &m_delete, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "SELECT v FROM prefs WHERE k = ?1", -1, &m_select, nullptr) != SQLITE_OK)
            return failed();
        return true;
    }

    // SQLite reports "not a database" for a wrong header and "corrupt" for what it stumbled on;
    // the full check must agree before the file is moved.
    bool CorruptionConfirmed() {
        // Closes the store's own connection first, then asks a separate read-only one.
        // integrity_check(1) stops at the first problem and gives the single row "ok" for a sound
        // file. A check that cannot run counts as corruption only if its error code says so; a
        // locked file is left alone.
        CloseDb();
        sqlite3* db = nullptr;
        bool corrupt = false;
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_stmt* st = nullptr;
            int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                corrupt = !text || std::string_view(text) != "ok";
            } else {
                corrupt = IsCorrupt(sqlite3_errcode(db));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return corrupt;
    }

    // SQLite does not always pass on why a -wal or -shm could not be made; the folder's file system tells.
    int FolderTrouble() const {
        struct statvfs fs {};
        const std::string folder = std::filesystem::path(m_path).parent_path().string();
        if (statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return m_errno;
        if (fs.f_flag & ST_RDONLY) return EROFS;
        if (fs.f_bavail == 0) return ENOSPC;
        return m_errno;
    }

    // A non-empty file that does not start with SQLite's header.
    bool HeaderIsForeign() const {
        static constexpr char kMagic[16] = "SQLite format 3";
        std::FILE* f = std::fopen(m_path.c_str(), "rb");
        if (!f) return false;
        char head[16] = {};
        const size_t got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        // Only the bytes read are compared: an empty file is not foreign, a 6-byte file "SQLite"
        // matches so far and passes, and "hello" is foreign.
        return got > 0 && std::memcmp(head, kMagic, std::min(got, sizeof head)) != 0;
    }

    bool WalHoldsData() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(m_path + "-wal", ec);
        return !ec && size > 0;
    }

    void CloseDb() {
        // sqlite3_close refuses while prepared statements remain, so they are finalized first.
        // m_path and m_values are left alone.
        for (sqlite3_stmt** st : {&m_upsert, &m_delete, &m_select}) {
            if (*st) sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        m_readOnly = false;
    }

    // The store, its -wal and -shm move together to the first name no earlier copy used.
    bool SetAside(std::string& aside) {
        CloseDb();
        namespace fs = std::filesystem;
        const auto stamp =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string base = m_path + ".corrupt-" + std::to_string(stamp);
        std::error_code ec;
        auto taken = [&](const std::string& name) {
            return fs::exists(fs::symlink_status(name, ec)) || fs::exists(fs::symlink_status(name + "-wal", ec)) ||
                   fs::exists(fs::symlink_status(name + "-shm", ec));
        };
        aside = base;
        // If prefs.sqlite.corrupt-100 is taken, prefs.sqlite.corrupt-100-1 is tried next, then -2.
        for (int n = 1; taken(aside); ++n) aside = base + "-" + std::to_string(n);
        fs::rename(m_path, aside, ec);
        if (ec) {
            aside = ec.message();
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            // SQLite finds these files by the store's name plus the suffix, so they have to follow
            // under the new name; a -wal left behind would sit beside the fresh store.
            if (fs::exists(fs::symlink_status(m_path + suffix, ec))) fs::rename(m_path + suffix, aside + suffix, ec);
        }
        return true;
    }

    template <class Bind>
    bool Step(sqlite3_stmt* st, Bind bind) {
        // The reset before binding is required, since binding to a statement in mid-run fails; the
        // one after the step ends it, so no lock is held on its account.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        bind(st);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        return ok;
    }

    template <class Bind>
    void Exec(sqlite3_stmt* st, Bind bind) {
        if (!Step(st, bind)) Log::Error(std::string("preference write failed: ") + sqlite3_errmsg(m_db));
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    int m_errno = 0;  // of the last failed open
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_select = nullptr;
    Values m_values;
    std::vector<Values::node_type> m_spare;
    std::vector<bool> m_written;  // of the batch being applied
};

// Guards the one Store. It is not recursive, so the functions below must not call one another
// while holding it.
std::mutex g_mutex;

Store& Raw() {
    static Store store;
    return store;
}

// Opens the default store if no path is set yet; Open, Close and Path go to Raw() instead, so that
// they do not create a file in the data folder first.
Store& S() {
    Raw().EnsureOpen();
    return Raw();
}

}  // namespace

int GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(g_mutex);
    const Value* v = S().Find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

void SetInt(std::string_view key, int value) {
    std::lock_guard lock(g_mutex);
    S().Write(key, value);
}

std::string GetText(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(g_mutex);
    const Value* v = S().Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void SetText(std::string_view key, std::string_view value) {
    std::lock_guard lock(g_mutex);
    S().Write(key, value);
}

bool Has(std::string_view key) {
    std::lock_guard lock(g_mutex);
    return S().Find(key) != nullptr;
}

void Delete(std::string_view key) {
    std::lock_guard lock(g_mutex);
    S().Erase(key);
}

void DeleteAll() {
    std::lock_guard lock(g_mutex);
    S().EraseAll();
}

bool Update(std::span<IntChange> changes) {
    std::lock_guard lock(g_mutex);
    return S().Update(changes);
}

void Open(const std::string& path) {
    std::lock_guard lock(g_mutex);
    Raw().OpenAt(path);
}

// The next call that goes through S() opens the default store, not the one closed here.
void Close() {
    std::lock_guard lock(g_mutex);
    Raw().Forget();
}

std::string Path() {
    std::lock_guard lock(g_mutex);
    return Raw().path();
}

bool Persistent() {
    std::lock_guard lock(g_mutex);
    return S().Persistent();
}

}  // namespace engine::Preferences
