#include "platform/alocador.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace arbenta::plataforma {

void configurar_alocador() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
#endif
}

}  // namespace arbenta::plataforma
