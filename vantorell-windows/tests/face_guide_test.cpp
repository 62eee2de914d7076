// Every snippet of the guide for face authors (docs/clock-faces.md) works as the guide shows it.
// Each fenced block names what it is after its language:
//   example [base] [in=FILE]  a whole face, or tags placed into a face, loads without a warning
//   mistake [in=FILE]         a face or tags that give exactly the log lines of the next block
//   log                       those lines, as the program writes them
//   formulas at HH:MM:SS.mmm  lines "formula → value" at that time of day
//   tints                     lines "COLOUR from FROM to VALUE → DRAWN": a part drawn in
//                             COLOUR, tinted from FROM to VALUE, is drawn in DRAWN
// Tags go at the end of the `vantorell` element of the base face (the block marked base), or
// of FILE (relative to docs/); a snippet that is a whole `vantorell` element takes the place
// of that face's own. A face loads as a clock file does: with the built-in clock's default
// settings, the metadata parse and the face's trial drawing, the first look and the start-up
// preparation on the GPU. What the guide's text says of the example faces and of the mistakes
// that give no warning is checked by tables of cases below.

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
#include "renderer/svg/element/glyph_renderer.h"
#include "renderer/svg/element/sprite_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/startup_preparation.h"
#include "settings/setting_value.h"
#include "svg/oklch.h"
#include "svg/recolor.h"
#include "svg/rasterize.h"
#include "svg/text_surgery.h"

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

    // What loading a face gives: the log lines at warning level and above, with the error
    // with which the program would end; the first look and the prepared moving parts, as far
    // as loading came. `arguments` are overrides as written on the command line.
    struct Loaded {
        std::vector<std::string> lines;
        std::optional<renderer::FirstLook> look;
        renderer::ElementRenderers renderers;
    };
    Loaded load_face(std::string svg, const std::vector<std::string>& arguments = {}) const {
        log::LogCapture capture;
        Loaded loaded;
        std::vector<std::string> ended;
        const SettingsMap settings = resolve_time_format(apply_defaults(
            parse_setting_args(arguments, BUILTIN_CLOCK_SCHEMA), BUILTIN_CLOCK_SCHEMA));
        auto look = renderer::first_look(std::move(svg), settings, kLoadTime);
        if (!look.ok()) {
            ended.push_back(log_line(log::Level::Error, "vantorell_core::app",
                                     "Renderer creation failed: " + look.error().text()));
        } else {
            loaded.look.emplace(std::move(*look));
            auto prepared = prepare(loaded.look->styled);
            if (const auto* failure = std::get_if<std::string>(&prepared)) {
                ended.push_back(log_line(log::Level::Error, "vantorell_core::view",
                                         "Renderer preparation failed: " + *failure));
            } else {
                loaded.renderers = std::move(std::get<renderer::ElementRenderers>(prepared));
            }
        }
        for (const log::Record& record : capture.records()) {
            if (record.level <= log::Level::Warn)
                loaded.lines.push_back(log_line(record.level, record.target, record.message));
        }
        loaded.lines.insert(loaded.lines.end(), ended.begin(), ended.end());
        return loaded;
    }
    std::vector<std::string> load(std::string svg) const {
        return load_face(std::move(svg)).lines;
    }

    // The glyph or frame that each sprite part shows at this time, in the order of the tags.
    std::string shown_at(Loaded& loaded, const ClockTime& time) const {
        std::string shown;
        for (const auto& part : loaded.renderers) {
            if (auto* glyph = dynamic_cast<renderer::GlyphRenderer*>(part.get())) {
                glyph->update(gpu_->queue, time);
                shown += glyph->current() ? std::to_string(*glyph->current()) : "?";
            } else if (auto* frames = dynamic_cast<renderer::SpriteRenderer*>(part.get())) {
                frames->update(gpu_->queue, time);
                shown += std::to_string(frames->frame_index());
            }
        }
        return shown;
    }

private:
    // The start-up worker's job, run here: the prepared parts, or the failure text.
    std::variant<renderer::ElementRenderers, std::string> prepare(
        const renderer::StyledClock& styled) const {
        auto [sender, receiver] = renderer::make_one_shot<renderer::PreparationMessage>();
        renderer::run_startup_preparation(
            std::move(sender), renderer::StartupPreparation{
                                   .background_svg = styled.background_svg,
                                   .svg = styled.svg,
                                   .elements = clone_clock_elements(styled.elements),
                                   .hidden_ids = styled.hidden_ids,
                                   .device = gpu_->device,
                                   .queue = gpu_->queue,
                                   .pipelines = *pipelines_,
                                   .window_width = kWindowWidth,
                                   .window_height = kWindowHeight,
                                   .size = styled.size,
                               });
        auto received = receiver.try_receive();
        if (!received.has_message()) return std::string("Renderer preparation panicked");
        auto& value = received.message->value;
        if (auto* failed = std::get_if<renderer::PreparationMessage::Failed>(&value)) {
            return std::move(failed->message);
        }
        return std::move(std::get<renderer::PreparationMessage::Prepared>(value).renderers);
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
        EXPECT_TRUE(kind == "example" || kind == "mistake" || kind == "log" ||
                    kind == "formulas" || kind == "tints")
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

// Where the guide's text quotes something in backticks, such as a mistake's tag.
bool guide_quotes(const std::string& span) {
    static const std::vector<std::string> spans = code_spans(read_text(kDocs + "/clock-faces.md"));
    return std::find(spans.begin(), spans.end(), span) != spans.end();
}

// The recoloured text of the face's first look, with the default settings.
std::string first_look_svg(const std::string& svg) {
    const SettingsMap settings = apply_defaults(SettingsMap{}, BUILTIN_CLOCK_SCHEMA);
    auto look = renderer::first_look(svg, settings, kLoadTime);
    if (!look.ok()) return "the face does not load: " + look.error().text();
    return look->styled.svg;
}

// Each line loaded as a face whose one part is drawn in the line's first colour and tinted.
TEST(FaceGuideTints, GiveTheColoursShown) {
    int checked = 0;
    for (const Block& block : guide_blocks()) {
        if (block.kind() != "tints") continue;
        SCOPED_TRACE(block.where());
        for (const std::string& line : lines_of(block.text)) {
            const std::vector<std::string> parts = words(line);
            ASSERT_TRUE(parts.size() == 7 && parts[1] == "from" && parts[3] == "to" &&
                        parts[5] == "\u2192")
                << line;
            const auto face = [&](const std::string& drawn) {
                return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                       "<rect id=\"part\" width=\"10\" height=\"10\" fill=\"" +
                       drawn + "\"/><metadata><vantorell><tint id=\"part\" from=\"" + parts[2] +
                       "\" value=\"" + parts[4] + "\"/></vantorell></metadata></svg>";
            };
            EXPECT_EQ(first_look_svg(face(parts[0])), face(parts[6])) << line;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The guide's rules for reaching a colour exactly, over a grid of colours: the colour of
// `from` becomes any value no lighter than it, and white becomes every colour.
TEST(FaceGuideTints, FromBecomesEveryValueNoLighterThanItself) {
    const auto tint = [](Rgb drawn, Rgb from, Rgb value) {
        return svg::tint_color(drawn, {svg::rgb_to_oklch(from), svg::rgb_to_oklch(value)});
    };
    const auto grid = [](int step) {
        std::vector<Rgb> colours;
        for (int r = 0; r < 256; r += step)
            for (int g = 0; g < 256; g += step)
                for (int b = 0; b < 256; b += step)
                    colours.push_back(Rgb{static_cast<std::uint8_t>(r),
                                          static_cast<std::uint8_t>(g),
                                          static_cast<std::uint8_t>(b)});
        return colours;
    };
    int reached = 0;
    for (const Rgb from : grid(51)) {
        for (const Rgb value : grid(51)) {
            if (svg::rgb_to_oklch(value).l > svg::rgb_to_oklch(from).l) continue;
            ASSERT_EQ(format_color(tint(from, from, value)), format_color(value))
                << "from " << format_color(from);
            ++reached;
        }
    }
    EXPECT_GT(reached, 10000);
    const Rgb white{255, 255, 255};
    for (const Rgb value : grid(5))
        ASSERT_EQ(format_color(tint(white, white, value)), format_color(value));
}

// The analog example's accent ring, drawn in #ff0000, with the colours the guide suggests.
TEST_F(FaceGuide, AnalogAccentTakesTheColoursTheGuideGives) {
    struct Case {
        std::string arguments;  // as the guide writes them
        std::string ring;       // the colour of the ring's bright circle
    };
    const std::vector<Case> cases = {
        {"--color1 '#0050c0'", "#0050c0"},
        {"--color1 '#20a0ff'", "#008de7"},
    };
    const std::string analog = read_text(kDocs + "/examples/analog.svg");
    const std::string drawn =
        R"(<circle r="134" fill="none" stroke="#ff0000" stroke-width="1.2"/>)";
    ASSERT_NE(analog.find(drawn), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_TRUE(guide_quotes(c.arguments));
        Loaded loaded = load_face(analog, shell_words(c.arguments));
        EXPECT_EQ(loaded.lines, std::vector<std::string>{});
        ASSERT_TRUE(loaded.look);
        std::string ring = drawn;
        ring.replace(ring.find("#ff0000"), 7, c.ring);
        EXPECT_NE(loaded.look->styled.svg.find(ring), std::string::npos);
    }
}

// The face with its `vantorell` element's opening and closing tags renamed.
std::string renamed_metadata(std::string face, const std::string& name) {
    face.replace(face.find("<vantorell"), 10, "<" + name);
    face.replace(face.find("</vantorell>"), 12, "</" + name + ">");
    return face;
}

// The face without its `vantorell` element.
std::string without_metadata(std::string face) {
    const std::size_t open = face.find("<vantorell");
    return face.erase(open, face.find("</vantorell>") + 12 - open);
}

// The face with its <metadata> element moved in front of the drawing.
std::string metadata_first(std::string face) {
    const std::size_t open = face.find("<metadata>");
    const std::size_t close = face.find("</metadata>") + 11;
    const std::string metadata = face.substr(open, close - open);
    face.erase(open, close - open);
    return face.insert(face.find('>', face.find("<svg")) + 1, metadata);
}

std::string with_tags(std::string face, const std::string& tags) {
    return face.insert(face.find("</vantorell>"), tags);
}

std::string without(const std::string& face, const std::string& id) {
    auto cut = svg::remove_elements(face, std::vector<std::string>{id});
    return cut.ok() ? *cut : cut.error();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

const Block* example_with(const std::string& text) {
    for (const Block& block : guide_blocks()) {
        if (block.kind() == "example" && block.text.find(text) != std::string::npos) return &block;
    }
    return nullptr;
}

// The mistakes that the guide lists as giving no warning: each loads without a log line, and
// the screen shows what the guide says.
TEST_F(FaceGuide, SilentMistakesShowWhatTheGuideSays) {
    using Check = std::function<void(Loaded&)>;
    struct Case {
        const char* label;
        std::string quoted;  // as the guide quotes it; empty: nothing to quote
        std::string face;
        Check shows;
    };
    const std::string base = base_face();
    const std::string digital = read_text(kDocs + "/examples/digital.svg");
    const std::string twelve_hours =
        replaced(digital, R"(<option name="format" value="24"/>)",
                 R"(<option name="format" value="12"/>)");
    const Block* text_example = example_with(R"(<text id="minutes" value="$minute"/>)");
    ASSERT_NE(text_example, nullptr);
    Loaded plain = load_face(base);
    ASSERT_TRUE(plain.look);

    const auto background = [](const Loaded& loaded) {
        auto pixmap = svg::rasterize_svg(loaded.look->styled.background_svg, 200, 200);
        EXPECT_TRUE(pixmap.ok());
        return pixmap.ok() ? std::vector<std::uint8_t>(pixmap->data().begin(),
                                                       pixmap->data().end())
                           : std::vector<std::uint8_t>{};
    };
    const auto parts = [](const Loaded& loaded) {
        std::vector<std::string> ids;
        for (const ClockElement& element : loaded.look->styled.elements) ids.push_back(element.id);
        return ids;
    };
    const auto reads = [this](const ClockTime& time, const std::string& digits) -> Check {
        return [this, time, digits](Loaded& loaded) { EXPECT_EQ(shown_at(loaded, time), digits); };
    };
    const Check drawing_unmoved = [](Loaded& loaded) {
        EXPECT_EQ(loaded.look->styled.elements.size(), 0u);
        EXPECT_EQ(loaded.look->styled.background_svg, loaded.look->style.svg());
    };
    const auto fade_of_last_action = [](std::optional<FadeDuration> fade) -> Check {
        return [fade](Loaded& loaded) {
            EXPECT_EQ(loaded.look->style.metadata().style_actions.back().fade, fade);
        };
    };
    const auto frames_face = [](const std::string& frames) {
        std::string face = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)";
        for (char frame : frames) {
            face += fmt::format(R"(<g id="f_{0}"><rect x="{0}0" width="10" height="10"/></g>)",
                                frame);
        }
        return face + R"(<metadata><vantorell><sprite id="f" value="$second % 10"/>)"
                      R"(</vantorell></metadata></svg>)";
    };
    const std::vector<Case> cases = {
        {"a show that names nothing hides nothing",
         R"(<show id="secnd_hand" value="false"/>)",
         with_tags(base, R"(<show id="secnd_hand" value="false"/>)"),
         [&](Loaded& loaded) {
             EXPECT_EQ(parts(loaded), parts(plain));
             EXPECT_EQ(background(loaded), background(plain));
         }},
        {"a gap in a glyph set ends it", "led_7", without(digital, "led_7"),
         reads({15, 37, 0, 0}, "153600")},
        {"... on 12 hours", "", without(twelve_hours, "led_7"),
         reads({15, 37, 0, 0}, "033600")},
        {"the same glyph set without the gap", "", digital, reads({15, 37, 0, 0}, "153700")},
        {"a gap in a sprite's frames ends them", "", frames_face("013"),
         reads({15, 37, 3, 0}, "1")},
        {"frames without a gap", "", frames_face("0123"), reads({15, 37, 3, 0}, "3")},
        {"a misspelt vantorell element", "<Vantorell>", renamed_metadata(base, "Vantorell"),
         drawing_unmoved},
        {"no vantorell element", "", without_metadata(base), drawing_unmoved},
        {"metadata in front: fill, tint and text act on their own tags", "",
         metadata_first(with_tags(text_example->text,
                                  R"(<fill id="minutes" value="#ff0000"/>)"
                                  R"(<tint id="minutes" from="#e6ebf0" value="#203040"/>)")),
         [](Loaded& loaded) {
             const std::string& svg = loaded.look->styled.svg;
             EXPECT_EQ(svg, loaded.look->style.svg()) << "colours as drawn";
             EXPECT_EQ(svg::replace_text(svg, "minutes", "5"), svg) << "no place for a number";
         }},
        {"metadata behind: the same tags act", "",
         with_tags(text_example->text, R"(<fill id="minutes" value="#ff0000"/>)"),
         [](Loaded& loaded) {
             const std::string& svg = loaded.look->styled.svg;
             EXPECT_NE(svg.find(R"(font-size="44" fill="#ff0000")"), std::string::npos);
             EXPECT_NE(svg::replace_text(svg, "minutes", "5"), svg);
         }},
        {"fadee", R"(fadee="400")",
         with_tags(base, R"(<show id="second_hand" value="$second lt 30" fadee="400"/>)"),
         fade_of_last_action(std::nullopt)},
        {"fade", "",
         with_tags(base, R"(<show id="second_hand" value="$second lt 30" fade="400"/>)"),
         fade_of_last_action(FadeDuration{400})},
        {"formt", R"(<digital-clock formt="12">)",
         replaced(digital, R"(format="$format")", R"(formt="12")"),
         reads({15, 37, 0, 0}, "153700")},
        {"format", "", replaced(digital, R"(format="$format")", R"(format="12")"),
         reads({15, 37, 0, 0}, "033700")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(c.quoted.empty() || guide_quotes(c.quoted)) << c.quoted;
        Loaded loaded = load_face(c.face);
        EXPECT_EQ(loaded.lines, std::vector<std::string>{});
        ASSERT_TRUE(loaded.look);
        c.shows(loaded);
    }
}

}  // namespace
}  // namespace vantorell
