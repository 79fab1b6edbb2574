/*
 * Reads files whole or through a buffer, writes them atomically, and parses JSON text. ChunkReader
 * feeds the parser one 64 KiB chunk at a time through its input iterator. ParseJsonFile tries that
 * streamed parse first and only on failure reads the whole file for ParseJsonText. ParseJsonText
 * retries once with raw control characters inside strings escaped. AtomicFileWriter writes to a
 * temporary file beside the target, which Commit syncs and renames over it; the destructor removes
 * that file whenever Commit did not take it over.
 */
#include "layout_core/app_data_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

// The message is only the system's text for the error number, with no path.
[[noreturn]] void ThrowErrno(int err) { throw std::runtime_error(std::strerror(err)); }

// Owns one descriptor and closes it on destruction; a negative value means there is nothing to
// close.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
private:
    int fd_;
};

// Reads a file through one buffer; feeds the JSON parser as an input iterator.
class ChunkReader {
public:
    // Loads the first chunk at once, so an empty file gives len_ 0 and AtEnd true before the first
    // character is asked for.
    explicit ChunkReader(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_.get() < 0) ThrowErrno(errno);
        struct stat st {};
        if (::fstat(fd_.get(), &st) != 0) ThrowErrno(errno);
        if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR);
        Refill();
    }
    // True only once a refill has read 0 bytes: Advance refills as soon as pos_ reaches len_, so
    // pos_ == len_ never lasts while data remains.
    bool AtEnd() const { return pos_ == len_; }
    char Current() const { return buf_[pos_]; }
    void Advance() {
        if (++pos_ == len_) Refill();
    }

    // Every copy works on the same reader, so the sequence can be walked only once. A
    // default-constructed iterator serves as the end.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;
        explicit Iterator(ChunkReader* r) : r_(r) {}
        const char& operator*() const { return r_->buf_[r_->pos_]; }
        Iterator& operator++() {
            r_->Advance();
            return *this;
        }
        // The returned copy shares the reader, so dereferencing it gives the character after the
        // advance, not the old one.
        Iterator operator++(int) {
            Iterator old = *this;
            r_->Advance();
            return old;
        }
        // Only "at the end or not" is ever asked.
        bool operator==(const Iterator& o) const { return Done() == o.Done(); }
        // Two iterators are equal when both are done or both are not, so a live iterator equals
        // the end exactly when its reader has run out.
        bool operator!=(const Iterator& o) const { return Done() != o.Done(); }

    private:
        bool Done() const { return !r_ || r_->AtEnd(); }
        ChunkReader* r_ = nullptr;
    };

private:
    // A short read is accepted as it is; only an interrupted read is repeated.
    void Refill() {
        pos_ = 0;
        for (;;) {
            ssize_t n = ::read(fd_.get(), buf_, sizeof buf_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ThrowErrno(errno);
            len_ = static_cast<size_t>(n);
            return;
        }
    }

    Fd fd_;
    char buf_[1 << 16];
    size_t pos_ = 0;
    size_t len_ = 0;
};

// A write may take only part of the bytes, so the loop drops what went out and writes the rest.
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

// The fstat size only reserves space; reading goes on until read returns 0, so a file that reports
// size 0 or grows meanwhile is still read whole.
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

// The temporary name is the target plus ".~" with 8 random hex digits. O_EXCL makes a name that is
// already taken fail with EEXIST, which leads to another random name, up to 100 tries. Any other
// error throws at once.
AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : FPath(path) {
    if (path.empty()) throw std::runtime_error("No file name specified");
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", static_cast<unsigned>(rd()));
        FTemp = path;
        FTemp += suffix;
        FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST) ThrowErrno(errno);
    }
    if (FFd < 0) ThrowErrno(EEXIST);
    struct stat st {};
    // Copies the permission bits of an existing regular target; without one the file keeps the
    // mode from creation (0666 filtered by the umask).
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(FFd, st.st_mode & 07777);
}

// FFd is still open only when Commit never ran or its fsync failed; then the temporary file is
// deleted and the target is left as it was.
AtomicFileWriter::~AtomicFileWriter() {
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(FTemp.c_str());
    }
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (FFd < 0) throw std::runtime_error("File already closed");
    WriteAll(FFd, bytes);
}

// fsync comes before the rename, so the name only ever points at data already on disk. FFd is set
// to -1 before close, so the destructor never closes the descriptor a second time. errno is saved
// before unlink can change it.
void AtomicFileWriter::Commit() {
    if (FFd < 0) throw std::runtime_error("File already closed");
    if (::fsync(FFd) != 0) ThrowErrno(errno);
    int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0 || ::rename(FTemp.c_str(), FPath.c_str()) != 0) {
        int err = errno;
        ::unlink(FTemp.c_str());
        ThrowErrno(err);
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

std::string EscapeRawControlCharacters(std::string_view text, bool& changed) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string fixed;
    fixed.reserve(text.size() + 64);
    bool inString = false;
    changed = false;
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
    return fixed;
}

// The first parse does not throw: failure returns a discarded value, so text that is valid costs
// one pass.
JsonValue ParseJsonText(std::string text) {
    JsonValue value = JsonValue::parse(text, nullptr, false);
    if (!value.is_discarded()) return value;

    // Second chance for raw control characters inside strings: escape them and
    // parse again. Only files that failed pay for this pass.
    bool changed = false;
    std::string fixed = EscapeRawControlCharacters(text, changed);
    if (changed) {
        // Frees the original text before the second parse, so the two copies are not held together
        // during it.
        std::string().swap(text);
        value = JsonValue::parse(fixed, nullptr, false);
        if (!value.is_discarded()) return value;
    }
    // Parse once more with exceptions for the parser's own description.
    try {
        // Runs only to get the parser's message. If this parse somehow succeeds, the generic
        // message below is thrown.
        JsonValue unused = JsonValue::parse(changed ? fixed : text);
    } catch (const std::exception& e) {
        throw JsonParseError(e.what());
    }
    throw JsonParseError("invalid JSON");
}

JsonValue ParseJsonFile(const std::filesystem::path& path) {
    {
        // The reader sits on the heap because of its 64 KiB buffer. The braces close its file
        // before the file is read again below.
        auto reader = std::make_unique<ChunkReader>(path);
        JsonValue value = JsonValue::parse(ChunkReader::Iterator(reader.get()), ChunkReader::Iterator(), nullptr, false);
        if (!value.is_discarded()) return value;
    }
    // Not plain JSON: take the slow road with the whole text.
    return ParseJsonText(ReadFileBytes(path));
}

}  // namespace qv
