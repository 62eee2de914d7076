#pragma once

// What GLib and the libraries built on it (GObject, GIO, Pango, librsvg, GdkPixbuf, GTK) report
// through GLib's logging, as records of the process's logger with the target
// "vantorell_core::log::glib" and a message "{domain}: {text}". GLib itself then writes none
// of it anywhere.

#include <glib.h>

#include <optional>
#include <string>

#include "log/log.h"

namespace vantorell::log {

inline constexpr std::string_view GLIB_TARGET = "vantorell_core::log::glib";

struct GlibRecord {
    Level level;
    std::string message;
};

// The record for one GLib message: errors and criticals (failed assertions) are errors,
// warnings warnings, messages and infos information, debug output debug.
GlibRecord glib_record(GLogLevelFlags level, const GLogField* fields, gsize field_count);

// Takes over GLib's log writer for the rest of the process; later calls change nothing.
void route_glib_messages();

}  // namespace vantorell::log
