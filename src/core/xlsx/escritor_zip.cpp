#include "core/xlsx/escritor_zip.h"

#include "core/compressao.h"
#include "core/tarefas.h"

#include <libdeflate.h>
#include <zlib.h>

namespace arbenta::xlsx {

namespace {

// Bytes that escrever() gathers into one block: an entry no larger is one whole stream at once,
// the faster way; a large entry's blocks keep several workers busy. (Pieces made by
// escrever_gerado are blocks of their own, of whatever size they come.)
constexpr std::size_t kBloco = std::size_t{1} << 20;
// zlib's fastest level; it applies to entries of more than one block.
constexpr int kNivel = 1;
// In a 32-bit field this value means that the real one is in the ZIP64 extra field.
constexpr std::uint32_t kMaximo32 = 0xFFFFFFFFu;
// 1 January 1980, 00:00, in MS-DOS form.
constexpr std::uint16_t kHoraDos = 0;
// Day in bits 0 to 4, month from bit 5, years since 1980 from bit 9: month 1, day 1, year 0.
constexpr std::uint16_t kDataDos = (1 << 5) | 1;

// Low byte first, as ZIP wants it: 0x0102 is appended as 02 01. Higher bits of v are dropped.
void le16(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void le32(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void le64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t crc_de(std::string_view bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

}  // namespace

// One block's work, used again block after block: its bytes, a deflate stream and the room
// for its output (kept at its largest size, never filled with zeros again).
struct EscritorZip::Compressor {
    std::string entrada;
    std::string unico;  // the output of an entry's only block
    std::unique_ptr<char[]> saida;
    std::size_t capacidade = 0;
    std::size_t comprimido = 0;
    std::uint32_t crc = 0;
    z_stream z{};
    bool iniciado = false;

    Compressor() = default;
    ~Compressor() {
        if (iniciado) deflateEnd(&z);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    std::string_view resultado(bool unico_bloco) const {
        return unico_bloco ? std::string_view(unico) : std::string_view(saida.get(), comprimido);
    }

    // Raw deflate of the bytes. A block that is not the last ends on a byte boundary with an
    // empty stored block, so the blocks of an entry, compressed apart, join into one deflate
    // stream. An entry that is one block only is one whole stream at once, the faster way.
    void comprimir(bool ultimo, bool unico_bloco) {
        crc = crc_de(entrada);
        if (unico_bloco) {
            if (!comprimir_deflate(entrada, unico))
                throw ErroArquivo("falha ao comprimir o arquivo", "EscritorZip: comprimir_deflate");
            return;
        }
        if (!iniciado) {
            if (deflateInit2(&z, kNivel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw ErroArquivo("sem memória para comprimir o arquivo", "EscritorZip: deflateInit2");
            iniciado = true;
        } else if (deflateReset(&z) != Z_OK) {
            throw ErroArquivo("falha ao comprimir o arquivo", "EscritorZip: deflateReset");
        }
        const std::size_t limite = deflateBound(&z, static_cast<uLong>(entrada.size())) + 16;
        if (limite > capacidade) {
            saida.reset(new char[limite]);
            capacidade = limite;
        }
        z.next_in = reinterpret_cast<Bytef*>(entrada.data());
        z.avail_in = static_cast<uInt>(entrada.size());
        z.next_out = reinterpret_cast<Bytef*>(saida.get());
        z.avail_out = static_cast<uInt>(capacidade);
        const int r = deflate(&z, ultimo ? Z_FINISH : Z_SYNC_FLUSH);
        if ((ultimo && r != Z_STREAM_END) || (!ultimo && r != Z_OK) || z.avail_in != 0)
            throw ErroArquivo("falha ao comprimir o arquivo", "EscritorZip: deflate " + std::to_string(r));
        comprimido = capacidade - z.avail_out;
    }
};

EscritorZip::EscritorZip(ArquivoEmGravacao& arquivo, PoolTarefas* pool) : arquivo_(arquivo), pool_(pool) {
    if (pool_) em_ordem_ = std::make_unique<ResultadosEmOrdem>(pool_, std::size_t{pool_->threads()} + 2);
}

// The deliveries hold this, so the jobs must end while the members still exist; an exception must
// not leave a destructor.
EscritorZip::~EscritorZip() {
    if (em_ordem_) {
        try {
            em_ordem_->terminar();
        } catch (...) {
            // An archive given up: its blocks' jobs only have to end.
        }
    }
}

void EscritorZip::adicionar(const std::string& nome, std::string_view bytes) {
    abrir(nome, false);
    escrever(bytes);
    fechar();
}

void EscritorZip::abrir(const std::string& nome, bool talvez_grande) {
    if (aberta_) fechar();
    Entrada e;
    e.nome = nome;
    // Taken before the header is written: fechar patches relative to it and the directory records
    // it.
    e.deslocamento = arquivo_.tamanho();
    e.zip64 = talvez_grande;
    std::string h;
    le32(h, 0x04034b50);
    le16(h, e.zip64 ? 45 : 20);  // version needed
    le16(h, 0);                  // flags
    le16(h, 8);                  // deflate
    le16(h, kHoraDos);
    le16(h, kDataDos);
    le32(h, 0);  // CRC, sizes: written when the entry is closed
    le32(h, e.zip64 ? kMaximo32 : 0);
    le32(h, e.zip64 ? kMaximo32 : 0);
    le16(h, nome.size());
    // The extra field takes 2 + 2 + 8 + 8 = 20 bytes: id, length and two sizes, zero until fechar.
    le16(h, e.zip64 ? 20 : 0);
    h += nome;
    if (e.zip64) {
        le16(h, 0x0001);
        le16(h, 16);
        le64(h, 0);
        le64(h, 0);
    }
    arquivo_.escrever(h);
    entradas_.push_back(std::move(e));
    aberta_ = true;
}

EscritorZip::Compressor& EscritorZip::atual() {
    if (!atual_) {
        if (livres_.empty()) {
            atual_ = std::make_shared<Compressor>();
        } else {
            atual_ = std::move(livres_.back());
            livres_.pop_back();
        }
        atual_->entrada.clear();
    }
    return *atual_;
}

void EscritorZip::escrever(std::string_view bytes) {
    while (!bytes.empty()) {
        std::string& pendente = atual().entrada;
        const std::size_t n = std::min(bytes.size(), kBloco - std::min(kBloco, pendente.size()));
        pendente.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (pendente.size() >= kBloco) enviar_bloco(false);
    }
}

void EscritorZip::escrever_gerado(std::function<void(std::string&)> gerar) {
    if (atual_ && !atual_->entrada.empty()) enviar_bloco(false);
    atual();
    enviar_bloco(false, std::move(gerar));
}

void EscritorZip::esperar() {
    if (em_ordem_) em_ordem_->terminar();
}

void EscritorZip::enviar_bloco(bool ultimo, std::function<void(std::string&)> gerar) {
    Entrada& entrada = entradas_.back();
    // The block takes the current compressor; its job and its delivery share it, and the delivery
    // gives it back (a block given up frees it).
    std::shared_ptr<Compressor> c = std::move(atual_);
    const bool unico = ultimo && entrada.blocos == 0 && !gerar;
    ++entrada.blocos;
    auto trabalho = [c, ultimo, unico, gerar = std::move(gerar)] {
        if (gerar) {
            c->entrada.clear();
            gerar(c->entrada);
        }
        c->comprimir(ultimo, unico);
    };
    const std::size_t indice = entradas_.size() - 1;
    auto entregar = [this, c, unico, indice] {
        Entrada& e = entradas_[indice];
        const std::string_view saida = c->resultado(unico);
        arquivo_.escrever(saida);
        const std::size_t n = c->entrada.size();
        e.crc = e.tamanho == 0 ? c->crc
                               : static_cast<std::uint32_t>(crc32_combine(e.crc, c->crc, static_cast<z_off_t>(n)));
        e.tamanho += n;
        e.comprimido += saida.size();
        livres_.push_back(c);
    };
    if (em_ordem_) {
        em_ordem_->enviar(std::move(trabalho), std::move(entregar));
    } else {
        trabalho();
        entregar();
    }
}

void EscritorZip::fechar() {
    if (!aberta_) return;
    atual();
    enviar_bloco(true);
    if (em_ordem_) em_ordem_->terminar();
    aberta_ = false;
    const Entrada& e = entradas_.back();
    std::string h;
    le32(h, e.crc);
    if (e.zip64) {
        arquivo_.reescrever(e.deslocamento + 14, h);
        h.clear();
        le64(h, e.tamanho);
        le64(h, e.comprimido);
        arquivo_.reescrever(e.deslocamento + 30 + e.nome.size() + 4, h);
        return;
    }
    if (e.tamanho >= kMaximo32 || e.comprimido >= kMaximo32)
        throw ErroArquivo("arquivo grande demais para o formato", "EscritorZip: entrada " + e.nome + " passa de 4 GB");
    le32(h, e.comprimido);
    le32(h, e.tamanho);
    arquivo_.reescrever(e.deslocamento + 14, h);
}

void EscritorZip::terminar() {
    fechar();
    const std::uint64_t inicio = arquivo_.tamanho();
    std::string cd;
    bool zip64 = entradas_.size() >= 0xFFFF;
    for (const Entrada& e : entradas_) {
        // The extra field holds just the values masked in the 32-bit fields, in this order. A
        // small entry that starts past 4 GB has only its offset there: 4 + 8 = 12 bytes.
        const bool tamanhos64 = e.zip64 || e.tamanho >= kMaximo32 || e.comprimido >= kMaximo32;
        const bool deslocamento64 = e.deslocamento >= kMaximo32;
        std::string extra;
        if (tamanhos64) {
            le64(extra, e.tamanho);
            le64(extra, e.comprimido);
        }
        if (deslocamento64) le64(extra, e.deslocamento);
        if (!extra.empty()) {
            std::string cabeca;
            le16(cabeca, 0x0001);
            le16(cabeca, extra.size());
            extra = cabeca + extra;
            zip64 = true;
        }
        le32(cd, 0x02014b50);
        le16(cd, extra.empty() ? 20 : 45);  // made by
        le16(cd, e.zip64 || !extra.empty() ? 45 : 20);
        le16(cd, 0);
        le16(cd, 8);
        le16(cd, kHoraDos);
        le16(cd, kDataDos);
        le32(cd, e.crc);
        le32(cd, tamanhos64 ? kMaximo32 : e.comprimido);
        le32(cd, tamanhos64 ? kMaximo32 : e.tamanho);
        le16(cd, e.nome.size());
        le16(cd, extra.size());
        le16(cd, 0);  // comment
        le16(cd, 0);  // disk
        le16(cd, 0);  // internal attributes
        le32(cd, 0);  // external attributes
        le32(cd, deslocamento64 ? kMaximo32 : e.deslocamento);
        cd += e.nome;
        cd += extra;
    }
    const std::uint64_t tamanho_cd = cd.size();
    zip64 = zip64 || inicio >= kMaximo32 || tamanho_cd >= kMaximo32;
    std::string fim;
    if (zip64) {
        // The ZIP64 end record directly follows the directory; the locator after it points back
        // here.
        const std::uint64_t registro = inicio + tamanho_cd;
        le32(fim, 0x06064b50);
        // Bytes of the record after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        le64(fim, 44);
        le16(fim, 45);
        le16(fim, 45);
        le32(fim, 0);
        le32(fim, 0);
        le64(fim, entradas_.size());
        le64(fim, entradas_.size());
        le64(fim, tamanho_cd);
        le64(fim, inicio);
        le32(fim, 0x07064b50);
        le32(fim, 0);
        le64(fim, registro);
        le32(fim, 1);
    }
    // Only values too large for their field are masked: with the directory at 5 GB and 5 entries,
    // the offset becomes 0xFFFFFFFF and the count stays 5.
    const auto limite16 = [&](std::uint64_t v) { return zip64 && v >= 0xFFFF ? 0xFFFF : v; };
    const auto limite32 = [&](std::uint64_t v) { return zip64 && v >= kMaximo32 ? kMaximo32 : v; };
    le32(fim, 0x06054b50);
    le16(fim, 0);
    le16(fim, 0);
    le16(fim, limite16(entradas_.size()));
    le16(fim, limite16(entradas_.size()));
    le32(fim, limite32(tamanho_cd));
    le32(fim, limite32(inicio));
    le16(fim, 0);
    arquivo_.escrever(cd);
    arquivo_.escrever(fim);
}

}  // namespace arbenta::xlsx
