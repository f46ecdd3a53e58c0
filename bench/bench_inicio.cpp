// The start with a large register, as the program makes it: settings, folders, the store loaded,
// the main window built and shown.
//   bench_inicio --gerar N PASTA   writes PASTA/Config/arbenta.ini (a fresh store key) and a store
//                                  of N companies under it
//   bench_inicio PASTA             starts on PASTA's data, prints the seconds to the loaded list and
//                                  to the window shown and painted, and ends
// Run it on Qt's offscreen platform (QT_QPA_PLATFORM=offscreen) or under a display.
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/empresa.h"
#include "core/loja.h"
#include "gui/arbenta_app.h"
#include "gui/comum/dialogos.h"
#include "gui/comum/tema.h"
#include "platform/gerenciador_arquivos.h"

#include <QApplication>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace arbenta;
using Relogio = std::chrono::steady_clock;

std::string digitos(unsigned long long v, int n) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < n) s.insert(0, static_cast<std::size_t>(n) - s.size(), '0');
    return s.substr(s.size() - static_cast<std::size_t>(n));
}

// Company i as the register tab writes it: five trimmed texts, the CNPJ punctuated.
Empresa empresa(long i) {
    const std::string c = digitos(10000000000000ull + static_cast<unsigned long long>(i) * 7919, 14);
    const std::string cnpj = c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) +
                             "-" + c.substr(12, 2);
    return nova_empresa("Comércio e Serviços São João " + std::to_string(i) + " Ltda", cnpj, digitos(i, 9),
                        "usuario" + std::to_string(i), "Senha@" + digitos(static_cast<unsigned long long>(i) * 31, 8));
}

int gerar(long n, const std::filesystem::path& pasta) {
    config::definir_base_dir(pasta);
    std::filesystem::create_directories(config::CONFIG_DIR());
    const Configuracoes c = carregar_configuracoes(config::FILE_CONFIGURACOES());  // draws and writes the key
    ListaEmpresas lista;
    lista.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) lista.push_back(empresa(i));
    loja::gravar_empresas(config::FILE_EMPRESAS(), c.chave_loja, lista, config::BACKUP_DIR());
    std::printf("%ld empresas em %s\n", n, utf8_caminho(config::FILE_EMPRESAS()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto inicio = Relogio::now();
    if (argc == 4 && std::string(argv[1]) == "--gerar") return gerar(std::atol(argv[2]), caminho_utf8(argv[3]));
    if (argc != 2) {
        std::cerr << "uso: bench_inicio [--gerar N] PASTA\n";
        return 2;
    }
    QApplication aplicacao(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gui::aplicar_tema_escuro(aplicacao);
    config::definir_base_dir(caminho_utf8(argv[1]));
    definir_configuracoes(carregar_configuracoes(config::FILE_CONFIGURACOES()));
    config::criar_diretorios();

    auto dialogos = gui::criar_dialogos_qt();
    auto arquivos = plataforma::criar_gerenciador_arquivos();
    gui::ServicosApp servicos;
    servicos.dialogos = dialogos.get();
    servicos.arquivos = arquivos.get();
    const auto antes_da_janela = Relogio::now();
    auto* janela = new gui::ArbentaApp(servicos);
    const auto janela_feita = Relogio::now();
    janela->show();
    // Usable: shown, exposed and painted, nothing left for the event loop.
    while (!janela->windowHandle() || !janela->windowHandle()->isExposed()) QApplication::processEvents();
    QApplication::processEvents();
    const auto pronta = Relogio::now();

    const auto s = [](Relogio::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf("empresas: %zu\n", janela->lista_empresas().size());
    std::printf("janela construída (cadastro lido): %.3f s\n", s(janela_feita - antes_da_janela));
    std::printf("janela utilizável desde o início: %.3f s\n", s(pronta - inicio));
    std::fflush(stdout);
    // The measure ends here: the window and the register are not torn down.
    std::_Exit(0);
}
