#include "platform/memory.h"

#include <malloc.h>

void ReturnLargeBlocksWhenFreed() {
  // A fixed threshold also turns off the library's raising of it.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}
