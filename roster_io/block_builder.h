#pragma once

#include <cstdint>
#include <string>

#include "roster_io/block.h"

namespace roster_io::detail {

// Rows that are enough to report a block as too long: the heading and one
// beyond the limit.
std::size_t RowsToRead(std::size_t maxRows);

// Collects the rows of a block while keeping every limit: fields beyond the
// kept columns are dropped, anything beyond a limit throws ReadError.
class BlockBuilder {
public:
    BlockBuilder(const ReadOptions& options, Block& block);

    // Readers stop once Full(): RowsToRead rows are there.
    bool Full() const { return block_.rows.size() >= stopAfterRows_; }

    void AddField(std::string&& text, std::int64_t line);
    void EndRow(std::int64_t firstLine);
    // True once further fields of this row would be dropped unread.
    bool Dropping() const { return options_.keptColumns != 0 && column_ >= kept_; }

    // Decides the heading and checks the row limit.
    void Finish();

private:
    const ReadOptions& options_;
    Block& block_;
    std::size_t stopAfterRows_;
    std::size_t kept_;
    std::size_t cells_ = 0;
    std::size_t column_ = 0;
    Row row_;
    // The first two fields of the first lines, kept or not: the heading is
    // judged on what the lines hold, whichever columns the caller keeps.
    TextTable probe_;
};

}  // namespace roster_io::detail
