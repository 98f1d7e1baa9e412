// How the process's memory allocator treats large blocks.
#pragma once

// From here on, every block of 1 MB or more (a decoded picture) gets a mapping of its
// own and goes back to the system when freed. Without it the C library raises its
// threshold after the first large block is freed, and later large blocks stay in a
// worker thread's heap, resident, after the picture they held is gone.
void ReturnLargeBlocksWhenFreed();
