/*
 * Sends a notice to the popup or the log, and words the one for failed links.
 */
#include "shell/PlayerNotice.h"

#include "core/theLocalizer.h"
#include "engine/Log.h"
#include "ui/UITextPopupMenu.h"

namespace PlayerNotice {

void Show(const std::string& text) {
    if (UITextPopupMenu* popup = UITextPopupMenu::instance.Get()) {
        popup->ShowText(text, false);
    } else {
        engine::Log::Info(text);
    }
}

void IfLinkFailed(bool opened) {
    if (opened) return;
    const std::string text = theLocalizer::Text(kLinkFailedKey);
    // An empty lookup falls back to the built-in text.
    Show(text.empty() ? kLinkFailedText : text);
}

}  // namespace PlayerNotice
