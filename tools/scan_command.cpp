// The scan and the merge of scans as kestrova-render runs them: candidates, table, sheet.
#include "tools/scan_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

#include "tools/output_file.h"
#include "tools/quoting.h"
#include "tools/scan_sheet.h"
#include "tools/scan_table.h"

namespace {

// Runs a scan or a merge of earlier scans, both of which end in one ranked table and, if asked, a
// sheet of pictures. A scan takes its sequences from a list or from the generated patterns, opens
// its outputs, has the candidates ranked and then gives each entry the command that renders it
// large. A merge reads tables back, pools their entries and ranks them again. Both pass the
// ranking to the same writer, which makes the sheet by parsing the entries' commands, so these
// must be filled in before it is called. Failures are told on stderr and come back as the exit
// status.
constexpr int bad_arguments = 2;
constexpr int write_failed = 1;
// The longer side, in pixels, of the image an entry's command renders; the other side is scaled to
// match.
constexpr int large_side = 1024;
// Stands in the command's options in place of the scan's own thread count, so an entry's command
// does not depend on how many threads scanned it.
constexpr int command_threads = 16;
// The candidates one run ranks at most: their rows, held until the table is written, take a few
// hundred MB.
constexpr std::int64_t max_share = std::int64_t(1) << 20;
// A list or a table larger than this is refused rather than read into memory.
constexpr std::streamoff max_input_bytes = std::streamoff(1) << 30;

// An empty file leaves both strings empty, so whether the read failed is told by error alone, not
// by an empty text.
struct read_outcome {
    std::string text;
    std::string error;
};

// The size is found by seeking to the end, checked against the limit before any memory is taken
// for it, and then read in one go.
read_outcome read_whole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {{}, "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(errno)};
    }
    // A directory opens as a stream, and its size, found by seeking, is no size at all.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return {{},
                "cannot read " + quoted(path, quoted_name_limit) + ": " + std::strerror(EISDIR)};
    }
    in.seekg(0, std::ios::end);
    // This is -1 where the stream cannot tell its position; that passes the limit check and is
    // refused at the read below.
    const std::streamoff size = in.tellg();
    if (size > max_input_bytes) {
        return {{}, quoted(path, quoted_name_limit) + " is over 1 GiB"};
    }
    in.seekg(0);
    // The max keeps a size of -1 from turning into a huge unsigned length.
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
    // size is tested first, so that read never gets a negative count. An empty file reads 0 bytes
    // and succeeds.
    if (size < 0 || !in.read(text.data(), size)) {
        return {{},
                "cannot read " + quoted(path, quoted_name_limit) +
                    ": not a file that can be read whole"};
    }
    return {std::move(text), {}};
}

// The sequences of a list file: one a line, blanks around it and text after # ignored.
struct list_outcome {
    std::vector<std::string> sequences;
    std::string error;
};

// The first line that does not parse ends the reading, and no sequences are returned with its
// error. A sequence listed twice is kept twice and so scanned twice.
list_outcome read_list(const std::string &path) {
    const read_outcome file = read_whole(path);
    if (!file.error.empty()) {
        return {{}, "--scan-list: " + file.error};
    }
    list_outcome outcome;
    std::istringstream lines(file.text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a # find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        // The carriage return counts as a blank so that files with CRLF line ends read the same.
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        // Only the end is cut here: first still counts from the start of the line, which the
        // column in the error below needs.
        line.resize(line.find_last_not_of(" \t\r") + 1);
        listed_sequence s = listed_sequence_of(line.substr(first));
        if (!s.error.empty()) {
            // The place is given as path:line:column, counted from 1. In a line with two leading
            // blanks, an error at offset 1 of the sequence is at column 2 + 1 + 1 = 4.
            return {{},
                    path + ":" + std::to_string(number) + ":" +
                        std::to_string(first + s.error_at + 1) + ": " + s.error};
        }
        outcome.sequences.push_back(std::move(s.text));
    }
    // A file with nothing but blanks and comments is an error, not a scan of no candidates.
    if (outcome.sequences.empty()) {
        outcome.error = "--scan-list: " + quoted(path, quoted_name_limit) + " holds no sequence";
    }
    return outcome;
}

// The file name of an entry's large render: its sequence, cut to 40 characters, anything but
// letters, digits and dashes in it an underscore, and its tile.
std::string entry_file_name(const render_options &scan, const scan_entry &e) {
    // A cut name ends in the full length: a sequence of 50 characters becomes its first 40 and
    // -50.
    std::string name = e.sequence.size() <= 40
                           ? e.sequence
                           : e.sequence.substr(0, 40) + "-" + std::to_string(e.sequence.size());
    for (char &c : name) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    const lyap_view &v = scan.view;
    // An entry that covers the whole region gets no tile numbers, even if the scan has a grid.
    if (scan.scan.grid > 1 &&
        (e.a_min != v.a_min || e.a_max != v.a_max || e.b_min != v.b_min || e.b_max != v.b_max)) {
        const auto tile = [&](double low, double whole_low, double whole_high) {
            // The tile's number, from 0, is worked back from its low edge. In a grid of 4 from 2
            // to 4, an edge at 2.5 is a share of 0.25, and 0.25 * 4 + 0.5 cuts to 1. The added
            // half absorbs the rounding of the edge.
            const double share = (low - whole_low) / (whole_high - whole_low);
            return std::to_string(static_cast<int>(share * scan.scan.grid + 0.5));
        };
        name += "-" + tile(e.a_min, v.a_min, v.a_max) + "-" + tile(e.b_min, v.b_min, v.b_max);
    }
    return name + ".png";
}

// The sheet's pictures: the best entries, each the view its command renders.
struct pictures_outcome {
    std::vector<sheet_picture> pictures;
    std::string error;
};

// Each picture's options come from the entry's command, not from this run's view, so entries
// merged from scans of different views each show their own. The first command that does not parse
// ends the work with its rank in the error.
pictures_outcome sheet_pictures(const std::vector<scan_entry> &ranked, int best) {
    pictures_outcome outcome;
    // A ranking shorter than best gives just as many pictures as it has entries.
    const std::size_t count = std::min(ranked.size(), static_cast<std::size_t>(best));
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::string> words = shell_words(ranked[i].command);
        if (words.empty() || words.front() != "kestrova-render") {
            outcome.error =
                "rank " + std::to_string(i + 1) +
                ": the command is not a kestrova-render command: " + quoted(ranked[i].command);
            return outcome;
        }
        // The parser takes the arguments alone, without the program's name.
        words.erase(words.begin());
        // The callback answers every lookup of a stored view with an error, so a command can only
        // use what it spells out itself.
        const parse_outcome parsed = parse_render_options(words, 1, [](const std::string &) {
            return stored_view{{}, "not in a scan's table"};
        });
        if (!parsed.error.empty()) {
            outcome.error = "rank " + std::to_string(i + 1) + ": the command: " + parsed.error;
            return outcome;
        }
        outcome.pictures.push_back({parsed.options, static_cast<int>(i) + 1, ranked[i].score});
    }
    return outcome;
}

// The table and, if asked, the sheet, opened before anything is rendered, so that an output that
// cannot be written is refused first; each is written whole or not at all.
class scan_outputs {
  public:
    // On failure error_ is set and the object must not be written to; open_outputs checks this
    // before it hands the object on.
    explicit scan_outputs(const render_options &o) : o_(o), table_(o.output) {
        if (!table_.is_open()) {
            error_ = "OUTPUT: " + table_.error();
            return;
        }
        if (!o.scan.sheet.empty()) {
            sheet_ = std::make_unique<output_file>(o.scan.sheet);
            if (!sheet_->is_open()) {
                error_ = "--scan-sheet: " + sheet_->error();
            }
        }
    }

    // Why an output cannot be written, or nothing.
    const std::string &error() const { return error_; }

    // Writes the ranked entries; returns the exit status, having said why it is not 0.
    int write(const std::vector<scan_entry> &ranked) {
        // The sheet is made before the table's text is written, and a failure in it returns with
        // neither output committed.
        if (sheet_) {
            const pictures_outcome pictures = sheet_pictures(ranked, o_.scan.best);
            if (!pictures.error.empty()) {
                std::fprintf(stderr, "kestrova-render: --scan-sheet: %s\n", pictures.error.c_str());
                return bad_arguments;
            }
            const std::string failed = write_contact_sheet(sheet_->stream(), pictures.pictures,
                                                           o_.width, o_.height, o_.threads);
            if (!failed.empty()) {
                std::fprintf(stderr, "kestrova-render: cannot write %s: %s\n",
                             quoted(o_.scan.sheet, quoted_name_limit).c_str(), failed.c_str());
                return write_failed;
            }
        }
        const std::string text = scan_table(ranked);
        if (std::fwrite(text.data(), 1, text.size(), table_.stream()) != text.size()) {
            std::fprintf(
                stderr, "kestrova-render: cannot write %s: %s\n",
                o_.output == "-" ? "standard output" : quoted(o_.output, quoted_name_limit).c_str(),
                std::strerror(errno));
            return write_failed;
        }
        // The sheet is committed first; if that fails, the || leaves the table uncommitted.
        if ((sheet_ && !sheet_->commit()) || !table_.commit()) {
            std::fprintf(
                stderr, "kestrova-render: %s\n",
                (sheet_ && !sheet_->error().empty() ? sheet_->error() : table_.error()).c_str());
            return write_failed;
        }
        return 0;
    }

  private:
    // Held by reference, so the options must outlive this object.
    const render_options &o_;
    output_file table_;
    // Null when no sheet was asked for.
    std::unique_ptr<output_file> sheet_;
    std::string error_;
};

// Opens the outputs, or says why they cannot be: null then.
std::unique_ptr<scan_outputs> open_outputs(const render_options &o) {
    auto outputs = std::make_unique<scan_outputs>(o);
    if (!outputs->error().empty()) {
        std::fprintf(stderr, "kestrova-render: %s\n", outputs->error().c_str());
        return nullptr;
    }
    return outputs;
}

// Everything that can be refused, the list, the number of candidates and the outputs, is checked
// before the rendering starts.
int scan(const render_options &o) {
    scan_plan plan{o.view, o.width, o.height, o.scan.grid, {}};
    if (!o.scan.list.empty()) {
        list_outcome list = read_list(o.scan.list);
        if (!list.error.empty()) {
            std::fprintf(stderr, "kestrova-render: %s\n", list.error.c_str());
            return bad_arguments;
        }
        plan.sequences = std::move(list.sequences);
    } else {
        plan.sequences = scan_patterns(o.scan.length);
    }
    const std::int64_t count = plan.candidate_count();
    // The number of entries run_scan will make, rounded up in the same way: 10 candidates in band
    // 1 of 4 give (10 - 1 + 3) / 4 = 3. A band that starts past the last candidate has none.
    const std::int64_t share =
        count > o.band ? (count - o.band + o.band_count - 1) / o.band_count : 0;
    if (share > max_share) {
        std::fprintf(stderr,
                     "kestrova-render: --scan: %lld candidates%s, more than %lld a run holds: "
                     "split them with --band I/N, or scan fewer\n",
                     static_cast<long long>(share), o.band_count > 1 ? " in this band" : "",
                     static_cast<long long>(max_share));
        return bad_arguments;
    }
    const std::unique_ptr<scan_outputs> outputs = open_outputs(o);
    if (!outputs) {
        return write_failed;
    }
    // It stays 0, so run_scan ranks the band's candidates in full.
    const std::atomic<std::int32_t> stop{0};
    std::vector<scan_entry> ranked = run_scan(plan, o.band, o.band_count, o.threads, stop);
    for (scan_entry &e : ranked) {
        e.command = render_command_line(entry_command_options(o, e), entry_file_name(o, e));
    }
    return outputs->write(ranked);
}

// Entries keep the commands their tables gave them; none is built anew from this run's options.
int merge(const render_options &o) {
    std::vector<scan_entry> all;
    for (std::size_t i = 0; i < o.scan.tables.size(); ++i) {
        const std::string &name = o.scan.tables[i];
        // A table read twice would put each of its entries into the ranking twice.
        for (std::size_t j = 0; j < i; ++j) {
            if (o.scan.tables[j] == name || same_output(o.scan.tables[j], name)) {
                std::fprintf(stderr, "kestrova-render: --scan-merge: %s is given twice\n",
                             quoted(name, quoted_name_limit).c_str());
                return bad_arguments;
            }
        }
        // Committing the result would otherwise replace one of the merge's own inputs.
        if (name == o.output || same_output(name, o.output)) {
            std::fprintf(stderr, "kestrova-render: --scan-merge: OUTPUT must not be a table %s\n",
                         "it reads");
            return bad_arguments;
        }
        const read_outcome file = read_whole(name);
        if (!file.error.empty()) {
            std::fprintf(stderr, "kestrova-render: --scan-merge: %s\n", file.error.c_str());
            return bad_arguments;
        }
        scan_table_outcome table = read_scan_table(file.text, name);
        if (!table.error.empty()) {
            std::fprintf(stderr, "kestrova-render: --scan-merge: %s\n", table.error.c_str());
            return bad_arguments;
        }
        std::move(table.entries.begin(), table.entries.end(), std::back_inserter(all));
    }
    std::sort(all.begin(), all.end(), ranks_before);
    // Opened only now, after all the tables have been read, so a bad table is refused before any
    // output is touched.
    const std::unique_ptr<scan_outputs> outputs = open_outputs(o);
    return outputs ? outputs->write(all) : write_failed;
}

}  // namespace

// Starts from default options and sets only view, size and threads, so the scan's own settings,
// such as its band and outputs, do not reach the command.
render_options entry_command_options(const render_options &scan, const scan_entry &entry) {
    render_options o;
    o.view = entry_view(scan.view, entry);
    const int longer = std::max(scan.width, scan.height);
    // Adding half of longer rounds to the nearest pixel: 300 x 200 becomes 1024 x 683, as (204800
    // + 150) / 300 = 683. A very thin image could round to 0, which the max raises to 1.
    o.width = std::max(1, (scan.width * large_side + longer / 2) / longer);
    o.height = std::max(1, (scan.height * large_side + longer / 2) / longer);
    o.threads = command_threads;
    return o;
}

int run_scan_command(const render_options &options) {
    // Catches the refusal of a thread, which run_scan throws on after joining those it had
    // started. Other kinds of exception pass through to the caller.
    try {
        return options.scan.merge ? merge(options) : scan(options);
    } catch (const std::system_error &e) {
        std::fprintf(stderr, "kestrova-render: cannot start the worker threads: %s\n",
                     e.code().message().c_str());
        return write_failed;
    }
}
