#include "console/MissingPortHint.h"

namespace console {

// The system's "No such file or directory" after the device path is plain
// enough, and the port list beside the field shows what there is.
QString MissingPortHint()
{
    return {};
}

}  // namespace console
