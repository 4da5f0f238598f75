#pragma once
// A tiny file system of its own (tmpfs with a size limit) for tests of full and read-only disks.
// It needs the right to mount; without it Ready() is false and Why() says why, for GTEST_SKIP.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(const std::string& size = "256k") {
        std::string pattern = (std::filesystem::temp_directory_path() / "pomvander-disk-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            m_why = std::string("no temporary folder: ") + std::strerror(errno);
            return;
        }
        m_folder = pattern;
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("pomvander-test", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) + "); needs root";
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
        if (!m_folder.empty()) rmdir(m_folder.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    const std::string& Folder() const { return m_folder; }

    /// Writes a filler file until no byte fits any more.
    void Fill() {
        const int fd = open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        std::vector<char> block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    /// Frees the filler again.
    void Unfill() { unlink((m_folder + "/filler").c_str()); }
    /// Remounts read-only: every write fails with EROFS.
    bool MakeReadOnly() {
        return mount("pomvander-test", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    bool MakeWritable() {
        return mount("pomvander-test", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::string m_folder;
    std::string m_why;
    bool m_mounted = false;
};

}  // namespace testsupport
