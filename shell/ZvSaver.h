#pragma once
// Encrypted save files in the app's persistent data folder. A record is written as JSON,
// encrypted with DES-CBC (PKCS#7) under a PBKDF2-HMAC-SHA1 key from the build's pass phrase,
// and stored as one line of Base64: 8 random bytes (salt and IV) followed by the cipher text.
// A record type T is default-constructible and has to_json / from_json for nlohmann::ordered_json.
// Main thread only.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class ZvSaver {
public:
    static constexpr const char* SAVE_FILE_NAME = "zv_savedata";
    /// PBKDF2 iteration count.
    static constexpr int Iterations = 5;

    /// What Load found: only an Invalid file was read and is not a save, so only it may be replaced.
    enum class LoadStatus { Loaded, Missing, Unreadable, Invalid };

    /// The record in the save file named with the suffix `extend`; nullopt when there is no file
    /// (the normal first start) or it cannot be read, decrypted or parsed (one log line).
    template <class T>
    static std::optional<T> Load(std::string_view extend = {}, LoadStatus* status = nullptr);

    /// Moves the save file aside to "<file>.bad-<seconds>" (a counter added when taken), so that a
    /// file that is not a save is kept for inspection instead of being overwritten. False when
    /// there is nothing to move or it cannot be moved (logged).
    static bool SetAside(std::string_view extend = {});

    /// Removes the temporary files that saves killed mid-write left in the data folder, when they
    /// are older than a save can take. The number removed.
    static int RemoveStaleTemporaries();

    /// Writes obj to the save file, replacing it atomically: a crash mid-save leaves the old file.
    /// Clears the dirty flag. False, with a log line, when nothing was written.
    template <class T>
    static bool Save(const T& obj, std::string_view extend = {});

    static bool IsExists(std::string_view extend = {});

    /// The record in a save file's text, as Load reads it; `path` only names it in the log.
    template <class T>
    static std::optional<T> FromFileText(std::string_view text, const std::string& path, LoadStatus& status);

    /// The file text Save would write for obj; empty on failure.
    template <class T>
    static std::string GetStringData(const T& obj);

    /// Base64 of salt + DES-CBC of plainText; empty (and an error line "password NULL") when
    /// password is empty. Every call draws a fresh salt.
    static std::string Encrypt(std::string_view plainText, std::string_view password);
    /// False with empty plainText (and one log line) for text that is not Base64, too short,
    /// badly padded or not UTF-8 after decryption.
    static bool TryDecrypt(std::string_view cipherText, std::string_view password, std::string& plainText);

    static void SetDirty(bool bB) { m_bDirty = bB; }
    static bool IsDirty() { return m_bDirty; }

    /// Data folder + SAVE_FILE_NAME + extend; nullopt (logged) when extend holds a path separator
    /// or a NUL, which would leave the data folder.
    static std::optional<std::string> FilePath(std::string_view extend);

private:
    /// The build's pass phrase; never logged.
    static const std::string& Password();
    template <class T>
    static std::optional<std::string> ToJsonText(const T& obj);
    /// Reads the file's text; false (with `status` set and a log line) when there is none to decode.
    static bool ReadSaveFile(std::string_view extend, std::string& path, std::string& text, LoadStatus& status);
    /// nullptr on success, else why the text is not a save.
    static const char* DecryptFileText(std::string_view text, std::string& json);
    static bool SaveJsonText(std::string_view json, std::string_view extend);
    static void LogBadRecord(const std::string& path, const char* why);

    static inline bool m_bDirty = true;
};

// ---- templates ------------------------------------------------------------------------------

template <class T>
std::optional<std::string> ZvSaver::ToJsonText(const T& obj) {
    try {
        return nlohmann::ordered_json(obj).dump();
    } catch (const nlohmann::json::exception&) {
        LogBadRecord(SAVE_FILE_NAME, "the record cannot be written as JSON (text that is not UTF-8)");
        return std::nullopt;
    }
}

template <class T>
std::optional<T> ZvSaver::Load(std::string_view extend, LoadStatus* status) {
    LoadStatus ignored;
    LoadStatus& found = status ? *status : ignored;
    std::string path, text;
    if (!ReadSaveFile(extend, path, text, found)) return std::nullopt;
    return FromFileText<T>(text, path, found);
}

template <class T>
std::optional<T> ZvSaver::FromFileText(std::string_view text, const std::string& path, LoadStatus& found) {
    std::string json;
    if (const char* failure = DecryptFileText(text, json)) {
        found = LoadStatus::Invalid;
        LogBadRecord(path, failure);
        return std::nullopt;
    }
    T record;
    try {
        nlohmann::ordered_json::parse(json).get_to(record);
    } catch (const nlohmann::json::parse_error&) {
        // The library's message quotes the text it read; the record stays out of the log.
        LogBadRecord(path, "not JSON");
        found = LoadStatus::Invalid;
        return std::nullopt;
    } catch (const std::exception& e) {
        LogBadRecord(path, e.what());
        found = LoadStatus::Invalid;
        return std::nullopt;
    }
    found = LoadStatus::Loaded;
    return record;
}

template <class T>
bool ZvSaver::Save(const T& obj, std::string_view extend) {
    const std::optional<std::string> json = ToJsonText(obj);
    return json && SaveJsonText(*json, extend);
}

template <class T>
std::string ZvSaver::GetStringData(const T& obj) {
    const std::optional<std::string> json = ToJsonText(obj);
    return json ? Encrypt(*json, Password()) : std::string();
}
