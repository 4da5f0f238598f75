#pragma once
// The user record kept in the encrypted save file.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct SaveData {
    int m_videoCount = 0;
    std::vector<std::string> m_friends;  // user ids

    SaveData() { Reset(); }

    /// Video count 0, no friends.
    void Reset();

    /// False when userID is already a friend; otherwise adds it, saves the record to the plain
    /// save file at once and returns true. `save` does not change that: the record is always saved.
    bool AddFriend(const std::string& userID, bool save);
};

/// JSON form {"m_videoCount":n,"m_friends":[...]}, members in that order. Reading keeps the
/// constructor values of missing members and throws on members of the wrong type or range.
void to_json(nlohmann::ordered_json& j, const SaveData& data);
void from_json(const nlohmann::ordered_json& j, SaveData& data);
