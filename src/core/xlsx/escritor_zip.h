#pragma once
// A ZIP archive written straight into a file: each entry deflated as it comes, a large one in
// blocks that idle workers of a pool may compress side by side, or make and compress there;
// ZIP64 records for an entry or an archive beyond 4 GB. The compressors and their buffers are the
// writer's own, each used again block after block.
#include "core/arquivo_em_gravacao.h"

#include <cstdint>
#include <functional>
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
    // The next bytes of the open entry, made by `gerar` into the (emptied) text it is given, on a
    // worker of the pool: the pieces of an entry stand in it in the order they are given, with
    // what escrever() gives between them.
    void escrever_gerado(std::function<void(std::string& bytes)> gerar);
    // Returns once every piece given so far is made and written.
    void esperar();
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
    struct Compressor;

    // The compressor whose text the entry fills now (a free one, or a new one).
    Compressor& atual();
    void enviar_bloco(bool ultimo, std::function<void(std::string&)> gerar = {});

    ArquivoEmGravacao& arquivo_;
    PoolTarefas* pool_;
    std::vector<Entrada> entradas_;
    bool aberta_ = false;
    std::shared_ptr<Compressor> atual_;                 // holds the open entry's bytes not yet sent
    std::vector<std::shared_ptr<Compressor>> livres_;  // back from their blocks, to be used again
    std::unique_ptr<ResultadosEmOrdem> em_ordem_;
};

}  // namespace arbenta::xlsx
