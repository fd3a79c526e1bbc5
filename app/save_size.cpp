// The save panel's numbers, checked by the rules of kestrova-render's option table.
#include "app/save_size.h"

#include <string>

#include "tools/render_options.h"

namespace {

// The check of a number that the option's rule reads once it is written into the option's
// value as `value_of` puts it; the line names the number and the rule's limits.
file_panel_number number(const char *name, const char *label, int value, const char *option,
                         const std::string &what,
                         std::string (*value_of)(const std::string &text)) {
    const render_option &rule = *find_render_option(option);
    const std::string line = what + " must be a whole number from " + rule.rule.limits + ".";
    return {name, label, value, [&rule, line, value_of](const std::string &text) {
                render_options options;
                option_target target{options, false, {}};
                // The rules read numbers in decimal digits alone, no sign nor space.
                const bool digits =
                    !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
                return digits && rule.rule.read(target, value_of(text)) ? std::string() : line;
            }};
}

}  // namespace

std::vector<file_panel_number> save_size_numbers(int width, int height) {
    return {
        number(save_width, "Width:", width, "--size", "The width",
               [](const std::string &text) { return text + "x1"; }),
        number(save_height, "Height:", height, "--size", "The height",
               [](const std::string &text) { return "1x" + text; }),
        number(save_supersample, "Supersampling:", 1, "--supersample", "Supersampling",
               [](const std::string &text) { return text; }),
    };
}
