/*
 * Saves linked GL programs as files and hands them back to the driver on a later run. PathOf
 * hashes the layout version, the driver's strings and the sources into the file name, so Load and
 * Store meet at the same file only when given the same name and sources. A file is a Header
 * followed by the driver's bytes. Both directions need a current GL context, since even the path
 * depends on glGetString.
 */
#include "gl/ProgramCache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Log.h"

namespace engine::gl {
namespace {

// Bumped when the way programs are linked changes (attribute bindings, say).
constexpr uint32_t kLayoutVersion = 1;
constexpr char kMagic[4] = {'P', 'V', 'G', 'P'};

// Goes to disk as raw memory: four 4-byte fields and an 8-byte checksum, 24 bytes. If the fields
// change, kLayoutVersion has to change too, or old files would be read with the wrong layout.
struct Header {
    char magic[4];
    uint32_t layout;
    uint32_t format;
    uint32_t length;
    uint64_t checksum;
};

// Passing an earlier result as `hash` continues it, so hashing pieces in turn equals hashing them
// joined.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::string GlString(GLenum name) {
    // glGetString gives null on an error, and a std::string must not be built from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

}  // namespace

std::string ProgramCache::PathOf(std::string_view name, std::string_view sources) const {
    // A driver update may change what its binaries mean: its name and version are in the key.
    const std::string driver = GlString(GL_VENDOR) + '\n' + GlString(GL_RENDERER) + '\n' + GlString(GL_VERSION) + '\n';
    uint64_t key = Fnv1a(driver.data(), driver.size(), Fnv1a(&kLayoutVersion, sizeof kLayoutVersion));
    key = Fnv1a(sources.data(), sources.size(), key);
    // Sixteen hex digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return m_folder + "/" + std::string(name) + "-" + hex + ".bin";
}

bool ProgramCache::Load(std::string_view name, std::string_view sources, GLuint program) const {
    if (!Keeps()) return false;
    std::ifstream in(PathOf(name, sources), std::ios::binary);
    if (!in) return false;
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Header header{};
    // Without this the copy would read past the end and the length test below would wrap around.
    if (file.size() < sizeof header) return false;
    std::memcpy(&header, file.data(), sizeof header);
    const char* binary = file.data() + sizeof header;
    // The length catches a file cut short, the checksum one whose bytes changed.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.layout != kLayoutVersion ||
        header.length != file.size() - sizeof header || header.checksum != Fnv1a(binary, header.length))
        return false;
    glProgramBinary(program, header.format, binary, static_cast<GLsizei>(header.length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A refused binary can leave a GL error behind; it is drained here so that a later check does
    // not blame other work.
    while (glGetError() != GL_NO_ERROR) {
    }
    return linked == GL_TRUE;
}

void ProgramCache::Store(std::string_view name, std::string_view sources, GLuint program) const {
    if (!Keeps()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;  // the driver keeps no binaries
    std::vector<char> file(sizeof(Header) + static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, file.data() + sizeof(Header));
    if (written <= 0) return;
    // The driver may write fewer bytes than it announced, and Load demands that the length match
    // the file exactly.
    file.resize(sizeof(Header) + static_cast<size_t>(written));
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.layout = kLayoutVersion;
    header.format = format;
    header.length = static_cast<uint32_t>(written);
    header.checksum = Fnv1a(file.data() + sizeof header, header.length);
    std::memcpy(file.data(), &header, sizeof header);

    // Written beside and renamed into place, so a run stopped half-way leaves no half entry.
    const std::string path = PathOf(name, sources);
    // The process id keeps two running instances from writing the same partial file.
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so a failed write shows in the stream state before the rename.
    out.close();
    if (!out || std::rename(part.c_str(), path.c_str()) != 0) {
        std::filesystem::remove(part, ec);
        Log::Warning("renderer: cannot keep the " + std::string(name) + " program in " + m_folder + "; the next start compiles it again");
    }
}

}  // namespace engine::gl
