#pragma once

// A design saved as a small JSON file of its own and opened again, read as
// strictly as a run record:
//   {"format": "subject-grouping-design", "version": 1,
//    "columns": […], "balanceWithinStrata": …, "weightReading": …, "seed": {…}}
// (the members after "version" as design_json.h describes them).

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/design.h"
#include "run_record/design_json.h"
#include "run_record/record_limits.h"

namespace run_record {

inline constexpr const char* kDesignFormatName = "subject-grouping-design";
inline constexpr int kDesignFormatVersion = 1;
// A design with a treatment plan (treatments, blinding, study) is saved in
// version 2, which adds after "seed":
//   "treatments": [...], "blinding": "none"|"letters"|"digits",
//   "study": {"name": ..., "operator": ..., "remarks": ...}
// Every other design is saved in version 1, byte for byte as before.
inline constexpr int kPlannedDesignFormatVersion = 2;

// Larger files are refused before they are parsed: the largest design, every
// column with a caption and a tolerance of the longest text, fits.
inline constexpr std::size_t kMaxDesignFileBytes = 4096 + detail::kMaxDesignColumns * (2 * kMaxWrittenTextBytes + 128);

// A design file that cannot be accepted. what() is a Chinese sentence
// (UTF-8) naming what is wrong, meant to be shown to the user as it is.
class DesignFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's text (UTF-8, tab-indented, one column a line).
std::string SaveDesign(const core::Design& design);

// Reads a design file's text: its format name and version, every member
// present with its type and no other, the columns as ReadDesignMembers checks
// them. Throws DesignFileError on the first fault found.
core::Design ParseDesign(std::string_view text);

// SaveDesign written through safe_files (a new file renamed over the old
// one). Throws DesignFileError naming the file and the reason.
void SaveDesignFile(const std::filesystem::path& path, const core::Design& design);

// ParseDesign of a regular file's contents; a file larger than
// kMaxDesignFileBytes is refused before it is read. Throws DesignFileError.
core::Design LoadDesignFile(const std::filesystem::path& path);

}  // namespace run_record
