// Finds this process's cgroups and the mounts they live in, and reads their CPU quotas.
#include "platform/kernel/cpu_quota.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform::kernel {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

bool has_token(std::string_view list, std::string_view token) {
    const std::vector<std::string_view> tokens = split(list, ',');
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

bool parse_number(std::string_view text, long long &value) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string read_file(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

// Where one hierarchy is mounted, and which of its cgroups the mount shows at its top.
struct cgroup_mount {
    std::string point;
    std::string root;
};

// A cgroup's directory, and the top of the mount it was found in.
struct cgroup_place {
    std::string directory;
    std::string top;
};

// Where the first of mounts that shows cgroup path has it; empty when none does.
cgroup_place find_place(const std::vector<cgroup_mount> &mounts, const std::string &path) {
    if (path.empty()) return {};
    for (const cgroup_mount &mount : mounts) {
        if (mount.root == "/") return {path == "/" ? mount.point : mount.point + path, mount.point};
        if (path == mount.root) return {mount.point, mount.point};
        if (path.compare(0, mount.root.size() + 1, mount.root + "/") == 0)
            return {mount.point + path.substr(mount.root.size()), mount.point};
    }
    return {};
}

// The tightest limit that read_limit finds in the cgroup's directory and its parents up to the
// top of its mount: a parent's quota binds its children.
template <typename Reader>
int tightest_limit(const std::string &root, cgroup_place place, Reader read_limit) {
    if (place.directory.empty()) return 0;
    int limit = 0;
    for (;;) {
        const int cpus = read_limit(root + place.directory);
        if (cpus > 0 && (limit == 0 || cpus < limit)) limit = cpus;
        if (place.directory.size() <= place.top.size()) return limit;
        place.directory.erase(place.directory.rfind('/'));
    }
}

int v2_limit(const std::string &directory) {
    return cpus_from_cpu_max(read_file(directory + "/cpu.max"));
}

int v1_limit(const std::string &directory) {
    long long quota = 0;
    long long period = 0;
    if (!parse_number(read_file(directory + "/cpu.cfs_quota_us"), quota) ||
        !parse_number(read_file(directory + "/cpu.cfs_period_us"), period))
        return 0;
    return cpus_for_quota(quota, period);
}

}  // namespace

int cpus_for_quota(long long quota_us, long long period_us) {
    if (quota_us <= 0 || period_us <= 0) return 0;
    const long long cpus = quota_us / period_us + (quota_us % period_us != 0);
    return static_cast<int>(std::clamp<long long>(cpus, 1, INT_MAX));
}

int cpus_from_cpu_max(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return 0;
    long long quota = 0;
    long long period = 0;
    if (!parse_number(text.substr(0, space), quota) ||
        !parse_number(text.substr(space + 1), period))
        return 0;
    return cpus_for_quota(quota, period);
}

int cgroup_cpu_limit(const std::string &root) {
    // Lines of /proc/self/cgroup are "hierarchy:controllers:path"; v2's is "0::path".
    std::string v2_path;
    std::string v1_path;
    std::istringstream cgroups(read_file(root + "/proc/self/cgroup"));
    for (std::string line; std::getline(cgroups, line);) {
        const std::vector<std::string_view> fields = split(line, ':');
        if (fields.size() < 3) continue;
        const std::string path(line.substr(fields[0].size() + fields[1].size() + 2));
        if (fields[0] == "0" && fields[1].empty()) v2_path = path;
        if (has_token(fields[1], "cpu")) v1_path = path;
    }

    // Lines of mountinfo are "id parent device root point options [tags] - type source options".
    std::vector<cgroup_mount> v2_mounts;
    std::vector<cgroup_mount> v1_mounts;
    std::istringstream mounts(read_file(root + "/proc/self/mountinfo"));
    for (std::string line; std::getline(mounts, line);) {
        const std::vector<std::string_view> fields = split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (dash - fields.begin() < 5 || fields.end() - dash < 4) continue;
        const cgroup_mount mount{std::string(fields[4]), std::string(fields[3])};
        if (dash[1] == "cgroup2") v2_mounts.push_back(mount);
        if (dash[1] == "cgroup" && has_token(dash[3], "cpu")) v1_mounts.push_back(mount);
    }

    const int v2 = tightest_limit(root, find_place(v2_mounts, v2_path), v2_limit);
    const int v1 = tightest_limit(root, find_place(v1_mounts, v1_path), v1_limit);
    return v2 == 0 || (v1 > 0 && v1 < v2) ? v1 : v2;
}

}  // namespace platform::kernel
