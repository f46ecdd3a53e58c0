#pragma once
// The processes of the system and who started whom (Linux: /proc; Windows: a process snapshot).
#include <vector>

namespace arbenta::plataforma {

struct ProcessoSistema {
    long pid = 0;
    long pai = 0;    // the process that started it (0 when unknown)
    long grupo = 0;  // its process group (POSIX; 0 on Windows)
};

// Every process of the system; empty where the platform cannot list them.
std::vector<ProcessoSistema> listar_processos();

// The processes that pid started and that still run.
std::vector<long> filhos_de(long pid);

// True when pid is ancestral itself or a process that ancestral started, directly or through
// others. On Windows a parent id can outlive its process and be given to another one: a parent
// that started after the child is such a reused id and ends the walk.
bool descende_de(long pid, long ancestral);

}  // namespace arbenta::plataforma
