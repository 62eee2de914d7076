/*
 * Each test gets its own configuration root made by mkdtemp. SetUp saves the previous
 * XDG_CONFIG_HOME and points it at that root. TearDown restores or unsets it and deletes the root.
 * The helpers build paths inside the registry store and read or write whole files there, so tests
 * can inspect or plant key data directly.
 */
#pragma once

// A fresh configuration folder for one test: XDG_CONFIG_HOME points into a temporary folder
// while the fixture lives, so the registry stand-in keeps its keys there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vantorell {

class TempConfigFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantorell-store-XXXXXX").string();
        // mkdtemp replaces XXXXXX in place, so pattern then holds the created path; a null result
        // means failure and ASSERT stops SetUp.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        // Restores the earlier value, or unsets the variable if none was set, so later tests see
        // the environment unchanged.
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        // Owner permissions are added first so remove_all can enter folders a test made
        // unreadable; errors are ignored so teardown never throws.
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path store() const { return root_ / "vantorell" / "registry"; }
    // The file of the key "Software\Vantorell\<clock>".
    std::filesystem::path key_file(const std::string& clock = "Brimcove") const {
        // With the default clock this is store()/Software.key/Vantorell.key/Brimcove.key/values.
        return store() / "Software.key" / "Vantorell.key" / (clock + ".key") / "values";
    }
    static std::string read_text(const std::filesystem::path& path) {
        // Opens in binary mode so the file's bytes come back unchanged.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write_text(const std::filesystem::path& path, const std::string& text) {
        // Missing parent folders are created first, since ofstream does not create directories.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path root_;
    std::optional<std::string> saved_;
};

}  // namespace vantorell
