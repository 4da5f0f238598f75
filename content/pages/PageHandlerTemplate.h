#pragma once
// The one page-handler template of the game: the page handler with every page (the shell's and
// the framework's dialogs), the click sound and the event system that dispatches pointer input to
// the UI. The game loader instantiates it once; the handler keeps it across scene loads.
#include <string_view>

namespace content {

inline constexpr std::string_view kPageHandlerTemplate = "UI/PageHandler";
/// Page canvases draw from this order upwards, above every scene canvas.
inline constexpr int kFirstPageSortingOrder = 100;

void RegisterPageHandlerTemplate();

}  // namespace content
