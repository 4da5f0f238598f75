/*
 * Turns a record's JSON text into an encrypted Base64 file and back, and looks after the files
 * around it. A save runs from SaveJsonText through Encrypt to WriteFileAtomically; a load runs
 * from ReadSaveFile to DecryptFileText, with the header's templates converting between records and
 * JSON. FilePath builds the save file's name and keeps a suffix inside the data folder. Helpers in
 * the unnamed namespace hand back a reason and leave the logging to the ZvSaver methods. The only
 * state kept between calls is the dirty flag, which a successful save clears.
 */
#include "shell/ZvSaver.h"

#include <fcntl.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/pbkdf2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace {

constexpr size_t kSaltSize = 8;  // also the IV: one DES block
static_assert(kSaltSize == DES_BLOCK_SIZE);
// A save file holds a handful of ids; anything far larger is not ours and is not read into memory.
constexpr off_t kMaxFileSize = 4 << 20;

// Temporary files are the save file's name, this mark and six characters of mkostemp.
constexpr const char* kTemporaryMark = ".saving-";
// No save takes this long: an older temporary file belongs to a save that was killed.
constexpr auto kStaleAfter = std::chrono::seconds(10);

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until the buffer is full. After false the buffer may be partly filled.
bool RandomBytes(uint8_t* out, size_t size) {
    while (size > 0) {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Holds the derived key schedule and wipes it when done.
class DesKey {
public:
    // The same password and salt give the same key, which is how a file can be read back. Changing
    // Iterations would make existing files undecryptable.
    DesKey(std::string_view password, const uint8_t* salt) {
        uint8_t key[DES_KEY_SIZE];
        pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()), ZvSaver::Iterations,
                         kSaltSize, salt, sizeof key, key);
        // A weak key (chance 2^-52) still encrypts reversibly, so the result is not checked.
        des_set_key(&m_ctx, key);
        // A plain memset on a local that is about to go out of scope could be optimised away.
        explicit_bzero(key, sizeof key);
    }
    ~DesKey() { explicit_bzero(&m_ctx, sizeof m_ctx); }
    DesKey(const DesKey&) = delete;
    DesKey& operator=(const DesKey&) = delete;

    void Encrypt(const uint8_t* iv, uint8_t* data, size_t size) const {
        // Nettle's CBC calls overwrite the IV they are given. The copy keeps the caller's salt
        // intact, which sits in the same buffer and is stored in the file.
        uint8_t chain[DES_BLOCK_SIZE];
        std::memcpy(chain, iv, sizeof chain);
        cbc_encrypt(&m_ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, chain, size, data,
                    data);
    }
    void Decrypt(const uint8_t* iv, uint8_t* data, size_t size) const {
        uint8_t chain[DES_BLOCK_SIZE];
        std::memcpy(chain, iv, sizeof chain);
        cbc_decrypt(&m_ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, chain, size, data,
                    data);
    }

private:
    des_ctx m_ctx;
};

// Decodes each sequence to its code point, since a correct bit pattern alone does not make valid
// UTF-8. Empty text passes.
bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int extra;
        uint32_t cp;
        // C0 and C1 are left out because they could only encode values below 0x80, which take a
        // single byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07;
        } else {
            return false;
        }
        if (end - p < extra) return false;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            cp = cp << 6 | (*p & 0x3F);
        }
        // Indexed by the number of continuation bytes, this refuses overlong forms, surrogates and
        // values past the last code point. E0 9F BF decodes to 0x7FF, below the 0x800 that three
        // bytes must reach; ED A0 80 gives the surrogate 0xD800; E2 82 AC gives 0x20AC and passes.
        const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

// nullptr on success, else why the text was refused.
const char* Decrypt(std::string_view cipherText, std::string_view password, std::string& plainText) {
    // Cleared first and assigned only after the last check, so every refusal leaves the output
    // empty.
    plainText.clear();
    if (cipherText.empty()) return "empty text";
    if (password.empty()) return "password NULL";

    std::vector<uint8_t> bytes(BASE64_DECODE_LENGTH(cipherText.size()));
    base64_decode_ctx base64;
    base64_decode_init(&base64);
    size_t size = 0;
    // The final call catches text that stops in the middle of a Base64 group, which the update
    // call accepts.
    if (!base64_decode_update(&base64, &size, bytes.data(), cipherText.size(), cipherText.data()) ||
        !base64_decode_final(&base64)) {
        return "not Base64";
    }
    if (size < kSaltSize) return "shorter than the salt";
    const size_t bodySize = size - kSaltSize;
    // Padding is always added, so even an empty text has one block; no body at all means a cut
    // file.
    if (bodySize == 0 || bodySize % DES_BLOCK_SIZE != 0) return "not whole cipher blocks";

    uint8_t* body = bytes.data() + kSaltSize;
    // The key is a temporary, so its schedule is wiped as soon as this statement ends.
    DesKey(password, bytes.data()).Decrypt(bytes.data(), body, bodySize);

    // The last byte gives the padding length. A 16-byte body ending in 03 03 03 holds 13 bytes of
    // text. With pad at most 8 and the body at least 8 bytes, the subtraction below cannot wrap.
    const uint8_t pad = body[bodySize - 1];
    if (pad == 0 || pad > DES_BLOCK_SIZE) return "bad padding";
    for (size_t i = bodySize - pad; i < bodySize; ++i) {
        if (body[i] != pad) return "bad padding";
    }
    const std::string_view text(reinterpret_cast<const char*>(body), bodySize - pad);
    // A wrong password can still produce valid padding by chance, as a single final 01 is enough,
    // so the text itself is checked too.
    if (!IsUtf8(text)) return "not UTF-8 text";
    plainText.assign(text);
    return nullptr;
}

// Reads errno when called, so it must come before any other call that could change it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Failed: the file could not be read (kept as it is); TooLarge: it cannot be a save of ours.
enum class ReadResult { Ok, Missing, Failed, TooLarge };

ReadResult ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
    // Non-blocking, or a FIFO in the save file's place would wait for a writer for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = ErrnoText("cannot open");
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    struct stat info {};
    // Type and size are taken from the open descriptor, so they describe the file being read even
    // if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        why = ErrnoText("cannot stat");
        result = ReadResult::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        result = ReadResult::Failed;
    } else if (info.st_size > kMaxFileSize) {
        why = "larger than 4 MiB";
        result = ReadResult::TooLarge;
    } else {
        // The size seen by fstat is the upper limit: bytes appended later are not read, and a file
        // that shrank yields the shorter text.
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = ErrnoText("cannot read");
                result = ReadResult::Failed;
                break;
            }
            if (got == 0) break;  // shrank while reading
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    }
    close(fd);
    return result;
}

// write may take only part of the data: if it accepts 60 of 100 bytes, the next round offers the
// other 40. A result of 0 counts as failure, otherwise the loop might never end.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Write beside the target, make it durable, then rename over it: readers and a crash at any
// point see either the old file or the new one, never a partial one.
bool WriteFileAtomically(const std::string& folder, const std::string& path, std::string_view text,
                         std::string& why) {
    // mkostemp replaces the six X in place. The temporary file shares the target's folder because
    // rename cannot cross file systems.
    std::string temp = path + kTemporaryMark + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText("cannot create a temporary file");
        return false;
    }
    bool ok = WriteAll(fd, text);
    if (!ok) why = ErrnoText("cannot write");
    // Flushing must precede the rename, or a crash could leave the save's name on a file whose
    // contents never reached the disk.
    if (ok && fsync(fd) != 0) {
        why = ErrnoText("cannot flush");
        ok = false;
    }
    // The descriptor is closed on every path, but a close error is reported only when nothing
    // failed earlier, so the first reason survives.
    if (close(fd) != 0 && ok) {
        why = ErrnoText("cannot close");
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        why = ErrnoText("cannot replace the file");
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is flushed; the new file is in place either way.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

const std::string& ZvSaver::Password() { return Zv::BuildSettings::Get().savePassPhrase; }

std::optional<std::string> ZvSaver::FilePath(std::string_view extend) {
    // The explicit length of 2 is needed: built from a plain C string, the view would end before
    // the NUL and never look for it.
    if (extend.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        engine::Log::Error("ZvSaver: refused a save file suffix that is a path");
        return std::nullopt;
    }
    return engine::App::DataFolder() + "/" + SAVE_FILE_NAME + std::string(extend);
}

bool ZvSaver::IsExists(std::string_view extend) {
    const std::optional<std::string> path = FilePath(extend);
    std::error_code ec;
    return path && std::filesystem::exists(*path, ec);
}

// Lays out salt, text and padding in one buffer, encrypts everything after the salt in place and
// encodes the whole. The text is not checked for UTF-8 here, though TryDecrypt refuses any other
// text.
std::string ZvSaver::Encrypt(std::string_view plainText, std::string_view password) {
    if (password.empty()) {
        engine::Log::Error("ZvSaver: password NULL");
        return {};
    }
    // 13 bytes leave a remainder of 5, so pad is 3 and the buffer is 8 + 13 + 3 = 24 bytes. A text
    // of 16 bytes gets a full block of 8.
    const size_t pad = DES_BLOCK_SIZE - plainText.size() % DES_BLOCK_SIZE;  // 1..8, always present
    std::vector<uint8_t> bytes(kSaltSize + plainText.size() + pad);
    if (!RandomBytes(bytes.data(), kSaltSize)) {
        engine::Log::Error(ErrnoText("ZvSaver: no random bytes for the salt"));
        return {};
    }
    uint8_t* body = bytes.data() + kSaltSize;
    std::memcpy(body, plainText.data(), plainText.size());
    std::memset(body + plainText.size(), static_cast<int>(pad), pad);
    DesKey(password, bytes.data()).Encrypt(bytes.data(), body, plainText.size() + pad);

    std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(text.data(), bytes.size(), bytes.data());
    return text;
}

bool ZvSaver::TryDecrypt(std::string_view cipherText, std::string_view password, std::string& plainText) {
    if (const char* why = Decrypt(cipherText, password, plainText)) {
        engine::Log::Warning(std::string("ZvSaver: cannot decrypt: ") + why);
        return false;
    }
    return true;
}

void ZvSaver::LogBadRecord(const std::string& path, const char* why) {
    engine::Log::Warning("ZvSaver: " + path + " is not a readable save file: " + why);
}

bool ZvSaver::ReadSaveFile(std::string_view extend, std::string& path, std::string& text, LoadStatus& status) {
    // This default covers a refused suffix and a failed read. On success it also stays in place
    // until FromFileText sets Loaded or Invalid.
    status = LoadStatus::Unreadable;
    const std::optional<std::string> filePath = FilePath(extend);
    if (!filePath) return false;
    path = *filePath;
    std::string why;
    switch (ReadWholeFile(path, text, why)) {
        case ReadResult::Missing:
            status = LoadStatus::Missing;
            engine::Log::Info("First load game m_data!");
            return false;
        case ReadResult::Failed:
            engine::Log::Warning("ZvSaver: cannot read " + path + ": " + why + "; the file is left as it is");
            return false;
        case ReadResult::TooLarge:
            status = LoadStatus::Invalid;
            LogBadRecord(path, why.c_str());
            return false;
        case ReadResult::Ok: break;
    }
    return true;
}

// Lets the header's templates reach Decrypt, which is local to this source, without handling the
// pass phrase.
const char* ZvSaver::DecryptFileText(std::string_view text, std::string& json) { return Decrypt(text, Password(), json); }

bool ZvSaver::SetAside(std::string_view extend) {
    const std::optional<std::string> path = FilePath(extend);
    if (!path) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link in the save's place still counts
    // and is moved.
    if (!fs::exists(fs::symlink_status(*path, ec))) return false;
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = *path + ".bad-" + std::to_string(stamp);
    std::string aside = base;
    // rename would silently replace an existing file, so a free name is sought first: with
    // ".bad-1000" taken, the next tries are ".bad-1000-1" and ".bad-1000-2".
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(*path, aside, ec);
    if (ec) {
        engine::Log::Error("ZvSaver: cannot move " + *path + " aside: " + ec.message());
        return false;
    }
    engine::Log::Warning("ZvSaver: kept the unreadable save as " + aside);
    return true;
}

int ZvSaver::RemoveStaleTemporaries() {
    namespace fs = std::filesystem;
    const std::string_view name = SAVE_FILE_NAME;
    const std::string_view mark = kTemporaryMark;
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Accepts "zv_savedata_2.saving-aB3dE9" for any suffix. A save set aside as
    // "zv_savedata.bad-1700000000" is kept: what precedes its last six characters neither ends
    // with the mark nor equals "zv_savedata.".
    auto ours = [&](std::string_view file) {
        if (!file.starts_with(name) || file.size() < name.size() + 6) return false;
        const std::string_view random = file.substr(file.size() - 6);
        if (random.find_first_not_of(kAlphabet) != std::string_view::npos) return false;
        const std::string_view before = file.substr(0, file.size() - 6);
        if (before.ends_with(mark)) return true;
        // Earlier versions wrote "<name>.XXXXXX" beside the plain file. A word such as ".backup"
        // could look the same, so only a suffix with a capital or a digit counts as random.
        return before == std::string(name) + "." && random.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string_view::npos;
    };
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (fs::directory_iterator it(engine::App::DataFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!ours(file) || !it->is_regular_file(ec)) continue;
        const auto written = fs::last_write_time(it->path(), ec);
        // A younger file may belong to a save still under way, so it waits for a later call. A
        // time stamp in the future gives a negative age and is also left.
        if (ec || now - written < kStaleAfter) continue;
        if (fs::remove(it->path(), ec)) ++removed;
    }
    if (removed > 0) engine::Log::Info("ZvSaver: removed " + std::to_string(removed) + " temporary files of interrupted saves");
    return removed;
}

bool ZvSaver::SaveJsonText(std::string_view json, std::string_view extend) {
    const std::optional<std::string> path = FilePath(extend);
    if (!path) return false;
    const std::string text = Encrypt(json, Password());
    // Empty can only mean failure, already logged by Encrypt: even an empty text becomes 16 bytes
    // and so 24 characters.
    if (text.empty()) return false;
    std::string why;
    if (!WriteFileAtomically(engine::App::DataFolder(), *path, text, why)) {
        engine::Log::Error("ZvSaver: cannot save " + *path + ": " + why);
        return false;
    }
    // One flag serves all suffixes, so saving any of them clears it; a failed save returns earlier
    // and leaves it set.
    m_bDirty = false;
    return true;
}
