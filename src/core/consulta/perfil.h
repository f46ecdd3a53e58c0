#pragma once
// The MDF-e and CT-e tabs are twins: one implementation of every operation, driven by the tab's
// profile. A profile holds what the two tabs differ in: the switches of `regras`, one for each
// point where they behave differently, and the texts that they show or log differently. The two
// instances below are the only ones; the tab's colours are the tab's own (gui/modulos).
//
// No behaviour hangs on a text being empty: where one tab does something that the other does
// not, a switch of `regras` says so. The one rule about empty texts: a log line whose text is
// empty is not written (the CT-e tab logs far fewer lines), and a text read only where a switch
// is on is left empty in the profile whose switch is off.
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

struct PerfilConsulta {
    // Every point in which the two tabs behave differently, grouped as the tab's work is:
    // the access keys, the tab, the key-file import, the batch and its worker control, the
    // consultation of one key on the portal, the reports, and the single-key and batch runs.
    struct Regras {
        struct Chaves {
            bool rejeita_mes_invalido;        // digits 5-6 outside 01-12 fail the competence
            bool avisa_competencias_mistas;   // the three warning lines of a mixed batch (TXT report)
        } chaves;
        struct Aba {
            bool linhas_link;                 // a saved report's log line is followed by a clickable line
        } aba;
        struct Importacao {
            bool pergunta_origem;              // asks "Destinatário" or "Emitente" (and creates both)
            bool filtro_todos_arquivos;        // offers "Todos os arquivos" in the file dialog
            bool outras_extensoes_como_texto;  // false: refused with "Formato não suportado"
            bool registra_falhas_leitura;      // "❌ Erro ao ler TXT/CSV: ..." / "❌ Erro ao ler Excel: ..."
            bool registra_abas;                // "📊 Lendo aba do Excel: {sheet}"
            bool remove_virgulas;              // commas dropped from workbook cells
            bool ignora_bahia;                 // keys of state 29 set aside and counted
        } importacao;
        struct Lote {
            bool nota_limite_lista;              // the closing note under a list cut at 300 lines
            bool registra_fechamento_navegador;  // "🛑 Fechando navegador..." / "✓ Navegador fechado."
        } lote;
        struct Consulta {
            bool cabecalho_por_chave;          // rule, titulo_chave, "CHAVE: {chave}", rule before the key page
            bool rola_ate_detalhada;           // "NF-e Detalhada" scrolled into view, a pause, then the click
            bool registra_falha_detalhada;     // a failure around "NF-e Detalhada" is logged (erro_detalhada)
            bool relogin_falho_encerra;        // a failed relogin ends the key as "ERRO" (mensagem_relogin_falhou);
                                               // off: passed over, the page shown is read
            bool aguarda_pagina_apos_relogin;  // the page-load wait after the relogin's pause
            bool login_pelo_endereco;          // the login page is also told by its address or title
        } consulta;
        struct Relatorios {
            bool registra_lote_vazio_txt;  // an empty batch's TXT report logs log_lote_vazio_txt
            bool registra_busca_pasta;     // logs the base folder, the search and its outcome
            bool busca_pasta_tolerante;    // trimmed names; also the digits among the first 20 characters
            bool ignora_falha_listagem;    // a failed listing is logged and counts as no match
            bool registra_rastro_pdf;      // a failed PDF also logs its trace as a second line
            bool txt_avisa_lote_vazio;     // "📤 Gerar TXT" on an empty batch: "Aviso" box instead of the report
            bool confirma_pdf;             // "📄 Gerar PDF" asks "Confirmar geração de PDF" first
        } relatorios;
        struct Execucoes {
            bool linhas_de_abertura;         // titulo_individual / titulo_lote between two rules at the start
            bool responde_bahia_sem_portal;  // a typed Bahia key is answered in the result box (texto_bahia)
                                             // without the portal; off: consulted like any other
            bool linhas_por_entrada;         // a batch entry's heading before and its result lines after
            bool so_autorizados_com_cte;     // only "MDF-e Autorizado com CT-e" counts; none: not found
            bool erro_geral_so_rodando;      // no general failure line once the run was stopped
            bool relatorios_apos_parada;     // a stopped batch still writes its reports
            bool bloco_de_conclusao;         // titulo_fim_lote between two rules before the reports
        } execucoes;
    };

    Perfil perfil;
    Regras regras;

    // The tab's widgets.
    std::string_view titulo_log;
    std::string_view rotulo_extracao;  // the fifth option

    // Access keys.
    std::string_view erro_chave_competencia;  // the key is not 44 digits
    std::string_view erro_sem_chave_base;      // no 44-digit key in the batch

    // Batch statuses and the batch box.
    std::string_view status_com;   // the linked document was found
    std::string_view status_sem;   // nothing linked was found
    std::string_view rotulo_com;   // summary line labels
    std::string_view rotulo_sem;

    // Start, stop and clear.
    std::string_view aviso_limpar_ocupado;
    std::string_view aviso_sem_empresa;
    std::string_view aviso_chave_44;
    std::string_view aviso_lote_vazio;
    std::string_view titulo_reiniciar;
    std::string_view texto_reiniciar;

    // Key-file import.
    std::string_view aviso_importar_ocupado;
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

    // Reports. The saved-file lines ("📄 TXT salvo: ", "📄 PDF salvo: ") are the same in both tabs.
    std::string_view log_lote_vazio_txt;    // an empty batch writes no TXT report
    std::string_view erro_txt;              // followed by the reason

    // The report buttons. {caminho} is the saved file's path.
    std::string_view titulo_txt_gerado;
    std::string_view texto_txt_gerado;
    std::string_view texto_txt_falhou;      // "Erro" box
    std::string_view texto_pdf_gerado;      // "OK" box
    std::string_view texto_pdf_falhou;      // "Erro" box

    // ---- The portal consultation: the login of a run and the consultation of one key.
    // Placeholders: {posicao} the key's place in the batch
    // (from 1) and {total} the batch's size (1 and 1 for a single key), {indicador} a result
    // indicator, {n} a number of events, {mensagem} a result's message.
    std::string_view log_abrindo_navegador;
    std::string_view log_acessando_login;
    std::string_view log_login_falhou;         // the run's login returned false
    std::string_view log_navegador_pronto;
    std::string_view erro_iniciar_navegador;   // followed by the failure's text
    // The window of each step, as the options say ({etapa} the step's name, {erro} a failure's
    // text): the captcha step always maximised, the detail, relogin and extraction steps
    // minimised or maximised.
    std::string_view etapa_extracao;
    std::string_view log_janela_obrigatoria;
    std::string_view log_janela_minimizada;
    std::string_view log_janela_visivel;
    std::string_view erro_janela;              // the window could not be placed; the consultation goes on
    std::string_view titulo_chave;             // {posicao} {total}
    std::string_view log_abrindo_consulta;
    std::string_view log_antes_captcha;        // lines, once the key is typed
    std::span<const std::string_view> indicadores_resultado;  // tested in this order
    std::string_view log_mudanca_pagina;
    std::string_view log_resultado_detectado;  // {indicador}
    std::string_view mensagem_tempo_esgotado;  // the user did not consult in time
    std::string_view log_consulta_detectada;
    std::string_view log_detalhada_encontrada;
    std::string_view log_detalhada_ausente;
    std::string_view erro_detalhada;           // followed by the failure's text
    std::string_view log_relogin;
    std::string_view mensagem_relogin_falhou;
    std::string_view mensagem_com;             // {n}
    std::string_view mensagem_sem;

    // ---- The runs: one typed key (result box) and the batch (statuses, reports).
    std::string_view titulo_individual;        // between two rules, at the start of a single-key run
    std::string_view texto_bahia;              // result box of a typed Bahia key ({chave} {uf} {ano} {mes})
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
    std::string_view titulo_lote;              // between two rules, at the start of a batch run
    std::string_view titulo_chave_lote;        // {posicao} {total}; "\n" + rule, this, "CHAVE: {chave}", rule
    std::string_view mensagem_competencia_lote;  // {erro}: the key is not consulted
    std::string_view log_competencia_lote;       // {erro}
    std::string_view mensagem_consultando;
    std::string_view log_primeira_chave;       // before the run's login, at the first key consulted
    std::string_view log_lote_sem_login;
    std::string_view mensagem_lote_sem_login;
    std::string_view mensagem_com_lote;        // {n}, where so_autorizados_com_cte
    std::string_view mensagem_sem_lote;
    std::string_view log_mais_antigo_lote;     // {data} {evento}
    std::string_view log_lote_com;             // {posicao} {total} {n}
    std::string_view log_lote_sem;
    std::string_view log_lote_erro;            // {posicao} {total} {mensagem}
    std::string_view log_lote_interrompido;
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
    .regras =
        {
            .chaves =
                {
                    .rejeita_mes_invalido = true,
                    .avisa_competencias_mistas = true,
                },
            .aba =
                {
                    .linhas_link = true,
                },
            .importacao =
                {
                    .pergunta_origem = false,
                    .filtro_todos_arquivos = true,
                    .outras_extensoes_como_texto = false,
                    .registra_falhas_leitura = true,
                    .registra_abas = true,
                    .remove_virgulas = true,
                    .ignora_bahia = true,
                },
            .lote =
                {
                    .nota_limite_lista = true,
                    .registra_fechamento_navegador = true,
                },
            .consulta =
                {
                    .cabecalho_por_chave = true,
                    .rola_ate_detalhada = true,
                    .registra_falha_detalhada = true,
                    .relogin_falho_encerra = true,
                    .aguarda_pagina_apos_relogin = true,
                    .login_pelo_endereco = true,
                },
            .relatorios =
                {
                    .registra_lote_vazio_txt = true,
                    .registra_busca_pasta = true,
                    .busca_pasta_tolerante = true,
                    .ignora_falha_listagem = true,
                    .registra_rastro_pdf = true,
                    .txt_avisa_lote_vazio = false,
                    .confirma_pdf = true,
                },
            .execucoes =
                {
                    .linhas_de_abertura = true,
                    .responde_bahia_sem_portal = true,
                    .linhas_por_entrada = true,
                    .so_autorizados_com_cte = true,
                    .erro_geral_so_rodando = true,
                    .relatorios_apos_parada = false,
                    .bloco_de_conclusao = true,
                },
        },

    .titulo_log = "📝 Log Consulta MDF-e:",
    .rotulo_extracao = "🌑 Extração MDF-e minimizada",

    .erro_chave_competencia = "Chave inválida para extrair competência: {chave}",
    .erro_sem_chave_base = "Nenhuma chave válida encontrada no lote para definir ano e mês.",

    .status_com = "COM MDF-E",
    .status_sem = "SEM MDF-E",
    .rotulo_com = "Com MDF-e",
    .rotulo_sem = "Sem MDF-e",

    .aviso_limpar_ocupado = "Pare o robô antes de limpar o lote.",
    .aviso_sem_empresa = "Selecione uma empresa primeiro.",
    .aviso_chave_44 = "A chave deve conter 44 números.",
    .aviso_lote_vazio = "Importe um arquivo com chaves antes de iniciar.",
    .titulo_reiniciar = "Reiniciar lote?",
    .texto_reiniciar = "Todas as chaves já foram processadas.\nDeseja reiniciar o lote?",

    .aviso_importar_ocupado = "Pare o robô antes de importar outro arquivo.",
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

    .log_lote_vazio_txt = "⚠️ Nenhum lote encontrado para gerar relatório TXT.",
    .erro_txt = "❌ Erro ao gerar relatório TXT automático: ",

    .titulo_txt_gerado = "Relatório gerado",
    .texto_txt_gerado = "Relatório TXT gerado com sucesso:\n\n{caminho}",
    .texto_txt_falhou = "Não foi possível gerar o relatório TXT automático.",
    .texto_pdf_gerado = "PDF gerado com sucesso:\n\n{caminho}",
    .texto_pdf_falhou = "Não foi possível gerar o relatório PDF.",

    .log_abrindo_navegador = "🌐 Abrindo navegador visível para login e CAPTCHA...",
    .log_acessando_login = "🔗 Acessando tela de login da SEFAZ...",
    .log_login_falhou = "❌ Não foi possível fazer login.",
    .log_navegador_pronto = "✅ Navegador pronto para consulta.",
    .erro_iniciar_navegador = "❌ Erro ao iniciar navegador/login: ",
    .etapa_extracao = "Extração MDF-e",
    .log_janela_obrigatoria = "🪟 {etapa}: janela visível obrigatória.",
    .log_janela_minimizada = "🌑 {etapa}: janela minimizada.",
    .log_janela_visivel = "🪟 {etapa}: janela visível.",
    .erro_janela = "⚠️ Erro ao alterar visibilidade em {etapa}: {erro}",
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
    .erro_detalhada = "⚠️ Não foi possível clicar em NF-e Detalhada: ",
    .log_relogin = "⚠️ Redirecionou para login. Tentando relogin...",
    .mensagem_relogin_falhou = "Falha no relogin após abrir NF-e detalhada.",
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
    .titulo_lote = "INICIANDO CONSULTA MDF-e EM LOTE",
    .titulo_chave_lote = "🔎 ANALISANDO CHAVE {posicao}/{total}",
    .mensagem_competencia_lote = "Chave inválida para extrair UF/competência: {erro}",
    .log_competencia_lote = "❌ Chave inválida: {erro}",
    .mensagem_consultando = "Consultando chave fora da Bahia...",
    .log_primeira_chave = "🌐 Primeira chave fora da BA encontrada. Iniciando navegador/login...",
    .log_lote_sem_login = "❌ Não foi possível iniciar a consulta em lote.",
    .mensagem_lote_sem_login = "Falha ao iniciar navegador/login.",
    .mensagem_com_lote = "{n} MDF-e Autorizado com CT-e",
    .mensagem_sem_lote = "Nenhum MDF-e Autorizado com CT-e",
    .log_mais_antigo_lote = "⭐ MDF-e MAIS ANTIGO: Data: {data} | Evento: {evento}",
    .log_lote_com = "✅ Chave {posicao}/{total}: MDF-e encontrado ({n})",
    .log_lote_sem = "ℹ️ Chave {posicao}/{total}: Nenhum MDF-e vinculado.",
    .log_lote_erro = "❌ Chave {posicao}/{total}: {mensagem}",
    .log_lote_interrompido = "🛑 Lote interrompido pelo usuário.",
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
    .regras =
        {
            .chaves =
                {
                    .rejeita_mes_invalido = false,
                    .avisa_competencias_mistas = false,
                },
            .aba =
                {
                    .linhas_link = false,
                },
            .importacao =
                {
                    .pergunta_origem = true,
                    .filtro_todos_arquivos = false,
                    .outras_extensoes_como_texto = true,
                    .registra_falhas_leitura = false,
                    .registra_abas = false,
                    .remove_virgulas = false,
                    .ignora_bahia = false,
                },
            .lote =
                {
                    .nota_limite_lista = false,
                    .registra_fechamento_navegador = false,
                },
            .consulta =
                {
                    .cabecalho_por_chave = false,
                    .rola_ate_detalhada = false,
                    .registra_falha_detalhada = false,
                    .relogin_falho_encerra = false,
                    .aguarda_pagina_apos_relogin = false,
                    // The form's fields only: nearly every page of the portal holds the word "login".
                    .login_pelo_endereco = false,
                },
            .relatorios =
                {
                    .registra_lote_vazio_txt = false,
                    .registra_busca_pasta = false,
                    .busca_pasta_tolerante = false,
                    .ignora_falha_listagem = false,
                    .registra_rastro_pdf = false,
                    // A report that gives no file is told in a box too (the reason is in the log).
                    .txt_avisa_lote_vazio = true,
                    .confirma_pdf = false,
                },
            .execucoes =
                {
                    .linhas_de_abertura = false,
                    .responde_bahia_sem_portal = false,
                    .linhas_por_entrada = false,
                    .so_autorizados_com_cte = false,
                    .erro_geral_so_rodando = false,
                    .relatorios_apos_parada = true,
                    .bloco_de_conclusao = false,
                },
        },

    .titulo_log = "📝 Log Consulta CT-e:",
    .rotulo_extracao = "🌑 Extração CT-e minimizada",

    .erro_chave_competencia = "Chave inválida: {chave}",
    .erro_sem_chave_base = "Nenhuma chave válida no lote.",

    .status_com = "COM CT-e",
    .status_sem = "SEM CT-e",
    .rotulo_com = "Com CT-e",
    .rotulo_sem = "Sem CT-e",

    .aviso_limpar_ocupado = "Pare o robô primeiro.",
    .aviso_sem_empresa = "Selecione uma empresa.",
    .aviso_chave_44 = "Chave deve ter 44 dígitos.",
    .aviso_lote_vazio = "Importe um arquivo primeiro.",
    .titulo_reiniciar = "Reiniciar?",
    .texto_reiniciar = "Todas as chaves já foram processadas. Reiniciar lote?",

    .aviso_importar_ocupado = "Pare o robô antes de importar.",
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

    .log_lote_vazio_txt = "",
    .erro_txt = "❌ Erro TXT: ",

    .titulo_txt_gerado = "OK",
    .texto_txt_gerado = "Relatório TXT gerado:\n{caminho}",
    .texto_txt_falhou = "Não foi possível gerar o relatório TXT.",
    .texto_pdf_gerado = "PDF gerado:\n{caminho}",
    .texto_pdf_falhou = "Não foi possível gerar o relatório PDF.",

    .log_abrindo_navegador = "",
    .log_acessando_login = "",
    .log_login_falhou = "",
    .log_navegador_pronto = "",
    .erro_iniciar_navegador = "❌ Erro ao iniciar navegador: ",
    // The window follows the options as in the MDF-e tab, without log lines.
    .etapa_extracao = "Extração CT-e",
    .log_janela_obrigatoria = "",
    .log_janela_minimizada = "",
    .log_janela_visivel = "",
    .erro_janela = "",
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
    .erro_detalhada = "",
    .log_relogin = "",
    .mensagem_relogin_falhou = "",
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
    .titulo_lote = "",
    .titulo_chave_lote = "",
    .mensagem_competencia_lote = "",
    .log_competencia_lote = "",
    .mensagem_consultando = "",
    .log_primeira_chave = "",
    .log_lote_sem_login = "",
    .mensagem_lote_sem_login = "Falha no login",
    .mensagem_com_lote = "",
    .mensagem_sem_lote = "",
    .log_mais_antigo_lote = "",
    .log_lote_com = "",
    .log_lote_sem = "",
    .log_lote_erro = "",
    .log_lote_interrompido = "",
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
