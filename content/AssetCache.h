#pragma once
// Generated content kept on disk in the data folder, so that a second launch generates nothing.
//
// One file per entry in the folder given to SetFolder. An entry carries the generator version, its
// own key, the payload's length and a checksum; anything that does not match is deleted and
// reported absent, so the caller generates again and never trusts a corrupt entry. Entries are
// written to a temporary file and renamed, so a killed writer or two games sharing a folder
// leave either the old entry or the new one. Safe to call from worker threads.
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/procedural/MeshData.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Textures.h"

namespace content::cache {

/// Bump whenever a generator's output changes: older entries are then rebuilt.
inline constexpr uint32_t kGeneratorVersion = 5;

/// Where entries go, usually <data folder>/generated; set on the main thread before any worker
/// asks. Empty (the default, so tests generate afresh): nothing is cached.
void SetFolder(std::string folder);
std::string Folder();
/// An entry's file mapped into memory, read in place: entries run to megabytes, and copying them
/// first would double what a launch touches. Empty until Map fills it.
class MappedEntry {
public:
    MappedEntry() = default;
    MappedEntry(const MappedEntry&) = delete;
    MappedEntry& operator=(const MappedEntry&) = delete;
    ~MappedEntry();
    std::span<const uint8_t> Payload() const { return m_payload; }

private:
    friend bool Map(std::string_view key, MappedEntry& entry);
    void* m_base = nullptr;
    size_t m_length = 0;
    std::span<const uint8_t> m_payload;
};
/// False when the entry is absent or was bad (a bad one is deleted).
bool Map(std::string_view key, MappedEntry& entry);
/// The same, copied out.
bool Read(std::string_view key, std::vector<uint8_t>& payload);
/// Best effort: a folder that cannot be written only costs the next launch a generation.
void Write(std::string_view key, std::span<const uint8_t> payload);
/// Deletes an entry whose payload passed the checks but did not parse.
void Forget(std::string_view key);

/// Entries read and written by this process, for the report and the benchmarks.
struct Counts {
    int hits = 0, generated = 0, rejected = 0;
};
Counts CountsSoFar();

// ---- payloads ------------------------------------------------------------------------------

/// Appends plain values and arrays of them.
class Writer {
public:
    template <class T>
    void Value(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    template <class T>
    void Array(const std::vector<T>& v) {
        Value(static_cast<uint64_t>(v.size()));
        const auto* p = reinterpret_cast<const uint8_t*>(v.data());
        bytes.insert(bytes.end(), p, p + v.size() * sizeof(T));
    }
    std::vector<uint8_t> bytes;
};

/// Reads what a Writer wrote; once a read runs past the end every later one fails too.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    template <class T>
    bool Value(T& v) {
        if (!Take(sizeof(T))) return false;
        std::memcpy(&v, m_bytes.data() + m_at - sizeof(T), sizeof(T));
        return true;
    }
    template <class T>
    bool Array(std::vector<T>& v) {
        uint64_t n = 0;
        if (!Value(n) || n > (m_bytes.size() - m_at) / sizeof(T)) return m_ok = false;
        v.resize(static_cast<size_t>(n));
        if (n) std::memcpy(v.data(), m_bytes.data() + m_at, static_cast<size_t>(n) * sizeof(T));
        m_at += static_cast<size_t>(n) * sizeof(T);
        return true;
    }
    /// Steps over an array a Writer wrote, reading none of it.
    template <class T>
    bool SkipArray() {
        uint64_t n = 0;
        if (!Value(n) || n > (m_bytes.size() - m_at) / sizeof(T)) return m_ok = false;
        m_at += static_cast<size_t>(n) * sizeof(T);
        return true;
    }
    /// True when every read succeeded and nothing is left over.
    bool Done() const { return m_ok && m_at == m_bytes.size(); }

private:
    bool Take(size_t n) {
        if (!m_ok || m_bytes.size() - m_at < n) return m_ok = false;
        m_at += n;
        return true;
    }
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

void Put(Writer& w, const procedural::MeshData& mesh);
bool Get(Reader& r, procedural::MeshData& mesh);
/// Only the positions of a stored mesh (the rest stepped over): for a run that draws nothing and
/// needs a mesh's extent alone. With `positions` false, nothing at all.
bool GetShape(Reader& r, procedural::MeshData& mesh, bool positions);

/// The entry's content when it is good, else `make()`'s, which is then stored.
procedural::ImageData Image(std::string_view name, const std::function<procedural::ImageData()>& make);
procedural::SampleBuffer Sound(std::string_view name, const std::function<procedural::SampleBuffer()>& make);
/// Any payload: `read` checks and takes a stored one, `write` fills a new one after `make`.
template <class T>
T Cached(std::string_view key, const std::function<T()>& make, const std::function<bool(Reader&, T&)>& read,
         const std::function<void(Writer&, const T&)>& write);

}  // namespace content::cache

// ---- implementation of the template ----------------------------------------------------------

namespace content::cache::detail {
void CountHit();
void CountGenerated();
void CountRejected();
}  // namespace content::cache::detail

template <class T>
T content::cache::Cached(std::string_view key, const std::function<T()>& make, const std::function<bool(Reader&, T&)>& read,
                         const std::function<void(Writer&, const T&)>& write) {
    if (MappedEntry entry; Map(key, entry)) {
        T value{};
        Reader reader(entry.Payload());
        if (read(reader, value) && reader.Done()) {
            detail::CountHit();
            return value;
        }
        detail::CountRejected();
        Forget(key);
    }
    T value = make();
    detail::CountGenerated();
    Writer writer;
    write(writer, value);
    Write(key, writer.bytes);
    return value;
}
