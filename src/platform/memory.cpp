// Returning freed memory: glibc's malloc_trim gives back every whole free
// page of the heap, not only its top; elsewhere there is nothing to do.
#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kalvorin {

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kalvorin
