/*
 * Decides how large a record file may be read, from the fixed bound of the largest record and the
 * memory the system reports. ReadableRecordBytes gives the limit and RecordSizeRefusal the reason
 * for a size past it. Both apply the same bound, floor and cost per byte, so a change to one must
 * be matched in the other.
 */
#include "run_record/record_limits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace run_record {

namespace {

constexpr std::uint64_t kMegabyte = 1024u * 1024u;

std::uint64_t MegabytesRoundedUp(std::uint64_t bytes) { return (bytes + kMegabyte - 1) / kMegabyte; }

}  // namespace

std::optional<std::uint64_t> AvailableMemoryBytes() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (meminfo == nullptr) return std::nullopt;
    std::optional<std::uint64_t> available;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
        unsigned long long kilobytes = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            available = static_cast<std::uint64_t>(kilobytes) * 1024u;
            break;
        }
    }
    std::fclose(meminfo);
    return available;
}

std::uint64_t ReadableRecordBytes(std::optional<std::uint64_t> available) {
    constexpr std::uint64_t kLargest = LargestDesignedRecordBytes(kMaxRecordSubjects);
    if (!available) return kLargest;
    // With 4 GiB available the limit is 512 MiB; with 256 MiB the quotient is 32 MiB and is raised
    // to the 64 MiB floor.
    return std::min(kLargest, std::max(kAlwaysReadableRecordBytes, *available / kReadingCostPerFileByte));
}

std::string RecordSizeRefusal(std::uint64_t bytes, std::optional<std::uint64_t> available) {
    constexpr std::uint64_t kLargest = LargestDesignedRecordBytes(kMaxRecordSubjects);
    if (bytes > kLargest) {
        return "文件超过" + std::to_string(MegabytesRoundedUp(kLargest)) + " MB，不是本程序的分组记录。";
    }
    if (bytes <= kAlwaysReadableRecordBytes || !available) return {};
    // No overflow here, since bytes is at most kLargest. A 100 MiB file needs 800 MiB, so it is
    // refused when 700 MiB are available.
    const std::uint64_t needed = bytes * kReadingCostPerFileByte;
    if (needed <= *available) return {};
    // The need is rounded up and the available memory down, so the message cannot show a need that
    // seems to fit.
    return "记录文件有" + std::to_string(MegabytesRoundedUp(bytes)) + " MB，读取并核对它约需" +
           std::to_string(MegabytesRoundedUp(needed)) + " MB内存，现在只有" + std::to_string(*available / kMegabyte) +
           " MB可用。";
}

}  // namespace run_record
