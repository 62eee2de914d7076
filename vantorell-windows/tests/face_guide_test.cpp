// Every snippet of the guide for face authors (docs/clock-faces.md) works as the guide shows it.
// Each fenced block names what it is after its language:
//   example [base] [in=FILE]  a whole face, or tags placed into a face, loads without a warning
//   mistake [in=FILE]         a face or tags that give exactly the log lines of the next block
//   log                       those lines, as the program writes them
//   formulas at HH:MM:SS.mmm  lines "formula → value" at that time of day
// Tags go at the end of the `vantorell` element of the base face (the block marked base), or
// of FILE (relative to docs/); a snippet that is a whole `vantorell` element takes the place
// of that face's own. A face loads as a clock file does: with the built-in clock's default
// settings, the metadata parse and the face's trial drawing, the first look and the start-up
// preparation on the GPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "builtin_clock.h"
#include "log/capture.h"
#include "log/line_format.h"
#include "renderer/gpu_device.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/startup_preparation.h"
#include "settings/setting_value.h"

namespace vantorell {
namespace {

const std::string kDocs = VANTORELL_DOCS_DIR;
// The time of day at which faces are loaded.
constexpr ClockTime kLoadTime{17, 5, 30, 250};
constexpr std::uint32_t kWindowWidth = 640;
constexpr std::uint32_t kWindowHeight = 400;

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

struct Block {
    int line = 0;                     // of the opening fence
    std::vector<std::string> info;    // the words after the fence: language, kind, ...
    std::string text;

    std::string kind() const { return info.size() > 1 ? info[1] : ""; }
    bool has(const std::string& word) const {
        return std::find(info.begin() + std::min<std::size_t>(2, info.size()), info.end(), word) !=
               info.end();
    }
    std::optional<std::string> host() const {
        for (const std::string& word : info) {
            if (word.starts_with("in=")) return word.substr(3);
        }
        return std::nullopt;
    }
    std::string where() const { return "docs/clock-faces.md:" + std::to_string(line); }
};

std::vector<Block> fenced_blocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::optional<Block> open;
    int number = 0;
    for (const std::string& line : lines_of(markdown)) {
        ++number;
        if (!line.starts_with("```")) {
            if (open) open->text += line + "\n";
            continue;
        }
        if (open) {
            blocks.push_back(std::move(*open));
            open.reset();
        } else {
            open = Block{number, words(line.substr(3)), ""};
        }
    }
    EXPECT_FALSE(open) << "a block opened at line " << open->line << " is never closed";
    return blocks;
}

const std::vector<Block>& guide_blocks() {
    static const std::vector<Block> blocks = fenced_blocks(read_text(kDocs + "/clock-faces.md"));
    return blocks;
}

bool is_whole_face(const std::string& snippet) {
    const std::size_t start = snippet.find_first_not_of(" \t\n");
    return start != std::string::npos &&
           (snippet.compare(start, 4, "<svg") == 0 || snippet.compare(start, 5, "<?xml") == 0);
}

// The face a snippet makes: itself when whole, else its host with the snippet in its metadata.
std::string face_of(const Block& block, const std::string& base) {
    if (is_whole_face(block.text)) return block.text;
    std::string host = block.host() ? read_text(kDocs + "/" + *block.host()) : base;
    const std::size_t open = host.find("<vantorell");
    const std::string end_tag = "</vantorell>";
    const std::size_t close = host.find(end_tag);
    EXPECT_TRUE(open != std::string::npos && close != std::string::npos) << block.where();
    if (open == std::string::npos || close == std::string::npos) return host;
    if (block.text.find_first_not_of(" \t\n") == block.text.find("<vantorell")) {
        return host.replace(open, close + end_tag.size() - open, block.text);
    }
    return host.insert(close, block.text);
}

std::string base_face() {
    for (const Block& block : guide_blocks()) {
        if (block.kind() == "example" && block.has("base")) return block.text;
    }
    ADD_FAILURE() << "no block is marked as the base face";
    return "";
}

// Every log line of the guide carries this time; the records are written with it.
std::chrono::system_clock::time_point guide_time() {
    using namespace std::chrono;
    return sys_days{year{2026} / January / 31} + hours{12} + minutes{34} + seconds{56} +
           milliseconds{789};
}

std::string log_line(log::Level level, std::string_view target, std::string_view message) {
    std::string line = log::format_line(guide_time(), level, target, message, false);
    line.pop_back();  // its line feed
    return line;
}

// Loads faces as the program loads a clock file, on one GPU device for the whole suite.
class FaceGuide : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto made = renderer::create_headless_gpu();
        if (!made.ok()) {
            gpu_failure_ = new std::string(made.error());
            return;
        }
        gpu_ = new renderer::HeadlessGpu(std::move(*made));
        pipelines_ = new std::shared_ptr<const renderer::ClockPipelines>(
            std::make_shared<const renderer::ClockPipelines>(
                renderer::create_pipelines(gpu_->device, WGPUTextureFormat_RGBA8Unorm)));
    }
    // Before static destruction, which would come too late for the driver.
    static void TearDownTestSuite() {
        delete pipelines_;
        delete gpu_;
        delete gpu_failure_;
        pipelines_ = nullptr;
        gpu_ = nullptr;
        gpu_failure_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(gpu_, nullptr) << "the guide's faces need the software Vulkan driver: "
                                 << (gpu_failure_ ? *gpu_failure_ : "");
    }

    // The log lines at warning level and above that loading the face gives, and the error
    // with which the program would end.
    std::vector<std::string> load(std::string svg) const {
        log::LogCapture capture;
        std::vector<std::string> ended;
        const SettingsMap settings = apply_defaults(SettingsMap{}, BUILTIN_CLOCK_SCHEMA);
        auto look = renderer::first_look(std::move(svg), settings, kLoadTime);
        if (!look.ok()) {
            ended.push_back(log_line(log::Level::Error, "vantorell_core::app",
                                     "Renderer creation failed: " + look.error().text()));
        } else if (auto failure = prepare(std::move(look->styled))) {
            ended.push_back(log_line(log::Level::Error, "vantorell_core::view",
                                     "Renderer preparation failed: " + *failure));
        }
        std::vector<std::string> lines;
        for (const log::Record& record : capture.records()) {
            if (record.level <= log::Level::Warn)
                lines.push_back(log_line(record.level, record.target, record.message));
        }
        lines.insert(lines.end(), ended.begin(), ended.end());
        return lines;
    }

private:
    // The start-up worker's job, run here; its failure text, if any.
    std::optional<std::string> prepare(renderer::StyledClock styled) const {
        auto [sender, receiver] = renderer::make_one_shot<renderer::PreparationMessage>();
        renderer::run_startup_preparation(
            std::move(sender), renderer::StartupPreparation{
                                   .background_svg = std::move(styled.background_svg),
                                   .svg = std::move(styled.svg),
                                   .elements = std::move(styled.elements),
                                   .hidden_ids = std::move(styled.hidden_ids),
                                   .device = gpu_->device,
                                   .queue = gpu_->queue,
                                   .pipelines = *pipelines_,
                                   .window_width = kWindowWidth,
                                   .window_height = kWindowHeight,
                                   .size = styled.size,
                               });
        auto received = receiver.try_receive();
        if (!received.has_message()) return "Renderer preparation panicked";
        if (const auto* failed =
                std::get_if<renderer::PreparationMessage::Failed>(&received.message->value)) {
            return failed->message;
        }
        return std::nullopt;
    }

    static inline renderer::HeadlessGpu* gpu_ = nullptr;
    static inline std::shared_ptr<const renderer::ClockPipelines>* pipelines_ = nullptr;
    static inline std::string* gpu_failure_ = nullptr;
};

TEST(FaceGuideBlocks, EachIsOfAKindThatIsChecked) {
    const std::vector<Block>& blocks = guide_blocks();
    ASSERT_FALSE(blocks.empty());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const std::string kind = block.kind();
        EXPECT_TRUE(kind == "example" || kind == "mistake" || kind == "log" || kind == "formulas")
            << block.where() << ": a block of unknown kind '" << kind << "'";
        const bool after_mistake = i > 0 && blocks[i - 1].kind() == "mistake";
        const bool before_log = i + 1 < blocks.size() && blocks[i + 1].kind() == "log";
        if (kind == "log") {
            EXPECT_TRUE(after_mistake) << block.where() << ": a log of no mistake";
        }
        if (kind == "mistake") {
            EXPECT_TRUE(before_log) << block.where() << ": a mistake without its log";
        }
    }
}

TEST_F(FaceGuide, ExamplesLoadWithoutAWarning) {
    const std::string base = base_face();
    for (const Block& block : guide_blocks()) {
        if (block.kind() != "example") continue;
        SCOPED_TRACE(block.where());
        EXPECT_EQ(load(face_of(block, base)), std::vector<std::string>{});
    }
}

TEST_F(FaceGuide, MistakesGiveTheLogLinesShownAfterThem) {
    const std::string base = base_face();
    const std::vector<Block>& blocks = guide_blocks();
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].kind() != "mistake") continue;
        SCOPED_TRACE(blocks[i].where());
        const std::vector<std::string> shown = lines_of(blocks[i + 1].text);
        for (const std::string& line : shown) {
            ASSERT_TRUE(line.starts_with("[" + log::format_timestamp(guide_time()) + " ")) << line;
        }
        EXPECT_EQ(load(face_of(blocks[i], base)), shown);
    }
}

// A formula's value written as the guide writes it: a number, true or false, or #rrggbb.
std::string value_text(const FormulaValue& value) {
    if (const auto truth = value.as_bool()) return *truth ? "true" : "false";
    if (const auto colour = value.as_color()) return format_color(*colour);
    return fmt::format("{}", *value.as_number());
}

std::optional<ClockTime> time_of(const std::string& text) {
    ClockTime time;
    const int read = std::sscanf(text.c_str(), "%u:%u:%u.%u", &time.hour, &time.minute,
                                 &time.second, &time.millisecond);
    if (read != 4) return std::nullopt;
    return time;
}

TEST(FaceGuideFormulas, GiveTheValuesShown) {
    const std::string arrow = " \u2192 ";
    int checked = 0;
    for (const Block& block : guide_blocks()) {
        if (block.kind() != "formulas") continue;
        SCOPED_TRACE(block.where());
        ASSERT_TRUE(block.info.size() == 4 && block.info[2] == "at") << "formulas at HH:MM:SS.mmm";
        const std::optional<ClockTime> time = time_of(block.info[3]);
        ASSERT_TRUE(time) << block.info[3];
        for (const std::string& line : lines_of(block.text)) {
            const std::size_t split = line.find(arrow);
            ASSERT_NE(split, std::string::npos) << line;
            const std::string formula = line.substr(0, split);
            auto value = ValueExpression::create(formula, {});
            ASSERT_TRUE(value.ok()) << value.error();
            auto result = value->evaluate(*time);
            ASSERT_TRUE(result.ok()) << formula << ": " << result.error();
            EXPECT_EQ(value_text(*result), line.substr(split + arrow.size())) << formula;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The inline code spans of a Markdown text, as written between single backticks.
std::vector<std::string> code_spans(const std::string& markdown) {
    std::vector<std::string> spans;
    for (const std::string& line : lines_of(markdown)) {
        for (std::size_t open = line.find('`'); open != std::string::npos;) {
            const std::size_t close = line.find('`', open + 1);
            if (close == std::string::npos) break;
            spans.push_back(line.substr(open + 1, close - open - 1));
            open = line.find('`', close + 1);
        }
    }
    return spans;
}

// A span that reads as overrides, "--key value" pairs with the key in the setting's form.
bool is_override_span(const std::string& span) {
    const std::vector<std::string> parts = words(span);
    if (parts.empty() || parts.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string& key = parts[i];
        if (!key.starts_with("--") || key.size() == 2) return false;
        if (!std::all_of(key.begin() + 2, key.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            return false;
    }
    return true;
}

// The words /bin/sh hands a program for a command's arguments written as a span.
std::vector<std::string> shell_words(const std::string& span) {
    std::vector<std::string> found;
    FILE* shell = ::popen(("printf '%s\\n' " + span).c_str(), "r");
    if (!shell) return found;
    std::string output;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;)
        output.append(buffer, n);
    ::pclose(shell);
    return lines_of(output);
}

// Overrides typed as the README and the guide write them reach the program whole: a colour
// written bare would begin a shell comment and never arrive.
TEST(FaceGuideCommands, OverridesShownReachTheProgramThroughTheShell) {
    int checked = 0;
    for (const std::string& file : {kDocs + "/clock-faces.md", kDocs + "/../README.md"}) {
        for (const std::string& span : code_spans(read_text(file))) {
            if (!is_override_span(span)) continue;
            SCOPED_TRACE(file + ": `" + span + "`");
            std::vector<std::string> meant = words(span);
            for (std::string& word : meant) {
                if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'')
                    word = word.substr(1, word.size() - 2);
            }
            EXPECT_EQ(shell_words(span), meant);
            ++checked;
        }
    }
    EXPECT_GT(checked, 3);
}

}  // namespace
}  // namespace vantorell
