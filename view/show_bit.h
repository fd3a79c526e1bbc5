// TShowBit: the fractal view and the controller of its computation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lyap_view.h"
#include "platform/interface/geometry.h"
#include "platform/interface/view.h"

class BBitmap;
class BCheckBox;
class BScrollBar;
class BStringView;
class BTextControl;
class BWindow;
class colour_image;
class colours_window;
class inspector_window;
class relayed_label;
struct JFRACTAL;
struct kept_pixels;
struct coarse_images;

// The value of `selection` when there is none.
inline constexpr BRect no_selection{-1000, -1000, -1000, -1000};

// What the panel's Sequence and Warm-up fields send the view's window when Enter is pressed in
// them; the window hands them back to sequence_entered and warm_up_entered.
inline constexpr std::uint32_t MSG_SEQUENCE_ENTERED = 12288;
inline constexpr std::uint32_t MSG_WARM_UP_ENTERED = 12289;
// What the view posts its window on a new size while it fits the image to it; the window hands it
// back to apply_size.
inline constexpr std::uint32_t MSG_APPLY_SIZE = 0x4b73697a;  // 'Ksiz'

// `long` of the original interface is a 32-bit signed integer throughout.
// Where a change of view comes from, for the one way in: the panel's own sliders and fields
// already show it, and start a computation whatever the fractal type, as the pulse's poll
// always has; the Iterations and Palette menus change what the panel does not show, so they
// leave it as it is (a slider moved but not yet applied stays to be applied); anything else
// (Open, the history, a preset, Lyapunov Space, a zoom) sets the panel to it and drops the
// selection. The Colours window's own changes are a source of their own: they change the colouring
// alone, and leave that window as the person set it, which every other source sets to the view.
// A navigation step (the wheel, the arrow keys, Plus and Minus, a drag with Space) is shown as one
// from elsewhere, with the last image moved and scaled to it drawn at once as its preview. A move
// of the panel's sliders, which the pulse's poll finds, is shown as one from the panel, and told
// apart from the fields' entries so that the moves of one drag can be taken as one change.
enum class view_source { elsewhere, menu, panel, colours, navigation, slider };

class TShowBit : public BView {
  public:
    TShowBit(BRect frame, std::int32_t resizing_mode);
    ~TShowBit() override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, std::uint32_t buttons) override;
    void Pulse() override;
    void FrameResized(float width, float height) override;
    void AttachedToWindow() override;
    // Navigation: the wheel zooms about the pointer, the arrow keys pan (Shift for half a step),
    // Plus and Minus zoom about the centre, and a drag with Space held pans with the hand.
    void MessageReceived(BMessage *message) override;
    void KeyDown(std::int32_t key, std::uint32_t modifiers) override;
    void KeyUp(std::int32_t key, std::uint32_t modifiers) override;

    // Computation control.
    void restart();
    void stop();
    void killthreads();
    void fractal();
    void redraw_fractal();
    // The Iterations and Palette menus: the view shown with that one value changed, through
    // show_view; set_iter drops the selection too.
    void set_iter(std::int32_t n);
    void set_palette(std::int32_t type);
    // Fit to Window. On, the image takes the view's size, whatever it is, with square pixels: on
    // each new size the region keeps its centre and its rate per pixel (fit_view), and the image
    // buffers are made again at that size. Off, the image keeps the size it has, and a smaller
    // view computes the part of it that shows, as without Fit.
    void set_fit(bool on);
    // The size the last resize asked for, fitted and computed. A resize only notes its size and
    // asks the window for this once, so that a burst of resizes queued together computes the last
    // one alone.
    void apply_size();
    // Makes the image, its exponents and its coloured image at width x height, keeping the colour
    // table; false, changing nothing, when there is not memory enough.
    bool make_image(std::int32_t width, std::int32_t height);
    // The bitmap's colour table from ramp type 0 to 3 (another type changes nothing), while no
    // computation runs.
    void build_palette(std::int32_t type);

    // Display.
    void drawit();
    // The status text, the selection's corners, drawn at the pen.
    void draw_status();
    // Paints white the first pixel of each marked row that still holds the mark.
    void draw_row_marks();

    // Navigation steps. Each is a view through show_view, then a call of navigated. A zoom in
    // that would leave neighbouring pixels sharing rates is refused, and the panel says so.
    void zoom_about(BPoint where, double factor);
    void pan(int columns, int rows);
    void drag_pan(BPoint start);
    void navigate(const lyap_view &next, const lyap_view &before);
    // Puts in the image the last one, that of `from`, moved and scaled to `to` at the image's
    // size, with its exponents alike: what a step shows until its own pixels replace it; the
    // pixels `keep` keeps, if any, are moved exactly. No worker may run.
    void draw_preview(const lyap_view &from, const lyap_view &to,
                      const kept_pixels *keep = nullptr);

    // Rubber band.
    void change_selection(std::int32_t x, std::int32_t y);
    BRect sort_rect(BRect *r);
    bool has_selection();
    void clip(std::int32_t *x, std::int32_t *y);
    std::int32_t limit_h(std::int32_t x);
    std::int32_t limit_v(std::int32_t y);

    // Control panel.
    void docontrol();
    void setcontrols();
    void shouldweredraw();
    // Sets the whole panel to the view: each slider where it stands nearest to the view's value,
    // the number beside it showing the value itself until the slider moves, and the Sequence and
    // Warm-up fields. The positions are taken as the last seen, so that no computation follows.
    void set_controls_to(const lyap_view &view);
    // How many times the panel's sliders have been pressed, all together: the moves the poll
    // finds with one count are those of one press, a whole drag among them.
    std::uint64_t slider_presses() const;

    // The view as a value, with the palette last set: what the master holds, or, while its
    // workers run (worker 0 works in the master itself), what it held when they started.
    lyap_view current_view() const;
    // The one way in for every change of view: stops, rebuilds the palette, loads the view into
    // the master, sets the panel and drops the selection (only for a view from elsewhere),
    // starts its computation and tells view_shown. A view that differs from the shown one in its
    // colouring alone is not computed again: the image, finished or under way, is recoloured.
    void show_view(const lyap_view &view, view_source source = view_source::elsewhere);
    // Whether the image shown is the gradient colouring's, painted from the exponents, rather
    // than the slots through the palette.
    bool shows_gradients() const;
    // The image in the colouring's colours (for a gradient colouring), painted from the exponents
    // as they are now, and its bitmap; for tests and the display.
    const BBitmap *painted_colours();
    // The Fractal type commands: Lyapunov Space brings back the start-up view, with the palette
    // last set; no fractal stops and computes nothing from then on.
    void select_lyapunov_space();
    void select_no_fractal();

    // The rate sequence and warm-up fields of the panel, below its other controls.
    void add_sequence_fields();
    // The panel and the Colours window outlive the view: once the view goes, Enter in a field or
    // a change of colouring reaches that window alone, which ignores it.
    void untarget_sequence_fields();
    // Both fields show the view's sequence and warm-up, as the ones to edit from and go back to.
    // With the panel locked.
    void show_sequence(const lyap_view &view);
    // Apply the text a field sent, if it is good and changes the view, and start again.
    void sequence_entered(const std::string &text);
    void warm_up_entered(const std::string &text);

    // The lines below the panel's fields that say where the image is: its region, the zoom, the
    // rates under the pointer and the time the last image took.
    void add_status_lines();
    // Hands the panel the lines for the image under way or shown, when they have changed, and the
    // Inspector the pixel it shows. On the view's thread; the panel's own thread shows them.
    void show_status();

    // The Inspector's pixel: the one under the pointer, or the one held. Sends the Inspector the
    // pixel in the view under way or shown, when either has changed.
    void inspect();
    // The I key: holds the pixel under the pointer, or the one the Inspector shows when the
    // pointer is elsewhere, or, when one is held, lets it go, and the Inspector follows the
    // pointer again.
    void hold_inspected();

    BBitmap *bitmap = nullptr;
    // Each pixel's exponent beside its slot, image_width a row, stored by the workers; NaN where
    // none has been computed yet.
    std::vector<double> exponents;
    // The gradient colouring's image, painted from the exponents; colours_stale says it must be
    // painted again before it is drawn (a recolour, or rows the workers have stored since).
    std::unique_ptr<colour_image> coloured;
    bool colours_stale = true;
    // The Colours window, hidden until the main window shows it; it outlives the view as the
    // panel does.
    colours_window *colour_window = nullptr;
    // The Inspector, hidden until the main window shows it, which outlives the view too; the
    // pixel it shows, in the view's coordinates, and whether I holds it there.
    inspector_window *inspector = nullptr;
    std::optional<BPoint> inspected_pixel;
    bool inspection_held = false;
    bool running = false;
    bool fit = false;
    // The view's size that apply_size is still to apply, while its message is on its way.
    std::optional<BPoint> pending_size;
    BRect selection = no_selection;
    std::int32_t iter = lyap_view{}.iterations;
    BWindow *control_window = nullptr;
    BScrollBar *morph_bar = nullptr;
    BScrollBar *firstx_bar = nullptr;
    BScrollBar *contrast_bar = nullptr;
    BScrollBar *c_bar = nullptr;
    BStringView *info_label = nullptr;
    BCheckBox *buffered_box = nullptr;
    BTextControl *sequence_field = nullptr;
    BTextControl *warm_up_field = nullptr;
    // Below the Sequence field: where and why its text does not expand, or nothing.
    BStringView *sequence_line = nullptr;
    // The numbers beside the bars, in the units of the parameters they set.
    BStringView *morph_number = nullptr;
    BStringView *firstx_number = nullptr;
    BStringView *contrast_number = nullptr;
    BStringView *c_number = nullptr;
    relayed_label *a_range_line = nullptr;
    relayed_label *b_range_line = nullptr;
    relayed_label *zoom_line = nullptr;
    relayed_label *pointer_line = nullptr;
    relayed_label *time_line = nullptr;
    std::int32_t last_morph = 100;
    std::int32_t last_firstx = 100;
    std::int32_t last_contrast = 100;
    std::int32_t last_c = 150;
    std::int32_t slider_range = 200;
    JFRACTAL *master = nullptr;
    // The palette type last set, 0 to 3, and the colouring.
    std::int32_t palette_type = lyap_view{}.palette;
    colouring shown_colouring;
    // The text the master's sequence was written in, which the master does not keep; empty for
    // letters written out.
    std::string shown_sequence_text;
    // The master's view as restart found it, read while no worker runs.
    lyap_view started_view;
    // The rows whose first pixel restart set to row_mark and no worker has yet been seen to
    // change: the display shows that pixel white. The end of a computation clears them all.
    std::vector<bool> marked_rows;
    unsigned char row_mark = 0;
    // When restart started the computation under way or last finished, and how long the last
    // finished one took, from that start to the end of its last worker.
    std::chrono::steady_clock::time_point computation_start;
    std::optional<std::chrono::nanoseconds> last_computation_time;
    // Where the pointer was last seen, in the view's coordinates: over the image or not.
    BPoint pointer{-1, -1};
    // The status lines last handed to the panel, in the order of the lines.
    std::vector<std::string> shown_status;
    // Called on the window's thread after a zoom in or out has changed the region, with the view
    // as it was before; may be empty.
    std::function<void(const lyap_view &before)> region_changed;
    // Called on the window's thread by show_view once the view's computation has started, with
    // the view and where it came from; may be empty.
    std::function<void(const lyap_view &shown, view_source source)> view_shown;
    // Called on the window's thread after a navigation step, or a whole drag, with the view as
    // it was before and when the step came, by navigation_clock; may be empty.
    std::function<void(const lyap_view &before, std::chrono::steady_clock::time_point when)>
        navigated;
    std::function<std::chrono::steady_clock::time_point()> navigation_clock =
        &std::chrono::steady_clock::now;
    // The pixels the next computation keeps from the image before it, for restart to take, and
    // those the computation under way or last finished kept; null to compute every pixel.
    std::unique_ptr<kept_pixels> next_kept;
    std::unique_ptr<kept_pixels> kept;
    // Likewise the coarse images a step's computation shows first, when the last computation
    // took longer than coarse_first_after, a frame.
    std::unique_ptr<coarse_images> next_coarse;
    std::unique_ptr<coarse_images> coarse;
    std::chrono::nanoseconds coarse_first_after = std::chrono::milliseconds(16);
    // The last image's slots and exponents, as draw_preview moves them.
    std::vector<unsigned char> preview_bits;
    std::vector<double> preview_exponents;
    // A zoom in was refused, since the pixels would no longer get rates of their own: the zoom
    // line says so until the next computation starts.
    bool zoom_stopped = false;
};
