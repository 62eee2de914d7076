#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "registry_key.h"
#include "temp_config_folder.h"
#include "win32_standins/registry.h"
#include "win32_standins/registry_file.h"

namespace vantorell {
namespace {

using namespace win32;

class Registry : public TempConfigFolder {
protected:
    // Opens or creates the path under HKEY_CURRENT_USER. A failed create is only a non-fatal
    // expectation failure, and the handle returned is then still 0.
    HKEY create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = 0;
        DWORD disposition = 0;
        EXPECT_EQ(reg_create_key_ex(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr,
                                    &key, &disposition),
                  ERROR_SUCCESS);
        return key;
    }
    static LSTATUS set(HKEY key, const char16_t* name, DWORD type,
                       const std::vector<std::uint8_t>& data) {
        return reg_set_value_ex(key, name, 0, type, data.data(),
                                static_cast<DWORD>(data.size()));
    }
    // Uses the two-call pattern: the first call, with a null buffer, learns the size, and the
    // second reads into a buffer of exactly that size. An error from the size probe is returned
    // unchanged, so a missing value gives ERROR_FILE_NOT_FOUND before anything is allocated, and a
    // zero-byte value leaves data empty.
    static LSTATUS query(HKEY key, const char16_t* name, DWORD& type,
                         std::vector<std::uint8_t>& data) {
        DWORD size = 0;
        LSTATUS status = reg_query_value_ex(key, name, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;
        data.assign(size, 0);
        return reg_query_value_ex(key, name, nullptr, &type, data.data(), &size);
    }
};

TEST_F(Registry, KeepsAnyNameTypeAndBytes) {
    HKEY key = create(u"Software\\Vantorell\\Brimcove");
    // Holds a quote, a backslash, a space, a non-ASCII letter and a trailing unpaired high
    // surrogate, so the name must survive storage as raw UTF-16 units.
    const std::u16string odd_name = std::u16string(u"a\"b\\c d\u00e9") + char16_t(0xD800);
    struct Case {
        std::u16string name;
        DWORD type;
        std::vector<std::uint8_t> data;
    };
    // Covers the empty name, empty data and the largest DWORD type, which shows that the type is
    // kept as an opaque 32-bit number.
    const std::vector<Case> cases = {
        {u"size", REG_DWORD, {0x5a, 0, 0, 0}},
        {u"", REG_SZ, {'x', 0, 0, 0}},
        {odd_name, REG_BINARY, {0, 0xff, 0x0a, '"'}},
        {u"empty", REG_NONE, {}},
        {u"big type", 0xFFFFFFFFu, {1}},
    };
    for (const Case& c : cases) ASSERT_EQ(set(key, c.name.c_str(), c.type, c.data), 0);
    // Closing and reopening with KEY_READ checks that the values come back through a fresh,
    // read-only handle.
    ASSERT_EQ(reg_close_key(key), ERROR_SUCCESS);

    ASSERT_EQ(reg_open_key_ex(HKEY_CURRENT_USER, u"Software\\Vantorell\\Brimcove", 0, KEY_READ,
                              &key),
              ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type = 0;
        std::vector<std::uint8_t> data;
        ASSERT_EQ(query(key, c.name.c_str(), type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    // A name that was never set fails at the size probe inside query.
    EXPECT_EQ(query(key, u"missing", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
    // The file starts with a format header line, followed by one line per value: the quoted name,
    // the type in decimal, then the bytes as hex in stored order. For example, {0x5a,0,0,0} is
    // written as 5a000000.
    EXPECT_TRUE(read_text(key_file()).starts_with("vantorell-registry-key 1\nvalue \"size\" 4 "
                                                  "5a000000\n"));
}

TEST_F(Registry, QueryGivesTheSizeAndAsksForMoreRoom) {
    HKEY key = create(u"k");
    ASSERT_EQ(set(key, u"v", REG_BINARY, {1, 2, 3, 4, 5}), 0);
    DWORD type = 0;
    DWORD size = 0;
    // With a null buffer, the call succeeds and only reports the needed size, 5.
    EXPECT_EQ(reg_query_value_ex(key, u"v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    std::array<std::uint8_t, 3> small{};
    size = 3;
    // A 3-byte buffer is too small, so the call fails with ERROR_MORE_DATA and rewrites size to
    // the full 5, letting the caller resize and retry.
    EXPECT_EQ(reg_query_value_ex(key, u"v", nullptr, &type, small.data(), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(Registry, KeysAreCreatedOnceAndOpenedLater) {
    HKEY key = 0;
    // Open never creates, so a missing key fails.
    EXPECT_EQ(reg_open_key_ex(HKEY_CURRENT_USER, u"a\\b", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(reg_create_key_ex(HKEY_CURRENT_USER, u"a\\b", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY again = 0;
    // A null subkey against an open handle reopens that same key, which is reported as
    // REG_OPENED_EXISTING_KEY.
    ASSERT_EQ(reg_create_key_ex(key, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again,
                                &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    HKEY parent = 0;
    // Creating "a\\b" also created its parent "a", which now opens on its own.
    EXPECT_EQ(reg_open_key_ex(HKEY_CURRENT_USER, u"a", 0, KEY_READ, &parent), ERROR_SUCCESS);
    // Each of the three handles is separate and must be closed on its own.
    for (HKEY k : {key, again, parent}) EXPECT_EQ(reg_close_key(k), ERROR_SUCCESS);
}

TEST_F(Registry, PathsThatWouldLeaveTheStoreAreRefused) {
    const std::u16string lone_surrogate = std::u16string(u"a") + char16_t(0xDC00);
    // Dot segments that could climb out of the store, forward or leading slashes, empty segments
    // from leading, trailing or doubled backslashes, and a lone low surrogate are all refused.
    // Create and open both refuse them with ERROR_BAD_PATHNAME.
    const std::vector<std::u16string> refused = {
        u"..", u"a\\..\\..\\b", u".", u"a/b", u"/etc", u"\\a", u"a\\\\b", u"a\\", lone_surrogate,
    };
    for (const std::u16string& path : refused) {
        HKEY key = 0;
        EXPECT_EQ(reg_create_key_ex(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BAD_PATHNAME);
        EXPECT_EQ(reg_open_key_ex(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key),
                  ERROR_BAD_PATHNAME);
    }
    // A NUL inside a path never reaches the registry as a shorter path.
    auto key = RegistryKey::create(RegistryKey::current_user(), std::string("a\0b", 3), 0,
                                   KEY_ALL_ACCESS);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().code, ERROR_BAD_PATHNAME);
    // Nothing named after either side of the NUL is created, either in the store or in root_.
    EXPECT_FALSE(std::filesystem::exists(store() / "a.key"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "b.key"));
}

TEST_F(Registry, HandlesCloseOnceAndKeepTheirAccess) {
    HKEY writable = create(u"k");
    HKEY readable = 0;
    ASSERT_EQ(reg_open_key_ex(HKEY_CURRENT_USER, u"k", 0, KEY_READ, &readable), 0);
    // The access check comes before the value lookup: the read-only handle gets
    // ERROR_ACCESS_DENIED even though the value does not exist, while the writable handle gets
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(set(readable, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg_delete_value(readable, u"v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg_delete_value(writable, u"v"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(reg_close_key(writable), ERROR_SUCCESS);
    // A second close, or any use after close, gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(reg_close_key(writable), ERROR_INVALID_HANDLE);
    EXPECT_EQ(set(writable, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg_close_key(readable), ERROR_SUCCESS);
    // Closing the predefined root reports success.
    EXPECT_EQ(reg_close_key(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY other = 0;
    // HKEY_LOCAL_MACHINE is refused even for reading.
    EXPECT_EQ(reg_open_key_ex(HKEY_LOCAL_MACHINE, u"k", 0, KEY_READ, &other),
              ERROR_ACCESS_DENIED);
}

TEST_F(Registry, LinesItDoesNotKnowAreKeptWhenTheFileIsRewritten) {
    HKEY key = create(u"Software\\Vantorell\\Brimcove");
    // Writes a file by hand with a comment line, a valid value, a value with malformed hex ("0g")
    // and a line of an unknown kind.
    write_text(key_file(), "vantorell-registry-key 1\n# a note\nvalue \"a\" 4 01000000\n"
                           "value \"broken\" 4 0g\nfuture \"x\" 1\n");
    ASSERT_EQ(set(key, u"b", REG_DWORD, {2, 0, 0, 0}), 0);
    // The rewrite keeps every earlier line byte for byte and in order, and appends the new value
    // at the end.
    EXPECT_EQ(read_text(key_file()),
              "vantorell-registry-key 1\n# a note\nvalue \"a\" 4 01000000\n"
              "value \"broken\" 4 0g\nfuture \"x\" 1\nvalue \"b\" 4 02000000\n");
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    // The malformed line stays in the file but cannot be read as a value.
    EXPECT_EQ(query(key, u"broken", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(Registry, AFileThatIsNotOursIsNeverOverwritten) {
    HKEY key = create(u"Software\\Vantorell\\Brimcove");
    const std::string foreign = "[Brimcove]\nsize=80\n";
    write_text(key_file(), foreign);
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    // Without the expected header, every read, write and delete fails with ERROR_BADDB, and the
    // file is left as it was.
    EXPECT_EQ(query(key, u"size", type, data), ERROR_BADDB);
    EXPECT_EQ(set(key, u"size", REG_DWORD, {80, 0, 0, 0}), ERROR_BADDB);
    EXPECT_EQ(reg_delete_value(key, u"size"), ERROR_BADDB);
    EXPECT_EQ(read_text(key_file()), foreign);
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(Registry, AFileWeMayNotReadIsLeftAlone) {
    // Root is not bound by file permissions, so the access-denied path cannot be reached.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    HKEY key = create(u"k");
    ASSERT_EQ(set(key, u"v", REG_DWORD, {1, 0, 0, 0}), 0);
    std::filesystem::path file = store() / "k.key" / "values";
    // With no permissions on the values file, both reads and writes fail with ERROR_ACCESS_DENIED.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    EXPECT_EQ(query(key, u"v", type, data), ERROR_ACCESS_DENIED);
    EXPECT_EQ(set(key, u"v", REG_DWORD, {2, 0, 0, 0}), ERROR_ACCESS_DENIED);
    // Restoring read permission shows that the refused write left the old bytes in place.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(query(key, u"v", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(Registry, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    HKEY key = create(u"k");
    ASSERT_EQ(set(key, u"v", REG_DWORD, {1, 0, 0, 0}), 0);
    std::string before = read_text(store() / "k.key" / "values");
    {
        // The replace step reports ERROR_DISK_FULL, and set passes that error straight back to the
        // caller.
        ScopedRegistryReplaceHook full_disk([] { return ERROR_DISK_FULL; });
        EXPECT_EQ(set(key, u"v", REG_DWORD, {2, 0, 0, 0}), ERROR_DISK_FULL);
    }
    // The old file is unchanged, and the newly written file has been removed, so only "values"
    // remains in the key's folder.
    EXPECT_EQ(read_text(store() / "k.key" / "values"), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(store() / "k.key"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"values"});
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

// A process killed after writing its new file but before the rename leaves the old file
// whole; the next change clears its temporary away.
TEST_F(Registry, AKillBetweenWriteAndRenameLeavesTheOldFile) {
    HKEY key = create(u"k");
    ASSERT_EQ(set(key, u"old", REG_DWORD, {1, 0, 0, 0}), 0);
    const std::filesystem::path file = store() / "k.key" / "values";
    const std::string before = read_text(file);

    // The pipe lets the parent wait until the child has reached the hook, and so has written its
    // new file, before killing it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In the child, the hook signals readiness and then blocks forever, so the replace never
        // happens and the return is never reached.
        ScopedRegistryReplaceHook stop([&] {
            char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            while (true) ::pause();
            return ERROR_SUCCESS;
        });
        (void)set(key, u"new", REG_DWORD, {2, 0, 0, 0});
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child signals, then kills the child and reaps it.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child must have died from the signal rather than exiting.
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(read_text(file), before);
    // This successful set clears away the temporary file the killed child left behind.
    ASSERT_EQ(set(key, u"later", REG_DWORD, {3, 0, 0, 0}), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(store() / "k.key"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"values"});
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    // "old" survives, and "new" from the killed child never landed.
    EXPECT_EQ(query(key, u"old", type, data), ERROR_SUCCESS);
    EXPECT_EQ(query(key, u"new", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST_F(Registry, TwoProcessesChangingOneKeyBothKeepTheirValues) {
    HKEY key = create(u"k");
    // Each child writes 60 values named with its prefix plus two digits: a00 to a59 and b00 to
    // b59.
    constexpr int kValues = 60;
    std::vector<pid_t> children;
    for (char16_t prefix : {u'a', u'b'}) {
        // The two children write to the same key through the handle they inherited across fork. If
        // one writer replaced the file from a stale read, the other writer's values would go
        // missing.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kValues; ++i) {
                std::u16string name = {prefix, char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
                // The child exits with 1 if any set returned non-zero.
                failures += set(key, name.c_str(), REG_DWORD, {std::uint8_t(i), 0, 0, 0}) != 0;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (char16_t prefix : {u'a', u'b'}) {
        for (int i = 0; i < kValues; ++i) {
            std::u16string name = {prefix, char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
            DWORD type = 0;
            std::vector<std::uint8_t> data;
            ASSERT_EQ(query(key, name.c_str(), type, data), ERROR_SUCCESS);
            // All 120 values must be present, each holding its own index byte.
            EXPECT_EQ(data[0], i);
        }
    }
    EXPECT_EQ(reg_close_key(key), ERROR_SUCCESS);
}

TEST(RegistryReadLoop, GrowsTheBufferAndGivesUpOnAValueThatKeepsGrowing) {
    int calls = 0;
    std::vector<std::uint8_t> data(3000, 7);
    auto once_more = read_value_with([&](DWORD* type, std::uint8_t* buffer, DWORD* size) {
        ++calls;
        // The first call is given fewer than 3000 bytes, so it reports 3000 and ERROR_MORE_DATA.
        // The second call then fits, which gives calls == 2.
        if (*size < data.size()) {
            *size = static_cast<DWORD>(data.size());
            return ERROR_MORE_DATA;
        }
        std::copy(data.begin(), data.end(), buffer);
        *size = static_cast<DWORD>(data.size());
        *type = REG_BINARY;
        return ERROR_SUCCESS;
    });
    ASSERT_TRUE(once_more);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(once_more.value().data, data);

    calls = 0;
    // A value that grows by one byte on every call never fits, so the reader gives up with
    // ERROR_MORE_DATA after MAX_READ_ATTEMPTS calls instead of looping forever.
    auto growing = read_value_with([&](DWORD*, std::uint8_t*, DWORD* size) {
        ++calls;
        *size += 1;
        return ERROR_MORE_DATA;
    });
    ASSERT_FALSE(growing);
    EXPECT_EQ(growing.error().code, ERROR_MORE_DATA);
    EXPECT_EQ(calls, MAX_READ_ATTEMPTS);

    // Even when the call succeeds, a type the reader does not accept is rejected with
    // ERROR_BAD_FILE_TYPE.
    auto odd_type = read_value_with([](DWORD* type, std::uint8_t*, DWORD* size) {
        *type = 12;
        *size = 0;
        return ERROR_SUCCESS;
    });
    ASSERT_FALSE(odd_type);
    EXPECT_EQ(odd_type.error().code, ERROR_BAD_FILE_TYPE);
}

// message() is the system text followed by "(os error N)", where N is the numeric code.
TEST(WindowsErrorText, MessageWithItsCode) {
    EXPECT_EQ(WindowsError{ERROR_ACCESS_DENIED}.message(), "Access is denied. (os error 5)");
    EXPECT_EQ(WindowsError{ERROR_DISK_FULL}.message(),
              "There is not enough space on the disk. (os error 112)");
}

}  // namespace
}  // namespace vantorell
