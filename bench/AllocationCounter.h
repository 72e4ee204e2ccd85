#pragma once

// How many times the global allocator has been asked for memory in this process so far. Linking
// AllocationCounter.cpp replaces the global operator new and delete to count.
long allocationCount();
