#pragma once
// The key-value preference store: integers and texts, kept in SQLite in the data folder.
// Absent keys read as 0 or empty text. Every write is on disk when the call returns.
// Only a store that SQLite finds corrupt or not a database is set aside (with its -wal and -shm,
// under a name no earlier copy has) and replaced by a fresh one. A store that cannot be opened
// for any other reason (full disk, held lock, read-only folder) is left untouched: this launch
// then reads what it can and keeps writes in memory only. Reads and writes never fail the game.
#include <span>
#include <string>
#include <string_view>

namespace engine::Preferences {

int GetInt(std::string_view key, int defaultValue = 0);
void SetInt(std::string_view key, int value);
std::string GetText(std::string_view key, std::string_view defaultValue = {});
void SetText(std::string_view key, std::string_view value);
bool Has(std::string_view key);
void Delete(std::string_view key);
void DeleteAll();

/// One integer of a batch: the new value is `value` (Set), the stored value plus `value` (Add,
/// saturating) or the larger of the two (Max, written only when `value` beats the stored value,
/// an absent key counting as 0). `result` receives the value after the batch.
struct IntChange {
    enum class Kind { Set, Add, Max };
    IntChange(std::string_view key, Kind kind, int value) : key(key), kind(kind), value(value) {}
    std::string_view key;
    Kind kind = Kind::Set;
    int value = 0;
    int result = 0;
};
/// Applies the changes in one transaction on the values on disk at that moment, written by this
/// process or any other sharing the store: all of them are kept, or none. False (with a log line)
/// when the store could not keep them; the values in memory are changed either way.
bool Update(std::span<IntChange> changes);

/// Opens the store at a file (tests; the game uses the data folder's prefs.sqlite on first use).
void Open(const std::string& path);
/// Closes the store; the next use opens the default file again.
void Close();
/// The file in use, empty before first use.
std::string Path();
/// False when this launch keeps writes in memory only (the store could not be opened for writing).
bool Persistent();

}  // namespace engine::Preferences
