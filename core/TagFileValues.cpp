// Typed readers and writers of tag line values. Numbers always use "." as decimal separator:
// from_chars and to_chars ignore the process locale.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/TagFile.h"

namespace Zv {
namespace {

std::string_view TrimWhiteSpace(std::string_view v) {
    while (!v.empty() && TagNode::IsWhiteSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && TagNode::IsWhiteSpace(v.back())) v.remove_suffix(1);
    return v;
}

// from_chars takes no '+', so a single leading one is dropped here, but never before a '-'.
bool DropPlusSign(std::string_view& v) {
    // Returning true means the caller may go on, also when there was no plus to drop; an empty
    // view passes here, so callers test for it themselves. "+5" becomes "5", while "+-5" and a
    // lone "+" give false.
    if (v.empty() || v.front() != '+') return true;
    v.remove_prefix(1);
    return !v.empty() && v.front() != '-';
}

// Reads the whole of the trimmed text or nothing: "12abc" and a value outside the range of Int
// fail. For an unsigned Int from_chars takes no minus sign, so "-1" fails instead of wrapping
// round.
template <class Int>
bool ParseInteger(std::string_view v, Int& out) {
    v = TrimWhiteSpace(v);
    if (!DropPlusSign(v) || v.empty()) return false;
    Int value{};
    // Parsing into a local keeps the default that the caller has put in the output when trailing
    // characters make the read fail.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc{} || end != v.data() + v.size()) return false;
    out = value;
    return true;
}

// The whole of `v` as a finite decimal number; inf, nan and hex are not numbers of this format.
bool ParseDecimalFloat(std::string_view v, float& out) {
    // White space is not trimmed here: GetArgFloat does it beforehand, and the runs cut out by
    // ReadList hold none.
    if (!DropPlusSign(v) || v.empty()) return false;
    const size_t first = v.front() == '-' ? 1 : 0;
    // from_chars would accept "inf" and "nan", so the first character after the sign has to be a
    // digit or a point.
    if (first >= v.size() || !((v[first] >= '0' && v[first] <= '9') || v[first] == '.')) return false;
    const char* const begin = v.data();
    const char* const end = begin + v.size();
    float value = 0;
    std::from_chars_result result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a float reads as zero; too large does not read.
        double wide = 0;
        // The value is read again as double to tell the two cases apart: "1e-50" fits a double and
        // becomes 0 as a float, whereas "1e39" exceeds the float maximum and fails. The new result
        // also feeds the check for trailing characters below.
        result = std::from_chars(begin, end, wide, std::chars_format::general);
        if (result.ec != std::errc{} || std::fabs(wide) > std::numeric_limits<float>::max()) return false;
        value = static_cast<float>(wide);
    }
    if (result.ec != std::errc{} || result.ptr != end) return false;
    out = value;
    return true;
}

bool IsListSeparator(char c) { return c == ',' || TagNode::IsWhiteSpace(c); }
bool IsListOpen(char c) { return c == '(' || c == '['; }
bool IsListClose(char c) { return c == ')' || c == ']'; }

// TooMany differs from Failed in that the output has been written: the first components are valid,
// but something other than a closing bracket follows them.
enum class ListRead { Failed, TooMany, Exact };

// Reads `count` components of a bracketed list into `out`. Failed leaves `out` untouched.
ListRead ReadList(std::string_view v, float* out, int count) {
    // Either kind of bracket may close the other, so "(1 2]" is a list. A lone "(" fails because
    // it is not a closing bracket as well.
    if (v.empty() || !IsListOpen(v.front()) || !IsListClose(v.back())) return ListRead::Failed;
    // Holds the components until all are read, which is what leaves the output untouched on
    // failure. Its size limits count to 4.
    float read[4] = {};
    size_t i = 1;
    for (int k = 0; k < count; ++k) {
        while (i < v.size() && IsListSeparator(v[i])) ++i;
        const size_t start = i;
        while (i < v.size() && TagNode::IsFloatChar(v[i])) ++i;
        // An empty run means the list ended early or holds a foreign character: "[1 2]" read for
        // three components stops at the bracket and fails.
        if (i == start) return ListRead::Failed;
        // A run that is not a number, such as "1.5f" or "-", counts as 0, as files have always had it.
        if (!ParseDecimalFloat(v.substr(start, i - start), read[k])) read[k] = 0;
    }
    while (i < v.size() && IsListSeparator(v[i])) ++i;
    // Copied before the end of the list is checked, so "(1 2 3)" read for two components delivers
    // 1 and 2 and returns TooMany.
    std::copy(read, read + count, out);
    return (i < v.size() && IsListClose(v[i])) ? ListRead::Exact : ListRead::TooMany;
}

// Without a precision argument to_chars writes the shortest text that reads back to the same
// float. It adds no terminating NUL, hence the loop up to result.ptr. The buffer has room for the
// longest float or 32-bit integer, so the error code needs no check.
template <class Number>
void AppendNumber(std::string& out, Number value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    for (const char* p = buf; p != result.ptr; ++p) {
        // The list reader takes no '+', so exponents are written as "1e20", not "1e+20".
        if (*p != '+') out.push_back(*p);
    }
}

// N comes from the array argument, so it has to be a real array and not a pointer. The values 1
// and 2.5 give "[1 2.5]", which is stored as one value despite the space.
template <class Number, size_t N>
std::string ListText(const Number (&values)[N]) {
    std::string text = "[";
    for (size_t i = 0; i < N; ++i) {
        if (i) text.push_back(' ');
        AppendNumber(text, values[i]);
    }
    text.push_back(']');
    return text;
}

}  // namespace

const std::string& TagLine::GetOrgArg(int argc) const {
    assert(argc >= 0 && static_cast<size_t>(argc) < m_tags.size());
    // Static, so that the reference returned for a bad index in builds without assertions stays
    // valid after the call.
    static const std::string kNone;
    if (argc < 0 || static_cast<size_t>(argc) >= m_tags.size()) return kNone;
    return m_tags[static_cast<size_t>(argc)];
}

void TagLine::ToString(std::string& outStr) const {
    outStr = m_name;
    for (const std::string& tag : m_tags) {
        outStr.push_back(' ');
        outStr += tag;
    }
}

namespace {

// The value at `argc`, or null when there is none.
const std::string* Value(const std::vector<std::string>& tags, int argc) {
    // The negative test comes first because the cast would turn -1 into a huge index. The pointer
    // refers into the vector and lasts only until the values change.
    if (argc < 0 || static_cast<size_t>(argc) >= tags.size()) return nullptr;
    return &tags[static_cast<size_t>(argc)];
}

// Only the first argument is folded, and only its ASCII letters, so the second must already be in
// upper case.
bool EqualsIgnoreCase(std::string_view value, std::string_view upper) {
    if (value.size() != upper.size()) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}

}  // namespace

bool TagLine::GetArgString(int argc, std::string& ret) const {
    ret.clear();
    const std::string* v = Value(m_tags, argc);
    if (!v) return false;
    // The size test keeps a single quote character from counting as both ends of a pair. A value
    // of just two quotes reads as an empty string and returns true.
    if (v->size() >= 2 && v->front() == '"' && v->back() == '"') {
        ret.assign(*v, 1, v->size() - 2);
    } else {
        ret = *v;
    }
    return true;
}

bool TagLine::GetArgInt(int argc, int32_t& ret) const {
    ret = 0;
    const std::string* v = Value(m_tags, argc);
    return v && ParseInteger(*v, ret);
}

bool TagLine::GetArgDword(int argc, uint32_t& ret) const {
    ret = 0;
    const std::string* v = Value(m_tags, argc);
    return v && ParseInteger(*v, ret);
}

bool TagLine::GetArgInt64(int argc, int64_t& ret) const {
    ret = 0;
    const std::string* v = Value(m_tags, argc);
    return v && ParseInteger(*v, ret);
}

bool TagLine::GetArgFloat(int argc, float& ret) const {
    ret = 0;
    const std::string* v = Value(m_tags, argc);
    return v && ParseDecimalFloat(TrimWhiteSpace(*v), ret);
}

bool TagLine::GetArgBool(int argc, bool& ret) const {
    ret = false;
    const std::string* v = Value(m_tags, argc);
    if (!v || v->empty()) return false;
    // Whole words are tested before the first character, because the switch knows only capital
    // letters: "yes" is true through this test, while "y" does not read at all. "10" gets through
    // the switch as true.
    if (EqualsIgnoreCase(*v, "TRUE") || EqualsIgnoreCase(*v, "YES")) {
        ret = true;
        return true;
    }
    if (EqualsIgnoreCase(*v, "FALSE") || EqualsIgnoreCase(*v, "NO")) return true;
    switch (v->front()) {
        case '1':
        case 'Y':
            ret = true;
            return true;
        case '0':
        case 'N':
            return true;
        default:
            return false;
    }
}

bool TagLine::GetArgVector2(int argc, engine::Vector2& ret) const {
    ret = engine::Vector2(0, 0);
    const std::string* v = Value(m_tags, argc);
    float c[2] = {0, 0};
    const ListRead read = v ? ReadList(*v, c, 2) : ListRead::Failed;
    // After a failed read c still holds zeros, so this assignment keeps the default; after TooMany
    // it delivers the leading components.
    ret = engine::Vector2(c[0], c[1]);
    return read == ListRead::Exact;
}

bool TagLine::GetArgVector3(int argc, engine::Vector3& ret) const {
    ret = engine::Vector3(0, 0, 0);
    const std::string* v = Value(m_tags, argc);
    float c[3] = {0, 0, 0};
    const ListRead read = v ? ReadList(*v, c, 3) : ListRead::Failed;
    ret = engine::Vector3(c[0], c[1], c[2]);
    return read == ListRead::Exact;
}

bool TagLine::GetArgColor(int argc, engine::Color& ret, bool bForceFloat) const {
    ret = engine::Color::White();
    const std::string* v = Value(m_tags, argc);
    float c[4];
    const ListRead read = v ? ReadList(*v, c, 4) : ListRead::Failed;
    // c has no initial values and is filled only when the read did not fail, so this return must
    // come before any use of it.
    if (read == ListRead::Failed) return false;
    // One component above 1 scales all four, alpha included: "[255 128 0 255]" gives about 1, 0.5,
    // 0, 1, but in "[2 1 1 1]" the ones also shrink to about 0.004.
    if (!bForceFloat && std::any_of(c, c + 4, [](float x) { return x > 1; })) {
        for (float& x : c) x *= 0.003921569f;
    }
    ret = engine::Color{c[0], c[1], c[2], c[3]};
    return read == ListRead::Exact;
}

bool TagLine::GetArgQuaternion(int argc, engine::Quaternion& ret, bool bNormalized) const {
    ret = engine::kIdentityRotation;
    const std::string* v = Value(m_tags, argc);
    float c[4];
    const ListRead read = v ? ReadList(*v, c, 4) : ListRead::Failed;
    if (read == ListRead::Failed) return false;
    ret.x = c[0];
    ret.y = c[1];
    ret.z = c[2];
    ret.w = c[3];
    if (bNormalized) {
        // In double so that large components cannot overflow the length.
        const double length = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2] +
                                         double(c[3]) * c[3]);
        // "[0 0 0 2]" has length 2 and becomes 0, 0, 0, 1. The test also prevents a division by
        // zero.
        if (length > 0) {
            ret.x = static_cast<float>(c[0] / length);
            ret.y = static_cast<float>(c[1] / length);
            ret.z = static_cast<float>(c[2] / length);
            ret.w = static_cast<float>(c[3] / length);
        } else {
            ret = engine::kIdentityRotation;  // a zero quaternion has no direction: read as no rotation
        }
    }
    return read == ListRead::Exact;
}

bool TagLine::GetArgInt2(int, glm::ivec2&) const { return false; }

bool TagLine::GetArgWord(int, uint16_t&) const { return false; }

void TagLine::AddTag(std::string_view tag, bool bAddQuotes) {
    std::string& value = m_tags.emplace_back();
    if (!bAddQuotes) {
        value.assign(tag);
        return;
    }
    value.reserve(tag.size() + 2);
    value.push_back('"');
    // A quote inside the text goes in as it is; GetArgString removes just the outer pair, so it
    // comes back unchanged from this value.
    value += tag;
    value.push_back('"');
}

void TagLine::AddTagInt(int32_t value) { AppendNumber(m_tags.emplace_back(), value); }

void TagLine::AddTagDword(uint32_t value) { AppendNumber(m_tags.emplace_back(), value); }

void TagLine::AddTagFloat(float value) { AppendNumber(m_tags.emplace_back(), value); }

void TagLine::AddTagBool(bool value) { m_tags.emplace_back(value ? "1" : "0"); }

void TagLine::AddTagVector2(const engine::Vector2& vec) {
    const float c[] = {vec.x, vec.y};
    m_tags.push_back(ListText(c));
}

void TagLine::AddTagInt2(const glm::ivec2& vec) {
    const int c[] = {vec.x, vec.y};
    m_tags.push_back(ListText(c));
}

void TagLine::AddTagVector3(const engine::Vector3& vec) {
    const float c[] = {vec.x, vec.y, vec.z};
    m_tags.push_back(ListText(c));
}

void TagLine::AddTagInt3(const glm::ivec3& vec) {
    const int c[] = {vec.x, vec.y, vec.z};
    m_tags.push_back(ListText(c));
}

// Components are written unscaled, so a colour with one above 1 must be read with bForceFloat set
// to come back the same.
void TagLine::AddTagColor(const engine::Color& color) {
    const float c[] = {color.r, color.g, color.b, color.a};
    m_tags.push_back(ListText(c));
}

void TagLine::AddTagQuaternion(const engine::Quaternion& quat) {
    const float c[] = {quat.x, quat.y, quat.z, quat.w};
    m_tags.push_back(ListText(c));
}

}  // namespace Zv
