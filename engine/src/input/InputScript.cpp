#include "engine/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct EventSpelling {
    InputEventType type;
    std::string_view device;
    std::string_view action;  // empty for single-word events
};

constexpr EventSpelling kSpellings[] = {
    {InputEventType::MouseMove, "mouse", "move"},     {InputEventType::MouseDown, "mouse", "down"},
    {InputEventType::MouseUp, "mouse", "up"},         {InputEventType::TouchBegan, "touch", "began"},
    {InputEventType::TouchMoved, "touch", "moved"},   {InputEventType::TouchEnded, "touch", "ended"},
    {InputEventType::TouchCancelled, "touch", "cancelled"}, {InputEventType::BackKey, "back", ""},
    {InputEventType::Acceleration, "accel", ""},
};

const EventSpelling& SpellingOf(InputEventType type) {
    for (const EventSpelling& s : kSpellings)
        if (s.type == type) return s;
    return kSpellings[0];
}

bool IsTouch(InputEventType t) {
    return t == InputEventType::TouchBegan || t == InputEventType::TouchMoved || t == InputEventType::TouchEnded ||
           t == InputEventType::TouchCancelled;
}

int FloatCount(InputEventType t) {
    if (t == InputEventType::BackKey) return 0;
    return t == InputEventType::Acceleration ? 3 : 2;
}

void AppendFloat(std::string& out, float v) {
    char buffer[32];
    // Shortest text that reads back to the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out += ' ';
    out.append(buffer, result.ptr);
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <typename T>
bool ParseNumber(std::string_view word, T& out) {
    const auto result = std::from_chars(word.data(), word.data() + word.size(), out);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// Reads one event line (comment already removed, not blank). Empty result on success.
std::string ParseEventLine(const std::vector<std::string_view>& words, InputEvent& event, bool& isEnd) {
    isEnd = false;
    if (!ParseNumber(words[0], event.frame) || event.frame < 0)
        return "frame number expected, found " + Quoted(words[0]);
    if (words.size() < 2) return "event expected after the frame number";
    if (words[1] == "end") {
        if (words.size() != 2) return "'end' takes no values";
        isEnd = true;
        return {};
    }
    const EventSpelling* spelling = nullptr;
    for (const EventSpelling& s : kSpellings) {
        if (s.device != words[1]) continue;
        if (s.action.empty() || (words.size() > 2 && s.action == words[2])) {
            spelling = &s;
            break;
        }
    }
    if (!spelling) {
        if (words[1] == "mouse" || words[1] == "touch")
            return "unknown " + std::string(words[1]) + " action " + (words.size() > 2 ? Quoted(words[2]) : "(none)");
        return "unknown event " + Quoted(words[1]);
    }
    event.type = spelling->type;
    size_t next = spelling->action.empty() ? 2 : 3;
    const size_t wanted = next + (IsTouch(event.type) ? 1 : 0) + static_cast<size_t>(FloatCount(event.type));
    if (words.size() != wanted)
        return "'" + std::string(words[1]) + (spelling->action.empty() ? "" : " " + std::string(spelling->action)) +
               "' takes " + std::to_string(wanted - next) + " values, found " + std::to_string(words.size() - next);
    event.fingerId = 0;
    event.value = Vector3(0);
    if (IsTouch(event.type) && !ParseNumber(words[next++], event.fingerId))
        return "finger id expected, found " + Quoted(words[next - 1]);
    for (int i = 0; i < FloatCount(event.type); ++i) {
        float v = 0;
        if (!ParseNumber(words[next], v) || !std::isfinite(v)) return "number expected, found " + Quoted(words[next]);
        event.value[i] = v;
        ++next;
    }
    return {};
}

}  // namespace

std::string InputScript::Write() const {
    std::string out = "# input script: <frame> <event> <values>\n";
    for (const InputEvent& e : events) {
        const EventSpelling& s = SpellingOf(e.type);
        out += std::to_string(e.frame);
        out += ' ';
        out += s.device;
        if (!s.action.empty()) {
            out += ' ';
            out += s.action;
        }
        if (IsTouch(e.type)) out += ' ' + std::to_string(e.fingerId);
        for (int i = 0; i < FloatCount(e.type); ++i) AppendFloat(out, e.value[i]);
        out += '\n';
    }
    out += std::to_string(frameCount) + " end\n";
    return out;
}

bool InputScript::Parse(std::string_view text, InputScript& out, InputScriptError& error) {
    out = {};
    InputScript script;
    int lineNumber = 0;
    bool ended = false;
    auto fail = [&](std::string message) {
        error = {lineNumber, std::move(message)};
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) continue;
        if (ended) return fail("nothing may follow 'end'");
        InputEvent event;
        bool isEnd = false;
        if (std::string message = ParseEventLine(words, event, isEnd); !message.empty()) return fail(std::move(message));
        const int lastFrame = script.events.empty() ? 0 : script.events.back().frame;
        if (isEnd) {
            if (!script.events.empty() && event.frame <= lastFrame)
                return fail("'end' at frame " + std::to_string(event.frame) + " must come after the last event's frame " +
                            std::to_string(lastFrame));
            script.frameCount = event.frame;
            ended = true;
            continue;
        }
        if (event.frame < lastFrame)
            return fail("frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(lastFrame));
        script.events.push_back(event);
    }
    if (!ended) script.frameCount = script.events.empty() ? 0 : script.events.back().frame + 1;
    out = std::move(script);
    return true;
}

bool InputScript::Save(const std::string& path, std::string& error) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = Write();
    if (file) file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (file) file.close();
    if (!file) {
        error = "cannot write input script " + path;
        return false;
    }
    return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, InputScriptError& error) {
    out = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    bool readable = file != nullptr;
    if (file) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        // A folder opens but fails on the first read.
        readable = !std::ferror(file);
        std::fclose(file);
    }
    if (!readable) {
        error = {0, "cannot read input script " + path};
        return false;
    }
    return Parse(text, out, error);
}

}  // namespace engine
