// Arbitrary text through the tag file parser, then through every look-up, reader and writer.
// Besides crashes it traps on a broken tree invariant and on a writer whose value its own
// reader does not read back exactly.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/TagFile.h"
#include "engine/Log.h"

namespace {

// Unlike assert(), this stays active in every build type, and the fuzzer records the trap as a
// crash.
void Require(bool ok) {
    if (!ok) __builtin_trap();
}

// Comparing with == would take -0 and 0 as equal and a NaN as different from itself; the bits
// settle both cases.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExerciseLine(Zv::TagLine& line) {
    const int count = static_cast<int>(line.m_tags.size());
    // Runs one step past each end, so a line with two tags is read at -1, 0, 1 and 2. Readers must
    // cope with a bad index; GetOrgArg() is called only for valid ones.
    for (int i = -1; i <= count; ++i) {
        std::string s;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        float f = 0;
        bool b = false;
        engine::Vector2 v2;
        engine::Vector3 v3;
        engine::Color color;
        engine::Quaternion q;
        glm::ivec2 i2;
        uint16_t word = 0;
        line.GetArgString(i, s);
        line.GetArgInt(i, i32);
        line.GetArgDword(i, u32);
        line.GetArgInt64(i, i64);
        line.GetArgFloat(i, f);
        line.GetArgBool(i, b);
        line.GetArgVector2(i, v2);
        line.GetArgVector3(i, v3);
        line.GetArgColor(i, color, false);
        line.GetArgRawFloatColor(i, color);
        line.GetArgQuaternion(i, q, true);
        // Only the read with true as its last argument must give no NaN; the one with false just
        // has to return.
        Require(!std::isnan(q.x) && !std::isnan(q.y) && !std::isnan(q.z) && !std::isnan(q.w));
        line.GetArgQuaternion(i, q, false);
        line.GetArgInt2(i, i2);
        line.GetArgWord(i, word);
        if (i >= 0 && i < count) (void)line.GetOrgArg(i);
    }

    // Writing back: each writer's value reads back exactly through its reader.
    Zv::TagLine copy(line.m_name);
    // The copy gains several tags per round, so its indexes do not match those of the source line.
    // The value just written is always the last tag, hence size() - 1 in each check.
    for (int i = 0; i < count; ++i) {
        std::string s;
        if (line.GetArgString(i, s)) {
            copy.AddTag(s, true);
            std::string back;
            Require(copy.GetArgString(static_cast<int>(copy.m_tags.size()) - 1, back) && back == s);
        }
        int32_t n = 0;
        if (line.GetArgInt(i, n)) {
            copy.AddTagInt(n);
            int32_t back = 1;
            Require(copy.GetArgInt(static_cast<int>(copy.m_tags.size()) - 1, back) && back == n);
        }
        float f = 0;
        if (line.GetArgFloat(i, f)) {
            copy.AddTagFloat(f);
            float back = 1;
            Require(copy.GetArgFloat(static_cast<int>(copy.m_tags.size()) - 1, back) && SameBits(back, f));
        }
        bool b = false;
        if (line.GetArgBool(i, b)) {
            copy.AddTagBool(b);
            // Starts as the opposite value, so a reader that reports success without storing
            // anything is caught.
            bool back = !b;
            Require(copy.GetArgBool(static_cast<int>(copy.m_tags.size()) - 1, back) && back == b);
        }
        engine::Vector3 v3;
        // The result is ignored on purpose: whatever v3 holds afterwards, even from a failed read,
        // must survive writing and reading back.
        line.GetArgVector3(i, v3);
        copy.AddTagVector3(v3);
        engine::Vector3 back3;
        Require(copy.GetArgVector3(static_cast<int>(copy.m_tags.size()) - 1, back3));
        Require(SameBits(back3.x, v3.x) && SameBits(back3.y, v3.y) && SameBits(back3.z, v3.z));
        engine::Color color;
        line.GetArgColor(i, color, true);
        copy.AddTagColor(color);
        engine::Color backColor;
        Require(copy.GetArgColor(static_cast<int>(copy.m_tags.size()) - 1, backColor, true));
        Require(SameBits(backColor.r, color.r) && SameBits(backColor.g, color.g) && SameBits(backColor.b, color.b) &&
                SameBits(backColor.a, color.a));
    }
    // The joined line only has to be written and parsed without a crash; the outcome is not
    // compared.
    std::string text;
    copy.ToString(text);
    Zv::TagLine reparsed;
    reparsed.ParseFromLine(text);
}

// Counted separately for the lines and the subdirectories of each directory, so up to 16 of both.
constexpr size_t kLookedUpPerDir = 16;

// Walks the tree with its own stack, checking the invariants of every directory.
void ExerciseTree(Zv::TagFile& file) {
    std::vector<std::pair<Zv::TagDir*, std::string>> pending{{&file.m_root, std::string()}};
    while (!pending.empty()) {
        // Copies the entry, so dir and path stay valid after pop_back() and while new entries are
        // pushed.
        auto [dir, path] = pending.back();
        pending.pop_back();
        Require(dir->m_nodes.size() == dir->m_lines.size() + dir->m_dirs.size());
        size_t nextLine = 0;
        size_t nextDir = 0;
        // m_nodes must list the children of both kinds in the order of their own lists: nodes A,
        // B, C with B a directory need m_lines {A, C} and m_dirs {B}. The two counters advance
        // separately to check this.
        for (Zv::TagNode* node : dir->m_nodes) {
            Require(node->m_parent == dir);
            if (node->m_type == Zv::TagNodeType::TYPE_TAGLINE) {
                Require(nextLine < dir->m_lines.size() && dir->m_lines[nextLine++].get() == node);
            } else {
                Require(nextDir < dir->m_dirs.size() && dir->m_dirs[nextDir++].get() == node);
            }
        }
        // Look-ups scan their directory, so only the first children get them: inputs stay fast.
        size_t looked = 0;
        for (auto& line : dir->m_lines) {
            // Every line is exercised; the limit below applies only to the look-ups.
            ExerciseLine(*line);
            if (++looked > kLookedUpPerDir) continue;
            // Names may repeat, so this asks only that some line is found, not this very one.
            Require(dir->GetTag(line->m_name) != nullptr);
            (void)file.GetNextTag(line.get());
            (void)file.GetTag(path.empty() ? line->m_name : path + "/" + line->m_name);
        }
        looked = 0;
        for (auto& sub : dir->m_dirs) {
            Require(Zv::TagNode::IsValidTagName(sub->m_name));
            // Paths stop growing deep down, or a long chain would cost quadratic memory.
            std::string subPath = path.size() > 256 ? path : path.empty() ? sub->m_name : path + "\\" + sub->m_name;
            if (++looked <= kLookedUpPerDir) {
                Require(dir->GetDir(sub->m_name) != nullptr);
                (void)dir->GetDir(sub->m_name, sub->m_attribute);
                (void)file.GetNextDir(sub.get(), sub->m_attribute);
                (void)file.GetDir(subPath);  // inner levels take the first of a name, so not every path resolves
            }
            // Pushed whatever the look-up count, so the invariants are checked in every directory.
            pending.emplace_back(sub.get(), std::move(subPath));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Drops log messages, which malformed input could otherwise produce on every run.
    engine::Log::SetSink([](engine::Log::Level, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Zv::TagFile file;
    // Nothing is asked of the load itself: whatever the text, the tree left behind must hold its
    // invariants.
    file.LoadFromData(text);
    ExerciseTree(file);
    (void)file.GetDir(text);
    (void)file.GetDir(text, text);
    (void)file.GetTag(text);

    // The same text as one line, and tree building next to parsed content.
    Zv::TagLine line;
    if (line.ParseFromLine(text)) ExerciseLine(line);
    std::vector<std::string> tokens;
    Zv::TagNode::TokenizeLine(text, tokens);
    // The raw text goes in as attribute, line and tag without passing through the file parser, so
    // the tree also meets values that parsing might never produce.
    Zv::TagDir* added = file.m_root.AddDir("Added", text);
    added->AddLine(text)->AddTag(text, true);
    file.m_root.RemoveDir(added);
    // Fails if RemoveDir() takes the directory out of only one of m_nodes and m_dirs.
    Require(file.m_root.m_nodes.size() == file.m_root.m_lines.size() + file.m_root.m_dirs.size());
    return 0;
}
