#include "layout_core/app_data_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

[[noreturn]] void ThrowErrno(int err) { throw std::runtime_error(std::strerror(err)); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }
private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno);
    if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR);
    std::string out;
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty()) throw std::runtime_error("No file name specified");
    std::random_device rd;
    std::filesystem::path tmp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", static_cast<unsigned>(rd()));
        tmp = path;
        tmp += suffix;
        raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) ThrowErrno(errno);
    }
    if (raw < 0) ThrowErrno(EEXIST);
    Fd fd(raw);
    try {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(fd.get(), st.st_mode & 07777);
        WriteAll(fd.get(), bytes);
        if (::fsync(fd.get()) != 0) ThrowErrno(errno);
        if (::close(fd.release()) != 0) ThrowErrno(errno);
        if (::rename(tmp.c_str(), path.c_str()) != 0) ThrowErrno(errno);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
}

JsonValue ParseJsonText(std::string text) {
    JsonValue value = JsonValue::parse(text, nullptr, false);
    if (!value.is_discarded()) return value;

    // Second chance for raw control characters inside strings: escape them and
    // parse again. Only files that failed pay for this pass.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string fixed;
    fixed.reserve(text.size() + 64);
    bool inString = false, changed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto u = static_cast<unsigned char>(ch);
        if (!inString) {
            inString = ch == '"';
        } else if (ch == '\\' && i + 1 < text.size()) {
            fixed.push_back(ch);
            fixed.push_back(text[++i]);
            continue;
        } else if (ch == '"') {
            inString = false;
        } else if (u < 0x20) {
            fixed += "\\u00";
            fixed.push_back(kHex[u >> 4]);
            fixed.push_back(kHex[u & 0xF]);
            changed = true;
            continue;
        }
        fixed.push_back(ch);
    }
    if (changed) {
        std::string().swap(text);
        value = JsonValue::parse(fixed, nullptr, false);
        if (!value.is_discarded()) return value;
    }
    // Parse once more with exceptions for the parser's own description.
    try {
        JsonValue unused = JsonValue::parse(changed ? fixed : text);
    } catch (const std::exception& e) {
        throw JsonParseError(e.what());
    }
    throw JsonParseError("invalid JSON");
}

}  // namespace qv
