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
#include <span>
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

    // ---- The portal consultation: the login of a run and the consultation of one key.
    // A line left empty is not written. Placeholders: {posicao} the key's place in the batch
    // (from 1) and {total} the batch's size (1 and 1 for a single key), {indicador} a result
    // indicator, {n} a number of events, {mensagem} a result's message.
    std::string_view log_abrindo_navegador;
    std::string_view log_acessando_login;
    std::string_view log_login_falhou;         // the run's login returned false
    std::string_view log_navegador_pronto;
    std::string_view erro_iniciar_navegador;   // followed by the failure's text
    bool janela_por_etapa;                     // the window is maximised or minimised at each step
    std::string_view mensagem_parado;          // a key reached with the run stopped
    std::string_view titulo_chave;             // between two rules, with "CHAVE: {chave}"
    std::string_view log_abrindo_consulta;
    std::string_view log_antes_captcha;        // lines, once the key is typed
    std::span<const std::string_view> indicadores_resultado;  // tested in this order
    std::string_view log_mudanca_pagina;
    std::string_view log_resultado_detectado;  // {indicador}
    std::string_view mensagem_tempo_esgotado;  // the user did not consult in time, or the run stopped
    std::string_view log_consulta_detectada;
    std::string_view log_detalhada_encontrada;
    std::string_view log_detalhada_ausente;
    bool rola_ate_detalhada;                   // the button scrolled into view, a pause, then the click
    std::string_view erro_detalhada;           // followed by the failure's text
    std::string_view log_relogin;
    std::string_view mensagem_relogin_falhou;  // empty: a failed relogin is passed over
    bool aguarda_pagina_apos_relogin;
    bool login_pelo_endereco;                  // the login page is also told by its address or title
    std::string_view mensagem_com;             // {n}
    std::string_view mensagem_sem;

    // ---- The runs: one typed key (result box) and the batch (statuses, reports).
    std::string_view titulo_individual;        // between two rules, at the start of a single-key run
    std::string_view texto_bahia;              // result box of a typed Bahia key, answered without the
                                               // portal ({chave} {uf} {ano} {mes}); empty: consulted
    std::string_view log_bahia;
    std::string_view log_individual_sem_login;
    std::string_view log_individual_com;       // {n}: the events that count
    std::string_view log_individual_sem;
    std::string_view log_individual_erro;      // {mensagem}
    std::string_view log_individual_fim;
    std::string_view resultado_sem;            // result box ({chave})
    std::string_view resultado_erro;           // result box ({chave} {mensagem})
    std::string_view erro_geral_individual;    // followed by the failure's text
    std::string_view erro_geral_lote;
    bool erro_geral_so_rodando;                // no failure line once the run was stopped
    std::string_view titulo_lote;              // between two rules, at the start of a batch run
    std::string_view titulo_chave_lote;        // "\n" + rule, this, "CHAVE: {chave}", rule
    std::string_view mensagem_competencia_lote;  // {erro}; where rejeita_mes_invalido, the key is not consulted
    std::string_view log_competencia_lote;       // {erro}
    std::string_view mensagem_consultando;
    std::string_view log_primeira_chave;       // before the run's login, at the first key consulted
    std::string_view log_lote_sem_login;
    std::string_view mensagem_lote_sem_login;
    bool so_autorizados_com_cte;               // only "MDF-e Autorizado com CT-e" counts; none: not found
    std::string_view mensagem_com_lote;        // {n}, where so_autorizados_com_cte
    std::string_view mensagem_sem_lote;
    std::string_view log_mais_antigo_lote;     // {data} {evento}
    std::string_view log_lote_com;             // {posicao} {total} {n}
    std::string_view log_lote_sem;
    std::string_view log_lote_erro;            // {posicao} {total} {mensagem}
    std::string_view log_lote_interrompido;
    bool relatorios_apos_parada;               // a stopped batch still writes its reports
    std::string_view titulo_fim_lote;          // "\n" + rule, this, rule
    std::string_view log_gerando_txt;
    std::string_view log_txt_gerado;
    std::string_view log_gerando_pdf;
    std::string_view log_pdf_gerado;
    std::string_view log_pdf_nao_gerado;
    std::string_view log_lote_concluido;
};

// Texts whose presence in the page source tells that the user's consultation gave a result.
inline constexpr std::string_view INDICADORES_MDFE[] = {
    "btnNFEDetalhada", "Dados da NF-e", "Emitente", "Destinatário", "Eventos e Serviços", "Documento Fiscal",
    "Protocolo de Autorização", "Situação Atual", "Autorizado o uso da NF-e", "Cancelamento", "Inutilização"};
inline constexpr std::string_view INDICADORES_CTE[] = {"btnNFEDetalhada", "Dados da NF-e", "CT-e", "CTE"};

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

    .log_abrindo_navegador = "🌐 Abrindo navegador visível para login e CAPTCHA...",
    .log_acessando_login = "🔗 Acessando tela de login da SEFAZ...",
    .log_login_falhou = "❌ Não foi possível fazer login.",
    .log_navegador_pronto = "✅ Navegador pronto para consulta.",
    .erro_iniciar_navegador = "❌ Erro ao iniciar navegador/login: ",
    .janela_por_etapa = true,
    .mensagem_parado = "Processo parado.",
    .titulo_chave = "🔎 Processando chave {posicao}/{total}",
    .log_abrindo_consulta = "🔗 Abrindo página de consulta por chave...",
    .log_antes_captcha = "✅ Chave preenchida no site.\n"
                         "\n"
                         "⚠️ AGORA FAÇA MANUALMENTE NO NAVEGADOR:\n"
                         "1. Digite o CAPTCHA que aparece na tela.\n"
                         "2. Clique no botão Consultar.\n"
                         "3. Aguarde o robô detectar a página de resultado.\n"
                         "⏱️ Tempo máximo de espera: 3 minutos.\n",
    .indicadores_resultado = INDICADORES_MDFE,
    .log_mudanca_pagina = "✅ Mudança de página detectada após consulta.",
    .log_resultado_detectado = "✅ Resultado detectado: {indicador}",
    .mensagem_tempo_esgotado = "Tempo esgotado aguardando CAPTCHA/consulta.",
    .log_consulta_detectada = "✅ Consulta detectada. Lendo resultado...",
    .log_detalhada_encontrada = "📄 Botão NF-e Detalhada encontrado. Abrindo detalhes...",
    .log_detalhada_ausente = "ℹ️ Botão NF-e Detalhada não encontrado. Tentando ler página atual.",
    .rola_ate_detalhada = true,
    .erro_detalhada = "⚠️ Não foi possível clicar em NF-e Detalhada: ",
    .log_relogin = "⚠️ Redirecionou para login. Tentando relogin...",
    .mensagem_relogin_falhou = "Falha no relogin após abrir NF-e detalhada.",
    .aguarda_pagina_apos_relogin = true,
    .login_pelo_endereco = true,
    .mensagem_com = "{n} MDF-e encontrado(s).",
    .mensagem_sem = "Nenhum MDF-e vinculado à esta NF-e.",

    .titulo_individual = "INICIANDO CONSULTA MDF-e INDIVIDUAL",
    .texto_bahia = "CHAVE: {chave}\n"
                   "\n"
                   "UF: {uf} - Bahia\n"
                   "ANO: {ano}\n"
                   "MÊS: {mes}\n"
                   "\n"
                   "Consulta MDF-e dispensada.\n"
                   "Regra: chaves iniciadas com 29 são da Bahia e não precisam consultar MDF-e.",
    .log_bahia = "🏠 Chave iniciada com 29/Bahia. Consulta MDF-e dispensada.",
    .log_individual_sem_login = "❌ Não foi possível iniciar a consulta.",
    .log_individual_com = "✅ Encontrados {n} MDF-e(s) Autorizado com CT-e.",
    .log_individual_sem = "ℹ️ Nenhum MDF-e encontrado.",
    .log_individual_erro = "❌ Erro na consulta: {mensagem}",
    .log_individual_fim = "✅ Consulta individual finalizada.",
    .resultado_sem = "CHAVE: {chave}\n\nNenhum MDF-e vinculado encontrado para esta NF-e.",
    .resultado_erro = "CHAVE: {chave}\n\nErro na consulta:\n{mensagem}",
    .erro_geral_individual = "❌ Erro geral: ",
    .erro_geral_lote = "❌ Erro geral no lote: ",
    .erro_geral_so_rodando = true,
    .titulo_lote = "INICIANDO CONSULTA MDF-e EM LOTE",
    .titulo_chave_lote = "🔎 ANALISANDO CHAVE {posicao}/{total}",
    .mensagem_competencia_lote = "Chave inválida para extrair UF/competência: {erro}",
    .log_competencia_lote = "❌ Chave inválida: {erro}",
    .mensagem_consultando = "Consultando chave fora da Bahia...",
    .log_primeira_chave = "🌐 Primeira chave fora da BA encontrada. Iniciando navegador/login...",
    .log_lote_sem_login = "❌ Não foi possível iniciar a consulta em lote.",
    .mensagem_lote_sem_login = "Falha ao iniciar navegador/login.",
    .so_autorizados_com_cte = true,
    .mensagem_com_lote = "{n} MDF-e Autorizado com CT-e",
    .mensagem_sem_lote = "Nenhum MDF-e Autorizado com CT-e",
    .log_mais_antigo_lote = "⭐ MDF-e MAIS ANTIGO: Data: {data} | Evento: {evento}",
    .log_lote_com = "✅ Chave {posicao}/{total}: MDF-e encontrado ({n})",
    .log_lote_sem = "ℹ️ Chave {posicao}/{total}: Nenhum MDF-e vinculado.",
    .log_lote_erro = "❌ Chave {posicao}/{total}: {mensagem}",
    .log_lote_interrompido = "🛑 Lote interrompido pelo usuário.",
    .relatorios_apos_parada = false,
    .titulo_fim_lote = "✅ CONSULTA EM LOTE CONCLUÍDA",
    .log_gerando_txt = "📄 Gerando relatório TXT automático...",
    .log_txt_gerado = "✅ Relatório TXT salvo com sucesso.",
    .log_gerando_pdf = "📄 Gerando relatório PDF...",
    .log_pdf_gerado = "✅ Relatório PDF salvo com sucesso.",
    .log_pdf_nao_gerado = "⚠️ Relatório PDF não foi gerado.",
    .log_lote_concluido = "",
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

    .log_abrindo_navegador = "",
    .log_acessando_login = "",
    .log_login_falhou = "",
    .log_navegador_pronto = "",
    .erro_iniciar_navegador = "❌ Erro ao iniciar navegador: ",
    .janela_por_etapa = false,
    .mensagem_parado = "",
    .titulo_chave = "",
    .log_abrindo_consulta = "",
    .log_antes_captcha = "⚠️ [{posicao}/{total}] Digite o CAPTCHA e clique em Consultar...",
    .indicadores_resultado = INDICADORES_CTE,
    .log_mudanca_pagina = "",
    .log_resultado_detectado = "",
    .mensagem_tempo_esgotado = "Tempo esgotado.",
    .log_consulta_detectada = "",
    .log_detalhada_encontrada = "",
    .log_detalhada_ausente = "",
    .rola_ate_detalhada = false,
    .erro_detalhada = "",
    .log_relogin = "",
    .mensagem_relogin_falhou = "",
    .aguarda_pagina_apos_relogin = false,
    // The login form's fields only: nearly every page of the portal holds the word "login".
    .login_pelo_endereco = false,
    .mensagem_com = "{n} CT-e(s)",
    .mensagem_sem = "Nenhum CT-e Autorizado",

    .titulo_individual = "",
    .texto_bahia = "",
    .log_bahia = "",
    // A single key that could not be logged in is told in one line.
    .log_individual_sem_login = "❌ Login não realizado: consulta cancelada.",
    .log_individual_com = "",
    .log_individual_sem = "",
    .log_individual_erro = "",
    .log_individual_fim = "",
    .resultado_sem = "CHAVE NF-e: {chave}\n\nNenhum CT-e Autorizado encontrado.",
    .resultado_erro = "Erro: {mensagem}",
    .erro_geral_individual = "❌ Erro: ",
    .erro_geral_lote = "❌ Erro: ",
    .erro_geral_so_rodando = false,
    .titulo_lote = "",
    .titulo_chave_lote = "",
    .mensagem_competencia_lote = "",
    .log_competencia_lote = "",
    .mensagem_consultando = "",
    .log_primeira_chave = "",
    .log_lote_sem_login = "",
    .mensagem_lote_sem_login = "Falha no login",
    .so_autorizados_com_cte = false,
    .mensagem_com_lote = "",
    .mensagem_sem_lote = "",
    .log_mais_antigo_lote = "",
    .log_lote_com = "",
    .log_lote_sem = "",
    .log_lote_erro = "",
    .log_lote_interrompido = "",
    .relatorios_apos_parada = true,
    .titulo_fim_lote = "",
    .log_gerando_txt = "",
    .log_txt_gerado = "",
    .log_gerando_pdf = "",
    .log_pdf_gerado = "",
    .log_pdf_nao_gerado = "",
    .log_lote_concluido = "✅ Lote concluído!",
};

inline const PerfilConsulta& perfil_consulta(Perfil p) { return p == Perfil::Mdfe ? PERFIL_MDFE : PERFIL_CTE; }

}  // namespace arbenta::consulta
