// Serves the mock portal on 127.0.0.1 until it is stopped (Ctrl+C or SIGTERM), so the program
// can be pointed at it and tried by hand: the NF-e portal on PORT, and the other hosts of the
// utilities tab on the next ports (the [hosts] lines to use are printed).
// Usage: mock_portal [PORT]   (default 8765)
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
    if (argc > 1) porta = std::stoi(argv[1]);
    arbenta::teste::PortalFalso portal(porta);
    arbenta::teste::ConfigPortal c;
    c.exigir_captcha_login = true;
    c.exigir_captcha_filtro = true;
    c.pedacos_planilha = 4;
    c.pausa_planilha = std::chrono::milliseconds(500);
    portal.configurar(c);
    arbenta::teste::PortalServicos servicos(porta + 1, &portal.servidor());
    arbenta::teste::ConfigServicos cs;
    cs.pedacos_certidao = 4;
    cs.pausa_certidao = std::chrono::milliseconds(300);
    servicos.configurar(cs);
    std::signal(SIGINT, ao_sinal);
    std::signal(SIGTERM, ao_sinal);
    std::cout << "Portal de teste em http://" << portal.host() << arbenta::teste::CAMINHO_LOGIN_NFE
              << "\nConfigure em Config/arbenta.ini:\n[hosts]\n";
    for (const auto& [papel, host] : servicos.hosts()) std::cout << papel << " = " << host << "\n";
    std::cout << "Ctrl+C encerra." << std::endl;
    while (!g_parar) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
