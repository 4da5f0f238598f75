#pragma once
// The one place for build settings (ids, hosts, the save pass phrase).
// Each value has its built-in default, a build can override it with a compile definition,
// and a user configuration can override it with an environment variable of the same name.
#include <string>

namespace Zv {

struct BuildSettings {
    /// Pass phrase of the encrypted save file. Never log it.
    std::string savePassPhrase;

    /// This app's own name in the maker's cross-promotion list (its entry there is skipped).
    std::string appName;
    /// Host of the maker's files (cross-promotion list and videos), scheme included, no slash at the end.
    std::string fileHost;
    /// Package ids a desktop treats as installed, separated by commas or spaces.
    std::string installedApps;

    /// The settings of this process, read once.
    static const BuildSettings& Get();
};

}  // namespace Zv
