// Every end-to-end test runs on an X display of its own, so that no other test's windows
// take the keys and pointer moves meant for the program, nor cover what it draws.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "x_server.h"

namespace vantorell::end_to_end {
namespace {

class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = XServer::start();
        // Without one the tests use the display they were given, if any.
        if (server_) ::setenv("DISPLAY", server_->display().c_str(), 1);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<XServer> server_;
};

[[maybe_unused]] ::testing::Environment* const kDisplay =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

}  // namespace
}  // namespace vantorell::end_to_end
