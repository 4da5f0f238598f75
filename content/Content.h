#pragma once
// Registers the game's scenes and templates with the engine (the build list).
namespace content {
void RegisterContent();
}
