#pragma once
// Short texts for the player on the text popup page, for things that would otherwise fail
// silently (a link no browser opened, skipped play time).
#include <string>

namespace PlayerNotice {

inline constexpr const char* kLinkFailedKey = "LINK_FAILED";
inline constexpr const char* kLinkFailedText = "COULD NOT OPEN THE LINK";

/// Pops `text` up briefly; without the popup page it only reaches the log.
void Show(const std::string& text);
/// Call with a link opener's result: says so when nothing could open the link.
void IfLinkFailed(bool opened);

}  // namespace PlayerNotice
