// Renderer creation up to the GPU: the format table, reading the clock file, the metadata's
// log lines and the clear colour.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "clock_source.h"
#include "log/capture.h"
#include "metadata/metadata_parser.h"
#include "renderer/svg/face_metadata.h"
#include "renderer/svg/face_text.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/renderer_services.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/svg_clock_renderer.h"

namespace vantorell::renderer {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A folder of its own per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX in this buffer and creates the directory, so the
        // pattern must be a writable string that it edits in place.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantorell-creation-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // Removes the folder together with every file a test wrote into it.
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = (path_ / name).string();
        // Binary mode writes the bytes unchanged, so non-UTF-8 content like the Latin-1 case
        // reaches the disk as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Only names a path inside the folder and creates nothing, for cases such as a missing file or
    // a pipe.
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

CreateResult<PendingSvgRenderer> create_from_path(const std::string& path) {
    auto source = ClockSource::from_path(path);
    EXPECT_TRUE(source.ok()) << path;
    // Creates with no services and empty settings, so only loading and format choice are
    // exercised.
    return SvgClockRenderer::create(*source, nullptr, SettingsMap{});
}

// The metadata block is empty, so the face has no clock elements and is taken as a static SVG.
const std::string kStaticFace =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
    R"(<metadata><vantorell/></metadata><rect width="100" height="100" fill="#123456"/></svg>)";

TEST(RendererCreationTest, OtherFormatsAreFatalWithTheirTexts) {
    // The format follows from the extension alone, and .json counts as Lottie. The files never
    // exist, so the error cannot come from reading them.
    const std::pair<const char*, const char*> cases[] = {
        {"clock.swf", "SWF support requires the `swf` feature"},
        {"clock.lottie", "Lottie format not yet implemented"},
        {"clock.json", "Lottie format not yet implemented"},
    };
    for (const auto& [path, message] : cases) {
        auto created = create_from_path(path);  // the files do not exist: never read
        ASSERT_FALSE(created.ok()) << path;
        EXPECT_EQ(created.error().kind, CreateError::Kind::Fatal) << path;
        EXPECT_EQ(created.error().text(), message) << path;
    }
}

TEST(RendererCreationTest, UnreadableFilesAreFatalAndPrompt) {
    TempFolder folder;
    const std::string fifo = folder.path("pipe.svg");
    // Opening a FIFO for reading blocks until a writer appears. The 5-second bound below shows the
    // pipe is refused by its type, not hung on.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path("folder.svg"));
    // "/dev/zero.svg" does not exist, so it fails as missing. In the Latin-1 file, "<svg>" fills
    // indexes 0-4, and \xe9 at index 5 is followed by 't', not a continuation byte, so the error
    // covers 1 byte at index 5.
    const std::pair<std::string, std::string> cases[] = {
        {folder.path("missing.svg"), "No such file or directory"},
        {folder.path("folder.svg"), "is a folder, not a regular file"},
        {fifo, "is a named pipe, not a regular file"},
        {"/dev/zero.svg", "No such file or directory"},
        {folder.file("latin1.svg", "<svg>\xe9t\xe9</svg>"),
         "stream did not contain valid UTF-8: invalid utf-8 sequence of 1 bytes from index 5"},
    };
    for (const auto& [path, reason] : cases) {
        // A fresh capture per case ensures the "Loading SVG file" line checked belongs to this
        // path.
        log::LogCapture capture;
        const auto start = std::chrono::steady_clock::now();
        auto created = create_from_path(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
        ASSERT_FALSE(created.ok()) << path;
        EXPECT_EQ(created.error().kind, CreateError::Kind::Fatal) << path;
        EXPECT_THAT(created.error().text(), StartsWith("Failed to load SVG: ")) << path;
        EXPECT_THAT(created.error().text(), HasSubstr(reason)) << path;
        EXPECT_THAT(capture.messages(log::Level::Info), Contains("Loading SVG file: " + path));
    }
}

// A sparse file of 2 TiB: more than the kernel grants one allocation of a machine with less
// memory.
TEST(RendererCreationTest, AFileLargerThanMemoryIsRefusedAsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's operator new ends the process where memory runs out";
#endif
    // Mode 1 makes the kernel grant every allocation, so the 2 TiB read would not fail and the
    // test is skipped. If the file cannot be read, mode stays 0 and the test runs.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    if (overcommit >> mode && mode == 1)
        GTEST_SKIP() << "the kernel grants any allocation (vm.overcommit_memory = 1)";
    TempFolder folder;
    const std::string path = folder.file("huge.svg", "<svg");
    // 2 << 40 bytes = 2 TiB. The file is extended past the four bytes written, without writing the
    // rest.
    std::filesystem::resize_file(path, std::uintmax_t{2} << 40);
    auto created = create_from_path(path);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().kind, CreateError::Kind::Fatal);
    // Error 12 is ENOMEM on Linux, and it is reported as a fatal load failure rather than ending
    // the process.
    EXPECT_EQ(created.error().text(), "Failed to load SVG: Cannot allocate memory (os error 12)");
}

TEST(RendererCreationTest, ADeviceIsRefusedWithoutReading) {
    struct stat status {};
    // Checking that /dev/zero exists first ensures the refusal below comes from the type check and
    // not from a missing file.
    ASSERT_EQ(::stat("/dev/zero", &status), 0);
    // A character device is refused by its type. Reading /dev/zero would never reach an end.
    auto text = read_regular_file("/dev/zero");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "'/dev/zero' is a device, not a regular file");
}

TEST(RendererCreationTest, Utf8Errors) {
    // A null reason marks valid text. For invalid text, the reported length counts the lead byte
    // plus the valid continuations that follow it: "\xe2\x82x" has two before 'x' breaks it, so it
    // reports 2 bytes from index 0.
    const std::pair<std::string, const char*> cases[] = {
        {"plain", nullptr},
        {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x95\x90", nullptr},
        {"a\xc3", "incomplete utf-8 byte sequence from index 1"},
        {"ab\xe2\x82", "incomplete utf-8 byte sequence from index 2"},
        {"\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
        {"x\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 1"},     // surrogate
        {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
        {"\xe2\x82x", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\x7f\xdf\xbf\xef\xbf\xbf\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf", nullptr},
        {"a\xff", "invalid utf-8 sequence of 1 bytes from index 1"},  // no lead: not cut short
        {"\xe0\x9f\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
        {"\xf0\x8f\xbf\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
        {"\xed", "incomplete utf-8 byte sequence from index 0"},
        {"\xed\xa0", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xc3\xa9\xf0\x9f\x95", "incomplete utf-8 byte sequence from index 2"},
        {"\xf0\x9f\x95x", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"\xf0\x9fx", "invalid utf-8 sequence of 2 bytes from index 0"},
    };
    for (const auto& [text, reason] : cases) {
        // utf8_error gives no value for valid text and the message text otherwise.
        const auto error = utf8_error(text);
        if (reason == nullptr) {
            EXPECT_FALSE(error) << *error;
        } else {
            ASSERT_TRUE(error) << reason;
            EXPECT_EQ(*error, reason);
        }
    }
}

TEST(RendererCreationTest, AFaceTheSvgLibraryCannotSizeIsRefusedBeforeTheGpu) {
    // All these size failures share one text, whatever made the size unusable.
    const std::string sized_wrongly = "Failed to load SVG: SVG has an invalid size";
    // Every face has a 'hand' group and a 'dot' circle, so a rotate marker with a pivot has
    // elements to point at.
    const auto face = [](const std::string& root_attributes, const std::string& parts = "") {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attributes +
               "><metadata><vantorell>" + parts +
               "</vantorell></metadata><g id=\"hand\"><rect width=\"10\" height=\"10\"/></g>"
               "<circle id=\"dot\" cx=\"5\" cy=\"5\" r=\"1\"/></svg>";
    };
    struct Case {
        const char* label;
        std::string svg;
        std::string error;  // empty: the face loads
    };
    const Case cases[] = {
        {"zero by zero", face(R"(width="0" height="0")"), sized_wrongly},
        {"zero wide", face(R"(width="0" height="100")"), sized_wrongly},
        {"zero over a viewBox", face(R"(width="0" height="0" viewBox="0 0 100 100")"),
         sized_wrongly},
        {"0% of the viewBox", face(R"(width="0%" viewBox="0 0 100 100")"), sized_wrongly},
        {"an empty viewBox alone", face(R"(viewBox="0 0 0 0")"), sized_wrongly},
        // Refused before its marker is measured, with the same words.
        {"zero with a pivot marker",
         face(R"(width="0" height="0")", R"(<rotate id="hand" value="0" pivot="dot"/>)"),
         sized_wrongly},
        {"no <svg> root",
         R"(<html xmlns="http://www.w3.org/1999/xhtml"><metadata><vantorell/></metadata></html>)",
         "Failed to load SVG: XML does not have <svg> root"},
        // The library gives these a size: they load as they always did.
        {"no size and no viewBox", face(""), ""},
        {"negative sides", face(R"(width="-10" height="-10")"), ""},
        {"percentages", face(R"(width="50%" height="50%")"), ""},
        {"an empty viewBox under a size", face(R"(width="100" height="100" viewBox="0 0 0 0")"),
         ""},
        {"a tiny size", face(R"(width="1e-30" height="1e-30")"), ""},
    };
    for (const Case& c : cases) {
        // The label names the case in any failure from this loop.
        SCOPED_TRACE(c.label);
        auto look = first_look(c.svg, SettingsMap{}, ClockTime{});
        if (c.error.empty()) {
            EXPECT_TRUE(look.ok()) << look.error().text();
            continue;
        }
        // Skipping on success keeps error() from being called on a result that holds a value.
        if (look.ok()) {
            ADD_FAILURE() << "loaded";
            continue;
        }
        EXPECT_EQ(look.error().kind, CreateError::Kind::Fatal);
        EXPECT_EQ(look.error().text(), c.error);
    }
}

TEST(RendererCreationTest, AFileIsReadWhole) {
    TempFolder folder;
    // 200000 bytes are compared whole, and the log line reports that exact count.
    const std::string big(200000, 'x');
    const std::string path = folder.file("face.svg", big);
    log::LogCapture capture;
    auto source = ClockSource::from_path(path);
    ASSERT_TRUE(source.ok());
    auto text = load_face_text(*source);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, big);
    EXPECT_THAT(capture.messages(log::Level::Info), Contains("SVG loaded: 200000 bytes"));
}

TEST(RendererCreationTest, AStaticFaceLogsItsLineAndItsBackground) {
    log::LogCapture capture;
    auto created = SvgClockRenderer::create(
        ClockSource::from_bytes(std::vector<std::uint8_t>(kStaticFace.begin(), kStaticFace.end())),
        nullptr, SettingsMap{});
    // Creating from a static face is expected to fail here, but only after it has logged its
    // static-SVG line and the size of the content it used.
    EXPECT_FALSE(created.ok());
    EXPECT_THAT(capture.messages(log::Level::Info),
                Contains("No clock elements found in metadata - rendering as static SVG"));
    EXPECT_THAT(capture.messages(log::Level::Debug),
                Contains("Using SVG content: " + std::to_string(kStaticFace.size()) + " bytes"));
}

TEST(RendererCreationTest, ElementLinesListEachTransform) {
    const std::string face =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><metadata><vantorell>)"
        R"(<rotate id="hand" value="$second * 6" center-x="50" center-y="50"/>)"
        R"(<text id="num" value="$minute"/></vantorell></metadata>)"
        R"(<g id="hand"><rect width="2" height="50" x="49"/></g>)"
        R"(<g id="num"><text>0</text></g></svg>)";
    // parse_metadata finds the two transforms. The checks below expect one Debug line per element,
    // in the metadata's order.
    auto metadata = parse_metadata(face, SettingsMap{});
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    ASSERT_EQ(metadata->elements.size(), 2u);
    log::LogCapture capture;
    log_clock_elements(*metadata);
    EXPECT_THAT(capture.messages(log::Level::Info), Contains("Found 2 clock elements in metadata"));
    const auto debug = capture.messages(log::Level::Debug);
    ASSERT_EQ(debug.size(), 2u);
    // Each line is two spaces, the id, and the transform's debug_string, so the text must match
    // that function exactly.
    EXPECT_EQ(debug[0], "  - hand: " + debug_string(metadata->elements[0].transform));
    EXPECT_EQ(debug[1], "  - num: " + debug_string(metadata->elements[1].transform));
    EXPECT_THAT(debug[0], StartsWith("  - hand: Rotate { angle_expr: "));
    EXPECT_THAT(debug[1], StartsWith("  - num: Text { value_expr: "));
}

TEST(RendererCreationTest, ClearColourFromTheBackground) {
    ClockMetadata metadata;
    // Metadata with no background clears to opaque black.
    WGPUColor black = clear_color_of(metadata);
    EXPECT_EQ(black.r, 0.0);
    EXPECT_EQ(black.g, 0.0);
    EXPECT_EQ(black.b, 0.0);
    EXPECT_EQ(black.a, 1.0);
    // Each channel is divided by 255: 255 gives 1.0, 51/255 = 0.2 and 0 gives 0.0. Alpha stays
    // 1.0.
    metadata.background = Rgb{255, 51, 0};
    const WGPUColor colour = clear_color_of(metadata);
    EXPECT_EQ(colour.r, 1.0);
    EXPECT_EQ(colour.g, 0.2);
    EXPECT_EQ(colour.b, 0.0);
    EXPECT_EQ(colour.a, 1.0);
}

class RefusingSpawner final : public WorkerSpawner {
public:
    void spawn(std::string_view, WorkerJob) override {
        // Throws the same error std::thread throws when no new thread can be started.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
};

TEST(WorkerStartDeathTest, AThreadThatCannotStartEndsTheProgramWithAnErrorLine) {
    // In the threadsafe style, the death test re-runs the test binary rather than only forking, so
    // the threads of earlier tests do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ExitOnFailureSpawner turns the refused start into exit code 1 and a stderr line naming the
    // worker, here "restyle".
    EXPECT_EXIT(
        {
            ExitOnFailureSpawner spawner(std::make_shared<RefusingSpawner>());
            spawner.spawn("restyle", [] {});
        },
        ::testing::ExitedWithCode(1), "Failed to start the restyle thread: ");
}

}  // namespace
}  // namespace vantorell::renderer
