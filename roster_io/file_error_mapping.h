#pragma once

#include "roster_io/errors.h"
#include "safe_files/file_error.h"

namespace roster_io::detail {

// The reader's and the writers' own errors for a failure of the file itself.
ReadError ToReadError(const safe_files::FileError& error, std::int64_t sizeLimit);
WriteError ToWriteError(const safe_files::FileError& error);

}  // namespace roster_io::detail
