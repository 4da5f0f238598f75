#include "content/AssetCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Eight bytes a step: entries run to megabytes, and this is read on every launch. It guards
// against damage, not against forgery.
uint64_t Checksum(std::span<const uint8_t> bytes) {
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t h = 0xcbf29ce484222325ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * kPrime;
        h ^= h >> 31;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * kPrime;
    return h;
}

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

bool Read(std::string_view key, std::vector<uint8_t>& payload) {
    payload.clear();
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
    // The payload goes straight into `payload` behind its header: entries run to megabytes.
    const auto readInto = [fd](uint8_t* to, size_t n) {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd, to + got, n - got);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        return got == n;
    };
    const size_t size = static_cast<size_t>(info.st_size);
    const size_t header = 4 + 4 + 4 + key.size() + 8 + 8;
    std::vector<uint8_t> head(std::min(size, header));
    bool ok = size >= header && readInto(head.data(), header);
    Reader r(head);
    char magic[4] = {};
    uint32_t version = 0, keyLength = 0;
    uint64_t length = 0, sum = 0;
    ok = ok && r.Value(magic) && std::memcmp(magic, kMagic, 4) == 0 && r.Value(version);
    if (ok && version != kGeneratorVersion) {
        close(fd);
        Reject(path, "is of another generator version");
        return false;
    }
    std::string storedKey;
    ok = ok && r.Value(keyLength) && keyLength == key.size();
    for (uint32_t i = 0; ok && i < keyLength; ++i) {
        char c = 0;
        ok = r.Value(c);
        storedKey += c;
    }
    ok = ok && storedKey == key && r.Value(length) && r.Value(sum) && length <= kMaxPayload && size - header == length;
    if (ok) {
        payload.resize(static_cast<size_t>(length));
        ok = readInto(payload.data(), payload.size()) && Checksum(payload) == sum;
    }
    close(fd);
    if (!ok) {
        payload.clear();
        Reject(path, "is damaged");
        return false;
    }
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
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

void Forget(std::string_view key) {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void Put(Writer& w, const procedural::MeshData& mesh) {
    w.Array(mesh.positions);
    w.Array(mesh.normals);
    w.Array(mesh.colors);
    w.Array(mesh.uvs);
    w.Array(mesh.indices);
}

bool Get(Reader& r, procedural::MeshData& mesh) {
    return r.Array(mesh.positions) && r.Array(mesh.normals) && r.Array(mesh.colors) && r.Array(mesh.uvs) &&
           r.Array(mesh.indices) && procedural::IsWellFormed(mesh);
}

procedural::ImageData Image(std::string_view name, const std::function<procedural::ImageData()>& make) {
    return Cached<procedural::ImageData>(
        "image/" + std::string(name), make,
        [](Reader& r, procedural::ImageData& image) {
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
