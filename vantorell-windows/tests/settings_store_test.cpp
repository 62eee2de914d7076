#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "builtin_clock.h"
#include "settings_store.h"
#include "temp_config_folder.h"
#include "win32_standins/registry.h"

namespace vantorell {
namespace {

using namespace win32;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

// Writes each UTF-16 unit low byte first and adds no terminator, so callers put \0 into the text
// themselves. For example, u"#1" becomes 23 00 31 00.
Bytes utf16(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

class SettingsStore : public TempConfigFolder {
protected:
    RegistryKey key() {
        auto created = RegistryKey::create(RegistryKey::current_user(),
                                           "Software\\Vantorell\\Brimcove", 0, KEY_ALL_ACCESS);
        EXPECT_TRUE(created);
        return std::move(created.value().first);
    }
    void store(const RegistryKey& k, const std::string& name, DWORD type, const Bytes& data) {
        // Widening each char into one unit is only correct for ASCII names, and the tests use
        // nothing else.
        std::u16string wide(name.begin(), name.end());
        ASSERT_EQ(reg_set_value_ex(k.handle(), wide.c_str(), 0, type, data.data(),
                                   static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    // Returns nullopt whenever the read fails, so an absent value and an unreadable one look the
    // same.
    std::optional<RegistryValue> stored(const RegistryKey& k, const std::string& name) {
        auto value = k.read_value(name);
        if (!value) return std::nullopt;
        return value.value();
    }
    // Unknown keys fall back to the first schema entry instead of failing.
    static const SettingDef& def(std::string_view key) {
        for (const SettingDef& d : BUILTIN_CLOCK_SCHEMA)
            if (d.key == key) return d;
        return BUILTIN_CLOCK_SCHEMA[0];
    }
};

TEST_F(SettingsStore, NoKeyGivesTheEmptyMap) {
    EXPECT_TRUE(load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA).empty());
}

TEST_F(SettingsStore, StoredValuesReadAsTheKindAllows) {
    // 7 characters, 1100 spaces and a NUL make 1108 units, or 2216 bytes, which is over 2048. The
    // trailing spaces still let the colour parse.
    const std::u16string long_text = u"#00ff00" + std::u16string(1100, u' ');
    struct Case {
        const char* label;
        const char* name;
        DWORD type;
        Bytes data;
        std::optional<SettingValue> expected;
    };
    // The size number is range-checked: 75 passes, while 120 and the all-ones dword fail. Wrong
    // types and wrong lengths are rejected, and a big-endian dword reads as 60. Any non-zero dword
    // is true. Colours parse case-insensitively from REG_SZ, REG_MULTI_SZ and REG_EXPAND_SZ, the
    // last without expansion.
    const std::vector<Case> cases = {
        {"dword in range", "size", REG_DWORD, {75, 0, 0, 0}, SettingValue::number(75)},
        {"dword above the maximum", "size", REG_DWORD, {120, 0, 0, 0}, std::nullopt},
        {"negative dword", "size", REG_DWORD, {0xff, 0xff, 0xff, 0xff}, std::nullopt},
        {"text for a number", "size", REG_SZ, utf16(u"80\0"sv), std::nullopt},
        {"2-byte binary", "size", REG_BINARY, {80, 0}, std::nullopt},
        {"2-byte dword", "size", REG_DWORD, {80, 0}, std::nullopt},
        {"big-endian dword", "size", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 60},
         SettingValue::number(60)},
        {"dword 7 as a boolean", "seconds", REG_DWORD, {7, 0, 0, 0}, SettingValue::boolean(true)},
        {"dword 0 as a boolean", "glass", REG_DWORD, {0, 0, 0, 0}, SettingValue::boolean(false)},
        {"upper-case colour", "backgroundcolor", REG_SZ, utf16(u"#FF0000\0"sv),
         SettingValue::color(Rgb{255, 0, 0})},
        {"multi-string colour", "backgroundcolor", REG_MULTI_SZ, utf16(u"#00ff00\0\0"sv),
         SettingValue::color(Rgb{0, 255, 0})},
        {"expandable colour taken literally", "color1", REG_EXPAND_SZ, utf16(u"#0000ff\0"sv),
         SettingValue::color(Rgb{0, 0, 255})},
        {"colour name", "color1", REG_SZ, utf16(u"red\0"sv), std::nullopt},
        {"colour as a dword", "color1", REG_DWORD, {0, 0, 0, 0}, std::nullopt},
        {"text over 2048 bytes", "color2", REG_SZ, utf16(long_text + u'\0'),
         SettingValue::color(Rgb{0, 255, 0})},
        {"odd byte count", "color2", REG_SZ, [] {
             // The extra byte leaves an odd count. The stray last byte is dropped and the colour
             // still reads.
             Bytes b = utf16(u"#123456\0"sv);
             b.push_back(0x41);
             return b;
         }(),
         SettingValue::color(Rgb{0x12, 0x34, 0x56})},
        {"unpaired surrogate", "color2", REG_SZ,
         utf16(std::u16string(u"#123456") + char16_t(0xD800)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Values from earlier cases stay in the key, so only c.name is checked.
        RegistryKey k = key();
        store(k, c.name, c.type, c.data);
        // When read_setting gives nothing, load_settings must also leave that name out of its map.
        auto read = read_setting(k, def(c.name));
        if (c.expected) {
            ASSERT_TRUE(read);
            EXPECT_EQ(read->first, c.name);
            EXPECT_EQ(read->second, *c.expected);
        } else {
            EXPECT_FALSE(read);
        }
        SettingsMap loaded = load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA);
        EXPECT_EQ(loaded.get(c.name), c.expected);
    }
}

TEST_F(SettingsStore, TextFormsOfValues) {
    // The parts are joined with newlines, and the terminating empty strings are dropped.
    auto multi = RegistryValue{.data = utf16(u"a\0b\0\0\0"sv), .type = REG_MULTI_SZ}.to_text();
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi.value(), "a\nb");
    // to_text replaces the unpaired surrogate with U+FFFD (EF BF BD) instead of refusing it as
    // read_setting does.
    auto lone = RegistryValue{.data = utf16(std::u16string(u"x") + char16_t(0xDC00)),
                              .type = REG_SZ}.to_text();
    EXPECT_EQ(lone.value(), "x\xEF\xBF\xBD");
    auto binary = RegistryValue{.data = {}, .type = REG_BINARY}.to_text();
    ASSERT_FALSE(binary);
    EXPECT_EQ(binary.error().code, ERROR_BAD_FILE_TYPE);
    // Seven characters plus a terminator, at two bytes each, give 16 bytes.
    EXPECT_EQ(RegistryValue::from_text("#ff0000").data.size(), 16u);
    // from_dword stores the bytes low byte first.
    EXPECT_EQ(RegistryValue::from_dword(0x01020304).data, (Bytes{4, 3, 2, 1}));
}

TEST_F(SettingsStore, ReadValuesAreSavedInTheirOwnForm) {
    RegistryKey k = key();
    store(k, "seconds", REG_DWORD, {7, 0, 0, 0});
    store(k, "backgroundcolor", REG_SZ, utf16(u"#FF0000\0"sv));
    SettingsMap loaded = load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA);
    ASSERT_TRUE(save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, loaded));
    // Saving normalises what was loaded: the dword 7, read as true, is written back as 1, and the
    // colour is written in lower case.
    EXPECT_EQ(stored(k, "seconds"), RegistryValue::from_dword(1));
    EXPECT_EQ(stored(k, "backgroundcolor"), RegistryValue::from_text("#ff0000"));
}

TEST_F(SettingsStore, SaveWritesTheSchemaDeletesWhatIsAbsentAndKeepsOtherNames) {
    RegistryKey k = key();
    store(k, "color1", REG_SZ, utf16(u"#123456\0"sv));
    const Bytes foreign = {0xde, 0xad, 0xbe, 0xef, 0x00};
    store(k, "mine", REG_BINARY, foreign);

    SettingsMap map;
    map.insert("seconds", SettingValue::boolean(false));
    map.insert("size", SettingValue::number(-5));  // the map's builder checks ranges
    map.insert("backgroundcolor", SettingValue::color(Rgb{0x20, 0x20, 0x20}));
    // Neither "mine" nor "unknown" is in the schema, so save ignores both. "mine" keeps its
    // foreign bytes, and "unknown" is never written.
    map.insert("mine", SettingValue::number(1));
    map.insert("unknown", SettingValue::boolean(true));
    ASSERT_TRUE(save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, map));

    EXPECT_EQ(stored(k, "seconds"), RegistryValue::from_dword(0));
    // insert does no range check, so -5 is stored as its two's-complement dword.
    EXPECT_EQ(stored(k, "size"), RegistryValue::from_dword(0xFFFFFFFBu));
    EXPECT_EQ(stored(k, "backgroundcolor"), RegistryValue::from_text("#202020"));
    // Schema names missing from the map are deleted, including the color1 that was stored
    // beforehand.
    for (const char* absent : {"color1", "color2", "glass", "ring", "unknown"})
        EXPECT_FALSE(stored(k, absent)) << absent;
    EXPECT_EQ(stored(k, "mine"), (RegistryValue{.data = foreign, .type = REG_BINARY}));

    SettingsMap time;
    time.insert("seconds", SettingValue::time_format(TimeFormat::Hours12));
    ASSERT_TRUE(save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, time));
    // A time-format value is saved as text even under a name whose schema entry is a boolean.
    EXPECT_EQ(stored(k, "seconds"), RegistryValue::from_text("12"));
}

TEST_F(SettingsStore, SaveStopsAtTheFirstErrorWithEarlierValuesKept) {
    SettingsMap old_map;
    // Storing the defaults first gives every name a known earlier value.
    for (const SettingDef& d : BUILTIN_CLOCK_SCHEMA) old_map.insert(d.key, d.default_value());
    ASSERT_TRUE(save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, old_map));

    SettingsMap new_map;
    new_map.insert("backgroundcolor", SettingValue::color(Rgb{1, 2, 3}));
    new_map.insert("seconds", SettingValue::boolean(false));
    new_map.insert("glass", SettingValue::boolean(false));
    new_map.insert("ring", SettingValue::boolean(false));
    new_map.insert("size", SettingValue::number(50));
    int replaces = 0;
    {
        ScopedRegistryReplaceHook third_fails(
            [&] { return ++replaces == 3 ? ERROR_DISK_FULL : ERROR_SUCCESS; });
        auto saved = save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, new_map);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().code, ERROR_DISK_FULL);
        EXPECT_EQ(saved.error().message(),
                  "There is not enough space on the disk. (os error 112)");
    }
    // Save stopped right after the failed replace. So glass, ring and size keep their defaults,
    // and color1, which the new map would have deleted, is still stored.
    EXPECT_EQ(replaces, 3);
    SettingsMap loaded = load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA);
    EXPECT_EQ(loaded.get_color("backgroundcolor"), (Rgb{1, 2, 3}));
    EXPECT_EQ(loaded.get_bool("seconds"), false);
    EXPECT_EQ(loaded.get_bool("glass"), true);  // the failed one
    EXPECT_EQ(loaded.get_bool("ring"), true);
    EXPECT_EQ(loaded.get_color("color1"), (Rgb{255, 0, 0}));
    EXPECT_EQ(loaded.get_number("size"), 90);
}

TEST_F(SettingsStore, AFileWeCannotReadIsLeftUntouched) {
    RegistryKey k = key();
    const std::string foreign = "not a key file\n\x01\x02";
    write_text(key_file(), foreign);
    // A file without the expected header loads as an empty map. Saving then fails with ERROR_BADDB
    // and leaves the file's bytes untouched.
    EXPECT_TRUE(load_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA).empty());
    SettingsMap map;
    map.insert("size", SettingValue::number(70));
    auto saved = save_settings(CLOCK_NAME, BUILTIN_CLOCK_SCHEMA, map);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ERROR_BADDB);
    EXPECT_EQ(read_text(key_file()), foreign);
}

}  // namespace
}  // namespace vantorell
