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
#ifndef POMVANDER_ADS
#define POMVANDER_ADS "house"
#endif
#ifndef POMVANDER_AD_HOST
#define POMVANDER_AD_HOST ""
#endif
#ifndef POMVANDER_CLOUD_HOST
#define POMVANDER_CLOUD_HOST ""
#endif
#ifndef POMVANDER_CA_FILE
#define POMVANDER_CA_FILE ""
#endif
#ifndef POMVANDER_HTTP_LOOPBACK
#define POMVANDER_HTTP_LOOPBACK ""
#endif
#ifndef POMVANDER_HTTP_TIMEOUT_MS
#define POMVANDER_HTTP_TIMEOUT_MS ""
#endif
#ifndef POMVANDER_ADS_AUTOCLOSE
#define POMVANDER_ADS_AUTOCLOSE "watch"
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
        .ads = Setting("POMVANDER_ADS", POMVANDER_ADS),
        .adHost = Setting("POMVANDER_AD_HOST", POMVANDER_AD_HOST),
        .cloudHost = Setting("POMVANDER_CLOUD_HOST", POMVANDER_CLOUD_HOST),
        .caFile = Setting("POMVANDER_CA_FILE", POMVANDER_CA_FILE),
        .httpLoopback = Setting("POMVANDER_HTTP_LOOPBACK", POMVANDER_HTTP_LOOPBACK),
        .httpTimeoutMs = Setting("POMVANDER_HTTP_TIMEOUT_MS", POMVANDER_HTTP_TIMEOUT_MS),
        .adsAutoclose = Setting("POMVANDER_ADS_AUTOCLOSE", POMVANDER_ADS_AUTOCLOSE),
    };
    return settings;
}

}  // namespace Zv
