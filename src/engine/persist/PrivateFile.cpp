/*
 * Reads, replaces and sets aside whole files through POSIX calls, reporting failed calls by return
 * value. ReplaceFile and the copying branch of KeepAside both write through WriteAll, and that
 * branch takes its text from ReadRegularFile, so the same refusals apply there. Nothing is kept
 * between calls. The reason for a failure travels in errno, so it has to be read before another
 * system call can overwrite it.
 */
#include "engine/persist/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace eng {
namespace {

// One write may take only part of the data, so the loop advances by what was accepted: of 10000
// bytes, 4096 taken leaves 5904 for the next round. Size 0 succeeds without a call.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        size -= size_t(w);
    }
    return true;
}

// The stamp is UTC to the second, so two calls within one second give the same text; KeepAside
// tells them apart with a counter.
std::string Stamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

}  // namespace

// `why` is set only for Refused; Missing leaves it as it was.
ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return ReadResult::Refused;
    }
    // The checks query the open descriptor, not the path, so they hold for the very file that is
    // read even if the path is replaced meanwhile.
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = ReadResult::Refused;
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        result = ReadResult::Refused;
    } else if (size_t(st.st_size) > maxBytes) {
        why = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " it may hold";
        result = ReadResult::Refused;
    } else {
        char buf[8192];
        while (true) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                result = ReadResult::Refused;
                break;
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
            // A file that grows while it is read is held to the same bound.
            if (text.size() > maxBytes) {
                why = "more than the " + std::to_string(maxBytes) + " bytes it may hold";
                result = ReadResult::Refused;
                break;
            }
        }
    }
    ::close(fd);
    if (result != ReadResult::Ok) text.clear();
    return result;
}

bool ReplaceFile(const std::string& path, const std::string& text, std::string& why) {
    // A name of its own per writer: two processes replacing the file never share one.
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // Syncing comes before the rename; otherwise a power loss could leave the new name on
    // incomplete data.
    bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::string KeepAside(const std::string& path, const std::string& what) {
    const std::string base = path + "." + what + "-" + Stamp();
    // The first try has no counter, then come "-2" to "-999".
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        // link fails if the name is taken, so testing and claiming are one step. The original
        // stays at `path`, sharing its contents with the new name: a later ReplaceFile leaves the
        // kept file intact, but writing in place would change both.
        if (::link(path.c_str(), name.c_str()) == 0) return name;
        if (errno == EEXIST) continue;
        // No hard links here (some file systems): a copy does as well.
        std::string text, why;
        if (ReadRegularFile(path, size_t(64) << 20, text, why) != ReadResult::Ok) return "";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        const bool ok = WriteAll(fd, text.data(), text.size());
        ::close(fd);
        if (ok) return name;
        ::unlink(name.c_str());
        return "";
    }
    return "";
}

}  // namespace eng
