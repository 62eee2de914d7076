#include "svg/face_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "log/log.h"
#include "svg/cairo_handles.h"
#include "svg/fit.h"
#include "svg/rasterize.h"
#include "svg/render_tree_impl.h"

namespace vantorell::svg {
namespace {

constexpr const char* LOG_TARGET = "vantorell_core::svg::face_check";
constexpr int DIGITS = 10;
// Each step's label ends with a NUL, which no id can hold.
constexpr char LABEL_END = '\0';
constexpr std::string_view WARM_UP_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'>"
    "<rect width='1' height='1'/></svg>";

// The child's side: tells the parent what it is about to draw, so that a crash names it.
class Progress {
public:
    explicit Progress(int fd) : fd_(fd) {}
    void step(std::string_view label) const {
        std::string message(label);
        message += LABEL_END;
        const char* data = message.data();
        std::size_t left = message.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;  // the parent is gone: draw on, nobody listens
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }

private:
    int fd_;
};

std::vector<std::string> distinct(const std::vector<std::string>& ids) {
    std::vector<std::string> kept;
    std::unordered_set<std::string_view> seen;
    for (const std::string& id : ids) {
        if (seen.insert(id).second) kept.push_back(id);
    }
    return kept;
}

void draw_whole(const RenderTree& tree) {
    const Fit fit = fit_drawing(tree.width(), tree.height(), FACE_CHECK_SIDE, FACE_CHECK_SIDE);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                    static_cast<int>(fit.width),
                                                    static_cast<int>(fit.height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
    CairoContext cr(cairo_create(surface.get()));
    if (std::isfinite(fit.scale) && fit.scale > 0.0f) cairo_scale(cr.get(), fit.scale, fit.scale);
    tree.impl().draw_document(cr.get());
}

// Every step the program takes with the face's drawing, at a small size. Results are
// dropped: only whether the library survives counts.
void draw_plan(std::string_view svg, const FaceDrawingPlan& plan, const Progress& progress) {
    progress.step("the whole drawing");
    auto tree = parse_svg_without_fonts(svg);
    if (!tree.ok()) return;
    draw_whole(*tree);

    for (const std::string& marker : distinct(plan.markers)) {
        progress.step(fmt::format("marker '{}'", marker));
        (void)tree->bounding_box(marker);
    }
    for (const std::string& group : distinct(plan.groups)) {
        progress.step(fmt::format("group '{}'", group));
        (void)rasterize_element(*tree, group, FACE_CHECK_SIDE, FACE_CHECK_SIDE);
    }
    const float glyph_scale =
        static_cast<float>(FACE_CHECK_SIDE) / std::max(tree->width(), tree->height());
    const auto each_digit_group = [&](const std::vector<std::string>& bases, auto&& draw) {
        for (const std::string& base : distinct(bases)) {
            for (int digit = 0; digit < DIGITS; ++digit) {
                const std::string id = fmt::format("{}_{}", base, digit);
                if (!tree->contains(id)) break;
                progress.step(fmt::format("group '{}'", id));
                draw(id);
            }
        }
    };
    each_digit_group(plan.frame_bases, [&](const std::string& id) {
        (void)rasterize_element(*tree, id, FACE_CHECK_SIDE, FACE_CHECK_SIDE);
    });
    each_digit_group(plan.glyph_prefixes,
                     [&](const std::string& id) { (void)rasterize_glyph(*tree, id, glyph_scale); });
}

// Runs in the forked child, which may share locks and buffers with the parent's other
// state: it draws, and ends without running anything of the parent's exit.
[[noreturn]] void run_child(std::string_view svg, const FaceDrawingPlan& plan, int fd) {
    // A crash must end the child with its signal, without a core file and without a handler
    // the parent may have installed; a parent that has gone must not end the child by SIGPIPE.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP}) {
        ::signal(signal, SIG_DFL);
    }
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    // The library's panic message is the child's; the program's output stays its own.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    // A stack trace of the library's panic would go to /dev/null after taking a second or
    // more to symbolise: with RUST_BACKTRACE set (as developers' shells often have) the
    // check then outlived its limit and a stopping face loaded unchecked.
    ::setenv("RUST_BACKTRACE", "0", 1);
    try {
        draw_plan(svg, plan, Progress(fd));
    } catch (...) {
        // Running out of memory here is no crash of the library.
    }
    ::_exit(0);
}

std::string signal_name(int signal) {
    if (const char* abbreviation = sigabbrev_np(signal)) return fmt::format("SIG{}", abbreviation);
    return fmt::format("signal {}", signal);
}

std::string limit_text(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return fmt::format("{}s", limit.count() / 1000);
    return fmt::format("{}ms", limit.count());
}

// The parent's side of the pipe: the labels read so far.
class ProgressReader {
public:
    explicit ProgressReader(int fd) : fd_(fd) {}
    ~ProgressReader() { ::close(fd_); }
    ProgressReader(const ProgressReader&) = delete;
    ProgressReader& operator=(const ProgressReader&) = delete;

    // Reads until the child closes its end (true) or the deadline passes (false).
    bool read_until_closed(std::chrono::steady_clock::time_point deadline) {
        char buffer[4096];
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd watched{fd_, POLLIN, 0};
            const int ready = ::poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(
                                                      left.count(), INT32_MAX)));
            if (ready < 0) {
                if (errno == EINTR) continue;
                return true;  // cannot wait on it: fall back to waiting for the child
            }
            if (ready == 0) continue;  // the deadline is checked at the top
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return true;
            }
            if (got == 0) return true;
            take(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    }

    // What the child last said it was drawing.
    const std::string& last_step() const { return last_; }

private:
    void take(std::string_view bytes) {
        for (char c : bytes) {
            if (c == LABEL_END) {
                last_ = std::move(partial_);
                partial_.clear();
            } else if (partial_.size() < MAX_LABEL) {
                partial_ += c;
            }
        }
    }

    static constexpr std::size_t MAX_LABEL = 256;
    int fd_;
    std::string partial_;
    std::string last_ = "the whole drawing";
};

// The libraries' type registrations, static state and drawing paths, set up once here (where
// the program needs them anyway) instead of in every child. A drawing without filters starts
// none of the SVG library's threads.
void warm_up() {
    if (auto tree = parse_svg_without_fonts(WARM_UP_SVG); tree.ok()) draw_whole(*tree);
}

// Waits for the child to end; nullopt when it cannot be waited for.
std::optional<int> wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return status;
}

}  // namespace

Result<void> check_face_drawing(std::string_view svg, const FaceDrawingPlan& plan,
                                std::chrono::milliseconds time_limit) {
    warm_up();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        log::warn(LOG_TARGET, "Face check skipped: {}", strerror(errno));
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        log::warn(LOG_TARGET, "Face check skipped: {}", strerror(error));
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        run_child(svg, plan, fds[1]);
    }
    ::close(fds[1]);
    ProgressReader progress(fds[0]);
    if (!progress.read_until_closed(deadline)) {
        ::kill(child, SIGKILL);
        (void)wait_for(child);
        log::warn(LOG_TARGET, "Face check stopped after {} while drawing {}: the face is loaded "
                  "unchecked", limit_text(time_limit), progress.last_step());
        return {};
    }
    // The child closed its end by ending (or by a crash); reap it.
    const std::optional<int> status = wait_for(child);
    if (status && WIFSIGNALED(*status)) {
        return make_error(fmt::format("the SVG library stopped while drawing the face: {} ({})",
                                      progress.last_step(), signal_name(WTERMSIG(*status))));
    }
    return {};
}

}  // namespace vantorell::svg
