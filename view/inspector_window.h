// The Inspector: the rates, exponent, slot, sign and period of one pixel of the image, under the
// pointer or held there, and plots of its orbit and of its running exponent.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/lyap_view.h"
#include "engine/point_probe.h"
#include "platform/interface/window.h"

class inspector_plots;

// Which pixel to inspect: (column, row) of a width x height image of the view as `workers` workers
// compute it, and whether the person holds it there.
struct inspection {
    lyap_view view;
    int width = 0;
    int height = 0;
    int workers = 1;
    int column = 0;
    int row = 0;
    bool held = false;

    bool operator==(const inspection &) const = default;
};

// The lines the window shows for a pixel and its probe, top to bottom: where it is and whether it
// is held, a, b, lambda with all its digits, its slot and sign, and its period.
std::vector<std::string> inspection_lines(const inspection &where, const point_probe &probe);

class inspector_window : public BWindow {
  public:
    static constexpr const char *title = "Inspector";

    // Made hidden; Show() brings it up. Closing it hides it again.
    inspector_window();

    // Shows that pixel, or, with nothing, that no pixel is inspected. From any thread, without
    // waiting for the window: the probe is computed on the window's own thread, and of a burst
    // of requests that come while it is busy only the last is computed. A request like the last
    // one changes nothing.
    void inspect(const std::optional<inspection> &pixel);

    // The lines shown, as the last probe computed left them. With the window locked.
    const std::vector<std::string> &lines() const { return lines_; }

    bool QuitRequested() override;
    void MessageReceived(BMessage *message) override;

  private:
    // Computes the probe of the request waiting, if any, and draws it.
    void probe_waiting();

    std::mutex mutex_;
    // The request not yet computed, and whether a message to compute it is on its way; the last
    // request, which a request alike changes nothing after.
    std::optional<std::optional<inspection>> waiting_;
    bool posted_ = false;
    std::optional<std::optional<inspection>> requested_;

    std::vector<std::string> lines_;
    inspector_plots *plots_ = nullptr;
};
