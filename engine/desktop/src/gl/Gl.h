#pragma once
// OpenGL ES 3.0 entry points. libGLESv2 exports every ES 3.0 function, so no loader is needed;
// the renderer never calls anything past 3.0 so that it runs on phones as it does on Mesa.
#include <GLES3/gl3.h>

namespace engine::gl {

/// Drains glGetError; logs one line naming `where` when something was set. Returns true when clean.
bool CheckErrors(const char* where);

}  // namespace engine::gl
