#include "common/speicherrueckgabe.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace warmex {

void gibFreienSpeicherZurueck()
{
#if defined(__GLIBC__)
    // Also gives back free pages between blocks in use, not only at the top of the heap.
    malloc_trim(0);
#endif
}

void halteGrosseBloeckeEinzeln()
{
#if defined(__GLIBC__)
    // The library's own starting value; setting it at all ends its adjustment.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace warmex
