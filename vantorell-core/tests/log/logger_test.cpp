/*
 * Exercises Logger end to end. An Environment (filter, style, file, colour override) decides which
 * records pass and where lines go, and write formats each passing record as one line. LoggerTest
 * gives every logger a file descriptor that stands in for standard error, so reports and fallback
 * output can be read back. Further tests cover the process-wide logger set by install and the free
 * functions that log through it. They also cover LogCapture seeing records the filter drops, lines
 * written from many threads at once, and reading the log variables from the process environment.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <re2/re2.h>

#include "log/capture.h"
#include "log/logger.h"

namespace vantorell::log {
namespace {

using namespace std::chrono;

const system_clock::time_point kTime =
    sys_days{year{2026} / 1 / 31} + hours{12} + minutes{34} + seconds{56} + milliseconds{789};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch folder with a file that stands in for standard error.
class LoggerTest : public ::testing::Test {
protected:
    // mkdtemp fills in the X characters in place, so pattern names the new folder only after the
    // call succeeds.
    void SetUp() override {
        char pattern[] = "/tmp/vantorell-log-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        stderr_fd_ = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(stderr_fd_, 0);
    }
    // Closes the descriptor before removing the folder and every file in it.
    void TearDown() override {
        ::close(stderr_fd_);
        std::filesystem::remove_all(dir_);
    }
    std::string standard_error() const { return read_file(dir_ / "stderr"); }
    // Passes the scratch descriptor as standard error, so nothing the logger reports reaches the
    // real one.
    std::unique_ptr<Logger> create(const Environment& env) {
        return Logger::create(env, stderr_fd_);
    }

    std::filesystem::path dir_;
    int stderr_fd_ = -1;
};

TEST_F(LoggerTest, WritesFilteredRecordsToStandardError) {
    // The info filter drops the Debug record, so only the Info line reaches standard error.
    auto logger = create({.filter = "info"});
    logger->write(Level::Info, "vantorell_core::view", "shown {id}", kTime);
    logger->write(Level::Debug, "vantorell_core::view", "hidden", kTime);
    EXPECT_EQ(standard_error(), "[2026-01-31T12:34:56.789Z INFO  vantorell_core::view] shown {id}\n");
    EXPECT_FALSE(logger->colored());
}

TEST_F(LoggerTest, UnsetOrEmptyFilterWritesErrorsOnly) {
    // Covers both an unset and an empty filter: each gives a logger that passes Error only, and
    // neither prints a report.
    for (std::optional<std::string> filter : {std::optional<std::string>(), std::optional<std::string>("")}) {
        auto logger = create({.filter = filter});
        EXPECT_TRUE(logger->enabled(Level::Error, "x"));
        EXPECT_FALSE(logger->enabled(Level::Warn, "x"));
        EXPECT_EQ(logger->max_level(), LevelFilter::Error);
    }
    EXPECT_EQ(standard_error(), "");
}

TEST_F(LoggerTest, MessageRegexSelectsRecords) {
    // The text after the slash is a regular expression searched in the message. At debug level,
    // "raster took 3 ms" matches and "total 9 ms" doesn't.
    auto logger = create({.filter = "debug/took"});
    logger->write(Level::Debug, "a", "raster took 3 ms", kTime);
    logger->write(Level::Debug, "a", "total 9 ms", kTime);
    EXPECT_EQ(standard_error(), "[2026-01-31T12:34:56.789Z DEBUG a] raster took 3 ms\n");
}

TEST_F(LoggerTest, MalformedFilterIsReportedOnceOnStandardError) {
    // This filter has two faults: the regex "(" fails to compile, and "loud" is not a level. Each
    // fault is reported on its own line, two line feeds in all, and the valid "warn" directive
    // still applies.
    auto logger = create({.filter = "warn,view=loud/("});
    std::string reported = standard_error();
    EXPECT_NE(reported.find("VANTORELL_LOG: regular expression '(' ignored: "), std::string::npos)
        << reported;
    EXPECT_NE(reported.find("VANTORELL_LOG: directive 'view=loud' ignored: 'loud' is not a level"),
              std::string::npos)
        << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 2);
    EXPECT_TRUE(logger->enabled(Level::Warn, "x"));
}

TEST_F(LoggerTest, AlwaysStyleColoursStandardError) {
    // With style always, colour is used even though standard error here is a plain file. The
    // target sits between the level's reset and the dimmed closing bracket.
    auto logger = create({.style = "always"});
    EXPECT_TRUE(logger->colored());
    logger->write(Level::Error, "a", "m", kTime);
    EXPECT_EQ(standard_error(),
              "\x1b[2m[\x1b[0m2026-01-31T12:34:56.789Z \x1b[1;31mERROR\x1b[0m a\x1b[2m]\x1b[0m m\n");
}

TEST_F(LoggerTest, LogFileIsEmptiedAtStartAndTakesEveryRecord) {
    std::filesystem::path file = dir_ / "vantorell.log";
    // Content from an earlier run must be gone as soon as the logger is created.
    std::ofstream(file) << "an earlier run\n";
    // Automatic colour never goes into the file, even where a terminal would get it.
    auto logger = create({.filter = "trace", .file = file.string(), .clicolor_force = "1"});
    EXPECT_EQ(read_file(file), "");
    EXPECT_FALSE(logger->colored());
    logger->write(Level::Trace, "a", "one", kTime);
    // An empty target and a two-line message: the bracket follows ERROR directly, and the second
    // line is indented by four.
    logger->write(Level::Error, "", "two\nlines", kTime);
    EXPECT_EQ(read_file(file),
              "[2026-01-31T12:34:56.789Z TRACE a] one\n"
              "[2026-01-31T12:34:56.789Z ERROR] two\n    lines\n");
    // With a log file set, records go only to the file.
    EXPECT_EQ(standard_error(), "");
}

TEST_F(LoggerTest, LogFileIsCreatedWhenMissing) {
    std::filesystem::path file = dir_ / "new.log";
    auto logger = create({.file = file.string()});
    EXPECT_TRUE(std::filesystem::exists(file));
    logger->write(Level::Error, "x", "kept", kTime);
    EXPECT_EQ(read_file(file), "[2026-01-31T12:34:56.789Z ERROR x] kept\n");
}

TEST_F(LoggerTest, LogFileIsAppendedToAfterTheStart) {
    std::filesystem::path file = dir_ / "shared.log";
    auto logger = create({.file = file.string()});
    logger->write(Level::Error, "x", "first", kTime);
    {
        // Another writer meanwhile; the logger must not write over its line.
        std::ofstream other(file, std::ios::app);
        other << "another process\n";
    }
    // The second line lands after the other writer's line, so each write goes to the file's
    // current end and never over text already there.
    logger->write(Level::Error, "x", "second", kTime);
    EXPECT_EQ(read_file(file),
              "[2026-01-31T12:34:56.789Z ERROR x] first\n"
              "another process\n"
              "[2026-01-31T12:34:56.789Z ERROR x] second\n");
}

TEST_F(LoggerTest, UnopenableLogFileIsReportedAndLoggingStaysOnStandardError) {
    std::string path = (dir_ / "missing-folder" / "vantorell.log").string();
    auto logger = create({.file = path});
    // The open error is reported once, at creation, with the system's message for the missing
    // folder; records then fall back to standard error.
    EXPECT_EQ(standard_error(), "Cannot open log file " + path + ": No such file or directory\n");
    logger->write(Level::Error, "x", "still logged", kTime);
    EXPECT_EQ(standard_error(), "Cannot open log file " + path +
                                    ": No such file or directory\n"
                                    "[2026-01-31T12:34:56.789Z ERROR x] still logged\n");
}

TEST_F(LoggerTest, LinesFromManyThreadsNeverInterleave) {
    std::filesystem::path file = dir_ / "threads.log";
    auto logger = create({.filter = "trace", .file = file.string()});
    // 3200 lines of more than 300 bytes each; a line split by another thread's write would fail
    // the pattern or change the count.
    const std::string payload(300, 'p');
    constexpr int kThreads = 8;
    constexpr int kRecords = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i)
                logger->write(Level::Info, "worker", fmt::format("{} {} {}", t, i, payload),
                              system_clock::now());
        });
    }
    for (std::thread& t : threads) t.join();

    // Each line must match the full form on its own, and exactly kThreads * kRecords lines are
    // expected, 8 × 400 = 3200.
    std::istringstream lines(read_file(file));
    const RE2 line_form(
        R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z INFO  worker\] \d \d+ p{300})");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_TRUE(RE2::FullMatch(line, line_form)) << line;
    }
    EXPECT_EQ(count, kThreads * kRecords);
}

// The process-wide logger, and the captures tests use beside it.
TEST_F(LoggerTest, InstalledLoggerReceivesRecordsAndCapturesSeeEverything) {
    std::filesystem::path file = dir_ / "installed.log";
    // The directive names a target: debug and above pass for vantorell_core::view and targets
    // below it, while other targets get nothing, not even errors.
    install(create({.filter = "vantorell_core::view=debug", .file = file.string()}));
    {
        // The capture sees all three records, including the trace and the error that the filter
        // drops.
        LogCapture capture;
        trace("vantorell_core::view", "trace {}", 1);
        // "{brace}" is an argument, not part of the format, so it comes out as written.
        debug("vantorell_core::view", "debug {}", "{brace}");
        error("vantorell_core::app", "error {}", 3);
        EXPECT_EQ(capture.messages(),
                  (std::vector<std::string>{"trace 1", "debug {brace}", "error 3"}));
    }
    EXPECT_TRUE(enabled(Level::Debug, "vantorell_core::view::x"));
    EXPECT_FALSE(enabled(Level::Trace, "vantorell_core::view"));
    EXPECT_FALSE(enabled(Level::Error, "vantorell_core::app"));
    // A default logger replaces the file logger before the file is read, so later tests don't log
    // into it.
    install(Logger::create(Environment{}));

    std::string written = read_file(file);
    EXPECT_NE(written.find("DEBUG vantorell_core::view] debug {brace}\n"), std::string::npos)
        << written;
    // Only the view debug record passed the filter, so the file holds exactly one line.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

// Workers keep logging while the entry replaces the process's logger: every line lands whole
// in one of the files, and the replaced loggers stay alive while a worker still writes.
TEST_F(LoggerTest, InstallingWhileOtherThreadsLogLosesNoLineHalfway) {
    // Workers loop until stop is set, checking enabled and then logging through whichever logger
    // is installed at that moment.
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&stop, t] {
            for (int i = 0; !stop.load(); ++i) {
                if (enabled(Level::Info, "worker")) info("worker", "{} {} {}", t, i, "{x}");
            }
        });
    }
    constexpr int kLoggers = 40;
    // 40 installs, 200 microseconds apart, each logger with its own file, so a worker's record can
    // land in any of them.
    for (int k = 0; k < kLoggers; ++k) {
        install(create({.filter = "info", .file = (dir_ / fmt::format("{}.log", k)).string()}));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    for (std::thread& w : workers) w.join();
    install(Logger::create(Environment{}));

    const RE2 line_form(
        R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z INFO  worker\] \d \d+ \{x\})");
    int lines = 0;
    for (int k = 0; k < kLoggers; ++k) {
        std::istringstream in(read_file(dir_ / fmt::format("{}.log", k)));
        // Every line in every file must be whole; a line cut off or mixed with another would fail
        // the pattern.
        for (std::string line; std::getline(in, line); ++lines)
            ASSERT_TRUE(RE2::FullMatch(line, line_form)) << line;
    }
    // At least one record must have been written; otherwise the checks above would pass on empty
    // files.
    EXPECT_GT(lines, 0);
    EXPECT_EQ(standard_error(), "");
}

TEST(Environment, LogVariablesMustBeUtf8) {
    // A later setenv may invalidate the pointer getenv returns, so the value is copied into
    // restore first.
    const char* saved = std::getenv("VANTORELL_LOG_FILE");
    std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;

    setenv("VANTORELL_LOG_FILE", "/tmp/r\xC3\xA9sum\xC3\xA9.log", 1);
    EXPECT_EQ(Environment::from_process().file, "/tmp/r\xC3\xA9sum\xC3\xA9.log");
    // A byte that can't appear in UTF-8 makes the variable count as unset, and so does the encoded
    // surrogate below.
    setenv("VANTORELL_LOG_FILE", "/tmp/bad\xFF.log", 1);
    EXPECT_EQ(Environment::from_process().file, std::nullopt);
    setenv("VANTORELL_LOG_FILE", "/tmp/surrogate\xED\xA0\x80.log", 1);
    EXPECT_EQ(Environment::from_process().file, std::nullopt);
    // An unset variable gives no file either; if the variable was unset before the test, it stays
    // unset.
    unsetenv("VANTORELL_LOG_FILE");
    EXPECT_EQ(Environment::from_process().file, std::nullopt);

    if (restore) setenv("VANTORELL_LOG_FILE", restore->c_str(), 1);
}

}  // namespace
}  // namespace vantorell::log
