/*
 * Turns results into text and answers questions about a promoted app by passing its bundle id to
 * ZvCrossPromotionHandler.
 */
#include "services/AppInfo.h"

#include "services/ZvCrossPromotionHandler.h"

namespace Zv {

const char* ToString(RESULT result) {
    switch (result) {
        case RESULT::WAITTING: return "WAITTING";
        case RESULT::SUCCESS: return "SUCCESS";
        case RESULT::FAILED: return "FAILED";
    }
    return "?";
}

std::string AppInfo::GetStoreLink() const { return ZvCrossPromotionHandler::GetStoreLink(m_bundleID); }

bool AppInfo::IsAppInstalled() {
    // A no is not kept: the next call asks the handler again.
    if (!m_installed) m_installed = ZvCrossPromotionHandler::IsAppInstalled(m_bundleID);
    return m_installed;
}

}  // namespace Zv
