// BScrollBar: a bar with a knob, used by the program as a horizontal slider. Sends nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/interface/view.h"

class BScrollBar : public BView {
  public:
    // target is accepted and ignored: the program reads the value instead.
    BScrollBar(BRect frame, const char *name, BView *target, float min, float max,
               orientation direction);
    ~BScrollBar() override;

    // Value and range may be read and set from any thread; values are whole numbers in range.
    void SetValue(float value);
    float Value() const;
    void SetRange(float min, float max);
    void GetRange(float *min, float *max) const;
    void SetProportion(float proportion);  // the knob's share of the trough, 0 to 1
    float Proportion() const;
    void SetSteps(float small_step, float big_step);  // arrow click and trough click
    void GetSteps(float *small_step, float *big_step) const;
    orientation Orientation() const;

    // Where the knob is now, and where it would be at value, in the bar's coordinates (for tests).
    BRect KnobFrame() const;
    BRect KnobFrameAt(float value) const;

    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;

  private:
    void move_to(float value);    // a person's move: stored and drawn at once
    void track_knob(float grab);  // drags the knob until the button is released

    std::atomic<float> value_;
    std::atomic<float> min_;
    std::atomic<float> max_;
    std::atomic<float> proportion_;
    std::atomic<float> small_step_;
    std::atomic<float> big_step_;
    orientation direction_;
};
