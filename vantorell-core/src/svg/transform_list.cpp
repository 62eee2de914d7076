/*
 * Parses an SVG transform attribute into one Transform. Reader walks the text and skips white
 * space before each token, so it yields a function name and then the numbers in its parentheses.
 * one() turns each name and argument count into a matrix. parse_transform_list multiplies these
 * onto the identity from left to right, so the first function listed applies last. A malformed
 * token, an unknown name, a wrong argument count or a non-finite number gives no transform.
 * inverse() solves the 2x2 part in double and maps the translation back.
 */
#include "svg/transform_list.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vantorell::svg {
namespace {

// The white space skipped between tokens; form feed counts as well as the four XML space
// characters.
constexpr std::string_view SPACE = " \t\n\r\f";

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Skips white space first, so spaces after the last function still count as the end.
    bool done() {
        skip(SPACE);
        return text_.empty();
    }
    bool take(char c) {
        skip(SPACE);
        if (text_.empty() || text_.front() != c) return false;
        text_.remove_prefix(1);
        return true;
    }
    // Takes the longest run of ASCII letters. The run may be empty, and one() then rejects it
    // because no name matches.
    std::string_view name() {
        skip(SPACE);
        std::size_t end = 0;
        while (end < text_.size() && ((text_[end] >= 'a' && text_[end] <= 'z') ||
                                      (text_[end] >= 'A' && text_[end] <= 'Z'))) {
            ++end;
        }
        const std::string_view found = text_.substr(0, end);
        text_.remove_prefix(end);
        return found;
    }
    // The numbers inside parentheses, separated by white space or commas.
    std::optional<std::vector<double>> arguments() {
        if (!take('(')) return std::nullopt;
        std::vector<double> values;
        // The loop ends only at ')'. If the text runs out, from_chars fails on the empty rest, so
        // an unclosed list gives none.
        while (!take(')')) {
            // One comma may stand between numbers, but only after the first number: "(,1)" and
            // "(1,,2)" both fail when from_chars meets a comma.
            if (!values.empty()) take(',');
            skip(SPACE);
            double value = 0;
            const char* start = text_.data();
            // from_chars takes no leading '+'.
            if (!text_.empty() && text_.front() == '+') ++start;
            const auto [end, error] = std::from_chars(start, text_.data() + text_.size(), value);
            if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
            // The advance is measured from the view's start, so a skipped '+' is consumed along
            // with the number.
            text_.remove_prefix(static_cast<std::size_t>(end - text_.data()));
            values.push_back(value);
        }
        return values;
    }
    // Consumes at most one comma; white space alone also separates functions.
    void separator() { take(','); }

private:
    void skip(std::string_view characters) {
        // find_first_not_of returns npos when every remaining character is skippable, and min
        // clamps that to the whole rest.
        text_.remove_prefix(std::min(text_.find_first_not_of(characters), text_.size()));
    }
    std::string_view text_;
};

// Gives a matrix only for the argument counts SVG allows: scale(2) sets sx = sy = 2, and
// translate(5) leaves ty = 0.
std::optional<Transform> one(std::string_view name, const std::vector<double>& a) {
    const auto f = [](double v) { return static_cast<float>(v); };
    const std::size_t n = a.size();
    constexpr double RADIANS = 3.14159265358979323846 / 180.0;
    if (name == "matrix" && n == 6) {
        return Transform{f(a[0]), f(a[1]), f(a[2]), f(a[3]), f(a[4]), f(a[5])};
    }
    if (name == "translate" && (n == 1 || n == 2)) {
        return Transform::translate(f(a[0]), n == 2 ? f(a[1]) : 0.0f);
    }
    if (name == "scale" && (n == 1 || n == 2)) {
        return Transform::scale(f(a[0]), f(n == 2 ? a[1] : a[0]));
    }
    // rotate(a, cx, cy) moves the centre to the origin, turns, then moves back: with a = 90, the
    // point (cx+1, cy) lands on (cx, cy+1), up to rounding.
    if (name == "rotate" && (n == 1 || n == 3)) {
        const double c = std::cos(a[0] * RADIANS);
        const double s = std::sin(a[0] * RADIANS);
        const Transform turn{f(c), f(s), f(-s), f(c), 0, 0};
        if (n == 1) return turn;
        return Transform::translate(f(a[1]), f(a[2])) * turn *
               Transform::translate(f(-a[1]), f(-a[2]));
    }
    // The tangent goes into kx, so x gains tan(a) * y.
    if (name == "skewX" && n == 1) return Transform{1, 0, f(std::tan(a[0] * RADIANS)), 1, 0, 0};
    if (name == "skewY" && n == 1) return Transform{1, f(std::tan(a[0] * RADIANS)), 0, 1, 0, 0};
    return std::nullopt;
}

}  // namespace

std::optional<Transform> parse_transform_list(std::string_view text) {
    Reader reader(text);
    Transform result = Transform::identity();
    bool first = true;
    // A comma is read only between functions. A leading comma leaves the name empty, and take('(')
    // then fails.
    while (!reader.done()) {
        if (!first) reader.separator();
        first = false;
        const std::string_view name = reader.name();
        const auto arguments = reader.arguments();
        if (!arguments) return std::nullopt;
        const auto transform = one(name, *arguments);
        if (!transform) return std::nullopt;
        // Multiplying on the right makes each later function apply to points first: "translate(10)
        // scale(2)" maps x = 1 to 12.
        result = result * *transform;
    }
    return result;
}

// The determinant is computed in double. If it is zero, NaN or infinite, there is no inverse; NaN
// fails the "> 0" test. Example: sx = 2, sy = 4, tx = 6, ty = 8 has determinant 8 and inverts to
// sx 0.5, sy 0.25, tx -3, ty -2.
std::optional<Transform> inverse(const Transform& t) {
    const double determinant = static_cast<double>(t.sx) * t.sy - static_cast<double>(t.kx) * t.ky;
    if (!(std::abs(determinant) > 0) || !std::isfinite(determinant)) return std::nullopt;
    const auto f = [](double v) { return static_cast<float>(v); };
    return Transform{f(t.sy / determinant),
                     f(-t.ky / determinant),
                     f(-t.kx / determinant),
                     f(t.sx / determinant),
                     f((t.kx * static_cast<double>(t.ty) - t.sy * static_cast<double>(t.tx)) /
                       determinant),
                     f((t.ky * static_cast<double>(t.tx) - t.sx * static_cast<double>(t.ty)) /
                       determinant)};
}

}  // namespace vantorell::svg
