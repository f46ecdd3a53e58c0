#include "portal_servicos.h"

#include "paginas_portal.h"

#include <chrono>

namespace arbenta::teste {

namespace {

constexpr const char* CRED_RAIZ = "/scripts/antc/fra_consulta.asp";
constexpr const char* CRED_FORM = "/scripts/antc/fra_consulta_topo.asp";
constexpr const char* CRED_MENU = "/scripts/antc/menu.asp";
constexpr const char* CRED_RESULTADO = "/scripts/antc/resultado.asp";
constexpr const char* DIE_FORM = "/scripts/cadastro/cadastroBa/consultaBa.asp";
constexpr const char* DIE_RESULTADO = "/scripts/cadastro/cadastroBa/resultado.asp";
constexpr const char* SENHA = "/sistemas/pinse/Internet/ssl/aslib/login";
constexpr const char* CERTIDAO = "/sistemas/DSCRE/Modulos/Publico/EmissaoCertidao.aspx";
constexpr const char* LOGIN_DSCRE = "/sistemas/DSCRE/SSL/ASLibrary/Login";
constexpr const char* LOGIN_EFDW = "/sistemas/EFDW/SSL/ASLibrary/Login";
// SCRIPT_ECO spells this same path inside its fetch call, so the two must change together or typed
// fields stop being reported.
constexpr const char* ECO = "/__eco";

// Plain pages: path and title.
const std::vector<std::pair<std::string, std::string>>& paginas_simples() {
    static const std::vector<std::pair<std::string, std::string>> p = {
        {"/scripts/cadastro/socio/socio.asp", "Consulta Sócio/Responsável"},
        {"/sistemas/DSCRE/Modulos/Publico/ConsultaDebitos.aspx", "Consulta de Débitos - PAF"},
        {"/sistemas/DSCRE/Modulos/Restrito/ExtratoDebito.aspx", "Extrato de Débitos"},
        {"/sistemas/EFDW", "EFD - Escrituração Fiscal Digital"},
        {"/", "SEFAZ Bahia"},
        {"/servicos/nfenc/Modulos/Geral/NFENC_consulta_chave_acesso.aspx", "Consulta NF-e"},
        {"/servicos/nfce/Modulos/Geral/NFCEC_consulta_chave_acesso.aspx", "Consulta NFC-e"},
        {"/servicos/nfenc/Modulos/Geral/Nf3e/NFENC_consulta_chave_acesso_nf3e.aspx", "Consulta NF3-e"},
        {"/servicos/nfenc/Modulos/Geral/CTe/NFENC_consulta_chave_acesso_cte.aspx", "Consulta CT-e"},
        {"/receitafederal/pt-br/centrais-de-conteudo/download/sped", "Programas SPED"},
    };
    return p;
}

const std::vector<std::string>& pdfs() {
    static const std::vector<std::string> p = {
        "/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_texto_2021.pdf",
        "/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_anexo_1_vigente_2026.pdf",
    };
    return p;
}

// Reports every field of the page to the server as it is typed, stamped so that the last
// keystroke wins even when the reports arrive out of order; an Esc that reaches the page is
// reported as the field "tecla" and shown on the page (trying the program by hand).
const char* SCRIPT_ECO =
    "<script>(function(){var n=0;function eco(k,v){n++;fetch('/__eco?o='+(Date.now()*1000+n)+'&campo='+"
    "encodeURIComponent(k)+'&valor='+encodeURIComponent(v),{keepalive:true});}"
    "document.addEventListener('input',function(e){var t=e.target;var k=t.name||t.id;if(k)eco(k,t.value);},true);"
    "document.addEventListener('keydown',function(e){if(e.key!=='Escape')return;eco('tecla','Escape');"
    "var p=document.createElement('p');p.textContent='Tecla Esc recebida pela página.';document.body.appendChild(p);},"
    "true);})();</script>";

std::string com_eco(const std::string& titulo, const std::string& corpo) { return pagina_html(titulo, corpo + SCRIPT_ECO); }

RespostaHttp html_com_eco(const std::string& titulo, const std::string& corpo) {
    RespostaHttp r;
    r.corpo = com_eco(titulo, corpo);
    return r;
}

std::string campo_texto(const std::string& atributos, const std::string& valor) {
    return "<input type=\"text\" " + atributos + " value=\"" + escapar_html(valor) + "\">";
}

std::string valor(const std::map<std::string, std::string>& m, const std::string& chave) {
    auto it = m.find(chave);
    return it == m.end() ? std::string() : it->second;
}

}  // namespace

// The order fixes the ports: with a base of 8100, servicos gets 8100, cadastro 8101 and nfe, the
// seventh, 8106. Moving or inserting a role shifts the ports of those after it.
const std::vector<std::string>& PortalServicos::papeis() {
    static const std::vector<std::string> p = {"servicos", "cadastro", "sistemasweb", "site",
                                               "legislacao", "federal", "nfe"};
    return p;
}

PortalServicos::PortalServicos(int porta_base, ServidorHttp* nfe) {
    int i = 0;
    for (const std::string& papel : papeis()) {
        ServidorHttp* s = nullptr;
        // The caller's server stays the caller's: it is left out of proprios_, so it keeps its own
        // port and the destructor does not stop it.
        if (papel == "nfe" && nfe) {
            s = nfe;
        } else {
            // Base 0 is passed on as 0, without adding i, so the system picks a free port for each
            // server. The unique_ptr keeps a server's address fixed while the vector grows, which
            // the raw pointers in servidores_ rely on.
            proprios_.push_back(std::make_unique<ServidorHttp>(porta_base == 0 ? 0 : porta_base + i));
            s = proprios_.back().get();
        }
        servidores_[papel] = s;
        instalar(papel, *s);
        ++i;
    }
}

// The route handlers hold this, and proprios_ is declared first, so it would be destroyed after
// the mutex and the records. Stopping the servers here joins their threads while those still
// exist. A server passed in as nfe keeps its routes, so it must get no requests for them once this
// object is gone.
PortalServicos::~PortalServicos() {
    for (auto& s : proprios_) s->parar();
}

std::map<std::string, std::string> PortalServicos::hosts() const {
    std::map<std::string, std::string> r;
    for (const auto& [papel, s] : servidores_) r[papel] = s->host();
    return r;
}

ServidorHttp& PortalServicos::servidor(const std::string& papel) { return *servidores_.at(papel); }

void PortalServicos::configurar(const ConfigServicos& c) {
    // One lock covers the new settings and the clearing, so no reader sees one without the other.
    // A request already being answered keeps its copy of the old settings, and what it records
    // later stays in the cleared lists.
    std::lock_guard l(mutex_);
    config_ = c;
    envios_.clear();
    campos_.clear();
    certidoes_ = 0;
}

ConfigServicos PortalServicos::config() const {
    std::lock_guard l(mutex_);
    return config_;
}

std::vector<EnvioRecebido> PortalServicos::envios() const {
    std::lock_guard l(mutex_);
    return envios_;
}

std::optional<std::string> PortalServicos::campo(const std::string& papel, const std::string& nome) const {
    std::lock_guard l(mutex_);
    auto it = campos_.find({papel, nome});
    if (it == campos_.end()) return std::nullopt;
    return it->second.second;
}

int PortalServicos::certidoes_enviadas() const {
    std::lock_guard l(mutex_);
    return certidoes_;
}

std::string PortalServicos::bytes_certidao() const {
    const ConfigServicos c = config();
    return c.bytes_certidao.empty() ? pdf_minimo("Certidao Negativa de Debitos Tributarios - teste") : c.bytes_certidao;
}

void PortalServicos::instalar(const std::string& papel, ServidorHttp& s) {
    // A path needs both an entry in this list and a branch in atender: without the entry the
    // server answers 404 by itself, without the branch atender does.
    std::vector<std::string> caminhos = {CRED_RAIZ, CRED_FORM,   CRED_MENU,  CRED_RESULTADO, DIE_FORM, DIE_RESULTADO,
                                         SENHA,     CERTIDAO,    LOGIN_DSCRE, LOGIN_EFDW,    ECO};
    for (const auto& [caminho, titulo] : paginas_simples()) caminhos.push_back(caminho);
    for (const auto& p : pdfs()) caminhos.push_back(p);
    for (const std::string& c : caminhos) {
        // rota() puts new routes in front, so on a server passed in as nfe these win over the
        // routes it already had for the same path. papel is captured by value because one handler
        // serves all roles and the records must tell which server was reached.
        s.rota("*", c, [this, papel](const RequisicaoHttp& r) { return atender(papel, r); });
    }
}

void PortalServicos::registrar_envio(const std::string& papel, const RequisicaoHttp& r) {
    // A POST is recorded by its body alone and other methods by their query. A GET with
    // num_inscricao=123&CGC=&botao=Exibir records three fields, CGC as an empty string.
    EnvioRecebido e{papel, r.caminho, r.metodo == "POST" ? r.formulario() : r.parametros()};
    std::lock_guard l(mutex_);
    envios_.push_back(std::move(e));
}

RespostaHttp PortalServicos::atender(const std::string& papel, const RequisicaoHttp& r) {
    const ConfigServicos c = config();
    const std::string& p = r.caminho;
    const std::string previo = c.texto_previo;

    if (p == ECO) {
        const auto q = r.parametros();
        long long ordem = 0;
        try {
            ordem = std::stoll(valor(q, "o"));
        } catch (...) {
        }
        std::lock_guard l(mutex_);
        auto& atual = campos_[{papel, valor(q, "campo")}];
        if (ordem >= atual.first) atual = {ordem, valor(q, "valor")};
        RespostaHttp vazio;
        vazio.tipo = "text/plain";
        return vazio;
    }
    if (r.metodo == "GET") {
        for (const auto& d : c.redirecionamentos) {
            if (d.papel == papel && d.caminho == p) return resposta_redirecionar(d.destino);
        }
    }

    if (p == CRED_RAIZ && c.frames != FramesCredenciamento::Nenhum) {
        // The query in the frame named "topo" (the second one), or in the first of unnamed frames.
        const bool topo = c.frames == FramesCredenciamento::Topo;
        const std::string consulta = std::string("<frame ") + (topo ? "name=\"topo\" " : "") + "src=\"" + CRED_FORM + "\">";
        const std::string menu = std::string("<frame ") + (topo ? "name=\"menu\" id=\"menu\" " : "") + "src=\"" +
                                 CRED_MENU + "\">";
        RespostaHttp f;
        f.corpo = "<!DOCTYPE html><html><head><title>Credenciamento</title></head><frameset rows=\"50%,50%\">" +
                  (topo ? menu + consulta : consulta + menu) + "</frameset></html>";
        return f;
    }
    if (p == CRED_RAIZ || p == CRED_FORM) {
        const std::string botao = c.exibir ? "<input type=\"submit\" name=\"botao\" value=\"Exibir\">"
                                           : "<input type=\"submit\" name=\"botao\" value=\"Consultar\">";
        return html_com_eco("Consulta Credenciamento",
                            std::string("<form method=\"get\" action=\"") + CRED_RESULTADO + "\">"
                            "<p>Inscrição estadual: " + campo_texto("id=\"num_inscricao\" name=\"num_inscricao\"", previo) +
                            "</p><p>CNPJ: " + campo_texto("name=\"CGC\"", previo) + "</p><p>" + botao + "</p></form>");
    }
    if (p == CRED_MENU) return resposta_html("Menu", "<p>Consultas do cadastro</p>");
    if (p == CRED_RESULTADO || p == DIE_RESULTADO) {
        registrar_envio(papel, r);
        return resposta_html("Resultado da consulta", "<p>Contribuinte encontrado.</p>");
    }
    if (p == DIE_FORM) {
        return html_com_eco(
            "Cadastro DIE",
            std::string("<form method=\"post\" action=\"") + DIE_RESULTADO + "\"><p>CNPJ: " +
                campo_texto("name=\"CGC\"", previo) + " <input type=\"submit\" name=\"B1\" value=\"Consultar CNPJ\"></p></form>"
                "<form method=\"post\" action=\"" + DIE_RESULTADO + "\"><p>IE: " + campo_texto("name=\"IE\"", previo) +
                " <input type=\"submit\" name=\"B2\" value=\"Consultar IE\"></p></form>");
    }
    if (p == SENHA) {
        if (r.metodo == "POST") {
            registrar_envio(papel, r);
            return resposta_html("Senha SEFAZ", "<p>Enviado.</p>");
        }
        return html_com_eco("Senha SEFAZ - Acesso",
                            std::string("<form method=\"post\" action=\"") + SENHA + "\">"
                            "<input type=\"hidden\" name=\"token\" value=\"t0k3n\">"
                            "<p>Usuário: " + campo_texto("name=\"usuario\"", previo) + "</p>"
                            "<p>Senha: <input type=\"password\" name=\"senha\" value=\"" + escapar_html(previo) +
                            "\"></p><p><input type=\"submit\" value=\"Entrar\"></p></form>");
    }
    if (p == LOGIN_DSCRE || p == LOGIN_EFDW) {
        if (r.metodo == "POST") {
            registrar_envio(papel, r);
            std::string destino = valor(r.parametros(), "ReturnUrl");
            if (destino.empty() || destino.front() != '/') destino = "/";
            return resposta_redirecionar(destino);
        }
        return html_com_eco("SEFAZ-BA - Login", formulario_aslibrary(p + "?" + r.consulta, previo, previo));
    }
    if (p == CERTIDAO) {
        if (r.metodo == "POST") {
            registrar_envio(papel, r);
            if (c.nome_certidao.empty()) return resposta_html("Emissão de Certidão", "<p>Certidão indisponível.</p>");
            {
                std::lock_guard l(mutex_);
                ++certidoes_;
            }
            RespostaHttp d;
            d.tipo = "application/pdf";
            d.corpo = c.certidao_vazia ? std::string() : bytes_certidao();
            d.pedacos = c.pedacos_certidao;
            d.pausa = c.pausa_certidao;
            d.cabecalhos.push_back({"Content-Disposition", "attachment; filename=\"" + c.nome_certidao + "\""});
            return d;
        }
        return html_com_eco("Emissão de Certidão",
                            std::string("<form method=\"post\" action=\"") + CERTIDAO + "\"><p>Inscrição estadual: " +
                                campo_texto("id=\"PHConteudo_TxtNumInscricaoEstadual\" "
                                            "name=\"PHConteudo_TxtNumInscricaoEstadual\"",
                                            previo) +
                                "</p><p><input type=\"submit\" id=\"PHConteudo_btnImprimir\" "
                                "name=\"PHConteudo_btnImprimir\" value=\"Imprimir\"></p></form>");
    }
    for (const auto& pdf : pdfs()) {
        if (p == pdf) {
            RespostaHttp d;
            d.tipo = "application/pdf";
            d.corpo = pdf_minimo("RICMS - teste");
            return d;
        }
    }
    for (const auto& [caminho, titulo] : paginas_simples()) {
        if (p == caminho) return html_com_eco(titulo, "<h1>" + escapar_html(titulo) + "</h1>");
    }
    RespostaHttp n;
    n.status = 404;
    return n;
}

}  // namespace arbenta::teste
