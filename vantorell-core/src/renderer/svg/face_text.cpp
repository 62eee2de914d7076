/*
 * Produces the SVG text of a clock face and refuses formats that cannot be drawn. load_face_text
 * copies built-in bytes as they are. A file path goes first through read_regular_file, which opens
 * without blocking, refuses anything but a regular file and reads it whole, and then through
 * utf8_error, which walks the text one decoded sequence at a time. OS failures become strerror
 * text with the error number, and each load failure is wrapped in a fatal CreateError.
 */
#include "renderer/svg/face_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

#include "log/log.h"
#include "unicode/utf8_decode.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

std::string_view file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Closes the descriptor when the scope ends, so every early return in read_regular_file releases
// it; copying is deleted so that one descriptor is never closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<CreateError> unsupported_format(ViewFormat format) {
    switch (format) {
        case ViewFormat::Svg:
            return std::nullopt;
        case ViewFormat::Swf:
            return CreateError::fatal("SWF support requires the `swf` feature");
        case ViewFormat::Lottie:
            return CreateError::fatal("Lottie format not yet implemented");
    }
    // Reached only when format holds a value outside the listed enumerators, such as one cast from
    // an integer.
    return CreateError::fatal("Unknown clock format");
}

Result<std::string> read_regular_file(const std::string& path) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; the mode check
    // below then refuses it.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return make_error(os_error(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return make_error(os_error(errno));
    if (!S_ISREG(status.st_mode))
        return make_error(
            fmt::format("'{}' is {}, not a regular file", path, file_kind(status.st_mode)));

    // A file larger than the memory the process can have is refused, not a crash.
    try {
        std::string text;
        // Reserving the reported size avoids regrowth while reading; bad_alloc or length_error
        // from here or from append lands in the handlers below.
        if (status.st_size > 0) text.reserve(static_cast<std::size_t>(status.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
            // A return of 0 is end of file; the loop does not stop at st_size, so bytes added
            // after fstat are read too.
            if (got == 0) break;
            if (got < 0) {
                // A read interrupted by a signal is retried rather than reported.
                if (errno == EINTR) continue;
                return make_error(os_error(errno));
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    } catch (const std::bad_alloc&) {
        return make_error(os_error(ENOMEM));
    } catch (const std::length_error&) {
        return make_error(os_error(ENOMEM));
    }
}

std::optional<std::string> utf8_error(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unicode::Utf8Step step = unicode::decode_utf8(text.substr(i));
        switch (step.status) {
            case unicode::Utf8Status::Valid:
                // Only a Valid step advances, by the sequence's byte length, so i always sits at
                // the start of a sequence and each reported index is where the bad one begins.
                i += step.length;
                break;
            case unicode::Utf8Status::CutShort:
                return fmt::format("incomplete utf-8 byte sequence from index {}", i);
            case unicode::Utf8Status::Malformed:
                return fmt::format("invalid utf-8 sequence of {} bytes from index {}", step.length,
                                   i);
        }
    }
    return std::nullopt;
}

CreateResult<std::string> load_face_text(const ClockSource& source) {
    if (const auto* bytes = std::get_if<ClockSource::Bytes>(&source.kind())) {
        // Built-in bytes are copied as they stand: unlike a file, they are neither logged nor
        // checked for UTF-8.
        return std::string(bytes->bytes.begin(), bytes->bytes.end());
    }
    const std::string& path = std::get<ClockSource::Path>(source.kind()).path;
    log::info(kTarget, "Loading SVG file: {}", path);
    auto text = read_regular_file(path);
    // The error is the reason alone, for example "No such file or directory (os error 2)", so the
    // message reads "Failed to load SVG: " followed by it.
    if (!text.ok()) return CreateError::fatal(fmt::format("Failed to load SVG: {}", text.error()));
    if (auto reason = utf8_error(*text)) {
        return CreateError::fatal(
            fmt::format("Failed to load SVG: stream did not contain valid UTF-8: {}", *reason));
    }
    log::info(kTarget, "SVG loaded: {} bytes", text->size());
    return std::move(*text);
}

}  // namespace vantorell::renderer
