/*
 * Turns a list of input events into a line-based text form and back, and moves that text to and
 * from disk. Save opens the target, then stores what Write produces; Load reads a size-capped
 * regular file into memory and hands it to Parse. Parse cuts the text into lines and words, lets
 * ParseEventLine check each line by itself, and checks the order between lines. Both directions
 * share one spelling table and the same value counts, so a change there alters the written and the
 * accepted format together. Failures come back as false plus a message, not as exceptions.
 */
#include "engine/input/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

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
    // Reached only for a type without a row, so that a reference can be returned in every case.
    return kSpellings[0];
}

bool IsTouch(InputEventType t) {
    return t == InputEventType::TouchBegan || t == InputEventType::TouchMoved || t == InputEventType::TouchEnded ||
           t == InputEventType::TouchCancelled;
}

// Counts the floats only: a touch event has 2 here, and its finger id is handled separately by
// both callers.
int FloatCount(InputEventType t) {
    if (t == InputEventType::BackKey) return 0;
    return t == InputEventType::Acceleration ? 3 : 2;
}

void AppendFloat(std::string& out, float v) {
    // The shortest form of a float needs about 15 characters at most, as in -1.17549435e-38, so
    // the conversion cannot run out of room and its error code is not checked.
    char buffer[32];
    // Shortest text that reads back to the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out += ' ';
    out.append(buffer, result.ptr);
}

// Runs of blanks give no empty words: "  5\tback " yields "5" and "back". The words are views,
// valid only while the text behind the line lives.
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
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12x" would otherwise pass as 12. Overflow is reported through ec.
    const auto result = std::from_chars(word.data(), word.data() + word.size(), out);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// Error lines quote what they found, but a script may be any file: a few printable characters only.
std::string Quoted(std::string_view word) {
    constexpr size_t kShown = 16;
    std::string out = "'";
    for (size_t i = 0; i < word.size() && i < kShown; ++i) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char.
        const auto c = static_cast<unsigned char>(word[i]);
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return out + (word.size() > kShown ? "...'" : "'");
}

// Reads one event line (comment already removed, not blank). Empty result on success.
std::string ParseEventLine(const std::vector<std::string_view>& words, InputEvent& event, bool& isEnd) {
    isEnd = false;
    // Needs at least one word, which Parse ensures by skipping blank lines.
    if (!ParseNumber(words[0], event.frame) || event.frame < 0)
        return "frame number expected, found " + Quoted(words[0]);
    if (words.size() < 2) return "event expected after the frame number";
    // A run whose last event sits on the last frame lasts one frame more.
    isEnd = words[1] == "end";
    const int last = InputScript::kMaxFrame + (isEnd ? 1 : 0);
    if (event.frame > last)
        return "frame " + std::to_string(event.frame) + " is beyond the last allowed frame " + std::to_string(last);
    if (isEnd) return words.size() == 2 ? std::string() : "'end' takes no values";
    const EventSpelling* spelling = nullptr;
    for (const EventSpelling& s : kSpellings) {
        if (s.device != words[1]) continue;
        // A single-word event matches on its device alone. The size test must come first, since a
        // line such as "5 mouse" has no third word.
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
    // Total words the line must have. For "12 touch began 0 100 200", next is 3 and wanted is 3 +
    // 1 + 2 = 6; for "7 back" both are 2. The exact match below is what makes the later indexing
    // by next stay in range.
    const size_t wanted = next + (IsTouch(event.type) ? 1 : 0) + static_cast<size_t>(FloatCount(event.type));
    if (words.size() != wanted)
        return "'" + std::string(words[1]) + (spelling->action.empty() ? "" : " " + std::string(spelling->action)) +
               "' takes " + std::to_string(wanted - next) + " values, found " + std::to_string(words.size() - next);
    event.fingerId = 0;
    event.value = Vector3(0);
    // next moves past the finger id here, hence next - 1 in the message.
    if (IsTouch(event.type) && !ParseNumber(words[next++], event.fingerId))
        return "finger id expected, found " + Quoted(words[next - 1]);
    for (int i = 0; i < FloatCount(event.type); ++i) {
        float v = 0;
        // from_chars accepts "inf" and "nan", so finiteness needs its own test.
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
    // Cleared first and filled only at the very end, so a failed parse leaves an empty script and
    // not a partial one.
    out = {};
    InputScript script;
    int lineNumber = 0;
    bool ended = false;
    // Captures by reference, so the error carries the line being read at the time of the call.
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
        // SplitWords does not treat a carriage return as a blank; left in place, it would turn
        // "end" into an unknown word in files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) continue;
        if (ended) return fail("nothing may follow 'end'");
        InputEvent event;
        bool isEnd = false;
        if (std::string message = ParseEventLine(words, event, isEnd); !message.empty()) return fail(std::move(message));
        const int lastFrame = script.events.empty() ? 0 : script.events.back().frame;
        if (isEnd) {
            // With the last event on frame 7, "7 end" fails and "8 end" gives 8 frames, 0 to 7.
            // With no events, even "0 end" is accepted.
            if (!script.events.empty() && event.frame <= lastFrame)
                return fail("'end' at frame " + std::to_string(event.frame) + " must come after the last event's frame " +
                            std::to_string(lastFrame));
            script.frameCount = event.frame;
            ended = true;
            continue;
        }
        // Equal frames pass, so several events can share a frame and keep their order in the text.
        if (event.frame < lastFrame)
            return fail("frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(lastFrame));
        script.events.push_back(event);
    }
    // Without an "end" line the run stops right after the last event: frame 7 gives a count of 8.
    if (!ended) script.frameCount = script.events.empty() ? 0 : script.events.back().frame + 1;
    out = std::move(script);
    return true;
}

bool InputScript::Save(const std::string& path, std::string& error) const {
    // Non-blocking: a FIFO with no reader fails at once instead of holding the exit for ever.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot write input script " + path + (fd < 0 ? ": " + std::string(std::strerror(errno)) : ": not a regular file");
        if (fd >= 0) close(fd);
        return false;
    }
    const std::string text = Write();
    // Old content is dropped only here, once the target is known to be a regular file and the new
    // text is complete.
    bool ok = ftruncate(fd, 0) == 0;
    // write may take fewer bytes than asked, so the loop continues from what was stored.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
        if (ok) done += static_cast<size_t>(put);
    }
    if (!ok) error = "cannot write input script " + path + ": " + std::strerror(errno);
    // close can report a delayed write error. It runs in either case, but an earlier message is
    // kept.
    if (close(fd) != 0 && ok) {
        error = "cannot write input script " + path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool InputScript::Load(const std::string& path, InputScript& out, InputScriptError& error) {
    out = {};
    auto fail = [&](const std::string& why) {
        error = {0, "cannot read input script " + path + ": " + why};
        return false;
    };
    // Non-blocking, so that a FIFO is seen for what it is instead of waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fail("not a regular file");
    }
    if (info.st_size > kMaxFileBytes) {
        close(fd);
        return fail("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
    std::string text;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is the end of the file, a negative count a read error.
            ok = got == 0;
            break;
        }
        // A file that grows while it is read still stops at the cap.
        if (static_cast<long long>(text.size()) + got > kMaxFileBytes) {
            close(fd);
            return fail("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    // Saved before close, which may overwrite errno.
    const int readErrno = errno;
    close(fd);
    if (!ok) return fail(std::strerror(readErrno));
    return Parse(text, out, error);
}

}  // namespace engine
