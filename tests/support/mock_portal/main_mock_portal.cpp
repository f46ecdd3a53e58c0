// Serves the mock portals on 127.0.0.1 until stopped (Ctrl+C or SIGTERM), so the program can be
// pointed at them and tried by hand: the NF-e portal on PORT, the other hosts of the utilities tab
// on the next six ports, and the e-Fiscalização portal after them (the [hosts] lines to use are
// printed).
// Usage: mock_portal [PORT] [--captcha-login] [--consulta-manual]   (default port 8765)
//   --captcha-login    the login form needs its captcha box ticked (as the NF-e download robot
//                      lets the user do); without it the form takes the login at once, as the
//                      MDF-e and CT-e robots submit it
//   --consulta-manual  the key page waits for the captcha box and "Consultar"; without it the
//                      page consults by itself 1.5 s after the key is typed
// Keys whose document number (digits 26-34) is odd have an MDF-e authorised with CT-e and an
// authorised CT-e; the others have neither.
#include "portal_efiscalizacao.h"
#include "portal_falso.h"
#include "portal_servicos.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_parar = 0;
void ao_sinal(int) { g_parar = 1; }
}  // namespace

int main(int argc, char** argv) {
    int porta = 8765;
    bool captcha_login = false;
    bool consulta_manual = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--captcha-login") {
            captcha_login = true;
        } else if (a == "--consulta-manual") {
            consulta_manual = true;
        } else {
            porta = std::stoi(a);
        }
    }
    arbenta::teste::PortalFalso portal(porta);
    arbenta::teste::ConfigPortal c;
    c.exigir_captcha_login = captcha_login;
    c.exigir_captcha_filtro = true;
    c.pedacos_planilha = 4;
    c.pausa_planilha = std::chrono::milliseconds(500);
    c.consulta_automatica = !consulta_manual;
    c.atraso_consulta = std::chrono::milliseconds(1500);
    c.nota_padrao = [](const std::string& chave) {
        const bool impar = chave.size() == 44 && (chave[33] - '0') % 2 == 1;
        return impar ? arbenta::teste::nota_com_documentos() : arbenta::teste::NotaPortal{};
    };
    portal.configurar(c);
    arbenta::teste::PortalServicos servicos(porta + 1, &portal.servidor());
    arbenta::teste::ConfigServicos cs;
    cs.pedacos_certidao = 4;
    cs.pausa_certidao = std::chrono::milliseconds(300);
    servicos.configurar(cs);
    arbenta::teste::PortalEfiscalizacaoFalso efiscalizacao(porta + 1 + static_cast<int>(servicos.hosts().size()));
    arbenta::teste::ConfigEfiscalizacao e;
    e.atraso_habilitar = std::chrono::milliseconds(2000);
    e.atraso_tabela = std::chrono::milliseconds(1500);
    e.pausa_pdf = std::chrono::milliseconds(500);
    efiscalizacao.configurar(e);
    std::signal(SIGINT, ao_sinal);
    std::signal(SIGTERM, ao_sinal);
    std::cout << "Portal de teste em http://" << portal.host() << arbenta::teste::CAMINHO_LOGIN_NFE
              << "\nConsulta por chave: http://" << portal.host() << arbenta::teste::CAMINHO_CONSULTA_CHAVE
              << "\nConfigure em Config/arbenta.ini:\n[hosts]\n";
    for (const auto& [papel, host] : servicos.hosts()) std::cout << papel << " = " << host << "\n";
    std::cout << "efiscalizacao = " << efiscalizacao.host() << "\nCtrl+C encerra." << std::endl;
    while (!g_parar) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
