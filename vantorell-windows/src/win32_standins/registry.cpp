/*
 * Implements the registry calls over a folder tree, one folder per key and one "values" file per
 * folder. A process-wide table maps each handed-out handle to its key's folder and the access it
 * was opened with, while HKEY_CURRENT_USER resolves to the store folder itself with full access.
 * Open and create turn a backslash path into validated "<name>.key" folders, and create makes the
 * missing ones. Queries parse the values file without a lock, relying on replacement by rename.
 * Sets and deletes go through modify_key_file: lock the folder, reload, change, write a temporary,
 * flush, call the test hook, rename. The hook in effect is the newest live
 * ScopedRegistryReplaceHook.
 */
#include "win32_standins/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32_standins/registry_file.h"
#include "win32_standins/utf16.h"

namespace vantorell::win32 {

// Declared at namespace scope, outside the anonymous namespace, because it is the function
// ScopedRegistryReplaceHook names as friend; replace_key_file calls it below.
LSTATUS call_replace_hook();

namespace {

constexpr const char* kValuesFile = "values";
constexpr std::string_view kKeySuffix = ".key";
// Temporaries are named "values.XXXXXX.tmp"; the prefix and suffix together keep
// remove_stale_temporaries from matching "values" itself.
constexpr std::string_view kTempPrefix = "values.";
constexpr std::string_view kTempSuffix = ".tmp";

// The access is that requested when the handle was made; each query, set or delete checks its own
// bit against it.
struct OpenKey {
    std::filesystem::path folder;
    REGSAM access = 0;
};

// The handles this process holds; a number is never given out twice.
struct HandleTable {
    std::mutex mutex;
    std::map<HKEY, OpenKey> keys;
    // Starts at 0x100 and steps by 4, far below PREDEFINED_KEYS_START, so handed-out handles never
    // collide with the roots.
    HKEY next = 0x100;
    // The newest live hook, or null; older ones are reached through previous_.
    ScopedRegistryReplaceHook* hook = nullptr;
};

HandleTable& handles() {
    // Never destroyed: a worker may still close a key while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

// A null pointer becomes an empty view; otherwise the view ends at the first NUL unit.
std::u16string_view view(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// A high surrogate must be followed by a low one and the pair is skipped as one; a lone low
// surrogate fails. Example: D83D DE00 passes, DE00 alone fails.
bool valid_utf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Returns a copy of the table entry so the mutex is released before any file work. The other
// predefined roots are refused, and the current user's folder is recomputed from the environment
// on each call.
std::optional<OpenKey> resolve(HKEY key, LSTATUS& status) {
    if (key == HKEY_CURRENT_USER) return OpenKey{registry_store_folder(), KEY_ALL_ACCESS};
    if (key >= PREDEFINED_KEYS_START) {
        status = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    auto found = table.keys.find(key);
    if (found == table.keys.end()) {
        status = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    return found->second;
}

// The folders of the names along the path below parent, in order; nothing for the key itself.
std::optional<std::vector<std::filesystem::path>> sub_key_folders(
    const std::filesystem::path& parent, std::u16string_view path) {
    std::vector<std::filesystem::path> folders;
    // An empty path yields no folders, which callers read as the parent key itself.
    if (path.empty()) return folders;
    std::filesystem::path folder = parent;
    while (true) {
        std::size_t end = path.find(u'\\');
        std::u16string_view name = path.substr(0, end);
        // A trailing or doubled backslash produces an empty name and refuses the whole path.
        // Example: parent P and "A\\B" give P/A.key, then P/A.key/B.key.
        if (name.empty() || name == u"." || name == u".." ||
            name.find(u'/') != std::u16string_view::npos || !valid_utf16(name))
            return std::nullopt;
        // The ".key" suffix keeps key folders apart from the "values" file and its temporaries in
        // the same folder.
        folder /= from_utf16(name) + std::string(kKeySuffix);
        folders.push_back(folder);
        if (end == std::u16string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return folders;
}

HKEY add_handle(OpenKey key) {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    HKEY handle = table.next;
    table.next += 4;
    table.keys.emplace(handle, std::move(key));
    return handle;
}

// stat follows symbolic links; error ends as 0 for a folder, ENOTDIR for anything else, or stat's
// errno.
bool is_folder(const std::filesystem::path& path, int& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = errno;
        return false;
    }
    error = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return error == 0;
}

// Owns one descriptor; release hands it out so a caller can check close's result without a second
// close here.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads to end of file, retrying on EINTR and appending short reads.
LSTATUS read_file(const std::filesystem::path& path, std::string& text) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return error_from_errno(errno);
    text.clear();
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return error_from_errno(errno);
        if (n == 0) return ERROR_SUCCESS;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Reads the key file in folder; a missing file is a key without values, a missing folder a
// deleted key.
LSTATUS load_key_file(const std::filesystem::path& folder, std::optional<RegistryFile>& file) {
    std::string text;
    LSTATUS status = read_file(folder / kValuesFile, text);
    // A missing "values" file with its folder present is a key without values, parsed from empty
    // text.
    if (status == ERROR_FILE_NOT_FOUND) {
        int error = 0;
        if (!is_folder(folder, error)) return ERROR_KEY_DELETED;
        text.clear();
    } else if (status != ERROR_SUCCESS) {
        return status;
    }
    file = RegistryFile::parse(text);
    // Text that does not parse gives ERROR_BADDB, and modify_key_file stops there, so such a file
    // is not replaced.
    return file ? ERROR_SUCCESS : ERROR_BADDB;
}

// Loops until every byte is written, as write may accept fewer bytes or be interrupted.
LSTATUS write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return error_from_errno(errno);
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return ERROR_SUCCESS;
}

// Temporary files of changes that a crash cut short; only removed under the key's lock.
void remove_stale_temporaries(const std::filesystem::path& folder) {
    // Every writer creates temporaries only under the folder's lock, which the caller holds, so
    // any found now belong to a writer that stopped part way.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix))
            stale.emplace_back(name);
    }
    ::closedir(dir);
    // Names are gathered first and unlinked after the directory is closed, so the folder is not
    // changed during the readdir loop.
    for (const std::string& name : stale) ::unlink((folder / name).c_str());
}

LSTATUS replace_key_file(int folder_fd, const std::filesystem::path& folder,
                         const RegistryFile& file) {
    std::string temp =
        (folder / (std::string(kTempPrefix) + "XXXXXX" + std::string(kTempSuffix))).string();
    // mkostemps fills in the six X's while keeping the last kTempSuffix.size() (4) characters,
    // ".tmp".
    Fd fd(::mkostemps(temp.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC));
    if (fd.get() < 0) return error_from_errno(errno);
    LSTATUS status = write_all(fd.get(), file.text());
    // The new contents reach the disk before the rename makes "values" point at them.
    if (status == ERROR_SUCCESS && ::fsync(fd.get()) != 0) status = error_from_errno(errno);
    // Closing through release lets a failed close count as a failure while Fd skips its own close.
    if (status == ERROR_SUCCESS && ::close(fd.release()) != 0) status = error_from_errno(errno);
    // The hook runs after the flush and before the rename; a failure from it is handled like a
    // failed write.
    if (status == ERROR_SUCCESS) status = call_replace_hook();
    if (status == ERROR_SUCCESS && ::rename(temp.c_str(), (folder / kValuesFile).c_str()) != 0)
        status = error_from_errno(errno);
    // On any failure the temporary is removed and the existing "values" file is left untouched.
    if (status != ERROR_SUCCESS) {
        ::unlink(temp.c_str());
        return status;
    }
    ::fsync(folder_fd);  // the rename itself reaches the disk
    return ERROR_SUCCESS;
}

// Runs change on the key file under the key's lock and writes the result back when change
// answers ERROR_SUCCESS.
template <class Change>
LSTATUS modify_key_file(const std::filesystem::path& folder, Change change) {
    // The folder descriptor serves both as the lock target and for the final folder fsync; ENOENT
    // means the key's folder was removed after the handle was opened.
    Fd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.get() < 0) return errno == ENOENT ? ERROR_KEY_DELETED : error_from_errno(errno);
    // flock waits for other holders of the lock and is retried when a signal interrupts it.
    while (::flock(folder_fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return error_from_errno(errno);
    }
    std::optional<RegistryFile> file;
    // Reloading under the lock keeps values that other processes wrote since this handle's last
    // read.
    LSTATUS status = load_key_file(folder, file);
    if (status != ERROR_SUCCESS) return status;
    status = change(*file);
    // A change that fails, such as deleting a missing value, returns before anything is written.
    if (status != ERROR_SUCCESS) return status;
    remove_stale_temporaries(folder);
    return replace_key_file(folder_fd.get(), folder, *file);
}  // the lock ends with the descriptor

}  // namespace

// The function is copied under the mutex and called after it is released, so a hook may itself
// make registry calls without locking the non-recursive mutex twice.
LSTATUS call_replace_hook() {
    ScopedRegistryReplaceHook::Function function;
    {
        HandleTable& table = handles();
        std::lock_guard lock(table.mutex);
        if (table.hook) function = table.hook->function_;
    }
    return function ? function() : ERROR_SUCCESS;
}

std::filesystem::path registry_store_folder() {
    std::filesystem::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME or HOME is used; next comes the password entry's home, then
    // "/". Example: no XDG_CONFIG_HOME and HOME=/home/u give /home/u/.config/vantorell/registry.
    if (xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string home_folder = home && home[0] == '/' ? home : "";
        if (home_folder.empty()) {
            if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
                home_folder = entry->pw_dir;
        }
        config = std::filesystem::path(home_folder.empty() ? "/" : home_folder) / ".config";
    }
    return config / "vantorell" / "registry";
}

LSTATUS reg_open_key_ex(HKEY key, const char16_t* sub_key, DWORD, REGSAM access,
                        HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    LSTATUS status = ERROR_SUCCESS;
    std::optional<OpenKey> parent = resolve(key, status);
    if (!parent) return status;
    auto folders = sub_key_folders(parent->folder, view(sub_key));
    if (!folders) return ERROR_BAD_PATHNAME;
    // An empty path reopens the parent's own folder under a new handle with the access now
    // requested.
    std::filesystem::path folder = folders->empty() ? parent->folder : folders->back();
    int error = 0;
    // Opening never creates; ENOTDIR arises when a name on the path is a file rather than a
    // folder.
    if (!is_folder(folder, error)) {
        return error == ENOENT || error == ENOTDIR ? ERROR_FILE_NOT_FOUND
                                                   : error_from_errno(error);
    }
    *result = add_handle(OpenKey{folder, access});
    return ERROR_SUCCESS;
}

LSTATUS reg_create_key_ex(HKEY key, const char16_t* sub_key, DWORD reserved, const char16_t*,
                          DWORD, REGSAM access, const void*, HKEY* result,
                          DWORD* disposition) {
    if (!result || reserved != 0) return ERROR_INVALID_PARAMETER;
    LSTATUS status = ERROR_SUCCESS;
    std::optional<OpenKey> parent = resolve(key, status);
    if (!parent) return status;
    auto folders = sub_key_folders(parent->folder, view(sub_key));
    if (!folders) return ERROR_BAD_PATHNAME;
    // Only the store folder under the current user's root is created with all its parents; below
    // an open handle, the parent folder must still exist.
    if (key == HKEY_CURRENT_USER) {
        std::error_code error;
        std::filesystem::create_directories(parent->folder, error);
        if (error) return error_from_errno(error.value());
    }
    bool created = false;
    // Levels are made in order with mode 0700; existing ones are skipped. created is true if any
    // level is new, so for "A\\B" with only A existing the result is REG_CREATED_NEW_KEY.
    for (const std::filesystem::path& folder : *folders) {
        if (::mkdir(folder.c_str(), 0700) == 0) {
            created = true;
        } else if (errno != EEXIST) {
            // ENOENT here means a parent folder vanished while the path was being made.
            return errno == ENOENT ? ERROR_KEY_DELETED : error_from_errno(errno);
        }
    }
    std::filesystem::path folder = folders->empty() ? parent->folder : folders->back();
    int error = 0;
    // mkdir reports EEXIST for a file as well, so a file at the last name is caught here.
    if (!is_folder(folder, error)) return error_from_errno(error);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = add_handle(OpenKey{folder, access});
    return ERROR_SUCCESS;
}

LSTATUS reg_query_value_ex(HKEY key, const char16_t* value_name, DWORD* reserved, DWORD* type,
                           std::uint8_t* data, DWORD* size) {
    // reserved must be null, and a data buffer needs a size to check it against.
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    LSTATUS status = ERROR_SUCCESS;
    std::optional<OpenKey> open = resolve(key, status);
    if (!open) return status;
    // KEY_READ includes KEY_QUERY_VALUE; a handle opened with KEY_WRITE alone cannot query.
    if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    std::optional<RegistryFile> file;
    status = load_key_file(open->folder, file);
    if (status != ERROR_SUCCESS) return status;
    const StoredValue* value = file->find(view(value_name));
    if (!value) return ERROR_FILE_NOT_FOUND;
    // The size must fit the DWORD it is reported in.
    if (value->data.size() > 0xFFFFFFFFu) return ERROR_BADDB;
    DWORD needed = static_cast<DWORD>(value->data.size());
    if (type) *type = value->type;
    if (!size) return ERROR_SUCCESS;
    // Example: a 6-byte value with *size 4 gives *size 6 and ERROR_MORE_DATA, copying nothing;
    // with data null, *size is set to 6 and the call succeeds.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed > 0) std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS reg_set_value_ex(HKEY key, const char16_t* value_name, DWORD reserved, DWORD type,
                         const std::uint8_t* data, DWORD size) {
    // A null data pointer is allowed only with size 0, which stores an empty value.
    if (reserved != 0 || (!data && size != 0)) return ERROR_INVALID_PARAMETER;
    LSTATUS status = ERROR_SUCCESS;
    std::optional<OpenKey> open = resolve(key, status);
    if (!open) return status;
    // KEY_READ lacks KEY_SET_VALUE, so read-only handles cannot set or delete.
    if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // The bytes are copied before the key's lock is taken.
    StoredValue value{.name = std::u16string(view(value_name)), .type = type,
                      .data = std::vector<std::uint8_t>(data, data + size)};
    return modify_key_file(open->folder, [&](RegistryFile& file) {
        file.set(std::move(value));
        return ERROR_SUCCESS;
    });
}

LSTATUS reg_delete_value(HKEY key, const char16_t* value_name) {
    LSTATUS status = ERROR_SUCCESS;
    std::optional<OpenKey> open = resolve(key, status);
    if (!open) return status;
    if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return modify_key_file(open->folder, [&](RegistryFile& file) {
        // Deleting a missing value gives ERROR_FILE_NOT_FOUND and leaves the file unwritten.
        return file.erase(view(value_name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS reg_close_key(HKEY key) {
    // Any handle at or above PREDEFINED_KEYS_START succeeds without a table lookup.
    if (key >= PREDEFINED_KEYS_START) return ERROR_SUCCESS;
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    // erase removes at most one entry, so a second close of the same handle finds nothing.
    return table.keys.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Pushes this hook on top of the one in effect; hooks must end in the reverse order of their
// creation.
ScopedRegistryReplaceHook::ScopedRegistryReplaceHook(Function function)
    : function_(std::move(function)) {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    previous_ = table.hook;
    table.hook = this;
}

// Restores the hook that was in effect when this one was made.
ScopedRegistryReplaceHook::~ScopedRegistryReplaceHook() {
    HandleTable& table = handles();
    std::lock_guard lock(table.mutex);
    table.hook = previous_;
}

}  // namespace vantorell::win32
