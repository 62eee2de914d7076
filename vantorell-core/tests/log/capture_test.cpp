#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "log/capture.h"
#include "log/log.h"

namespace vantorell::log {
namespace {

struct Unprintable {};

}  // namespace
}  // namespace vantorell::log

template <>
struct fmt::formatter<vantorell::log::Unprintable> : fmt::formatter<std::string_view> {
    auto format(vantorell::log::Unprintable, fmt::format_context&) const
        -> fmt::format_context::iterator {
        throw std::runtime_error("cannot be printed");
    }
};

namespace vantorell::log {
namespace {

TEST(LogCapture, KeepsEveryLevelWhileAlive) {
    LogCapture capture;
    warn("vantorell_core::settings", "{} needs {}", "--size", "a number");
    debug("vantorell_core::view", "a brace {} stays", "{id}");
    ASSERT_EQ(capture.records().size(), 2u);
    EXPECT_EQ(capture.records()[0].target, "vantorell_core::settings");
    EXPECT_EQ(capture.messages(Level::Warn), std::vector<std::string>{"--size needs a number"});
    EXPECT_EQ(capture.messages(Level::Debug), std::vector<std::string>{"a brace {id} stays"});
}

// Records are written from workers' last catch blocks and from C libraries' callbacks: a
// record that cannot be made is reported on standard error, and nothing is thrown.
TEST(LogCalls, ARecordThatCannotBeMadeIsReportedNotThrown) {
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(error("vantorell_core::view", "{}", Unprintable{}));
    warn("vantorell_core::view", "still logging");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("A log record was lost: it could not be written\n"));
    EXPECT_EQ(capture.messages(Level::Error), std::vector<std::string>{});
    EXPECT_EQ(capture.messages(Level::Warn), std::vector<std::string>{"still logging"});
}

}  // namespace
}  // namespace vantorell::log
