#pragma once
// The key-value preference store: integers and texts, kept in SQLite in the data folder.
// Absent keys read as 0 or empty text. Every write is on disk when the call returns.
// A store file that is corrupt or not a database is set aside under a new name and a
// fresh store starts; reads and writes never fail the game.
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

/// Opens the store at a file (tests; the game uses the data folder's prefs.sqlite on first use).
void Open(const std::string& path);
/// Closes the store; the next use opens the default file again.
void Close();
/// The file in use, empty before first use.
std::string Path();

}  // namespace engine::Preferences
