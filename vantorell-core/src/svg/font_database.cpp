/*
 * Builds the process's fontconfig configuration and reports how many system faces it holds.
 * load_font_database loads the system's configuration and fonts, adds the generic-family rules
 * below, counts the faces and makes the configuration current for the text layout.
 * shared_font_database runs that build once behind a std::once_flag and hands every caller the
 * same shared instance.
 */
#include "svg/font_database.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#include "log/log.h"

namespace vantorell::svg {
namespace {

// Target name under which the face count is logged.
constexpr const char* LOG_TARGET = "vantorell_core::svg::raster";

// Prepended to each generic family, after the system's own rules have run: the named face
// first, then its metric-compatible substitute (the system's metric aliases have already been
// applied by then, so naming the face alone would change nothing).
constexpr const char* GENERIC_FAMILY_RULES = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test qual="any" name="family"><string>serif</string></test>
    <edit name="family" mode="prepend" binding="strong">
      <string>Times New Roman</string><string>Liberation Serif</string>
      <string>Tinos</string><string>Nimbus Roman</string>
    </edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong">
      <string>Arial</string><string>Liberation Sans</string>
      <string>Arimo</string><string>Nimbus Sans</string>
    </edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>cursive</string></test>
    <edit name="family" mode="prepend" binding="strong">
      <string>Comic Sans MS</string>
    </edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>fantasy</string></test>
    <edit name="family" mode="prepend" binding="strong">
      <string>Impact</string>
    </edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong">
      <string>Courier New</string><string>Liberation Mono</string>
      <string>Cousine</string><string>Nimbus Mono PS</string>
    </edit>
  </match>
</fontconfig>
)";

// Lets the std::call_once lambda in shared_font_database reach the loader through this file's
// anonymous namespace.
std::shared_ptr<const FontDatabase> init_font_database() { return load_font_database(); }

}  // namespace

// A database whose configuration failed to load holds a null pointer, so there is nothing to
// destroy.
FontDatabase::~FontDatabase() {
    if (config_ != nullptr) FcConfigDestroy(config_);
}

std::shared_ptr<const FontDatabase> load_font_database() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    std::size_t faces = 0;
    // A null configuration skips the rules and the face count, so the database still exists, with
    // 0 faces and no current configuration set.
    if (config != nullptr) {
        FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8*>(GENERIC_FAMILY_RULES), FcFalse);
        // Only the system font set is counted; a missing set leaves the count at 0.
        if (FcFontSet* set = FcConfigGetFonts(config, FcSetSystem)) {
            faces = static_cast<std::size_t>(set->nfont);
        }
        // The text layout reads the current configuration when it first meets a font.
        FcConfigSetCurrent(config);
    }
    log::debug(LOG_TARGET, "Loaded system fonts: {} faces", faces);
    // Plain new is needed because the constructor is private and only this friend function may
    // call it.
    return std::shared_ptr<const FontDatabase>(new FontDatabase(config, faces));
}

const std::shared_ptr<const FontDatabase>& shared_font_database() {
    static std::once_flag once;
    static std::shared_ptr<const FontDatabase> database;
    // Later callers skip the lambda; concurrent first callers block until the single build
    // finishes.
    std::call_once(once, [] { database = init_font_database(); });
    // The static outlives every call, so the returned reference stays valid for the rest of the
    // process.
    return database;
}

}  // namespace vantorell::svg
