/*
 * Tests copy_locale_text and get_locale_info_ex. copy_locale_text follows the Windows buffer
 * convention: the count includes the terminating NUL, and 0 means failure. get_locale_info_ex
 * answers the time-format query from the C library locale set by environment variables, or from a
 * ScopedLocaleInfoOverride while one is in scope.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win32_standins/locale_info.h"

namespace vantorell::win32 {
namespace {

TEST(CopyLocaleText, CountIncludesTheNulAndTooSmallFails) {
    std::array<char16_t, 8> buffer;
    buffer.fill(u'x');
    // HH:mm is five units, so the count with the NUL is 6; a buffer of 8 has room to spare.
    EXPECT_EQ(copy_locale_text(u"HH:mm", buffer.data(), 8), 6);
    EXPECT_EQ(std::u16string(buffer.data()), u"HH:mm");

    buffer.fill(u'x');
    EXPECT_EQ(copy_locale_text(u"HH:mm", buffer.data(), 6), 6);  // exactly fits
    EXPECT_EQ(buffer[5], u'\0');
    EXPECT_EQ(copy_locale_text(u"HH:mm", buffer.data(), 5), 0);  // no room for the NUL
    // A null buffer with size 0 asks only for the needed count. A negative size, or a null buffer
    // with a nonzero size, fails with 0.
    EXPECT_EQ(copy_locale_text(u"HH:mm", nullptr, 0), 6);        // size query
    EXPECT_EQ(copy_locale_text(u"HH:mm", buffer.data(), -1), 0);
    EXPECT_EQ(copy_locale_text(u"HH:mm", nullptr, 8), 0);
}

// Runs the real query with the given locale variables, restoring them after.
class CLibraryLocale : public ::testing::Test {
protected:
    // Saves each variable, or the fact that it was unset, so that TearDown can restore the
    // environment for later tests and unset those that were absent.
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(CLibraryLocale, CLocaleGivesATwentyFourHourPicture) {
    setenv("LC_ALL", "C", 1);
    std::array<char16_t, 80> buffer{};
    int count = get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer.data(),
                                   static_cast<int>(buffer.size()));
    // The C locale gives HH:mm:ss, eight units plus the NUL.
    ASSERT_EQ(count, 9);
    EXPECT_EQ(std::u16string(buffer.data(), count - 1), u"HH:mm:ss");
    EXPECT_EQ(get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, nullptr, 0), 9);
    EXPECT_EQ(get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer.data(), 4),
              0);
}

TEST_F(CLibraryLocale, UnknownLocaleNameTypeOrUnreadableLocaleFails) {
    setenv("LC_ALL", "C", 1);
    std::array<char16_t, 80> buffer{};
    // Only the user-default locale name and the time-format type are answered; a named locale,
    // another type, or a locale the C library cannot load each give 0.
    EXPECT_EQ(get_locale_info_ex(u"en-US", LOCALE_STIMEFORMAT, buffer.data(), 80), 0);
    EXPECT_EQ(get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, 0x1004, buffer.data(), 80), 0);
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer.data(), 80),
              0);
}

// In the fixture, so that the C locale set below is undone afterwards.
TEST_F(CLibraryLocale, OverrideAnswersForItsScopeAndNests) {
    std::array<char16_t, 80> buffer{};
    auto query = [&] {
        int n = get_locale_info_ex(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer.data(), 80);
        return n > 0 ? std::u16string(buffer.data(), n - 1) : u"<failed>";
    };
    {
        // Overrides stack. The inner failing one hides the outer answer until it is destroyed, the
        // outer one then answers again, and once both end the query falls back to the
        // environment's locale.
        ScopedLocaleInfoOverride outer(ScopedLocaleInfoOverride::answering(u"h:mm tt"));
        EXPECT_EQ(query(), u"h:mm tt");
        {
            ScopedLocaleInfoOverride inner(ScopedLocaleInfoOverride::failing());
            EXPECT_EQ(query(), u"<failed>");
        }
        EXPECT_EQ(query(), u"h:mm tt");
    }
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(query(), u"HH:mm:ss");
}

}  // namespace
}  // namespace vantorell::win32
