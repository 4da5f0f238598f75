// Arbitrary text through the input-script parser. A script that parses must write out as text
// that parses back to the same script, and its frame numbers must stay inside the allowed range.
#include <cstdint>
#include <string_view>

#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputScript script;
    engine::InputScriptError error;
    if (!engine::InputScript::Parse(text, script, error)) {
        if (!script.events.empty() || error.message.empty() || error.line <= 0) __builtin_trap();
        // Error lines never carry control characters from the input.
        for (char c : error.message)
            if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        return 0;
    }
    int last = 0;
    for (const engine::InputEvent& e : script.events) {
        if (e.frame < last || e.frame > engine::InputScript::kMaxFrame) __builtin_trap();
        last = e.frame;
    }
    if (script.frameCount < last || (!script.events.empty() && script.frameCount <= last)) __builtin_trap();
    engine::InputScript again;
    if (!engine::InputScript::Parse(script.Write(), again, error) || !(again == script)) __builtin_trap();
    return 0;
}
