#include "app/ParentConsole.h"

namespace app {

void UseParentConsole() {}

}  // namespace app
