// BFilePanel: where a panel starts, and the window it shows each time.
#include "platform/controls/file_panel.h"
#include "platform/app/private/access.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/app/application.h"
#include "platform/app/private/looper_state.h"
#include "platform/controls/private/file_panel_window.h"

namespace platform {
namespace {

// Keeps what a panel is to show and makes a new window from it at each Show(). The window gets its
// own settings, so a setter called while it is open counts only from the next Show(). Panel and
// window share a link, through which the panel sees whether the window is open and posts it a quit
// request, without keeping a pointer to the window itself. With no folder set, the start folder is
// the first of several candidates that exists.
std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool is_folder(const std::string &path) {
    std::error_code ignored;
    // The empty test must come before front(), which needs a character. A relative path is
    // refused, as its meaning would depend on the current directory. With the error_code overload
    // a path that cannot be examined gives false instead of an exception.
    return !path.empty() && path.front() == '/' && std::filesystem::is_directory(path, ignored);
}

// XDG_PICTURES_DIR of the user-dirs file, in the configuration folder the standard variables
// name: a quoted absolute path or one under "$HOME/".
std::string pictures_folder(const std::string &home) {
    const std::string config = !environment("XDG_CONFIG_HOME").empty()
                                   ? environment("XDG_CONFIG_HOME")
                               : home.empty() ? std::string()
                                              : home + "/.config";
    if (config.empty()) return {};
    std::ifstream dirs(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(dirs, line)) {
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t close = line.find('"', key.size());
        if (close == std::string::npos) return {};
        std::string value = line.substr(key.size(), close - key.size());
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            // With home "/home/ann", "$HOME/Pictures" loses its first five characters and becomes
            // "/home/ann/Pictures".
            value = home + value.substr(5);
        }
        return value;
    }
    return {};
}

}  // namespace
}  // namespace platform

BFilePanel::BFilePanel(file_panel_mode mode, BLooper *target, const char *directory)
    : mode_(mode), target_(target), directory_(directory != nullptr ? directory : "") {}

BFilePanel::~BFilePanel() { Hide(); }

void BFilePanel::Show() {
    if (IsShowing()) return;
    platform::file_panel_settings settings;
    settings.mode = mode_;
    settings.folder = directory_.empty() ? StartFolder() : directory_;
    settings.save_text = save_text_;
    settings.extension = save_extension_;
    settings.numbers = save_numbers_;
    settings.filter = filter_;
    BLooper *target = target_ != nullptr ? target_ : be_app;
    // The queue is taken at this moment, so SetTarget() does not redirect a panel that is already
    // open.
    if (target != nullptr) settings.target = platform::access::looper(*target).queue;
    link_ = std::make_shared<platform::file_panel_link>();
    (new platform::file_panel_window(std::move(settings), link_))->Show();
}

void BFilePanel::Hide() {
    if (!IsShowing()) return;
    // The link does not keep the queue alive, so lock() may give nothing to post to. Hide() does
    // not wait for the window to close, yet IsShowing() is false as soon as the link is dropped
    // below.
    if (const std::shared_ptr<platform::message_queue> queue = link_->queue.lock())
        queue->post_message(BMessage(B_QUIT_REQUESTED));
    link_.reset();
}

bool BFilePanel::IsShowing() const { return link_ != nullptr && link_->open; }

file_panel_mode BFilePanel::PanelMode() const { return mode_; }
void BFilePanel::SetTarget(BLooper *target) { target_ = target; }
void BFilePanel::SetPanelDirectory(const char *directory) {
    directory_ = directory != nullptr ? directory : "";
}
void BFilePanel::SetSaveText(const char *name) { save_text_ = name != nullptr ? name : ""; }
void BFilePanel::SetSaveExtension(const char *extension) {
    save_extension_ = extension != nullptr ? extension : "";
}
void BFilePanel::SetSaveNumbers(std::vector<file_panel_number> numbers) {
    save_numbers_ = std::move(numbers);
}
void BFilePanel::SetFilter(std::function<bool(const std::string &)> filter) {
    filter_ = std::move(filter);
}

std::string BFilePanel::StartFolder() {
    const std::string last = platform::remembered_folder();
    // The folder may have been deleted since it was remembered, so it is tested again at each
    // call.
    if (platform::is_folder(last)) return last;
    const std::string home = platform::environment("HOME");
    const std::string pictures = platform::pictures_folder(home);
    if (platform::is_folder(pictures)) return pictures;
    if (platform::is_folder(home)) return home;
    return "/";
}
