// Entry point: settings, dark theme, the main window, the event loop.
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/instancia_unica.h"
#include "core/limpeza_temporarios.h"
#include "gui/arbenta_app.h"
#include "gui/comum/dialogos.h"
#include "gui/comum/tema.h"
#include "platform/alocador.h"
#include "platform/encerramento.h"
#include "platform/gerenciador_arquivos.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>

using namespace arbenta;

int main(int argc, char** argv) {
    plataforma::configurar_alocador();
#ifndef _WIN32
    // A write past the file-size limit then fails (EFBIG) and is reported like a full disk,
    // instead of ending the program and leaving its temporary files behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication aplicacao(argc, argv);
    // A message box closed while the window is hidden must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    gui::aplicar_tema_escuro(aplicacao);
    // Qt's own dialogs (file and folder choosers) in Portuguese, where the translations exist.
    QTranslator traducao_qt;
    if (traducao_qt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&traducao_qt);
    }

    config::definir_base_dir(caminho_utf8(QCoreApplication::applicationDirPath().toStdString()));
    // One program per data folder, checked before anything is written: a second start leaves
    // every file as it is.
    InstanciaUnica instancia(config::FILE_TRAVA());
    try {
        std::filesystem::create_directories(config::CONFIG_DIR());
        auto trava = instancia.adquirir();
        if (trava == InstanciaUnica::Resultado::OutroComputador) {
            // A lock written on another computer is taken over only on the user's explicit answer.
            const std::string texto = texto_trava_outro_computador(instancia.host_da_trava());
            std::cout << texto << std::endl;
            const auto resposta = QMessageBox::question(nullptr, QStringLiteral("Aviso"), QString::fromStdString(texto),
                                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (resposta != QMessageBox::Yes) return 0;
            trava = instancia.assumir();
        }
        if (trava == InstanciaUnica::Resultado::EmUso) {
            std::cout << TEXTO_JA_EM_EXECUCAO << std::endl;
            QMessageBox::information(nullptr, QStringLiteral("Aviso"), QString::fromUtf8(TEXTO_JA_EM_EXECUCAO));
            return 0;
        }
        if (trava == InstanciaUnica::Resultado::Falhou) {
            throw std::runtime_error("não foi possível criar " + caminho_exibido(config::FILE_TRAVA()));
        }
        Configuracoes c = carregar_configuracoes(config::FILE_CONFIGURACOES());
        for (const auto& aviso : c.avisos) std::cout << "ℹ " << aviso << std::endl;
        definir_configuracoes(c);
        config::criar_diretorios();
        if (const auto n = remover_temporarios_antigos_das_pastas()) {
            std::cout << "ℹ Arquivos temporários antigos removidos: " << n << std::endl;
        }
    } catch (const ErroConfiguracoes& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"),
                              QStringLiteral("O arquivo de configurações não pôde ser usado:\n%1")
                                  .arg(QString::fromStdString(e.what())));
        return 1;
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Não foi possível preparar as pastas do sistema em %1:\n%2")
                                  .arg(QString::fromStdString(caminho_exibido(config::BASE_DIR())),
                                       QString::fromStdString(e.what()));
        std::cout << texto.toStdString() << std::endl;
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), texto);
        return 1;
    }

    auto dialogos = gui::criar_dialogos_qt();
    auto arquivos = plataforma::criar_gerenciador_arquivos();
    gui::ServicosApp servicos;
    servicos.dialogos = dialogos.get();
    servicos.arquivos = arquivos.get();
    servicos.pasta_dados = QCoreApplication::applicationDirPath();

    auto* janela = new gui::ArbentaApp(servicos);
    janela->show();
    // Start-up has ended: every folder and file it makes is there.
    std::cout << gui::TEXTO_SISTEMA_INICIADO << std::endl;
    if (gui::argumentos_pedem_minimizar(QCoreApplication::arguments()) && janela->tray_icon()) {
        QTimer::singleShot(100, janela, [janela] { janela->minimizar_para_tray(); });
    }
    const int codigo = QApplication::exec();
    // Workers do not keep the program alive. Their flags are cleared and the browsers the
    // program started are ended; then the tabs go, so that a worker waiting on the UI thread is
    // answered (Cancel) at once; the workers get a short time to return, and the process exits
    // without waiting longer on one that is blocked in a call.
    plataforma::executar_encerramento();
    delete janela;
    plataforma::aguardar_trabalhadores(std::chrono::seconds(2));
    instancia.liberar();
    plataforma::encerrar_processo(codigo);
}
