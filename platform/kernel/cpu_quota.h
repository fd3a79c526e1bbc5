// The processor limit that a cgroup CPU quota (v2 cpu.max, v1 CFS quota) puts on this process.
#pragma once

#include <string>
#include <string_view>

namespace platform::kernel {

// Processors that a quota of quota_us in every period_us amounts to: rounded up, at least 1;
// 0 when either is not positive (no quota).
int cpus_for_quota(long long quota_us, long long period_us);

// The same from the text of a cgroup v2 cpu.max file ("150000 100000", or "max 100000" for none);
// 0 when there is no quota or the text is not understood.
int cpus_from_cpu_max(std::string_view text);

// The tightest processor limit along this process's cgroups, from its own cgroup up to the root
// of each mounted hierarchy, v2 and v1 alike; 0 when nothing limits it. root is prefixed to every
// file read (the empty string for the running system), so a test can lay out a fake one.
int cgroup_cpu_limit(const std::string &root);

}  // namespace platform::kernel
