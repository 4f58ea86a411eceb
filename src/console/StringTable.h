#pragma once
// The console's string resources.

#include <QString>

// The string with the id, or an empty string when there is none.
QString LoadString(int id);
