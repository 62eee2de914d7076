/*
 * Installs, once per process, a GLib structured log writer that maps GLib's level flags to the
 * logger's levels. It turns the GLIB_DOMAIN and MESSAGE fields into one record under GLIB_TARGET,
 * going through the same enabled and write calls as other records.
 */
#include "log/glib.h"

#include <fmt/format.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace vantorell::log {
namespace {

std::string_view field_text(const GLogField& field) {
    // A negative field length means a NUL-terminated string; otherwise exactly length bytes are
    // taken.
    if (field.value == nullptr) return {};
    const auto* text = static_cast<const char*>(field.value);
    return field.length < 0 ? std::string_view(text)
                            : std::string_view(text, static_cast<std::size_t>(field.length));
}

Level level_of(GLogLevelFlags flags) {
    // Flags may hold several bits and the most severe wins, so ERROR|WARNING gives Error. Only
    // debug, or no level bit at all, falls through to Debug.
    if ((flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) return Level::Error;
    if ((flags & G_LOG_LEVEL_WARNING) != 0) return Level::Warn;
    if ((flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) != 0) return Level::Info;
    return Level::Debug;
}

GLogWriterOutput write_record(GLogLevelFlags flags, const GLogField* fields, gsize field_count,
                              gpointer) {
    // No exception may go back through GLib's frames.
    try {
        const Level level = level_of(flags);
        if (enabled(level, GLIB_TARGET)) {
            const GlibRecord record = glib_record(flags, fields, field_count);
            write(record.level, GLIB_TARGET, record.message);
        }
    } catch (...) {
        report_lost_record();
    }
    // Handled even when filtered out: GLib would otherwise write it to standard error.
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

GlibRecord glib_record(GLogLevelFlags level, const GLogField* fields, gsize field_count) {
    std::string_view domain;
    std::string_view message;
    for (gsize i = 0; i < field_count; ++i) {
        // When a key repeats, its last occurrence wins.
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = field_text(fields[i]);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = field_text(fields[i]);
    }
    // A message without a domain is shown as "GLib: text".
    if (domain.empty()) domain = "GLib";
    return {level_of(level), fmt::format("{}: {}", domain, message)};
}

void route_glib_messages() {
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(write_record, nullptr, nullptr); });
}

}  // namespace vantorell::log
