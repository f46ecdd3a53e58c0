#include "core/arquivo_atomico.h"

#include <ostream>
#include <streambuf>
#include <vector>

namespace arbenta {

namespace {

// A buffered stream into the file being written; the first failure is kept and thrown at the end.
class SaidaEmGravacao : public std::streambuf {
public:
    explicit SaidaEmGravacao(ArquivoEmGravacao& arquivo) : arquivo_(arquivo), buffer_(std::size_t{1} << 16) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    // Writes what is buffered; throws ErroArquivo.
    void descarregar() {
        const auto n = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (n) arquivo_.escrever(std::string_view(buffer_.data(), n));
    }

protected:
    int_type overflow(int_type c) override {
        descarregar();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    ArquivoEmGravacao& arquivo_;
    std::vector<char> buffer_;
};

}  // namespace

void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes, const OpcoesGravacao& opcoes) {
    ArquivoEmGravacao arquivo(caminho, opcoes);
    arquivo.escrever(bytes);
    arquivo.confirmar();
}

void escrever_arquivo_atomico(const std::filesystem::path& caminho, const std::function<void(std::ostream&)>& escrever,
                              const OpcoesGravacao& opcoes) {
    ArquivoEmGravacao arquivo(caminho, opcoes);  // removes the temporary file unless confirmed
    SaidaEmGravacao buffer(arquivo);
    std::ostream saida(&buffer);
    saida.exceptions(std::ios::badbit);  // a failure of the file reaches the caller
    escrever(saida);
    buffer.descarregar();
    arquivo.confirmar();
}

}  // namespace arbenta
