#pragma once
// A WebDriver endpoint without a browser, for fast and deterministic sequence tests of the robots:
// scripted pages behind the W3C commands our client sends (session, address, title, source,
// elements by id and links by XPath, clear, keys, scripts for readyState/click/scroll, windows,
// back, minimise/maximise). A Navegador made by navegador() talks to it like to chromedriver.
// Every command that acts is recorded as one short line ("abrir /caminho", "digitar campo=texto",
// "clicar id", "rolar id", "maximizar", "minimizar", "voltar", "trocar janela", "fechar janela").
#include "mock_portal/servidor_http.h"
#include "robots/navegador.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::teste {

using robots::json;

struct LinkFalso {
    std::string texto;    // its own text, found by "//a[text()='...']" or contains(text(),...)
    std::string destino;  // a path on the portal
    bool nova_janela = false;
};

struct PaginaFalsa;

// What a page does by itself once keys were typed into one of its fields: after that many more
// readings of the address (the robot polling, as a user who takes a while), the window goes to
// `destino` (a path; "{digitado}" stands for the text typed), or, with destino empty, the page
// changes at the same address into `nova`.
struct TransicaoFalsa {
    TransicaoFalsa(int l, std::string d, std::shared_ptr<PaginaFalsa> n = nullptr)
        : leituras(l), destino(std::move(d)), nova(std::move(n)) {}
    int leituras = 2;
    std::string destino;
    std::shared_ptr<PaginaFalsa> nova;
    std::vector<std::string> exceto;  // typed texts the user never consults
};

struct PaginaFalsa {
    PaginaFalsa() = default;
    PaginaFalsa(std::string t, std::string f, std::vector<std::string> c = {})
        : titulo(std::move(t)), fonte(std::move(f)), campos(std::move(c)) {}
    std::string titulo;
    std::string fonte;
    std::vector<std::string> campos;                  // ids of the elements it holds
    std::map<std::string, std::string> ao_clicar;    // a script click on this id leads to the path
    std::vector<LinkFalso> links;
    std::optional<TransicaoFalsa> apos_digitar;
    // Opening it leads there instead (a path, or a whole address on another host), as many times.
    std::string redirecionar_para;
    int redirecionamentos = 0;
};

class WebDriverFalso {
public:
    // host: the portal's [hosts] value the pages are addressed under ("http://" + host + path).
    explicit WebDriverFalso(std::string host = "127.0.0.1:9");

    const std::string& host() const { return host_; }
    // A browser held by a robot, on this endpoint (no process of its own).
    std::shared_ptr<robots::Navegador> navegador();

    // The page of a path, or of a path with its query ("/resultado?chave=1"): an address is looked
    // up with its query first, then without it.
    void definir_pagina(const std::string& caminho, PaginaFalsa pagina);
    // The ASLibrary login form at its path: a click on the button goes to the ReturnUrl, or stays
    // when aceitar_login is false. What was typed is in comandos().
    void definir_login();
    void aceitar_login(bool sim);

    std::vector<std::string> comandos() const;
    void esquecer_comandos();
    // Every address the robot opened, whole (scheme and host included), in order.
    std::vector<std::string> enderecos_abertos() const;
    // The path of the address shown now in the current window.
    std::string caminho_atual() const;
    int janelas_abertas() const;
    bool sessao_encerrada() const;

private:
    struct Entrada {
        std::string url;
        PaginaFalsa pagina;
        int serie = 0;  // elements of earlier pages are stale
    };
    struct Janela {
        std::vector<Entrada> historico;
    };
    struct ElementoFalso {
        std::string janela;
        int serie;
        std::string id;     // the page's element id, or "link:" + text
    };

    RespostaHttp atender(const RequisicaoHttp& r);
    json comando(const std::string& metodo, const std::vector<std::string>& partes, const json& corpo);
    void navegar(const std::string& janela, const std::string& destino, bool substituir = false);
    Entrada& atual();
    std::string novo_elemento(const std::string& id);
    const ElementoFalso& elemento(const std::string& ref);
    void clicar(const ElementoFalso& e);
    void registrar(const std::string& linha) { comandos_.push_back(linha); }

    std::string host_;
    mutable std::mutex mutex_;
    std::map<std::string, PaginaFalsa> paginas_;
    std::map<std::string, Janela> janelas_;
    std::vector<std::string> ordem_janelas_;
    std::string janela_atual_;
    std::map<std::string, ElementoFalso> elementos_;
    std::vector<std::string> comandos_;
    std::vector<std::string> enderecos_;
    bool login_aceito_ = true;
    bool encerrada_ = false;
    bool iniciada_ = false;
    int proxima_serie_ = 1;
    int proximo_elemento_ = 1;
    int proxima_janela_ = 1;
    // Pending transition of the current page: readings of the address left.
    std::optional<TransicaoFalsa> transicao_;
    std::string janela_transicao_;
    std::string ultimo_digitado_;
    // Last: stopped first, before the state its requests use goes.
    ServidorHttp servidor_;
};

}  // namespace arbenta::teste
