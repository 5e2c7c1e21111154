#pragma once

#include <QString>

// The title a program gets when it sets none: its file name without the
// directory and without everything from the first full stop on, in lower case
// except for the first character, which is upper case.
QString DefaultApplicationTitle(const QString& programPath);
