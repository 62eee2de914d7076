#include <gtest/gtest.h>

#include "log/capture.h"
#include "log/log.h"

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

}  // namespace
}  // namespace vantorell::log
