#include "engine/system/DeviceId.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/PrivateFile.h"

namespace eng {
namespace {
std::mutex gMutex;
std::string gCached;

// An identifier is one short line; anything else in its place (a FIFO, a huge file) is
// damage, read no further.
std::string ReadId(const std::string& path, bool& present) {
    std::string text, why;
    const ReadResult r = ReadRegularFile(path, 256, text, why);
    present = r != ReadResult::Missing;
    return text.substr(0, text.find('\n'));
}

// Written to a temporary file and renamed, so a crash never leaves half an identifier.
bool WriteId(const std::string& path, const std::string& id) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    std::string text = id + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}
}  // namespace

std::string NewUuid() {
    std::random_device rd;  // the kernel's generator, not the seedable gameplay one
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        std::memcpy(b + i, &r, 4);
    }
    // Sets version 4 and the variant bits: 0xab becomes 0x4b, and 0xff in byte 8 becomes 0xbf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Two digits per byte put the dashes after 8, 12, 16 and 20 digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

bool IsUuid(const std::string& t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Upper case passes too, and the version digit is not checked.
        if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

std::string DeviceUniqueIdentifier() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gCached.empty()) return gCached;
    std::string dir = DataDirectory::Ensure();
    std::string path = dir + "/device_id";
    if (!dir.empty()) {
        bool present = false;
        std::string id = ReadId(path, present);
        if (IsUuid(id)) return gCached = id;
        if (present) Log::Warning("Device identifier in ", path, " is damaged; making a new one");
    }
    // Cached before storing, so a failed write still leaves one identifier for the run.
    gCached = NewUuid();
    if (!dir.empty() && !WriteId(path, gCached))
        Log::Error("Device identifier cannot be stored in ", path, " (", std::strerror(errno),
                   "); it lasts this run only");
    return gCached;
}

void ResetDeviceIdentifierCache() {
    std::lock_guard<std::mutex> lock(gMutex);
    gCached.clear();
}

}  // namespace eng
