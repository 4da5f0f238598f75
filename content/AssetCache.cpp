/*
 * Keeps generated content on disk as one checksummed file per key and reads it back through a
 * memory mapping. Map checks an entry's header and checksum before it exposes the payload, and
 * deletes a file that opens but fails a check; Write lays down the same header in a temporary file
 * and renames it into place. Image and Sound go through Cached, which tries Map first and falls
 * back to generating and Write. Put, Get and GetShape walk one mesh layout and have to change
 * together. Threads share the folder, under its mutex, and atomic counters.
 */
#include "content/AssetCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <atomic>
#include <cctype>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/Log.h"

namespace content::cache {

namespace {

constexpr char kMagic[4] = {'P', 'V', 'G', 'C'};
// Far above any entry the generators make: a header claiming more is bad, not a reason to allocate.
constexpr uint64_t kMaxPayload = 64ull << 20;

std::atomic<int> g_hits{0}, g_generated{0}, g_rejected{0};
std::mutex g_folderMutex;
std::string g_folder;

// Four independent lanes of eight bytes a step, so the multiplies overlap: entries run to
// megabytes, and this is read on every launch. It guards against damage, not against forgery.
uint64_t Checksum(std::span<const uint8_t> bytes) {
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t lanes[4] = {0xcbf29ce484222325ull ^ bytes.size(), 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full};
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32)
        for (int lane = 0; lane < 4; ++lane) {
            uint64_t word;
            // Copied rather than dereferenced: the payload follows a key of arbitrary length, so
            // its words need not be aligned to eight.
            std::memcpy(&word, bytes.data() + i + 8 * lane, 8);
            uint64_t& h = lanes[lane];
            h = (h ^ word) * kPrime;
            // A multiply carries changes only towards the high bits; the shift folds them back
            // down for the next step.
            h ^= h >> 31;
        }
    uint64_t h = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
    // The tail shorter than 32 bytes goes in one byte at a time: 70 bytes make two steps of the
    // loop above and six here.
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * kPrime;
    return h;
}

// Characters unfit for a plain file name become '_', so "sound/click" lands in sound_click.bin.
// Two keys may thus share a file; the key kept in the header tells them apart, and an entry with
// the other key is rejected. An empty result means that caching is off.
std::string PathOf(std::string_view key) {
    const std::string folder = Folder();
    if (folder.empty()) return {};
    std::string file;
    for (char c : key) file += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return folder + "/" + file + ".bin";
}

void Reject(const std::string& path, const char* why) {
    engine::Log::Warning("generated content " + path + " " + why + ": made again");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    g_rejected.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
void PutValue(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

namespace detail {
void CountHit() { g_hits.fetch_add(1, std::memory_order_relaxed); }
void CountGenerated() { g_generated.fetch_add(1, std::memory_order_relaxed); }
// For payloads that Map accepted but the caller's read did not; Reject counts the others, so one
// bad entry is counted once.
void CountRejected() { g_rejected.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

Counts CountsSoFar() { return {g_hits.load(), g_generated.load(), g_rejected.load()}; }

void SetFolder(std::string folder) {
    std::lock_guard lock(g_folderMutex);
    g_folder = std::move(folder);
}

std::string Folder() {
    std::lock_guard lock(g_folderMutex);
    return g_folder;
}

MappedEntry::~MappedEntry() {
    if (m_base) munmap(m_base, m_length);
}

// Expects an entry that holds no mapping yet, because m_base is overwritten without an munmap. A
// file that cannot be opened is an ordinary miss and isn't counted as rejected.
bool Map(std::string_view key, MappedEntry& entry) {
    const std::string path = PathOf(key);
    if (path.empty()) return false;
    // Only a regular file is read: a FIFO in its place would hold the start for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        Reject(path, "is not a regular file");
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // Magic, version, key length, key, payload length, checksum: for "sound/click" (11 bytes) that
    // is 39, with the payload length at offset 23. The size test before mmap keeps the subspans
    // below within the mapping.
    const size_t header = 4 + 4 + 4 + key.size() + 8 + 8;
    void* base = size >= header ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (base == MAP_FAILED) {
        Reject(path, "is damaged");
        return false;
    }
    // Handed over before the checks, so that the entry's destructor unmaps on the failing paths as
    // well.
    entry.m_base = base;
    entry.m_length = size;
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(base), size);
    Reader r(bytes.first(header));
    char magic[4] = {};
    uint32_t version = 0, keyLength = 0;
    uint64_t length = 0, sum = 0;
    bool ok = r.Value(magic) && std::memcmp(magic, kMagic, 4) == 0 && r.Value(version);
    // Tested ahead of key and checksum so that an outdated entry is reported as such and not as
    // damaged.
    if (ok && version != kGeneratorVersion) {
        Reject(path, "is of another generator version");
        return false;
    }
    ok = ok && r.Value(keyLength) && keyLength == key.size() &&
         std::memcmp(bytes.data() + 12, key.data(), key.size()) == 0;
    if (ok) {
        Reader tail(bytes.subspan(12 + key.size(), 16));
        // Lengths are compared before the checksum runs: the file must end exactly where the
        // payload does, so a truncated file or one with extra bytes fails without being summed.
        ok = tail.Value(length) && tail.Value(sum) && length <= kMaxPayload && size - header == length &&
             Checksum(bytes.subspan(header)) == sum;
    }
    if (!ok) {
        Reject(path, "is damaged");
        return false;
    }
    entry.m_payload = bytes.subspan(header);
    return true;
}

bool Read(std::string_view key, std::vector<uint8_t>& payload) {
    payload.clear();
    MappedEntry entry;
    if (!Map(key, entry)) return false;
    payload.assign(entry.Payload().begin(), entry.Payload().end());
    return true;
}

void Write(std::string_view key, std::span<const uint8_t> payload) {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(Folder(), error);
    std::vector<uint8_t> file(kMagic, kMagic + 4);
    PutValue(file, kGeneratorVersion);
    PutValue(file, static_cast<uint32_t>(key.size()));
    file.insert(file.end(), key.begin(), key.end());
    PutValue(file, static_cast<uint64_t>(payload.size()));
    PutValue(file, Checksum(payload));
    file.insert(file.end(), payload.begin(), payload.end());
    // A name of this writer's own: threads and processes sharing the folder never share one.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    std::FILE* out = std::fopen(temporary.c_str(), "wbx");
    if (!out) return;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Buffered bytes may be written out only at the close, so its result counts as much as the
    // write's.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

void Forget(std::string_view key) {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Meshes are stored smaller than they are drawn, and exactly: vertex colours as indices into the
// mesh's own few colours, triangle corners in 16 bits when the mesh has few enough vertices.
namespace {

constexpr uint8_t kRawColors = 0, kColorsBy8 = 1, kColorsBy16 = 2;

using ColorBits = std::array<uint32_t, 4>;

ColorBits BitsOf(const engine::Color& c) {
    ColorBits bits;
    std::memcpy(bits.data(), &c, sizeof bits);
    return bits;
}

// The at() finds each colour, as Put chooses an index form only when its palette loop ran to the
// end.
template <class Index>
void PutColorIndices(Writer& w, const std::vector<engine::Color>& colors, const std::map<ColorBits, uint32_t>& palette) {
    std::vector<Index> indices(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) indices[i] = static_cast<Index>(palette.at(BitsOf(colors[i])));
    w.Array(indices);
}

template <class Index>
bool GetColorIndices(Reader& r, std::vector<engine::Color>& colors, const std::vector<engine::Color>& palette) {
    std::vector<Index> indices;
    if (!r.Array(indices)) return false;
    colors.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        // The checksum shows only that the bytes are as written, so the range is tested before the
        // palette is indexed.
        if (indices[i] >= palette.size()) return false;
        colors[i] = palette[indices[i]];
    }
    return true;
}

}  // namespace

// Field order is fixed: positions, normals, colour form, colours, uvs, index width, indices.
// Changing it calls for a new kGeneratorVersion as well, or older files would be parsed by the new
// rules.
void Put(Writer& w, const procedural::MeshData& mesh) {
    w.Array(mesh.positions);
    w.Array(mesh.normals);
    // Compared by their bits, so that what is read back is exactly what was stored.
    std::map<ColorBits, uint32_t> index;
    std::vector<engine::Color> palette;
    for (const engine::Color& c : mesh.colors) {
        // Stops at 65537 colours, one more than 16 bits can number, which is enough to select the
        // raw form.
        if (palette.size() > 65536) break;
        // A colour seen before isn't inserted again: A, B, A gives the palette A, B and the
        // indices 0, 1, 0.
        if (index.emplace(BitsOf(c), static_cast<uint32_t>(palette.size())).second) palette.push_back(c);
    }
    const uint8_t colorForm = palette.size() <= 256 ? kColorsBy8 : palette.size() <= 65536 ? kColorsBy16 : kRawColors;
    w.Value(colorForm);
    if (colorForm == kRawColors) {
        w.Array(mesh.colors);
    } else {
        w.Array(palette);
        if (colorForm == kColorsBy8) PutColorIndices<uint8_t>(w, mesh.colors, index);
        else PutColorIndices<uint16_t>(w, mesh.colors, index);
    }
    w.Array(mesh.uvs);
    // At 65536 vertices the highest corner index is 65535, which still fits.
    const uint8_t narrow = mesh.positions.size() <= 65536;
    w.Value(narrow);
    if (narrow) w.Array(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()));
    else w.Array(mesh.indices);
}

bool Get(Reader& r, procedural::MeshData& mesh) {
    if (!r.Array(mesh.positions) || !r.Array(mesh.normals)) return false;
    uint8_t colorForm = 0;
    if (!r.Value(colorForm)) return false;
    if (colorForm == kRawColors) {
        if (!r.Array(mesh.colors)) return false;
    } else {
        std::vector<engine::Color> palette;
        if (!r.Array(palette)) return false;
        if (colorForm == kColorsBy8) {
            if (!GetColorIndices<uint8_t>(r, mesh.colors, palette)) return false;
        } else if (colorForm != kColorsBy16 || !GetColorIndices<uint16_t>(r, mesh.colors, palette)) {
            return false;
        }
    }
    if (!r.Array(mesh.uvs)) return false;
    uint8_t narrow = 0;
    if (!r.Value(narrow) || narrow > 1) return false;
    if (narrow) {
        std::vector<uint16_t> indices;
        if (!r.Array(indices)) return false;
        mesh.indices.assign(indices.begin(), indices.end());
    } else if (!r.Array(mesh.indices)) {
        return false;
    }
    return procedural::IsWellFormed(mesh);
}

// Follows Put's order by element sizes alone. The unwanted arrays still have to be stepped over to
// the end, or the Reader's Done() would be false and Cached would drop a good entry. IsWellFormed
// isn't asked, since the mesh lacks the other arrays.
bool GetShape(Reader& r, procedural::MeshData& mesh, bool positions) {
    mesh = {};
    if (!(positions ? r.Array(mesh.positions) : r.SkipArray<engine::Vector3>()) || !r.SkipArray<engine::Vector3>()) return false;
    uint8_t colorForm = 0;
    if (!r.Value(colorForm)) return false;
    const bool colorsSkipped = colorForm == kRawColors   ? r.SkipArray<engine::Color>()
                               : colorForm == kColorsBy8  ? r.SkipArray<engine::Color>() && r.SkipArray<uint8_t>()
                               : colorForm == kColorsBy16 ? r.SkipArray<engine::Color>() && r.SkipArray<uint16_t>()
                                                          : false;
    uint8_t narrow = 0;
    if (!colorsSkipped || !r.SkipArray<engine::Vector2>() || !r.Value(narrow) || narrow > 1) return false;
    return narrow ? r.SkipArray<uint16_t>() : r.SkipArray<uint32_t>();
}

procedural::ImageData Image(std::string_view name, const std::function<procedural::ImageData()>& make) {
    return Cached<procedural::ImageData>(
        "image/" + std::string(name), make,
        [](Reader& r, procedural::ImageData& image) {
            // Widened to size_t before multiplying, so large sides don't overflow a narrower type;
            // a 2 by 3 image must hold 24 bytes.
            return r.Value(image.width) && r.Value(image.height) && r.Array(image.rgba) && image.width > 0 &&
                   image.height > 0 &&
                   image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
        },
        [](Writer& w, const procedural::ImageData& image) {
            w.Value(image.width);
            w.Value(image.height);
            w.Array(image.rgba);
        });
}

procedural::SampleBuffer Sound(std::string_view name, const std::function<procedural::SampleBuffer()>& make) {
    return Cached<procedural::SampleBuffer>(
        "sound/" + std::string(name), make,
        [](Reader& r, procedural::SampleBuffer& sound) {
            return r.Value(sound.sampleRate) && r.Array(sound.samples) && sound.sampleRate > 0;
        },
        [](Writer& w, const procedural::SampleBuffer& sound) {
            w.Value(sound.sampleRate);
            w.Array(sound.samples);
        });
}

}  // namespace content::cache
