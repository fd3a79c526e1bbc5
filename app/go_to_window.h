// The Go To dialog: the region's ends, the iterations, Morph, First X and Contrast as text, each
// field checked as it is typed with the reason for a refusal beside it, applied by OK or Enter.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "app/go_to_fields.h"
#include "engine/lyap_view.h"
#include "platform/interface/window.h"

class BLooper;
class BStringView;
class BTextControl;
enum class edit_verdict;

class go_to_window : public BWindow {
  public:
    static constexpr const char *title = "Go To";

    // Made hidden. OK sends target MSG_GO_TO_ENTERED (app/commands.h) when every field is good,
    // and hides the dialog; Cancel, Escape and closing hide it and send nothing.
    explicit go_to_window(BLooper *target);

    // Fills the fields with the view, whose region must resolve at width x height, and brings
    // the dialog up in front with the text of `focus` selected. From any thread.
    void open(const lyap_view &shown, int width, int height, go_to_field focus);
    // The fields' texts as OK took them. From any thread.
    go_to_texts entered();
    // None: what OK would send goes nowhere. From any thread.
    void set_target(BLooper *target);

    bool QuitRequested() override;
    void MessageReceived(BMessage *message) override;

  private:
    // The check of one field: the reading of every field with this text in it, shown beside
    // them, and this field's verdict.
    edit_verdict check(std::size_t field, const std::string &text);
    // Reads texts_ and shows each row's reason; the other fields' frames follow their verdicts.
    void read_fields(std::size_t edited);

    BLooper *target_;
    lyap_view shown_;
    int width_ = 1;
    int height_ = 1;
    go_to_texts texts_;
    go_to_reading reading_;
    // While set, a field's check only gives its verdict from reading_: the fields' own text is
    // being set, or their frames made to follow a reading.
    bool quiet_ = false;
    std::array<BTextControl *, go_to_field_count> fields_{};
    // One line of reasons per row: a's ends, b's ends, then one per other field.
    std::array<BStringView *, 6> reason_lines_{};
};
