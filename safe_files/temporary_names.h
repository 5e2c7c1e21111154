#pragma once

#include <string>
#include <string_view>

namespace safe_files {

// The new file of a save is created beside its target as
//   "." + target's name + "." + ten letters or digits + ".tmp"
// (hidden; the target's name cut, at a character's end, so that the whole fits
// the folder's limit of 255 bytes). The writer holds a lock on it (flock) until
// it is renamed or removed, so that one whose lock is free was left by a save
// that died: the next save of the same target removes it.

// The new file's name for targetName with this random part.
std::string TemporaryNameFor(std::string_view targetName, std::string_view randomPart);

// Whether candidate has the shape of a new file of a save of targetName.
bool IsTemporaryNameFor(std::string_view candidate, std::string_view targetName);

// Ten letters or digits from the system's random source.
std::string RandomNamePart();

// Removes from the folder (an open descriptor of it) the new files that
// earlier saves of targetName left behind and that no save is writing now.
// Best effort: whatever cannot be looked at or removed is left alone.
void RemoveLeftoversOf(int folder, std::string_view targetName);

}  // namespace safe_files
