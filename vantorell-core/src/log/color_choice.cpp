/*
 * Decides on colour by testing the explicit style, then the log file, then the colour variables in
 * order of precedence, and the terminal last.
 */
#include "log/color_choice.h"

namespace vantorell::log {
namespace {

bool set_non_empty(const std::optional<std::string>& v) { return v && !v->empty(); }

}  // namespace

bool use_color(const Environment& env, OutputTraits output) {
    if (env.style == "always") return true;
    if (env.style == "never") return false;
    if (output.is_file) return false;
    if (set_non_empty(env.no_color)) return false;
    if (set_non_empty(env.clicolor_force) && *env.clicolor_force != "0") return true;
    if (env.clicolor == "0") return false;
    if (!output.is_terminal) return false;
    bool term_takes_color = set_non_empty(env.term) && *env.term != "dumb";
    // A terminal whose TERM is unset or "dumb" still gets colour when CLICOLOR is non-empty; the
    // "0" case has already returned above.
    return term_takes_color || set_non_empty(env.clicolor);
}

}  // namespace vantorell::log
