// The scan: many candidate views rendered small, each scored by how much of the border between
// order and chaos it shows, and ranked. kestrova-render --scan and the program's Surprise Me both
// run it; docs/algorithm.md gives the score.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/lyap_view.h"

// Every sequence of A and B of length 1 to max_length taken once under rotation, and without
// the powers of shorter ones (ABAB repeats AB, whose image it is exactly): the Lyndon words, each
// its least rotation with A before B. Shorter words first, then in alphabetical order.
std::vector<std::string> scan_patterns(int max_length);

// What a scan renders: every sequence over every tile of a grid of the base view's region, each
// at width x height with the base view's other parameters.
struct scan_plan {
    lyap_view base;
    int width = 128;
    int height = 128;
    // grid x grid tiles of the region, each a candidate with each sequence.
    int grid = 1;
    // Sequence texts (engine/sequence_text.h), each one that expands: the patterns' letters, or
    // the lines of a list.
    std::vector<std::string> sequences;

    // Candidates are numbered sequence by sequence, the tiles of each from the top left (the
    // lowest a and b) along a, then down b.
    std::int64_t candidate_count() const;
    lyap_view candidate(std::int64_t index) const;
};

// What the score is made of: the shares of an image's pixels near the edge of chaos and on the
// side of order, and of its neighbouring pairs that differ by an edge.
struct scan_measures {
    std::int64_t pixels = 0;
    std::int64_t near_edge = 0;
    std::int64_t order = 0;
    std::int64_t pairs = 0;
    std::int64_t edges = 0;

    // near_edge / pixels x 4 p (1 - p), p = order / pixels, x edges / pairs, each step rounded
    // as written: the same bits on every machine.
    double score() const;
};

// The measures of an image of width x height slots and their exponents, row by row.
scan_measures measure_image(const unsigned char *slots, const double *lambda, int width,
                            int height);

// One scored candidate.
struct scan_entry {
    double score = 0.0;
    // The sequence as written: its text, or its letters where it has none.
    std::string sequence;
    double a_min = 0.0;
    double a_max = 0.0;
    double b_min = 0.0;
    double b_max = 0.0;
    // The kestrova-render command that renders it large, as the scan's table gives it; empty
    // where no table is written.
    std::string command;
};

// The ranking's order: the higher score first; among equal ones the shorter sequence, then the
// sequence in alphabetical order, then the region by its a, then its b. Distinct entries never
// tie, so any split of the candidates merges into one ranking.
bool ranks_before(const scan_entry &first, const scan_entry &second);

// Scores the candidates first, first + step, ... of the plan on `threads` threads, one candidate
// at a time to each as it comes free, each rendered whole by that one thread, so the score is the
// same for any thread count. Returns them ranked, or none if it was stopped (stop not 0) before
// it had them all. Throws std::system_error if the system refuses a thread, with none left running.
std::vector<scan_entry> run_scan(const scan_plan &plan, std::int64_t first, std::int64_t step,
                                 int threads, const std::atomic<std::int32_t> &stop);

// The view of a ranked entry: the base view with its sequence, expanded, and region; the base
// view where the sequence does not expand.
lyap_view entry_view(const lyap_view &base, const scan_entry &entry);
