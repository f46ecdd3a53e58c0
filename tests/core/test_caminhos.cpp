// Paths as the user sees them (the platform's own separator, whatever way the path was built),
// and names outside ASCII from one end to the other: a data folder "Escritório Contábil", its
// "Destinatário" folder and a company "Açúcar & Cia" are created, written, listed and opened
// again under the same names, seen both through the standard library and through Qt. On Windows
// this holds only when every call takes the wide-character path, never the ANSI code page.
#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/config.h"
#include "core/consulta/pasta_relatorio.h"
#include "core/empresa.h"
#include "core/fernet.h"
#include "core/loja.h"
#include "utilitarios_teste.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace arbenta;
namespace fs = std::filesystem;

using teste::com_separador_da_plataforma;

TEST(CaminhoExibido, SeparadorDaPlataforma) {
    const std::string casos[] = {
        "Downloads/DAE/2024",
        "C:/Arbenta_SEFAZ/Downloads/Destinatário/2024/05/Consultas_MDFe",
        "/home/usuário/Arbenta_SEFAZ/Config/empresas.enc",
        "Certidoes/Certidao_123456789_20240501_101010.pdf",
        "um só nome.txt",
    };
    for (const std::string& caso : casos) {
        EXPECT_EQ(caminho_exibido(caminho_utf8(caso)), com_separador_da_plataforma(caso)) << caso;
    }
}

TEST(CaminhoExibido, CaminhoMontadoPorPartes) {
    const fs::path p = caminho_utf8("C:/Arbenta_SEFAZ") / caminho_utf8("Downloads") / caminho_utf8("Destinatário") /
                       caminho_utf8("MDF-e_12345678000199_05-2024.txt");
    EXPECT_EQ(caminho_exibido(p), com_separador_da_plataforma("C:/Arbenta_SEFAZ/Downloads/Destinatário/MDF-e_12345678000199_05-2024.txt"));
    // The generic form keeps "/" for files and libraries, on every platform.
    EXPECT_EQ(utf8_caminho(p), "C:/Arbenta_SEFAZ/Downloads/Destinatário/MDF-e_12345678000199_05-2024.txt");
}

#ifdef _WIN32
// On Windows a path may hold both separators; the user sees backslashes only.
TEST(CaminhoExibido, WindowsSomenteBarrasInvertidas) {
    EXPECT_EQ(caminho_exibido(caminho_utf8("C:\\Arbenta_SEFAZ/Downloads\\DAE/2024")), "C:\\Arbenta_SEFAZ\\Downloads\\DAE\\2024");
}
#endif

namespace {

// The names of a folder as Qt lists them, in UTF-8, sorted.
std::vector<std::string> nomes_pelo_qt(const fs::path& pasta) {
    std::vector<std::string> r;
    const QStringList nomes = QDir(QString::fromStdString(utf8_caminho(pasta))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& n : nomes) r.push_back(n.toStdString());
    std::sort(r.begin(), r.end());
    return r;
}

struct BaseNaoAscii {
    teste::PastaTemporaria tmp;
    fs::path base = tmp / "Escritório Contábil";
    BaseNaoAscii() { config::definir_base_dir(base); }
    ~BaseNaoAscii() { config::definir_base_dir({}); }
};

}  // namespace

TEST(CaminhosNaoAscii, PastasDoSistemaComOsNomesCertos) {
    BaseNaoAscii b;
    config::criar_diretorios();
    EXPECT_EQ(teste::nomes_na_pasta(b.tmp.caminho()), std::vector<std::string>{"Escritório Contábil"});
    EXPECT_EQ(nomes_pelo_qt(b.tmp.caminho()), std::vector<std::string>{"Escritório Contábil"});
    const std::vector<std::string> downloads = {"Certidoes", "DAE", "Destinatário", "Emitente"};
    EXPECT_EQ(teste::nomes_na_pasta(config::DOWNLOAD_ROOT()), downloads);
    EXPECT_EQ(nomes_pelo_qt(config::DOWNLOAD_ROOT()), downloads);
    EXPECT_TRUE(QDir(QString::fromUtf8("%1/Downloads/Destinatário").arg(QString::fromStdString(utf8_caminho(b.base)))).exists());
}

TEST(CaminhosNaoAscii, EmpresaGravadaListadaEReaberta) {
    BaseNaoAscii b;
    config::criar_diretorios();
    const std::string chave = fernet::gerar_chave();
    const std::string nome = "Açúcar & Cia";
    loja::gravar_empresas(config::FILE_EMPRESAS(), chave, {nova_empresa(nome, "12.345.678/0001-90", "", "u", "s")},
                          config::BACKUP_DIR());
    const ListaEmpresas lidas = loja::carregar_empresas(config::FILE_EMPRESAS(), chave);
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(campo(lidas[0], "nome"), nome);

    // A report folder and file named after the company, below "Destinatário".
    const std::string pasta_empresa = consulta::nome_pasta_empresa("12345678000190", nome);
    ASSERT_EQ(pasta_empresa, "12345678000190 - Açúcar & Cia");
    const fs::path pasta = config::DESTINATARIO_DIR() / "2026" / "01" / caminho_utf8(pasta_empresa);
    fs::create_directories(pasta);
    const std::string arquivo = "Relatório " + nome + ".txt";
    escrever_arquivo_atomico(pasta / caminho_utf8(arquivo), "conteúdo");
    loja::copiar_arquivo(pasta / caminho_utf8(arquivo), pasta / caminho_utf8("Cópia " + arquivo), true);

    const std::vector<std::string> esperados = {"Cópia " + arquivo, arquivo};
    EXPECT_EQ(teste::nomes_na_pasta(pasta), esperados);
    EXPECT_EQ(nomes_pelo_qt(pasta), esperados);
    EXPECT_EQ(nome_arquivo_utf8(pasta), pasta_empresa);
    EXPECT_EQ(teste::ler_arquivo(pasta / caminho_utf8(arquivo)), "conteúdo");
    QFile pelo_qt(QString::fromStdString(utf8_caminho(pasta / caminho_utf8("Cópia " + arquivo))));
    ASSERT_TRUE(pelo_qt.open(QIODevice::ReadOnly));
    EXPECT_EQ(pelo_qt.readAll().toStdString(), "conteúdo");
    EXPECT_EQ(caminho_utf8(utf8_caminho(pasta)), pasta) << "o texto UTF-8 volta ao mesmo caminho";
}
