#pragma once
// The cross-promotion list's records and the downloaders' result.
#include <string>

namespace Zv {

enum class RESULT : int { WAITTING = 0, SUCCESS = 1, FAILED = 2 };
const char* ToString(RESULT result);

/// One APP line of the downloaded list.
struct AppURLInfo {
    std::string appName;
    int version = 0;
    std::string bundleID;
};

/// A promoted app whose video is ready.
class AppInfo {
public:
    std::string m_name;
    std::string m_bundleID;
    std::string m_videoPath;
    /// Once true it is never asked again.
    bool m_installed = false;

    const std::string& GetBundleID() const { return m_bundleID; }
    std::string GetStoreLink() const;
    bool IsAppInstalled();
};

}  // namespace Zv
