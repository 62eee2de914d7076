/*
 * Checks that GLib log messages, once routed with route_glib_messages, become this project's log
 * records. Each GLib level maps to a Level, and the message gets its domain as a prefix, or "GLib"
 * when there is none. The records reach the installed logger's file and never GLib's own standard
 * error output. Tests find those records through LogCapture, narrowed by glib_records, and each
 * test ends by installing a default logger so later tests don't inherit its file or filter. The
 * death test shows that an error record is written before GLib ends the process.
 */
#include "log/glib.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/capture.h"
#include "log/logger.h"

namespace vantorell::log {
namespace {

// Reads the whole file as bytes, so line feeds and message text compare exactly.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps only records whose target equals GLIB_TARGET, so anything else logged while a capture is
// open doesn't change the counts.
std::vector<Record> glib_records(const LogCapture& capture) {
    std::vector<Record> found;
    for (const Record& record : capture.records()) {
        if (record.target == GLIB_TARGET) found.push_back(record);
    }
    return found;
}

TEST(GlibMessages, BecomeRecordsOfTheirLevelNamingTheirDomain) {
    install(Logger::create({.file = "/dev/null"}));  // the captures see every record
    route_glib_messages();  // once more changes nothing (twice, GLib would end the process)
    struct Case {
        GLogLevelFlags flags;
        const char* domain;
        Level level;
    };
    // One row per GLib level: critical becomes Error, and both message and info become Info. The
    // last row has no domain, so the expected prefix falls back to "GLib".
    const Case cases[] = {
        {G_LOG_LEVEL_CRITICAL, "GLib-GObject", Level::Error},
        {G_LOG_LEVEL_WARNING, "Pango", Level::Warn},
        {G_LOG_LEVEL_MESSAGE, "Gtk", Level::Info},
        {G_LOG_LEVEL_INFO, "GdkPixbuf", Level::Info},
        {G_LOG_LEVEL_DEBUG, "librsvg", Level::Debug},
        {G_LOG_LEVEL_WARNING, nullptr, Level::Warn},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        // The printf-style arguments expand to "failed 2 times", and the second line checks that a
        // line feed survives inside the record's message.
        g_log(c.domain, c.flags, "failed %d time%s\nsecond line", 2, "s");
        const std::vector<Record> records = glib_records(capture);
        // ASSERT stops the case on a wrong count, so records[0] is never read out of range; the
        // label names the failing domain.
        ASSERT_EQ(records.size(), 1u) << (c.domain ? c.domain : "no domain");
        EXPECT_EQ(records[0].level, c.level);
        EXPECT_EQ(records[0].message, std::string(c.domain ? c.domain : "GLib") +
                                          ": failed 2 times\nsecond line");
    }
    // Structured messages too, and the fields as the writer receives them.
    LogCapture capture;
    g_log_structured("Gdk", G_LOG_LEVEL_WARNING, "MESSAGE", "display %s", ":1");
    ASSERT_EQ(glib_records(capture).size(), 1u);
    EXPECT_EQ(glib_records(capture)[0].message, "Gdk: display :1");
    // Four bytes with no terminating NUL: the field length 3 must limit the message to "cut",
    // while the domain's length -1 marks a NUL-terminated string.
    const char text[] = {'c', 'u', 't', 'X'};
    const GLogField fields[] = {{"GLIB_DOMAIN", "Gio", -1}, {"MESSAGE", text, 3}};
    // Called directly, glib_record builds the record from the fields without going through GLib's
    // logging, so the error level doesn't end the process here.
    const GlibRecord record = glib_record(G_LOG_LEVEL_ERROR, fields, 2);
    EXPECT_EQ(record.level, Level::Error);
    EXPECT_EQ(record.message, "Gio: cut");
    install(Logger::create(Environment{}));
}

// With a log file, a warning of the font library is a line of the file under the filter that
// lets it through, and GLib writes nothing to standard error, whatever the filter.
TEST(GlibMessages, GoToTheLogFileAndNeverToStandardError) {
    // Standard error is pointed at a file in a fresh folder, so anything GLib writes there is
    // caught; the original descriptor is saved so it can be put back.
    char pattern[] = "/tmp/vantorell-glib-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const int saved_stderr = ::dup(STDERR_FILENO);
    const int redirected = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(redirected, 0);
    ::dup2(redirected, STDERR_FILENO);

    const std::filesystem::path shown = dir / "warn.log";
    install(Logger::create({.filter = "warn", .file = shown.string()}));
    g_warning("failed to create cairo scaled font");
    g_log("Pango", G_LOG_LEVEL_WARNING, "expect ugly output");
    const std::filesystem::path errors_only = dir / "error.log";
    // No filter is given, so this logger keeps errors only: the warning below is dropped, and the
    // critical message, mapped to Error, is written.
    install(Logger::create({.file = errors_only.string()}));
    g_log("Pango", G_LOG_LEVEL_WARNING, "filtered out");
    g_log("Pango", G_LOG_LEVEL_CRITICAL, "assertion 'size >= 0' failed");
    // A default logger replaces the file logger before standard error is put back and the files
    // are read.
    install(Logger::create(Environment{}));

    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
    ::close(redirected);
    const std::string warnings = read_file(shown);
    EXPECT_NE(warnings.find("WARN  vantorell_core::log::glib] GLib: failed to create cairo scaled "
                            "font\n"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("WARN  vantorell_core::log::glib] Pango: expect ugly output\n"),
              std::string::npos)
        << warnings;
    const std::string errors = read_file(errors_only);
    EXPECT_EQ(errors.find("filtered out"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ERROR vantorell_core::log::glib] Pango: assertion 'size >= 0' failed\n"),
              std::string::npos)
        << errors;
    // The file is empty even though one warning was filtered out, so GLib printed nothing itself
    // for any of the messages.
    EXPECT_EQ(read_file(dir / "stderr"), "");
    std::filesystem::remove_all(dir);
}

// GLib ends the process after an error; the record is written first.
TEST(GlibMessagesDeathTest, AnErrorIsLoggedBeforeGlibEndsTheProcess) {
    // The threadsafe style runs the child as a fresh run of the test binary, so
    // route_glib_messages is called inside the statement rather than relying on an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression matched against the child's standard error, hence the
    // escaped bracket; the 7 comes from the format argument.
    EXPECT_DEATH(
        {
            route_glib_messages();
            g_error("cannot go on: %d", 7);
        },
        "ERROR vantorell_core::log::glib\\] GLib: cannot go on: 7");
}

}  // namespace
}  // namespace vantorell::log
