#pragma once
// The plot saved as a PNG file: whole or not at all, and never in place of
// something that is not a file.

#include <QString>

class QImage;

namespace trend {

// `path` with ".png" added unless it ends so already.
QString WithPngSuffix(const QString& path);

// Writes `image` as a PNG file at `path` through a new file beside it,
// which takes the name only once it is complete and on the disk; a failure
// leaves `path` as it was and nothing beside it. Anything there but a
// regular file (a device, a pipe, a folder) is refused untouched. Returns
// why the file could not be written, in the words a recording uses for its
// files, or an empty string when it was.
QString WritePngFile(const QImage& image, const QString& path);

}  // namespace trend
