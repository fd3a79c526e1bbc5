// The Go To dialog's fields read by kestrova-render's option table, which keeps every limit.
#include "app/go_to_fields.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "engine/jfractal.h"
#include "tools/render_options.h"

namespace {

const render_option &option_named(std::string_view name) {
    const std::vector<render_option> &table = render_option_table();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const render_option &o) { return o.name == name; });
    assert(found != table.end() && "Go To reads only options of the table");
    return *found;
}

std::size_t at(go_to_field field) { return static_cast<std::size_t>(field); }

// The options that set the fields with one value each, by field.
struct single_option {
    go_to_field field;
    const char *name;
};
constexpr single_option single_options[] = {
    {go_to_field::iterations, "--iterations"},
    {go_to_field::morph, "--morph"},
    {go_to_field::first_x, "--first-x"},
    {go_to_field::contrast, "--contrast"},
};

// The two fields of an axis and the option that takes them as MIN:MAX.
struct axis_option {
    go_to_field low;
    go_to_field high;
    const char *name;
    const char *neighbours;  // what would share rates where the axis does not resolve
};
constexpr axis_option axis_options[] = {
    {go_to_field::a_min, go_to_field::a_max, "--a", "columns"},
    {go_to_field::b_min, go_to_field::b_max, "--b", "rows"},
};

constexpr const char *empty_reason = "empty: a number is needed";

// Applies one option with its value to options by its rule; whether the rule took it.
bool apply(const render_option &option, const std::string &value, render_options &options) {
    option_target target{options, false, {}};
    return option.rule.read(target, value);
}

// Why one end of an axis is refused on its own, or nothing: the option's rule takes it as both
// ends of a range exactly when it is a number it takes at all.
std::string end_reason(const render_option &option, const std::string &text) {
    if (text.empty()) return empty_reason;
    render_options scratch;
    return apply(option, text + ":" + text, scratch) ? std::string() : "expected a finite number";
}

}  // namespace

const char *go_to_field_label(go_to_field field) {
    constexpr const char *labels[go_to_field_count] = {
        "a min", "a max", "b min", "b max", "iterations", "Morph", "First X", "Contrast"};
    return labels[at(field)];
}

go_to_texts go_to_texts_of(const lyap_view &view) {
    render_options options;
    options.view = view;
    go_to_texts texts;
    for (const axis_option &axis : axis_options) {
        const std::string range = option_named(axis.name).rule.value_of(options);
        const std::size_t colon = range.find(':');
        texts[at(axis.low)] = range.substr(0, colon);
        texts[at(axis.high)] = range.substr(colon + 1);
    }
    for (const single_option &single : single_options)
        texts[at(single.field)] = option_named(single.name).rule.value_of(options);
    return texts;
}

go_to_reading read_go_to(const go_to_texts &texts, const lyap_view &shown, int width, int height) {
    go_to_reading reading;
    go_to_texts &reasons = reading.reasons;
    render_options options;
    options.view = shown;
    for (const single_option &single : single_options) {
        const render_option &option = option_named(single.name);
        const std::string &text = texts[at(single.field)];
        std::string &reason = reasons[at(single.field)];
        if (text.empty()) {
            reason = empty_reason;
        } else if (!apply(option, text, options)) {
            reason = "expected " + option.rule.expected;
        } else if (single.field == go_to_field::iterations && options.view.iterations == 0) {
            reason = "0 measures no step: at least 2";
        }
    }

    // Each axis on its own, against the start-up view's other axis, which resolves at any size:
    // so a refusal names the axis whose pixels would share rates.
    const lyap_view start;
    JFRACTAL record;
    record.load_view(shown);
    record.setsize(nullptr, width, height, 0);
    for (const axis_option &axis : axis_options) {
        const render_option &option = option_named(axis.name);
        const std::string &low = texts[at(axis.low)];
        const std::string &high = texts[at(axis.high)];
        reasons[at(axis.low)] = end_reason(option, low);
        reasons[at(axis.high)] = end_reason(option, high);
        if (!reasons[at(axis.low)].empty() || !reasons[at(axis.high)].empty()) continue;
        std::string axis_reason;
        if (!apply(option, low + ":" + high, options)) {
            axis_reason = "the min is above the max";
        } else {
            const bool is_a = axis.low == go_to_field::a_min;
            const lyap_view &v = options.view;
            const bool equal = is_a ? v.a_min == v.a_max : v.b_min == v.b_max;
            const bool resolves = is_a
                                      ? record.resolves(v.a_min, v.a_max, start.b_min, start.b_max)
                                      : record.resolves(start.a_min, start.a_max, v.b_min, v.b_max);
            if (equal) {
                axis_reason = "the min equals the max";
            } else if (!resolves) {
                axis_reason = std::string("too narrow: neighbouring ") + axis.neighbours +
                              " would share rates";
            }
        }
        reasons[at(axis.low)] = axis_reason;
        reasons[at(axis.high)] = axis_reason;
    }

    if (std::all_of(reasons.begin(), reasons.end(), [](const std::string &r) { return r.empty(); }))
        reading.view = options.view;
    return reading;
}
