// The sanitizer runtimes ask for these before main. A report goes to a file of its own under
// VANTORELL_SANITIZER_REPORTS, where scripts/sanitize collects it whatever became of the
// process's standard error (UndefinedBehaviorSanitizer's beside AddressSanitizer's stay on
// standard error: GCC's runtime writes them nowhere else); the process then ends with status
// 66, so that a test that checks the status fails, also where the report is a child's.

#include "assets/lsan_supp.h"
#include "assets/tsan_supp.h"

#define VANTORELL_REPORTS \
    "exitcode=66:log_exe_name=1:print_suppressions=0:log_path=" VANTORELL_SANITIZER_REPORTS "/report"

// Called while the runtime starts, so not instrumented itself.
#define VANTORELL_RUNTIME_HOOK                                                              \
    extern "C" __attribute__((visibility("default"), used,                                   \
                              no_sanitize("address", "thread", "undefined"))) const char*

// The end-to-end tests preload libfaketime ahead of the runtime; it replaces no allocator.
VANTORELL_RUNTIME_HOOK __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0:"
           VANTORELL_REPORTS;
}

VANTORELL_RUNTIME_HOOK __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:" VANTORELL_REPORTS;
}

VANTORELL_RUNTIME_HOOK __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:" VANTORELL_REPORTS;
}

// The embedded files end in a NUL byte of their own.
VANTORELL_RUNTIME_HOOK __lsan_default_suppressions() {
    return reinterpret_cast<const char*>(vantorell::assets::lsan_supp.data());
}

VANTORELL_RUNTIME_HOOK __tsan_default_suppressions() {
    return reinterpret_cast<const char*>(vantorell::assets::tsan_supp.data());
}
