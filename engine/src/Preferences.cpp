#include "engine/Preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine::Preferences {
namespace {

using Value = std::variant<int, std::string>;

// Values are read once at open and served from memory; writes go through to SQLite at once.
class Store {
public:
    ~Store() { CloseDb(); }

    void OpenAt(const std::string& path) {
        CloseDb();
        m_path = path;
        m_values.clear();
        if (TryOpen()) return;
        SetAside();
        if (!TryOpen()) {
            Log::Error("preference store " + m_path + " cannot be opened; preferences will not be kept");
            CloseDb();
        }
    }

    void EnsureOpen() {
        if (m_path.empty()) OpenAt(App::DataFolder() + "/prefs.sqlite");
    }

    const Value* Find(std::string_view key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }

    void Write(std::string_view key, const Value& v) {
        m_values.insert_or_assign(std::string(key), v);
        if (!m_db) return;
        Exec(m_upsert, [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (const int* i = std::get_if<int>(&v)) {
                sqlite3_bind_int(st, 2, *i);
            } else {
                const std::string& s = std::get<std::string>(v);
                sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        });
    }

    void Erase(std::string_view key) {
        auto it = m_values.find(key);
        if (it != m_values.end()) m_values.erase(it);
        if (!m_db) return;
        Exec(m_delete, [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        });
    }

    void EraseAll() {
        m_values.clear();
        if (m_db) sqlite3_exec(m_db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    }

    void Forget() {
        CloseDb();
        m_path.clear();
        m_values.clear();
    }

    const std::string& path() const { return m_path; }

private:
    bool TryOpen() {
        CloseDb();
        if (sqlite3_open(m_path.c_str(), &m_db) != SQLITE_OK) return false;
        sqlite3_busy_timeout(m_db, 2000);
        // WAL with full sync: a committed write survives the process being killed right after.
        const char* setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS prefs (k TEXT PRIMARY KEY, v);";
        if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT k, v FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!k) continue;
            if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                m_values.insert_or_assign(k, static_cast<int>(sqlite3_column_int(st, 1)));
            } else {
                const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                m_values.insert_or_assign(k, std::string(v ? v : ""));
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            m_values.clear();
            return false;
        }
        return sqlite3_prepare_v2(m_db,
                                  "INSERT INTO prefs (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v",
                                  -1, &m_upsert, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE k = ?1", -1, &m_delete, nullptr) == SQLITE_OK;
    }

    void CloseDb() {
        if (m_upsert) sqlite3_finalize(m_upsert);
        if (m_delete) sqlite3_finalize(m_delete);
        if (m_db) sqlite3_close(m_db);
        m_upsert = m_delete = nullptr;
        m_db = nullptr;
    }

    void SetAside() {
        CloseDb();
        namespace fs = std::filesystem;
        const auto stamp =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string aside = m_path + ".corrupt-" + std::to_string(stamp);
        std::error_code ec;
        fs::rename(m_path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(m_path + suffix, ec);
        Log::Error("preference store " + m_path + " is unreadable; moved it to " + aside + " and started a fresh one");
    }

    template <class Bind>
    void Exec(sqlite3_stmt* st, Bind bind) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        bind(st);
        if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("preference write failed: ") + sqlite3_errmsg(m_db));
        sqlite3_reset(st);
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::map<std::string, Value, std::less<>> m_values;
};

std::mutex g_mutex;

Store& Raw() {
    static Store store;
    return store;
}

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
    S().Write(key, std::string(value));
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

void Open(const std::string& path) {
    std::lock_guard lock(g_mutex);
    Raw().OpenAt(path);
}

void Close() {
    std::lock_guard lock(g_mutex);
    Raw().Forget();
}

std::string Path() {
    std::lock_guard lock(g_mutex);
    return Raw().path();
}

}  // namespace engine::Preferences
