/*
 * Reads the resting places if still unread, then slides one frame.
 */
#include "ui/UIMovHelper.h"

void UIMovHelper::OnUpdate() {
    SetUpOnce();
    Slide();
}
