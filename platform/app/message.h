// BMessage: a what-code, the few values that the platform's own input messages carry, and named
// arrays of values that controls fill in for their owners.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/interface/geometry.h"
#include "platform/interface/interface_defs.h"

// What-codes of the platform's own messages. Program commands are small integers, far below these.
inline constexpr std::uint32_t B_QUIT_REQUESTED = 0x5f515251;    // '_QRQ'
inline constexpr std::uint32_t B_MOUSE_DOWN = 0x5f4d444e;        // '_MDN'
inline constexpr std::uint32_t B_MOUSE_UP = 0x5f4d5550;          // '_MUP'
inline constexpr std::uint32_t B_MOUSE_MOVED = 0x5f4d4d56;       // '_MMV'
inline constexpr std::uint32_t B_KEY_DOWN = 0x5f4b5944;          // '_KYD'
inline constexpr std::uint32_t B_KEY_UP = 0x5f4b5955;            // '_KYU'
inline constexpr std::uint32_t B_WINDOW_RESIZED = 0x5f575253;    // '_WRS'
inline constexpr std::uint32_t B_WINDOW_MOVED = 0x5f574d56;      // '_WMV'
inline constexpr std::uint32_t B_PULSE = 0x5f50554c;             // '_PUL'
inline constexpr std::uint32_t B_WINDOW_ACTIVATED = 0x5f574143;  // '_WAC'
// The mouse wheel turned over a view.
inline constexpr std::uint32_t B_MOUSE_WHEEL_CHANGED = 0x5f4d5743;  // '_MWC'
inline constexpr std::uint32_t B_SIMPLE_DATA = 0x44415441;  // 'DATA': a file dropped on the window
inline constexpr std::uint32_t B_REFS_RECEIVED = 0x52524546;   // 'RREF': an open panel's file
inline constexpr std::uint32_t B_SAVE_REQUESTED = 0x53415652;  // 'SAVR': a save panel's file
inline constexpr std::uint32_t B_CANCEL = 0x5f434e43;          // '_CNC': a panel was cancelled

class BMessage {
  public:
    explicit BMessage(std::uint32_t what = 0) : what(what) {}

    std::uint32_t what;

    // Input payload, filled by the platform for its own messages and zero for commands.
    BPoint where;                 // pointer position, in the coordinates of the window; for
                                  // B_MOUSE_WHEEL_CHANGED, where it was as the wheel turned, in
                                  // those of the view under it, which hears the message; for
                                  // B_WINDOW_MOVED the window's new screen position
    std::uint32_t buttons = 0;    // mouse buttons held (B_PRIMARY_MOUSE_BUTTON, ...)
    std::uint32_t modifiers = 0;  // modifier keys held (B_SHIFT_KEY, ...)
    std::int32_t clicks = 0;      // 1 for a single click, 2 for a double click
    std::int32_t key = 0;         // the key's character for B_KEY_DOWN and B_KEY_UP (B_ESCAPE,
                                  // ...); a key up carries what its key down did
    std::int32_t repeat = 0;      // B_KEY_DOWN: 0 for a press, n for the n-th repeat of a key
                                  // held, at the desktop's repeat rate
    float width = 0.0f;           // new window size for B_WINDOW_RESIZED
    float height = 0.0f;
    // B_MOUSE_WHEEL_CHANGED, in notches of the wheel: whole ones from a wheel that clicks,
    // fractions of one from a fine-grained wheel or a touchpad. wheel_delta_y is positive when
    // the wheel turns towards the person (a list scrolls on, its content moving up), negative
    // away from them; wheel_delta_x is positive to the right (the content moves left). Both
    // count the hand's own direction, whatever "natural scrolling" the desktop is set to.
    float wheel_delta_y = 0.0f;
    float wheel_delta_x = 0.0f;
    bool active = false;  // for B_WINDOW_ACTIVATED: whether the window now has the focus
    std::string path;     // the file of B_SIMPLE_DATA, B_REFS_RECEIVED and B_SAVE_REQUESTED
    std::string text;     // what a BTextControl held when it sent its message

    // Named values. A name holds an array of values of one type, in the order they were added;
    // adding a value of another type under a name already used changes nothing and returns
    // false. Find gives the value at index, or nothing when the name holds no such value of
    // that type.
    bool AddInt32(const std::string &name, std::int32_t value);
    bool AddDouble(const std::string &name, double value);
    bool AddBool(const std::string &name, bool value);
    bool AddColor(const std::string &name, rgb_color value);
    std::optional<std::int32_t> FindInt32(const std::string &name, std::int32_t index = 0) const;
    std::optional<double> FindDouble(const std::string &name, std::int32_t index = 0) const;
    std::optional<bool> FindBool(const std::string &name, std::int32_t index = 0) const;
    std::optional<rgb_color> FindColor(const std::string &name, std::int32_t index = 0) const;
    // How many values the name holds, of whichever type: 0 for a name not used.
    std::int32_t CountValues(const std::string &name) const;

  private:
    using values = std::variant<std::vector<std::int32_t>, std::vector<double>, std::vector<bool>,
                                std::vector<rgb_color>>;
    template <typename T>
    bool add(const std::string &name, T value);
    template <typename T>
    std::optional<T> find(const std::string &name, std::int32_t index) const;

    std::map<std::string, values, std::less<>> named_;
};
