#pragma once
// A main window for widget tests: a fresh BASE_DIR, a known store key, scripted dialogs,
// a fake tray and file manager.
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/fernet.h"
#include "core/loja.h"
#include "dialogos_falsos.h"
#include "gerenciador_arquivos_falso.h"
#include "gui/arbenta_app.h"
#include "utilitarios_teste.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace arbenta::teste {

class AmbienteApp {
public:
    PastaTemporaria pasta;
    DialogosFalsos dialogos;
    GerenciadorArquivosFalso arquivos;
    BandejaFalsa* bandeja = nullptr;  // owned by the window
    QImage imagem_bandeja;
    QString pasta_dados;  // the program's data folder (logo.ico); empty: none
    Configuracoes configuracao;
    std::unique_ptr<gui::ArbentaApp> app;

    AmbienteApp() {
        config::definir_base_dir(pasta.caminho());
        configuracao.chave_loja = fernet::gerar_chave();
        configuracao.chave_loja_valida = true;
        configuracao.legado_raiz = pasta.caminho() / "legado";
        configuracao.hosts = hosts_padrao();
        definir_configuracoes(configuracao);
        config::criar_diretorios();
    }
    ~AmbienteApp() {
        app.reset();
        definir_configuracoes(Configuracoes{});
    }

    // Writes a store holding these records under the configured key.
    void gravar_loja(const ListaEmpresas& lista) {
        loja::gravar_empresas(config::FILE_EMPRESAS(), configuracao.chave_loja, lista, config::BACKUP_DIR());
    }

    gui::ArbentaApp& iniciar(bool com_bandeja = true) {
        definir_configuracoes(configuracao);
        gui::ServicosApp s;
        s.dialogos = &dialogos;
        s.arquivos = &arquivos;
        s.pasta_dados = pasta_dados;
        s.criar_bandeja = [this, com_bandeja](const QImage& img, gui::AcoesBandeja acoes) -> std::unique_ptr<gui::Bandeja> {
            if (!com_bandeja) throw std::runtime_error("sem bandeja");
            imagem_bandeja = img;
            acoes_bandeja = std::move(acoes);
            auto b = std::make_unique<BandejaFalsa>();
            bandeja = b.get();
            return b;
        };
        app = std::make_unique<gui::ArbentaApp>(s);
        return *app;
    }

    gui::AcoesBandeja acoes_bandeja;
};

// Runs queued UI work (posted lambdas, zero timers) for a while.
inline void processar_eventos(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the UI thread until the condition holds; false when the time is up first.
inline bool esperar_com_eventos(const std::function<bool()>& condicao,
                                std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        processar_eventos(20);
    }
    return true;
}

}  // namespace arbenta::teste
