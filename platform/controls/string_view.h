// BStringView: a static one-line label.
#pragma once

#include <cstdint>
#include <string>

#include "platform/interface/view.h"

// Owns a copy of its text, so the caller's buffer may go away after the constructor or SetText
// returns; it handles no input itself.
class BStringView : public BView {
  public:
    BStringView(BRect frame, const char *name, const char *text,
                std::uint32_t resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                std::uint32_t flags = B_WILL_DRAW);
    ~BStringView() override;

    void SetText(const char *text);
    const char *Text() const;

    void Draw(BRect update) override;

  private:
    std::string text_;
};
