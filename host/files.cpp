// Data paths, file services, the state file and the small host services.
#include "host/rt_game.h"

#include "platform/files.h"
#include "platform/url.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kStatePath = "./.vorpixstate";

// The largest state file that is read. A full record is about 70 KB; anything larger is not
// one.
constexpr off_t kMaxStateBytes = 16 * 1024 * 1024;

// How many symbolic links are followed from the state file's name to the record.
constexpr int kMaxLinks = 40;

// replaceBeside could not put a new file in place; the old record is as it was.
constexpr int kNotReplaced = 1;

int tempCounter = 0;

// The file that "./.vorpixstate" leads to: the name itself, or the end of the chain of
// symbolic links that starts there (a relative link is followed from the link's own folder).
// That file need not exist. False for a chain that is too long or cannot be read.
bool followLinks(std::string& path) {
    path = kStatePath;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        std::string target(256, '\0');
        for (;;) {
            ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n <= 0) return false;
            if (size_t(n) < target.size()) {
                target.resize(size_t(n));
                break;
            }
            if (target.size() >= 65536) return false;
            target.resize(target.size() * 2);
        }
        if (target[0] == '/') {
            path = target;
        } else {
            path = path.substr(0, path.rfind('/') + 1) + target;
        }
    }
    return false;
}

// Whether `file` is the name of a temporary file of a save of `name`,
// "<name>.<pid>.<n>.tmp", and if so of which process.
bool isTempFileOf(std::string_view file, const std::string& name, pid_t& pid) {
    if (file.size() <= name.size() + 1 || file.compare(0, name.size(), name) != 0 ||
        file[name.size()] != '.') {
        return false;
    }
    file.remove_prefix(name.size() + 1);
    long long id = 0;
    auto [afterPid, pidError] = std::from_chars(file.data(), file.data() + file.size(), id);
    if (pidError != std::errc() || id <= 0 || id > std::numeric_limits<pid_t>::max()) {
        return false;
    }
    file.remove_prefix(size_t(afterPid - file.data()));
    if (file.empty() || file[0] != '.') return false;
    file.remove_prefix(1);
    unsigned counter = 0;
    auto [afterCounter, counterError] =
        std::from_chars(file.data(), file.data() + file.size(), counter);
    if (counterError != std::errc() || afterCounter == file.data()) return false;
    file.remove_prefix(size_t(afterCounter - file.data()));
    if (file != ".tmp") return false;
    pid = pid_t(id);
    return true;
}

// Removes the temporary files that saves killed before their rename left beside the record:
// those of processes that no longer run, and this process's own (its earlier saves are over).
// A file of a running process is left alone: that save may be under way.
void removeStaleTempFiles(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (!isTempFileOf(entry->d_name, name, pid)) continue;
        if (pid != self && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// Creates a new, empty file beside `target` for the next record. Returns its descriptor and
// name, or -1 when none can be created.
int createTempFile(const std::string& target, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(::getpid()) + "." + std::to_string(tempCounter++) +
               ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes all of `bytes` from the start of the file.
bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += size_t(n);
    }
    return true;
}

// Gives the new file the owner, group and permission bits of the record it replaces.
bool takeOverAttributes(int fd, const struct stat& record) {
    struct stat made;
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != record.st_uid || made.st_gid != record.st_gid) &&
        ::fchown(fd, record.st_uid, record.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, record.st_mode & 07777) == 0;
}

// Replaces the record at `target` as a whole: the bytes go to a new file in the same folder,
// which is flushed to the disk and then renamed over the old record. Until the rename the old
// record is untouched, so a crash, a kill or a full disk during the write leaves it intact.
// `record` describes the record replaced (null when there is none); the new file takes its
// owner and permissions. 0 on success, -2 when not all bytes reached the disk, kNotReplaced
// when no such file could be made or renamed into place.
int replaceBeside(const std::string& target, const std::string& folder,
                  const struct stat* record, const std::string& bytes) {
    std::string tempName;
    // Private until it has the record's permissions; a first record gets the usual ones.
    int fd = createTempFile(target, record ? 0600 : 0666, tempName);
    if (fd < 0) return kNotReplaced;
    if (record && !takeOverAttributes(fd, *record)) {
        ::close(fd);
        ::unlink(tempName.c_str());
        return kNotReplaced;
    }
    bool complete = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) complete = false;
    if (!complete) {
        ::unlink(tempName.c_str());
        return -2;
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return kNotReplaced;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Writes the record through `fd`, open for writing on it, where no new file can take its
// place: the bytes over the old ones from the start, the file cut to their length, all of it
// flushed to the disk. 0 on success, -2 when not all bytes reached the disk.
int writeInPlace(int fd, const std::string& bytes) {
    if (!writeAll(fd, bytes)) return -2;
    if (::ftruncate(fd, off_t(bytes.size())) != 0) return -2;
    return ::fsync(fd) == 0 ? 0 : -2;
}

// Saves the state file. "./.vorpixstate" may be a symbolic link: the record then goes to the
// link's target, and the link stays. Only a regular file is a record: a folder, a FIFO or a
// device is never opened for writing. A record this user may not write is never replaced:
// the save fails as writing it would have. Otherwise the record is replaced whole (above), or,
// where its folder takes no new file or the new file cannot take the record's owner, written
// in place. 0 on success, -1 when the record cannot be written, -2 when not all bytes
// reached the disk.
int saveStateFile(const std::string& bytes) {
    std::string target;
    if (!followLinks(target)) return -1;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = target.substr(slash + 1);
    if (name.empty()) return -1;
    removeStaleTempFiles(folder, name);

    struct stat record;
    if (::stat(target.c_str(), &record) != 0) {
        if (errno != ENOENT) return -1;
        int result = replaceBeside(target, folder, nullptr, bytes);
        return result == kNotReplaced ? -1 : result;
    }
    if (!S_ISREG(record.st_mode)) return -1;
    // Opening it for writing asks exactly what writing in place would: is it this user's to
    // write? Not truncated, and never waiting, should it have become a FIFO meanwhile.
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = -1;
    if (::fstat(fd, &record) == 0 && S_ISREG(record.st_mode)) {
        result = replaceBeside(target, folder, &record, bytes);
        if (result == kNotReplaced) result = writeInPlace(fd, bytes);
    }
    if (::close(fd) != 0 && result == 0) result = -2;
    return result;
}

// The bytes of the state file, when it is a regular file (links followed) of at most
// kMaxStateBytes. Anything else is no record: nothing here waits on a FIFO or reads a device.
// A read error ends the data like its end.
bool readStateFile(std::string& bytes) {
    struct stat st;
    if (::stat(kStatePath, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxStateBytes) {
        return false;
    }
    int fd = ::open(kStatePath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool record = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxStateBytes;
    if (record) {
        // One byte more than allowed tells a file that grew past the limit since.
        bytes.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > size_t(kMaxStateBytes)) {
                    record = false;
                    break;
                }
                bytes.resize(std::min(bytes.size() * 2, size_t(kMaxStateBytes) + 1));
            }
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return record;
}

} // namespace

String rt_data_FixDataPath(String path) {
    int colon = path.Find(String(":/"));
    if (colon != -1 && path.Find(String("/")) == colon + 1) return path;
    if (path.StartsWith(String("./")) || path.StartsWith(String("/"))) return path;
    return String("vorpix://data/") + path;
}

String RtGlfwGame::PathToFilePath(String path) {
    if (!path.StartsWith(String("vorpix:"))) return path;
    // Loaders may map paths on a worker thread; the folders are fixed once computed, and
    // later reads only copy their characters.
    // A folder already given (a test's data folder, say) is kept.
    std::call_once(_foldersOnce, [this] {
        if (_appDir.Length() == 0) {
            std::string folder = hexwend::platform::executableFolder();
            _appDir = String::FromBytes(reinterpret_cast<const unsigned char*>(folder.data()),
                                        folder.size());
        }
        if (_internalDir.Length() == 0) _internalDir = _appDir + String("/internal");
    });
    if (path.StartsWith(String("vorpix://data/"))) {
        return _appDir + String("/data/") + path.Slice(14);
    }
    if (path.StartsWith(String("vorpix://internal/"))) {
        return _internalDir + String("/") + path.Slice(18);
    }
    if (path.StartsWith(String("vorpix://external/"))) {
        return _appDir + String("/external/") + path.Slice(18);
    }
    return String();
}

FILE* RtGame::OpenFile(String path, String mode) {
    String filePath = PathToFilePath(path);
    if (filePath.Length() == 0) return nullptr;
    return hexwend::platform::openFile(filePath.ToUtf8(), mode.ToCString());
}

unsigned char* RtGame::LoadData(String path, int* size) {
    FILE* file = OpenFile(path, String("rb"));
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    std::fclose(file);
    // Never a null buffer, also for an empty file, so that null means "no file".
    auto* buffer = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!buffer) return nullptr;
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    *size = int(bytes.size());
    gc_ext_malloced(*size);
    return buffer;
}

String RtGame::LoadString(String path) {
    FILE* file = OpenFile(path, String("rb"));
    if (!file) return String();
    String text = String::Load(file);
    std::fclose(file);
    return text;
}

int RtGame::SaveState(String state) {
    return saveStateFile(state.ToUtf8());
}

String RtGame::LoadState() {
    std::string bytes;
    if (!readStateFile(bytes)) return String();
    return String::FromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void RtGame::GetDate(Array<int> date) {
    int n = date.Length();
    if (n == 0) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int fields[7] = {local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     0};
    for (int i = 0; i < n && i < 7; ++i) date[i] = fields[i];
}

void RtGlfwGame::OpenUrl(String url) {
    hexwend::platform::openUrl(std::string(url.ToCString().c_str()));
}
