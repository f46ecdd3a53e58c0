#pragma once
// A ZIP archive written straight into a file: each entry deflated as it comes, a large one in
// blocks that idle workers of a pool may compress side by side; ZIP64 records for an entry or an
// archive beyond 4 GB.
#include "core/arquivo_em_gravacao.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
class ResultadosEmOrdem;
}  // namespace arbenta

namespace arbenta::xlsx {

class EscritorZip {
public:
    // Writes into `arquivo`, which the caller confirms after terminar().
    explicit EscritorZip(ArquivoEmGravacao& arquivo, PoolTarefas* pool = nullptr);
    ~EscritorZip();
    EscritorZip(const EscritorZip&) = delete;
    EscritorZip& operator=(const EscritorZip&) = delete;

    // A whole entry at once.
    void adicionar(const std::string& nome, std::string_view bytes);

    // An entry written piece by piece; `talvez_grande` when it may pass 4 GB (ZIP64 sizes).
    void abrir(const std::string& nome, bool talvez_grande);
    void escrever(std::string_view bytes);
    void fechar();

    // The central directory. Throws ErroArquivo.
    void terminar();

private:
    struct Entrada {
        std::string nome;
        std::uint64_t deslocamento = 0;  // of its local header
        std::uint32_t crc = 0;
        std::uint64_t comprimido = 0;
        std::uint64_t tamanho = 0;
        bool zip64 = false;
        std::size_t blocos = 0;
    };
    struct Bloco;

    void enviar_bloco(bool ultimo);

    ArquivoEmGravacao& arquivo_;
    PoolTarefas* pool_;
    std::vector<Entrada> entradas_;
    bool aberta_ = false;
    std::string pendente_;  // bytes of the open entry not yet sent to compression
    std::string reserva_;   // a block's buffer, to be filled again
    std::unique_ptr<ResultadosEmOrdem> em_ordem_;
};

}  // namespace arbenta::xlsx
