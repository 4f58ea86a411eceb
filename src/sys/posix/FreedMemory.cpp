#include "sys/FreedMemory.h"

// glibc keeps freed heap until asked; other C libraries have no call for it.
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sys {

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace sys
