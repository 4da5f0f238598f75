#include "core/BuildSettings.h"

#include <cstdlib>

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
    };
    return settings;
}

}  // namespace Zv
