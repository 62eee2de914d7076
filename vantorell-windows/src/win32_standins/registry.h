#pragma once

// A stand-in for the Windows registry calls under HKEY_CURRENT_USER. Each key is a folder
// below the store's folder, <configuration folder>/vantorell/registry, where the
// configuration folder is $XDG_CONFIG_HOME when that is an absolute path, else ~/.config.
// A key named N is the folder "N.key" inside its parent's folder, and its values are the
// file "values" in its own folder (see registry_file.h), so no name can stand for another.
// Every change replaces that file atomically (a temporary file in the same folder, flushed
// to disk, then renamed over it) while holding an advisory lock on the key's folder, so that
// neither a crash nor two processes changing one key at once lose or mix values. A file that
// is not a key file of ours is never overwritten. Key and value names match exactly, unit for
// unit (unlike Windows, which ignores case).

#include <cstdint>
#include <filesystem>
#include <functional>

#include "win32_standins/windows_error.h"

namespace vantorell::win32 {

using HKEY = std::uint64_t;
using REGSAM = std::uint32_t;

// The predefined roots, as the 64-bit handle values Windows gives them; only the current
// user's root is kept here.
inline constexpr HKEY HKEY_CLASSES_ROOT = 0xFFFFFFFF80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0xFFFFFFFF80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0xFFFFFFFF80000002u;
inline constexpr HKEY PREDEFINED_KEYS_START = 0xFFFFFFFF80000000u;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Sub-key paths are names joined by "\"; an empty or null path is the key itself. A name
// that is empty, "." or "..", holds "/" or is not valid UTF-16 is refused with
// ERROR_BAD_PATHNAME: no path leaves the store's folder. Value names and paths end at their
// NUL unit; a null value name is the key's unnamed value.
LSTATUS reg_open_key_ex(HKEY key, const char16_t* sub_key, DWORD options, REGSAM access,
                        HKEY* result);
LSTATUS reg_create_key_ex(HKEY key, const char16_t* sub_key, DWORD reserved,
                          const char16_t* class_name, DWORD options, REGSAM access,
                          const void* security_attributes, HKEY* result, DWORD* disposition);
// data null: only the size and type are given. A buffer smaller than the data gives
// ERROR_MORE_DATA with the needed size in *size.
LSTATUS reg_query_value_ex(HKEY key, const char16_t* value_name, DWORD* reserved, DWORD* type,
                           std::uint8_t* data, DWORD* size);
LSTATUS reg_set_value_ex(HKEY key, const char16_t* value_name, DWORD reserved, DWORD type,
                         const std::uint8_t* data, DWORD size);
LSTATUS reg_delete_value(HKEY key, const char16_t* value_name);
// A handle closes once; closing it again gives ERROR_INVALID_HANDLE. The predefined roots
// are never closed.
LSTATUS reg_close_key(HKEY key);

// The store's folder for the current environment.
std::filesystem::path registry_store_folder();

// For tests: while a hook lives, every replacement of a key's file calls it after the new
// file is written and flushed and before it is renamed; an answer other than ERROR_SUCCESS
// abandons the change with that error, as a failed write would.
class ScopedRegistryReplaceHook {
public:
    using Function = std::function<LSTATUS()>;
    explicit ScopedRegistryReplaceHook(Function function);
    ~ScopedRegistryReplaceHook();
    ScopedRegistryReplaceHook(const ScopedRegistryReplaceHook&) = delete;
    ScopedRegistryReplaceHook& operator=(const ScopedRegistryReplaceHook&) = delete;

private:
    friend LSTATUS call_replace_hook();
    Function function_;
    ScopedRegistryReplaceHook* previous_;
};

}  // namespace vantorell::win32
