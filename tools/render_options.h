// The options of kestrova-render and their parsing from the command line.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/lyap_view.h"
#include "space/ray_picture.h"
#include "tools/npy_writer.h"

enum class image_format { png, pgm, ply, stl };

// What is drawn of the three-rate space (a, b, c) instead of a 2-D image: nothing, a lit picture
// of its solid (--render3d), or the solid's surface as a mesh (--mesh).
enum class space_output { none, picture, mesh };

// The rates of a region: the target of a zoom film.
struct rate_region {
    double a_min = 0.0;
    double a_max = 0.0;
    double b_min = 0.0;
    double b_max = 0.0;
};

// What --scan and --scan-merge do (tools/scan_command.h): candidates rendered small and ranked.
struct scan_settings {
    // --scan: rank the candidates into OUTPUT, a CSV table.
    bool scan = false;
    // --scan-merge: rank the rows of the tables `tables` into OUTPUT as one scan would.
    bool merge = false;
    std::vector<std::string> tables;
    // Every pattern of A and B up to this length, or the sequences of the file `list`.
    int length = 8;
    std::string list;
    // grid x grid tiles of the region, each a candidate with each sequence.
    int grid = 1;
    // The contact sheet of the best `best`, if `sheet` is not empty.
    int best = 16;
    std::string sheet;
};
// The threshold, camera and light of the three-rate space as kestrova-render draws it by default:
// the picture's, with the surface at lambda = -0.75, inside the ordered region, where the
// pattern's fins stand apart (at 0 the box's faces are mostly solid and hide them), and a coarse
// cell taken as empty only where its corners lie 1 above that, which keeps the thin sheets that a
// margin of 0.5 loses in blocks.
inline picture_settings default_space_picture() {
    picture_settings settings;
    settings.threshold = -0.75;
    settings.margin = 1.0;
    return settings;
}

// One view to render and where to put it. The view's defaults are the program's start-up view.
struct render_options {
    lyap_view view;
    int width = 384;
    int height = 384;
    int threads = 1;
    // Each pixel is the mean of supersample x supersample pixels of the image that many times
    // larger.
    int supersample = 1;
    // Only band `band` of `band_count` horizontal bands of the image is written.
    int band = 0;
    int band_count = 1;
    // A zoom film of `frames` frames to the region `to`, or 0; only frame `frame` if it is not -1.
    int frames = 0;
    rate_region to;
    bool to_given = false;
    int frame = -1;
    // The rate c of a film's last frame (--c-to), when c_to_given: the frames move c linearly.
    double c_to = 3.0;
    bool c_to_given = false;
    // --volume: the exponents at every point of a lattice of width columns of a, height rows of b
    // and `slices` slices of c, from view.c up to c_max (--c C_MIN:C_MAX, which sets c_range),
    // written to OUTPUT as a NumPy array of `volume_type`; 0 slices for an image.
    int slices = 0;
    double c_max = 3.0;
    bool c_range = false;
    npy_type volume_type = npy_type::float32;
    // Where the pixels' exponents go as a NumPy array, or empty.
    std::string exponents;
    // The NumPy array of exponents, as --exponents writes it, that the image is coloured from
    // instead of rendering them, or empty.
    std::string colour_from;
    // The three-rate space: what is drawn of it (its box c from view.c to c_max, as --volume's),
    // the mesh vertices' colours, and the threshold, camera and light (picture's box and size are
    // set from the view and the image when it is drawn).
    space_output space = space_output::none;
    bool vertex_colours = false;
    // The .npy volume --mesh meshes instead of computing the exponents, or empty.
    std::string volume_from;
    picture_settings picture = default_space_picture();
    // --stitch: OUTPUT is made of the band images `bands`.
    bool stitch = false;
    std::vector<std::string> bands;
    scan_settings scan;
    bool quiet = false;
    bool slots = false;
    image_format format = image_format::png;
    std::string output;
    bool help = false;
    bool version = false;
};

struct parse_outcome {
    render_options options;
    // Empty when the arguments were good; otherwise one line naming the bad option.
    std::string error;
};

// The view an image holds, as the options that render it again in the order they apply:
// ("--size", "384x384"), ..., and a flag, ("--slots", "") or ("--colours", ""), last.
struct stored_view {
    std::vector<std::pair<std::string, std::string>> options;
    // Empty when the image holds a whole view; otherwise one line saying what is wrong with it.
    std::string error;
};

// Reads the view stored in the image at a path, for --from.
using view_loader = std::function<stored_view(const std::string &path)>;

// Parses the arguments after the program name, in order: `--from IMAGE` applies every option
// stored in IMAGE where it stands, so options before it are replaced and options after it
// change what it stored, as `load` reads it. `default_threads` is used when no --threads is given
// or stored.
parse_outcome parse_render_options(const std::vector<std::string> &args, int default_threads,
                                   const view_loader &load);

// What the command line has set so far, for the options' rules.
struct option_target {
    render_options &options;
    bool format_given = false;
    // The options given, --from among them, in order.
    std::vector<std::string> given;
    // Set by a rule that refuses a value and can say more than what it expected: the whole
    // message after the option's name, such as where in the value it is wrong.
    std::string refusal{};
};

// How an option's value is read and written. Each kind of value states its limits once: the
// check, the error message and the help text are made from them.
struct value_rule {
    // What a good value is, after "expected": "an even number from 0 to 65536".
    std::string expected;
    // The limits as the help text says them: "even, 0 to 65536".
    std::string limits;
    // Sets the option from its value (empty for an option that takes none); false if the value is
    // bad. Null for --from, which the parser applies itself.
    std::function<bool(option_target &target, const std::string &value)> read;
    // The value in `options`, written as the option takes it; null for options without one.
    std::function<std::string(const render_options &options)> value_of;
    // For a value the view keeps expanded, the sequence's text beside its letters: the value as
    // it was written, which the command line gives and the option reads back to value_of's.
    // Null for the others.
    std::function<std::string(const render_options &options)> written_of = nullptr;
};

// One option of kestrova-render, as --help shows it and the parser reads it.
struct render_option {
    std::string name;    // "--size"
    std::string syntax;  // "WxH"; empty for an option that takes no value
    // The help text, lines after the first continuing it: "{limits}" stands for the rule's
    // limits, "{default}" for the value of the default options.
    std::string help;
    // The PNG text chunk that keeps the value, or null.
    const char *keyword;
    value_rule rule;
    // Whether the chunk is written only when the value is not the default's: an image without it
    // has the default, so the images of options that came before it keep their bytes.
    bool only_if_changed = false;
    // The PNG text chunk, after keyword's, that keeps the rule's written_of where it differs from
    // value_of (and only there, so that other images keep their bytes), or null.
    const char *written_keyword = nullptr;
};

// Every option, in the order --help lists them and an image's text chunks are written.
const std::vector<render_option> &render_option_table();

// The table's option with that name ("--size"), or null: its rule is the one check of a value,
// for the program's fields too.
const render_option *find_render_option(const std::string &name);

// Whether a file name is that of a NumPy array: it ends in .npy, in any case.
bool npy_name(const std::string &name);

// Whether --stitch joins a volume's bands, not an image's: OUTPUT is a NumPy array's name, or
// it is - and the first band is.
bool stitches_volume(const render_options &options);

// The text of --help.
std::string render_usage();

// The one-line command that renders the options' view to output: "kestrova-render", then every
// option an image keeps, with its value as written, in the table's order (those it keeps only
// when changed only when they are), then output. Values and output are
// quoted for a POSIX shell where they need it.
std::string render_command_line(const render_options &options, const std::string &output);
