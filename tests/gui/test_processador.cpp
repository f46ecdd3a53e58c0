// The "Proc. CSV" tab: selection labels and dialogs, the start checks, runs on the worker thread,
// the results button, and a run that outlives its tab.
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/modulos/bloco_processador.h"
#include "gui/comum/interacao_aba.h"
#include "gui/modulos/aba_processador_gui.h"
#include "planilhas_teste.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <functional>
#include <thread>

using namespace arbenta;
using teste::AmbienteApp;
using teste::processar_eventos;
namespace fs = std::filesystem;

namespace {

const std::string CNPJ = "12345678000190";
const std::string NOME_PLANILHA = "NFe_" + CNPJ + "_202404_101500.csv";
const std::string PASTA_EMPRESA = CNPJ + " - Comércio Ação Ltda";

ListaEmpresas cadastro() {
    return {nova_empresa("Outra SA", "", "", "u0", "p0"),
            nova_empresa("Comércio Ação Ltda", "12.345.678/0001-90", "", "u1", "p1")};
}

// A key of 44 digits whose characters 7 to 20 are the issuer's CNPJ.
std::string chave(const std::string& cnpj_emitente, int numero) { return teste::chave_nfe(cnpj_emitente, numero); }

// An issuer's spreadsheet (ASCII, so Latin-1 as it stands): one out-of-state sale, one sale in the
// state, one purchase return and one cancelled note.
std::string planilha_emitente() {
    return "Chave de Acesso;Numero NF-e;Data de Emissao;Razao Social Emitente;Razao Social Destinatario;"
           "UF Emit.;UF Dest.;Valor;Tipo de Operacao;Situacao\n" +
           chave(CNPJ, 1) + ";1;15/04/2024 10:22:01;Comercio Acao;Cliente SP;BA;SP;1.234,56;1 - Saida;Autorizada\n" +
           chave(CNPJ, 2) + ";2;16/04/2024 09:00:00;Comercio Acao;Cliente BA;BA;BA;10,00;1 - Saida;Autorizada\n" +
           chave("99888777000166", 3) + ";3;17/04/2024 08:00:00;Fornecedor;Comercio Acao;PE;BA;7,00;0 - Entrada;Autorizada\n" +
           chave(CNPJ, 4) + ";4;18/04/2024 08:00:00;Comercio Acao;Cliente;BA;BA;5,00;1 - Saida;Cancelada\n";
}

struct Aba {
    AmbienteApp env;
    gui::BlocoProcessador* bloco = nullptr;

    Aba() {
        env.gravar_loja(cadastro());
        bloco = env.iniciar().bloco<gui::BlocoProcessador>();
    }

    // Pumps the UI thread until cond holds (the worker waits on it for options and boxes).
    bool esperar(const std::function<bool()>& cond, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms) return false;
            processar_eventos(10);
        }
        return true;
    }
    bool esperar_fim_execucao() {
        return esperar([this] { return bloco->btn_iniciar->isEnabled(); });
    }

    void escolher_pasta(const fs::path& pasta) {
        env.dialogos.arquivos.push_back(QString::fromStdString(utf8_caminho(pasta)));
        QTest::mouseClick(bloco->btn_destinatario, Qt::LeftButton);
    }
    void escolher_arquivo(const fs::path& arquivo) {
        QTest::mouseClick(bloco->btn_modo_arquivo, Qt::LeftButton);
        env.dialogos.arquivos.push_back(QString::fromStdString(utf8_caminho(arquivo)));
        QTest::mouseClick(bloco->btn_emitente, Qt::LeftButton);
    }

    QStringList linhas_log() const {
        QStringList r = bloco->caixa_log->texto().split(QLatin1Char('\n'));
        if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
        return r;
    }
    // The log line holding this message after its "[hh:mm:ss] " prefix.
    bool tem_linha(const QString& mensagem) const {
        const QRegularExpression prefixo(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        for (const QString& l : linhas_log()) {
            if (prefixo.match(l).hasMatch() && l.mid(11) == mensagem) return true;
        }
        return false;
    }
    size_t caixas(const QString& titulo) const {
        size_t n = 0;
        for (const auto& v : env.dialogos.vistas) n += v.titulo == titulo;
        return n;
    }
};

QString cor(const QLabel* l) { return l->styleSheet(); }

}  // namespace

TEST(Processador, IniciarSemOrigemAvisaENaoComeca) {
    Aba a;
    EXPECT_EQ(a.bloco->lbl_status->text(), QStringLiteral("Nenhuma origem selecionada"));
    EXPECT_FALSE(a.bloco->btn_abrir_res->isEnabled());
    for (QCheckBox* c : {a.bloco->chk_gerar_txt, a.bloco->chk_gerar_pdf, a.bloco->chk_gerar_total}) {
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    }

    // Before any choice, and right after a mode switch (which empties a choice made before).
    QTest::mouseClick(a.bloco->btn_iniciar, Qt::LeftButton);
    a.escolher_pasta(a.env.pasta / "lote");
    ASSERT_FALSE(a.bloco->proc_pasta_sel.empty());
    QTest::mouseClick(a.bloco->btn_modo_arquivo, Qt::LeftButton);
    QTest::mouseClick(a.bloco->btn_iniciar, Qt::LeftButton);

    const auto avisos = a.env.dialogos.de_tipo(QStringLiteral("aviso"));
    ASSERT_EQ(avisos.size(), 2u);
    for (const auto& v : avisos) {
        EXPECT_EQ(v.titulo, QStringLiteral("Aviso"));
        EXPECT_EQ(v.texto, QStringLiteral("Selecione a origem dos dados primeiro."));
    }
    EXPECT_TRUE(a.bloco->btn_iniciar->isEnabled());
    processar_eventos(100);
    EXPECT_FALSE(fs::exists(a.env.pasta / "lote" / "Fora do Estado"));
}

TEST(Processador, SelecaoDePastaMostraOFimDoCaminho) {
    struct Caso {
        bool emitente;
        QString caminho;
        QString status;
    } casos[] = {
        {false, QStringLiteral("/dados/Notas Fiscais/Destinatário/2024/04"),
         QStringLiteral("Pasta Destinatário: ...cais/Destinatário/2024/04")},
        // Shorter than 25 characters: shown whole, still after "...".
        {true, QStringLiteral("/d/04"), QStringLiteral("Pasta Emitente: .../d/04")},
    };
    for (const auto& c : casos) {
        Aba a;
        const fs::path inicial = c.emitente ? config::EMITENTE_DIR() : config::DESTINATARIO_DIR();
        fs::remove_all(inicial);  // the dialog's start folder is created again
        a.env.dialogos.arquivos.push_back(c.caminho);
        QTest::mouseClick(c.emitente ? a.bloco->btn_emitente : a.bloco->btn_destinatario, Qt::LeftButton);

        const QString tipo = c.emitente ? QStringLiteral("Emitente") : QStringLiteral("Destinatário");
        ASSERT_EQ(a.env.dialogos.escolhas.size(), 1u);
        EXPECT_EQ(a.env.dialogos.escolhas[0].tipo, QStringLiteral("escolher_pasta"));
        EXPECT_EQ(a.env.dialogos.escolhas[0].titulo, QStringLiteral("Selecione a Pasta - ") + tipo);
        EXPECT_EQ(a.env.dialogos.escolhas[0].texto, QString::fromStdString(utf8_caminho(inicial)));
        EXPECT_TRUE(fs::is_directory(inicial));

        EXPECT_EQ(a.bloco->proc_modo, "pasta");
        EXPECT_EQ(utf8_caminho(a.bloco->proc_pasta_sel), c.caminho.toStdString());
        EXPECT_EQ(a.bloco->lbl_status->text(), c.status);
        EXPECT_TRUE(cor(a.bloco->lbl_status).contains(QStringLiteral("#2ecc71")));
        EXPECT_EQ(a.bloco->lbl_info_empresa->text(), QStringLiteral("📦 Lote: Múltiplas Empresas"));
        EXPECT_TRUE(cor(a.bloco->lbl_info_empresa).contains(QStringLiteral("orange")));
        EXPECT_TRUE(a.tem_linha(QStringLiteral("Pasta de %1 selecionada: %2").arg(tipo, c.caminho)));

        // A cancelled dialog changes nothing.
        QTest::mouseClick(a.bloco->btn_destinatario, Qt::LeftButton);
        EXPECT_EQ(a.env.dialogos.escolhas.size(), 2u);
        EXPECT_EQ(utf8_caminho(a.bloco->proc_pasta_sel), c.caminho.toStdString());
        EXPECT_EQ(a.bloco->lbl_status->text(), c.status);
        EXPECT_EQ(a.linhas_log().size(), 1);
    }
}

TEST(Processador, SelecaoDeArquivoIdentificaAEmpresa) {
    struct Caso {
        QString nome;
        QString status;
        QString info;
        QString cor_info;
    } casos[] = {
        {QString::fromStdString(NOME_PLANILHA), QStringLiteral("Arquivo Emitente: NFe_12345678000190_202404..."),
         QStringLiteral("🏢 Comércio Ação Ltda\nCNPJ: 12345678000190"), QStringLiteral("orange")},
        {QStringLiteral("NFe_11222333000144_202404_101500.csv"),
         QStringLiteral("Arquivo Emitente: NFe_11222333000144_202404..."),
         QStringLiteral("🏢 NÃO CADASTRADA NO SISTEMA\nCNPJ: 11222333000144"), QStringLiteral("orange")},
        // 13 digits are no CNPJ; the name is cut at 25 characters, not bytes.
        {QStringLiteral("Relatório Ação_2024 – março 1234567890123.csv"),
         QStringLiteral("Arquivo Emitente: Relatório Ação_2024 – mar..."),
         QStringLiteral("⚠️ CNPJ não identificado no nome"), QStringLiteral("#e74c3c")},
    };
    for (const auto& c : casos) {
        Aba a;
        const fs::path arquivo = a.env.pasta / "Emitente" / "2024" / caminho_utf8(c.nome.toStdString());
        a.escolher_arquivo(arquivo);

        ASSERT_EQ(a.env.dialogos.escolhas.size(), 1u);
        EXPECT_EQ(a.env.dialogos.escolhas[0].tipo, QStringLiteral("abrir_arquivo"));
        EXPECT_EQ(a.env.dialogos.escolhas[0].titulo, QStringLiteral("Selecione o Arquivo - Emitente"));
        EXPECT_EQ(a.bloco->proc_modo, "arquivo");
        EXPECT_EQ(a.bloco->proc_arq_sel, arquivo);
        EXPECT_EQ(a.bloco->proc_pasta_sel, arquivo.parent_path());
        EXPECT_EQ(a.bloco->lbl_status->text(), c.status);
        EXPECT_EQ(a.bloco->lbl_info_empresa->text(), c.info);
        EXPECT_TRUE(cor(a.bloco->lbl_info_empresa).contains(c.cor_info));
        EXPECT_TRUE(a.tem_linha(QStringLiteral("Arquivo de Emitente selecionado: ") +
                                QString::fromStdString(utf8_caminho(arquivo))));

        // Back to folder mode: the choice is gone and the buttons read as folders again.
        EXPECT_EQ(a.bloco->btn_emitente->text(), QStringLiteral("📄 Emitente"));
        QTest::mouseClick(a.bloco->btn_modo_pasta, Qt::LeftButton);
        EXPECT_EQ(a.bloco->proc_modo, "pasta");
        EXPECT_TRUE(a.bloco->proc_pasta_sel.empty());
        EXPECT_TRUE(a.bloco->proc_arq_sel.empty());
        EXPECT_EQ(a.bloco->lbl_status->text(), QStringLiteral("Aguardando seleção..."));
        EXPECT_TRUE(a.bloco->lbl_info_empresa->text().isEmpty());
        EXPECT_EQ(a.bloco->btn_destinatario->text(), QStringLiteral("📁 Destinatário"));
        EXPECT_EQ(a.bloco->btn_emitente->text(), QStringLiteral("📁 Emitente"));
    }
}

TEST(Processador, PastaInicialQueNaoSeCriaFalhaOClique) {
    Aba a;
    a.escolher_pasta(a.env.pasta / "lote");
    fs::remove_all(config::DESTINATARIO_DIR());
    teste::escrever_arquivo(config::DESTINATARIO_DIR(), "um arquivo no lugar da pasta");
    a.env.dialogos.arquivos.push_back(QStringLiteral("/outra"));
    QTest::mouseClick(a.bloco->btn_destinatario, Qt::LeftButton);

    EXPECT_EQ(a.env.dialogos.escolhas.size(), 1u);  // no second dialog
    EXPECT_EQ(a.bloco->proc_pasta_sel, a.env.pasta / "lote");
    EXPECT_EQ(a.linhas_log().size(), 1);
}

TEST(Processador, ExecucaoDaAbaEBotaoResultados) {
    Aba a;
    const fs::path s = a.env.pasta / "Destinatário" / "lote";
    teste::escrever_arquivo(s / NOME_PLANILHA, planilha_emitente());
    a.escolher_pasta(s);

    // Before any run "📂 RESULTADOS" cannot be used.
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    EXPECT_TRUE(a.env.arquivos.pastas_abertas.empty());

    bool iniciar_travado_na_caixa = false;
    a.env.dialogos.ao_mostrar = [&](const teste::CaixaVista& v) {
        if (v.titulo == QStringLiteral("Concluído")) iniciar_travado_na_caixa = !a.bloco->btn_iniciar->isEnabled();
    };
    QTest::mouseClick(a.bloco->btn_iniciar, Qt::LeftButton);
    EXPECT_FALSE(a.bloco->btn_iniciar->isEnabled());
    ASSERT_TRUE(a.esperar_fim_execucao());
    EXPECT_TRUE(iniciar_travado_na_caixa);

    const auto infos = a.env.dialogos.de_tipo(QStringLiteral("informacao"));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].titulo, QStringLiteral("Concluído"));
    EXPECT_EQ(infos[0].texto, QStringLiteral("Processamento Finalizado!\n\nArquivos Base Gerados: 1\nErros Encontrados: 0"));
    // A message opening with a line break: the time prefix stands alone on its line.
    const QRegularExpression processando(QStringLiteral("(^|\\n)\\[\\d\\d:\\d\\d:\\d\\d\\] \\n📄 Processando: ") +
                                         QRegularExpression::escape(QString::fromStdString(NOME_PLANILHA)) +
                                         QStringLiteral("\\n"));
    EXPECT_TRUE(processando.match(a.bloco->caixa_log->texto()).hasMatch()) << a.bloco->caixa_log->texto().toStdString();

    // The company's registered name (looked up on the UI thread) names its folders.
    const fs::path fora = s / "Fora do Estado" / caminho_utf8(PASTA_EMPRESA);
    for (const char* ext : {".xlsx", ".txt", ".pdf"}) {
        EXPECT_TRUE(fs::exists(fora / ("Emitente_" + CNPJ + "_Fora_BA_04-2024" + ext))) << ext;
    }
    const fs::path totais = s / "Relatorios Totais SEFAZ" / caminho_utf8(PASTA_EMPRESA);
    for (const char* sufixo : {"_Vendas_Saidas.pdf", "_Devolucoes_Compras.pdf", "_Canceladas.pdf"}) {
        EXPECT_TRUE(fs::exists(totais / ("SEFAZ_" + CNPJ + "_04-2024" + sufixo))) << sufixo;
    }
    EXPECT_FALSE(fs::exists(totais / ("SEFAZ_" + CNPJ + "_04-2024_Devolucoes_Vendas.pdf")));

    // Results: the totals folder; with totals off, "Fora do Estado"; after a mode switch, nothing.
    ASSERT_TRUE(a.bloco->btn_abrir_res->isEnabled());
    EXPECT_TRUE(a.bloco->btn_abrir_res->styleSheet().contains(QStringLiteral("#3498db")));
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    a.bloco->chk_gerar_total->setChecked(false);
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    QTest::mouseClick(a.bloco->btn_modo_arquivo, Qt::LeftButton);
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    EXPECT_TRUE(a.bloco->btn_abrir_res->isEnabled());  // stays usable after the switch
    ASSERT_EQ(a.env.arquivos.pastas_abertas.size(), 2u);
    EXPECT_EQ(a.env.arquivos.pastas_abertas[0], s / "Relatorios Totais SEFAZ");
    EXPECT_EQ(a.env.arquivos.pastas_abertas[1], s / "Fora do Estado");

    // A folder without outputs opens as it is.
    QTest::mouseClick(a.bloco->btn_modo_pasta, Qt::LeftButton);
    a.escolher_pasta(a.env.pasta / "vazia");
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    ASSERT_EQ(a.env.arquivos.pastas_abertas.size(), 3u);
    EXPECT_EQ(a.env.arquivos.pastas_abertas[2], a.env.pasta / "vazia");

    // The file manager cannot open it: said in the "Erro" box.
    a.env.arquivos.falha = "nenhum gerenciador de arquivos foi encontrado neste sistema";
    QTest::mouseClick(a.bloco->btn_abrir_res, Qt::LeftButton);
    const auto erros = a.env.dialogos.de_tipo(QStringLiteral("erro"));
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].texto, QString::fromStdString("Não foi possível abrir a pasta " +
                                                     caminho_exibido(fs::absolute(a.env.pasta / "vazia")) +
                                                     ":\nnenhum gerenciador de arquivos foi encontrado neste sistema"));
    a.env.arquivos.falha.reset();

    QTest::mouseClick(a.bloco->btn_clear, Qt::LeftButton);
    EXPECT_TRUE(a.bloco->caixa_log->texto().isEmpty());
}

TEST(Processador, ModoArquivoNoDuplicadoMaisAntigo) {
    // The run handles the newest member of the chosen file's group and the tab's choice follows
    // it, unless the user changed the choice while the run went on.
    for (const bool trocar_durante : {false, true}) {
        Aba a;
        const fs::path s = a.env.pasta / "Emitente" / "2024";
        const fs::path antigo = s / ("NFe_" + CNPJ + "_202404_080000.csv");
        const fs::path novo = s / NOME_PLANILHA;
        teste::escrever_arquivo(antigo, planilha_emitente());
        teste::escrever_arquivo(novo, planilha_emitente());
        fs::last_write_time(antigo, fs::last_write_time(novo) - std::chrono::hours(1));
        a.escolher_arquivo(antigo);
        a.bloco->chk_gerar_pdf->setChecked(false);
        a.bloco->chk_gerar_total->setChecked(false);

        QTest::mouseClick(a.bloco->btn_iniciar, Qt::LeftButton);
        if (trocar_durante) QTest::mouseClick(a.bloco->btn_modo_pasta, Qt::LeftButton);
        ASSERT_TRUE(a.esperar_fim_execucao());

        EXPECT_TRUE(a.tem_linha(QStringLiteral("✅ Usando mais recente: ") + QString::fromStdString(NOME_PLANILHA)));
        EXPECT_EQ(a.caixas(QStringLiteral("Concluído")), 1u);
        const fs::path fora = s / "Fora do Estado" / caminho_utf8(PASTA_EMPRESA);
        EXPECT_TRUE(fs::exists(fora / ("Emitente_" + CNPJ + "_Fora_BA_04-2024.xlsx")));
        EXPECT_TRUE(fs::exists(fora / ("Emitente_" + CNPJ + "_Fora_BA_04-2024.txt")));
        EXPECT_FALSE(fs::exists(fora / ("Emitente_" + CNPJ + "_Fora_BA_04-2024.pdf")));
        EXPECT_FALSE(fs::exists(s / "Relatorios Totais SEFAZ"));
        if (trocar_durante) {
            EXPECT_EQ(a.bloco->proc_modo, "pasta");
            EXPECT_TRUE(a.bloco->proc_arq_sel.empty());
        } else {
            EXPECT_EQ(a.bloco->proc_arq_sel, novo);
        }
    }
}

TEST(Processador, OpcoesLidasNaHoraPelaThreadDaInterface) {
    Aba a;
    // A bridge of its own stands for the tab's, so that the test can make the tab go away.
    QObject contexto;
    gui::PonteAba ponte(&contexto);
    gui::AbaProcessadorGui aba(ponte, a.bloco, {"pasta", a.env.pasta.caminho(), {}});
    gui::InteracaoAba ui(ponte, a.bloco->caixa_log->registrador(), a.env.dialogos, a.env.app.get());

    // From a worker thread, each read is answered by the UI thread with the box as it stands now.
    auto ler_no_worker = [&a](auto ler) {
        std::optional<decltype(ler())> r;
        std::atomic<bool> pronto{false};
        std::thread t([&] {
            r = ler();
            pronto = true;
        });
        a.esperar([&] { return pronto.load(); });
        t.join();
        return r.value();
    };
    EXPECT_TRUE(ler_no_worker([&] { return aba.gerar_pdf(); }));
    a.bloco->chk_gerar_pdf->setChecked(false);
    EXPECT_FALSE(ler_no_worker([&] { return aba.gerar_pdf(); }));
    EXPECT_EQ(ler_no_worker([&] { return aba.buscar_razoes_sociais({"12.345.678/0001-90", "99"}); }),
              (std::vector<std::string>{"Comércio Ação Ltda", "NÃO CADASTRADA NO SISTEMA"}));

    // Once the tab is gone, the engine's reads fail and no box is shown; log lines still arrive
    // while the log box exists.
    ponte.desligar();
    EXPECT_THROW(aba.gerar_total(), std::runtime_error);
    ui.mostrar_caixa(TipoCaixa::Erro, "Erro Fatal", "x");
    EXPECT_FALSE(ui.perguntar_sim_nao("Confirmar", "?"));
    EXPECT_TRUE(a.env.dialogos.vistas.empty());
    ui.log("linha depois");
    EXPECT_TRUE(a.tem_linha(QStringLiteral("linha depois")));
}

TEST(Processador, ExecucaoQueSobreviveAAba) {
    Aba a;
    const fs::path s = a.env.pasta / "lote";
    teste::escrever_arquivo(s / NOME_PLANILHA, planilha_emitente());
    a.escolher_pasta(s);
    QTest::mouseClick(a.bloco->btn_iniciar, Qt::LeftButton);
    a.env.app.reset();  // the main window goes away before the worker asks anything of the tab

    // The worker then finds no tab: it ends without a box and without touching a freed widget.
    ASSERT_TRUE(a.esperar([&] { return fs::exists(s / "Fora do Estado"); }));
    processar_eventos(300);
    EXPECT_TRUE(a.env.dialogos.vistas.empty());
    EXPECT_FALSE(fs::exists(s / "Relatorios Totais SEFAZ"));
}
