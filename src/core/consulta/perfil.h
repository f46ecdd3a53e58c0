#pragma once
// The MDF-e and CT-e tabs are twins: one implementation of every operation, driven by the tab's
// profile. A profile holds every text and rule in which the two tabs differ; the two instances
// below are the only ones.
//
// Texts with placeholders: {chave} the key as the caller passed it, {arquivo} a file name,
// {n} keys taken, {b} Bahia keys set aside, {d} duplicates removed, {erro} a failure's text,
// {caminho} a saved report's path.
// A multi-line text is split at its line breaks where it becomes log lines; in the import
// reports a line that holds {b} is left out when no Bahia key was set aside.
#include <string_view>

namespace arbenta::consulta {

enum class Perfil { Mdfe, Cte };

// A button's colour and its colour under the mouse (empty: a darker shade of the colour).
struct CorBotao {
    std::string_view cor;
    std::string_view hover;
};

struct PerfilConsulta {
    Perfil perfil;

    // The tab's widgets. The colours are those of the buttons that differ between the tabs.
    std::string_view titulo_log;
    std::string_view rotulo_extracao;  // the fifth option
    bool linhas_link;                  // a saved report's line is followed by a clickable line
    std::string_view cor_marcacao;     // the option check boxes; empty: the toolkit's accent
    std::string_view cor_separador;    // the line between the options and the picker
    CorBotao cor_importar;
    CorBotao cor_exportar;
    CorBotao cor_exportar_pdf;
    CorBotao cor_buscar;

    // Access keys.
    std::string_view erro_chave_competencia;  // the key is not 44 digits
    bool rejeita_mes_invalido;                 // digits 5-6 outside 01-12 fail
    std::string_view erro_sem_chave_base;      // no 44-digit key in the batch
    bool avisa_competencias_mistas;            // the three warning lines of a mixed batch

    // Batch statuses and the batch box.
    std::string_view status_com;   // the linked document was found
    std::string_view status_sem;   // nothing linked was found
    std::string_view rotulo_com;   // summary line labels
    std::string_view rotulo_sem;
    bool nota_limite_lista;        // the closing note under a list cut at 300 lines

    // Start, stop and clear.
    std::string_view aviso_limpar_ocupado;
    std::string_view aviso_sem_empresa;
    std::string_view aviso_chave_44;
    std::string_view aviso_lote_vazio;
    std::string_view titulo_reiniciar;
    std::string_view texto_reiniciar;
    bool registra_fechamento_navegador;  // "🛑 Fechando navegador..." / "✓ Navegador fechado."

    // Key-file import.
    std::string_view aviso_importar_ocupado;
    bool pergunta_origem;                 // asks "Destinatário" or "Emitente" (and creates both)
    bool filtro_todos_arquivos;           // offers "Todos os arquivos" in the file dialog
    bool outras_extensoes_como_texto;     // false: refused with "Formato não suportado"
    bool registra_falhas_leitura;         // "❌ Erro ao ler TXT/CSV: ..." / "❌ Erro ao ler Excel: ..."
    bool registra_abas;                   // "📊 Lendo aba do Excel: {sheet}"
    bool remove_virgulas;                 // commas dropped from workbook cells
    bool ignora_bahia;                    // keys of state 29 set aside and counted
    std::string_view titulo_sem_chave;
    std::string_view texto_sem_chave;
    std::string_view log_sucesso;         // lines
    std::string_view titulo_sucesso;
    std::string_view texto_sucesso;
    std::string_view log_parcial;         // lines, for a file read only in part
    std::string_view titulo_parcial;
    std::string_view texto_parcial;
    std::string_view texto_erro_importacao;

    // Report folder: root, "Downloads", "Destinatário", year, month, pasta_consultas, company.
    std::string_view pasta_consultas;
    std::string_view prefixo_relatorio;     // file names: prefix, CNPJ digits, "_", competence
    std::string_view erro_sem_cnpj;         // the company has no CNPJ digits
    bool registra_busca_pasta;              // logs the base folder, the search and its outcome
    bool busca_pasta_tolerante;             // trimmed names; also the digits among the first 20 characters
    bool ignora_falha_listagem;             // a failed listing is logged and counts as no match

    // Reports. The saved-file lines ("📄 TXT salvo: ", "📄 PDF salvo: ") are the same in both tabs.
    std::string_view log_lote_vazio_txt;    // empty: an empty batch writes no TXT and logs nothing
    std::string_view erro_txt;              // followed by the reason
    bool registra_rastro_pdf;               // a failed PDF also logs its trace as a second line
    bool link_arquivo_salvo;                // the saved-file line comes with a clickable line

    // The report buttons. {caminho} is the saved file's path.
    std::string_view titulo_txt_gerado;
    std::string_view texto_txt_gerado;
    bool txt_avisa_lote_vazio;              // an empty batch: "Aviso" box instead of the report
    std::string_view texto_txt_falhou;      // "Erro" box
    bool confirma_pdf;                      // the "Confirmar geração de PDF" question first
    std::string_view texto_pdf_gerado;      // "OK" box
    std::string_view texto_pdf_falhou;      // "Erro" box
};

inline constexpr PerfilConsulta PERFIL_MDFE{
    .perfil = Perfil::Mdfe,

    .titulo_log = "📝 Log Consulta MDF-e:",
    .rotulo_extracao = "🌑 Extração MDF-e minimizada",
    .linhas_link = true,
    .cor_marcacao = "",
    .cor_separador = "gray",
    .cor_importar = {"#8e44ad", ""},
    .cor_exportar = {"#16a085", ""},
    .cor_exportar_pdf = {"#e74c3c", ""},
    .cor_buscar = {"#3498db", ""},

    .erro_chave_competencia = "Chave inválida para extrair competência: {chave}",
    .rejeita_mes_invalido = true,
    .erro_sem_chave_base = "Nenhuma chave válida encontrada no lote para definir ano e mês.",
    .avisa_competencias_mistas = true,

    .status_com = "COM MDF-E",
    .status_sem = "SEM MDF-E",
    .rotulo_com = "Com MDF-e",
    .rotulo_sem = "Sem MDF-e",
    .nota_limite_lista = true,

    .aviso_limpar_ocupado = "Pare o robô antes de limpar o lote.",
    .aviso_sem_empresa = "Selecione uma empresa primeiro.",
    .aviso_chave_44 = "A chave deve conter 44 números.",
    .aviso_lote_vazio = "Importe um arquivo com chaves antes de iniciar.",
    .titulo_reiniciar = "Reiniciar lote?",
    .texto_reiniciar = "Todas as chaves já foram processadas.\nDeseja reiniciar o lote?",
    .registra_fechamento_navegador = true,

    .aviso_importar_ocupado = "Pare o robô antes de importar outro arquivo.",
    .pergunta_origem = false,
    .filtro_todos_arquivos = true,
    .outras_extensoes_como_texto = false,
    .registra_falhas_leitura = true,
    .registra_abas = true,
    .remove_virgulas = true,
    .ignora_bahia = true,
    .titulo_sem_chave = "Nenhuma chave encontrada",
    .texto_sem_chave = "Não foi encontrada nenhuma chave NF-e de 44 dígitos.",
    .log_sucesso = "📁 Arquivo importado com sucesso.\n"
                   "📄 Arquivo: {arquivo}\n"
                   "✅ Chaves importadas: {n}\n"
                   "🏠 Chaves BA ignoradas: {b}\n"
                   "🔁 Duplicadas removidas: {d}",
    .titulo_sucesso = "Importação concluída",
    .texto_sucesso = "Arquivo importado com sucesso.\n"
                     "\n"
                     "Chaves importadas: {n}\n"
                     "Chaves BA ignoradas: {b}\n"
                     "Duplicadas removidas: {d}\n"
                     "\n"
                     "Agora clique em ▶️ INICIAR LOTE.",
    .log_parcial = "⚠️ Arquivo importado apenas em parte: a leitura falhou antes do fim.\n"
                   "📄 Arquivo: {arquivo}\n"
                   "✅ Chaves importadas: {n}\n"
                   "🏠 Chaves BA ignoradas: {b}\n"
                   "🔁 Duplicadas removidas: {d}",
    .titulo_parcial = "Importação incompleta",
    .texto_parcial = "O arquivo foi lido apenas em parte:\n"
                     "{erro}\n"
                     "\n"
                     "As chaves lidas até a falha foram importadas.\n"
                     "Chaves importadas: {n}\n"
                     "Chaves BA ignoradas: {b}\n"
                     "Duplicadas removidas: {d}\n"
                     "\n"
                     "Confira o arquivo. Para consultar as chaves lidas, clique em ▶️ INICIAR LOTE.",
    .texto_erro_importacao = "Erro ao importar arquivo:\n{erro}",

    .pasta_consultas = "Consultas_MDFe",
    .prefixo_relatorio = "MDF-e_",
    .erro_sem_cnpj = "CNPJ da empresa não informado.",
    .registra_busca_pasta = true,
    .busca_pasta_tolerante = true,
    .ignora_falha_listagem = true,

    .log_lote_vazio_txt = "⚠️ Nenhum lote encontrado para gerar relatório TXT.",
    .erro_txt = "❌ Erro ao gerar relatório TXT automático: ",
    .registra_rastro_pdf = true,
    .link_arquivo_salvo = true,

    .titulo_txt_gerado = "Relatório gerado",
    .texto_txt_gerado = "Relatório TXT gerado com sucesso:\n\n{caminho}",
    .txt_avisa_lote_vazio = false,
    .texto_txt_falhou = "Não foi possível gerar o relatório TXT automático.",
    .confirma_pdf = true,
    .texto_pdf_gerado = "PDF gerado com sucesso:\n\n{caminho}",
    .texto_pdf_falhou = "Não foi possível gerar o relatório PDF.",
};

inline constexpr PerfilConsulta PERFIL_CTE{
    .perfil = Perfil::Cte,

    .titulo_log = "📝 Log Consulta CT-e:",
    .rotulo_extracao = "🌑 Extração CT-e minimizada",
    .linhas_link = false,
    .cor_marcacao = "#3498db",
    .cor_separador = "#34495e",
    .cor_importar = {"#34495e", "#2c3e50"},
    .cor_exportar = {"#34495e", "#2c3e50"},
    .cor_exportar_pdf = {"#27ae60", "#2ecc71"},
    .cor_buscar = {"#2c3e50", "#34495e"},

    .erro_chave_competencia = "Chave inválida: {chave}",
    .rejeita_mes_invalido = false,
    .erro_sem_chave_base = "Nenhuma chave válida no lote.",
    .avisa_competencias_mistas = false,

    .status_com = "COM CT-e",
    .status_sem = "SEM CT-e",
    .rotulo_com = "Com CT-e",
    .rotulo_sem = "Sem CT-e",
    .nota_limite_lista = false,

    .aviso_limpar_ocupado = "Pare o robô primeiro.",
    .aviso_sem_empresa = "Selecione uma empresa.",
    .aviso_chave_44 = "Chave deve ter 44 dígitos.",
    .aviso_lote_vazio = "Importe um arquivo primeiro.",
    .titulo_reiniciar = "Reiniciar?",
    .texto_reiniciar = "Todas as chaves já foram processadas. Reiniciar lote?",
    .registra_fechamento_navegador = false,

    .aviso_importar_ocupado = "Pare o robô antes de importar.",
    .pergunta_origem = true,
    .filtro_todos_arquivos = false,
    .outras_extensoes_como_texto = true,
    .registra_falhas_leitura = false,
    .registra_abas = false,
    .remove_virgulas = false,
    .ignora_bahia = false,
    .titulo_sem_chave = "Aviso",
    .texto_sem_chave = "Nenhuma chave de 44 dígitos encontrada.",
    .log_sucesso = "📁 {arquivo} | ✅ {n} chaves",
    .titulo_sucesso = "OK",
    .texto_sucesso = "{n} chaves importadas.\nClique em ▶️ INICIAR LOTE.",
    .log_parcial = "📁 {arquivo} | ⚠️ {n} chaves (arquivo lido apenas em parte: {erro})",
    .titulo_parcial = "Importação incompleta",
    .texto_parcial = "O arquivo foi lido apenas em parte:\n"
                     "{erro}\n"
                     "\n"
                     "{n} chaves importadas (as lidas até a falha).\n"
                     "Confira o arquivo. Para consultar as chaves lidas, clique em ▶️ INICIAR LOTE.",
    .texto_erro_importacao = "{erro}",

    .pasta_consultas = "Consultas_CTe",
    .prefixo_relatorio = "CT-e_",
    .erro_sem_cnpj = "CNPJ não informado.",
    .registra_busca_pasta = false,
    .busca_pasta_tolerante = false,
    .ignora_falha_listagem = false,

    .log_lote_vazio_txt = "",
    .erro_txt = "❌ Erro TXT: ",
    .registra_rastro_pdf = false,
    .link_arquivo_salvo = false,

    .titulo_txt_gerado = "OK",
    .texto_txt_gerado = "Relatório TXT gerado:\n{caminho}",
    // A report that gives no file is told in a box too (the reason is in the log).
    .txt_avisa_lote_vazio = true,
    .texto_txt_falhou = "Não foi possível gerar o relatório TXT.",
    .confirma_pdf = false,
    .texto_pdf_gerado = "PDF gerado:\n{caminho}",
    .texto_pdf_falhou = "Não foi possível gerar o relatório PDF.",
};

inline const PerfilConsulta& perfil_consulta(Perfil p) { return p == Perfil::Mdfe ? PERFIL_MDFE : PERFIL_CTE; }

}  // namespace arbenta::consulta
