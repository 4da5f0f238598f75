/*
 * Holds a video count and a list of friend ids and converts both to and from JSON. Reading throws
 * std::invalid_argument on a wrong type or an out-of-range count, while a missing key leaves its
 * field unchanged.
 */
#include "shell/SaveData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "shell/ZvSaver.h"

void SaveData::Reset() {
    m_videoCount = 0;
    m_friends.clear();
}

bool SaveData::AddFriend(const std::string& userID, [[maybe_unused]] bool save) {
    // A known id returns false before anything is added or saved.
    if (std::find(m_friends.begin(), m_friends.end(), userID) != m_friends.end()) return false;
    m_friends.push_back(userID);
    ZvSaver::Save(*this);
    return true;
}

void to_json(nlohmann::ordered_json& j, const SaveData& data) {
    j = nlohmann::ordered_json::object();
    j["m_videoCount"] = data.m_videoCount;
    j["m_friends"] = data.m_friends;
}

void from_json(const nlohmann::ordered_json& j, SaveData& data) {
    if (!j.is_object()) throw std::invalid_argument("the record is not a JSON object");
    if (const auto it = j.find("m_videoCount"); it != j.end()) {
        // Checked by hand: the library's own conversion wraps or truncates out-of-range numbers.
        std::int64_t count = 0;
        // Tested first, since is_number_integer() is also true for unsigned values.
        if (it->is_number_unsigned()) {
            const auto value = it->get<std::uint64_t>();
            // Anything above INT_MAX becomes INT_MAX + 1, which the range check below rejects:
            // 3000000000 turns into 2147483648 and throws.
            count = value > INT_MAX ? std::int64_t{INT_MAX} + 1 : static_cast<std::int64_t>(value);
        } else if (it->is_number_integer()) {
            count = it->get<std::int64_t>();
        } else {
            throw std::invalid_argument("m_videoCount is not an integer");
        }
        if (count < INT_MIN || count > INT_MAX) throw std::invalid_argument("m_videoCount is out of range");
        data.m_videoCount = static_cast<int>(count);
    }
    if (const auto it = j.find("m_friends"); it != j.end()) {
        if (!it->is_array()) throw std::invalid_argument("m_friends is not an array");
        // Filled aside and moved in at the end, so a bad id part way through leaves the current
        // m_friends intact.
        std::vector<std::string> friends;
        friends.reserve(it->size());
        for (const auto& id : *it) {
            if (!id.is_string()) throw std::invalid_argument("m_friends holds a non-text id");
            friends.push_back(id.get<std::string>());
        }
        data.m_friends = std::move(friends);
    }
}
