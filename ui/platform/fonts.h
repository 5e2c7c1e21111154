#pragma once

#include <QFont>

// A Song-style (serif) Chinese face at the given character height in pixels:
// Noto Serif CJK SC where installed, else any other CJK face, serif first.
QFont SongStyleFont(int pixelHeight);
