#pragma once

// The one database of the system's fonts, built at most once per process and only for
// drawings that hold text. Generic families map to the faces that faces were designed
// with: serif "Times New Roman", sans-serif "Arial", cursive "Comic Sans MS",
// fantasy "Impact", monospace "Courier New" (each then its metric-compatible substitute).

#include <cstddef>
#include <memory>

typedef struct _FcConfig FcConfig;

namespace vantorell::svg {

class FontDatabase {
public:
    ~FontDatabase();
    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;

    std::size_t face_count() const { return face_count_; }

private:
    FontDatabase(FcConfig* config, std::size_t face_count)
        : config_(config), face_count_(face_count) {}
    friend std::shared_ptr<const FontDatabase> load_font_database();
    FcConfig* config_;
    std::size_t face_count_;
};

// Builds a database of the installed fonts and makes it the one the text layout uses.
// Never fails: it holds whatever faces it could load.
std::shared_ptr<const FontDatabase> load_font_database();

// The process's database, built on first use; threads that ask meanwhile wait for it.
const std::shared_ptr<const FontDatabase>& shared_font_database();

}  // namespace vantorell::svg
