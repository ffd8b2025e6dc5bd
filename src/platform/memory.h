// The process's memory as the system sees it.
#ifndef KALVORIN_PLATFORM_MEMORY_H_
#define KALVORIN_PLATFORM_MEMORY_H_

namespace kalvorin {

// Hands the pages of freed heap memory back to the system, where the C
// library can: after many small blocks have been freed, they would
// otherwise stay resident beside the large tables allocated later.
void return_free_memory();

}  // namespace kalvorin

#endif  // KALVORIN_PLATFORM_MEMORY_H_
