/*
 * Holds one process-wide flag saying whether the cursor is visible.
 */
#include "engine/Cursor.h"

namespace engine::Cursor {
namespace {
bool g_visible = true;
}  // namespace

bool Visible() { return g_visible; }
void SetVisible(bool visible) { g_visible = visible; }

}  // namespace engine::Cursor
