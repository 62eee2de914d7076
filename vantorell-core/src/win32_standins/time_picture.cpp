#include "win32_standins/time_picture.h"

namespace vantorell::win32 {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Windows reads every unquoted letter of a picture as a field, so literal letters are quoted.
class PictureWriter {
public:
    void literal(char c) {
        if (is_ascii_letter(c)) {
            if (!quoted_) out_ += '\'';
            quoted_ = true;
            out_ += c;
            return;
        }
        close_quote();
        out_ += c == '\'' ? std::string_view("''") : std::string_view(&c, 1);
    }
    void field(std::string_view picture) {
        close_quote();
        out_ += picture;
        twelve_hour_ = twelve_hour_ || picture.find('h') != std::string_view::npos;
        marked_ = marked_ || picture.find('t') != std::string_view::npos;
    }
    std::string finish() {
        close_quote();
        // Windows' 12-hour pictures always carry the AM/PM mark, and readers of the
        // picture rely on it to tell 12 from 24 hours.
        if (twelve_hour_ && !marked_) out_ += " tt";
        return std::move(out_);
    }

private:
    void close_quote() {
        if (quoted_) out_ += '\'';
        quoted_ = false;
    }
    std::string out_;
    bool quoted_ = false;
    bool twelve_hour_ = false;
    bool marked_ = false;
};

}  // namespace

std::string windows_time_picture(std::string_view c_format) {
    PictureWriter out;
    for (std::size_t i = 0; i < c_format.size(); ++i) {
        char c = c_format[i];
        if (c != '%' || i + 1 == c_format.size()) {
            out.literal(c);
            continue;
        }
        // glibc flags ("-" and "_" drop the zero padding), a field width and the E/O modifiers.
        bool unpadded = false;
        std::size_t j = i + 1;
        constexpr std::string_view kFlags = "-_0^#";
        while (j < c_format.size() && kFlags.find(c_format[j]) != std::string_view::npos) {
            unpadded = unpadded || c_format[j] == '-' || c_format[j] == '_';
            ++j;
        }
        while (j < c_format.size() && c_format[j] >= '0' && c_format[j] <= '9') ++j;
        if (j < c_format.size() && (c_format[j] == 'E' || c_format[j] == 'O')) ++j;
        if (j == c_format.size()) {
            for (; i < c_format.size(); ++i) out.literal(c_format[i]);
            break;
        }
        i = j;
        switch (c_format[j]) {
            case 'H': out.field(unpadded ? "H" : "HH"); break;
            case 'k': out.field("H"); break;
            case 'I': out.field(unpadded ? "h" : "hh"); break;
            case 'l': out.field("h"); break;
            case 'M': out.field(unpadded ? "m" : "mm"); break;
            case 'S': out.field(unpadded ? "s" : "ss"); break;
            case 'p':
            case 'P': out.field("tt"); break;
            case 'r': out.field("hh:mm:ss tt"); break;
            case 'R': out.field("HH:mm"); break;
            case 'T':
            case 'X': out.field("HH:mm:ss"); break;
            case 'n': out.literal('\n'); break;
            case 't': out.literal('\t'); break;
            case '%': out.literal('%'); break;
            default: break;  // no Windows counterpart (%Z, %z, %s, ...)
        }
    }
    return out.finish();
}

}  // namespace vantorell::win32
