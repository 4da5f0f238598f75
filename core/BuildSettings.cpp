#include "core/BuildSettings.h"

#include <cstdlib>

#ifndef POMVANDER_APP_NAME
#define POMVANDER_APP_NAME "Pomvander"
#endif
#ifndef POMVANDER_FILE_HOST
#define POMVANDER_FILE_HOST "https://sites.vennor.example"
#endif
#ifndef POMVANDER_INSTALLED_APPS
#define POMVANDER_INSTALLED_APPS ""
#endif
#ifndef POMVANDER_SAVE_PASSPHRASE
#define POMVANDER_SAVE_PASSPHRASE "brindlemoat"
#endif

namespace Zv {
namespace {

std::string Setting(const char* name, const char* builtIn) {
    const char* fromUser = std::getenv(name);
    return (fromUser && *fromUser) ? fromUser : builtIn;
}

}  // namespace

const BuildSettings& BuildSettings::Get() {
    static const BuildSettings settings{
        .savePassPhrase = Setting("POMVANDER_SAVE_PASSPHRASE", POMVANDER_SAVE_PASSPHRASE),
        .appName = Setting("POMVANDER_APP_NAME", POMVANDER_APP_NAME),
        .fileHost = Setting("POMVANDER_FILE_HOST", POMVANDER_FILE_HOST),
        .installedApps = Setting("POMVANDER_INSTALLED_APPS", POMVANDER_INSTALLED_APPS),
    };
    return settings;
}

}  // namespace Zv
