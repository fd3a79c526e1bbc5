// BMessage's named values.
#include "platform/app/message.h"

// Each name maps to a variant that holds one typed vector, so the first add under a name fixes its
// type, and both lookup and counting go through that same map.
template <typename T>
bool BMessage::add(const std::string &name, T value) {
    // Leaves an existing entry as it is; only a new name gets the empty vector, which the push
    // below fills at once.
    auto [at, added] = named_.try_emplace(name, std::vector<T>{});
    auto *array = std::get_if<std::vector<T>>(&at->second);
    if (array == nullptr) return false;
    array->push_back(value);
    return true;
}

// An unknown name, another type and an index out of range all give nullopt. After AddInt32 of 7
// and 9 under one name, index 1 gives 9, index 2 nothing, and FindDouble nothing, since no value
// is converted.
template <typename T>
std::optional<T> BMessage::find(const std::string &name, std::int32_t index) const {
    const auto at = named_.find(name);
    if (at == named_.end() || index < 0) return std::nullopt;
    const auto *array = std::get_if<std::vector<T>>(&at->second);
    if (array == nullptr || static_cast<std::size_t>(index) >= array->size()) return std::nullopt;
    return (*array)[static_cast<std::size_t>(index)];
}

bool BMessage::AddInt32(const std::string &name, std::int32_t value) { return add(name, value); }
bool BMessage::AddDouble(const std::string &name, double value) { return add(name, value); }
bool BMessage::AddBool(const std::string &name, bool value) { return add(name, value); }
bool BMessage::AddColor(const std::string &name, rgb_color value) { return add(name, value); }

std::optional<std::int32_t> BMessage::FindInt32(const std::string &name, std::int32_t index) const {
    // T appears only in the return type, so it can't be deduced and must be named.
    return find<std::int32_t>(name, index);
}
std::optional<double> BMessage::FindDouble(const std::string &name, std::int32_t index) const {
    return find<double>(name, index);
}
std::optional<bool> BMessage::FindBool(const std::string &name, std::int32_t index) const {
    return find<bool>(name, index);
}
std::optional<rgb_color> BMessage::FindColor(const std::string &name, std::int32_t index) const {
    return find<rgb_color>(name, index);
}

std::int32_t BMessage::CountValues(const std::string &name) const {
    const auto at = named_.find(name);
    if (at == named_.end()) return 0;
    // The generic lambda counts whichever vector is held, without knowing the type.
    return std::visit([](const auto &array) { return static_cast<std::int32_t>(array.size()); },
                      at->second);
}
