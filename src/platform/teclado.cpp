#include "platform/teclado.h"

#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(ARBENTA_COM_XTEST)
#include <dlfcn.h>
#endif

namespace arbenta::plataforma {

namespace {

class TecladoNenhum : public SimuladorTeclado {
public:
    bool pressionar_esc() override { return false; }
};

#ifdef _WIN32
class TecladoWindows : public SimuladorTeclado {
public:
    bool pressionar_esc() override {
        INPUT entradas[2] = {};
        entradas[0].type = INPUT_KEYBOARD;
        entradas[0].ki.wVk = VK_ESCAPE;
        entradas[1].type = INPUT_KEYBOARD;
        entradas[1].ki.wVk = VK_ESCAPE;
        entradas[1].ki.dwFlags = KEYEVENTF_KEYUP;
        return SendInput(2, entradas, sizeof(INPUT)) == 2;
    }
};
#elif defined(ARBENTA_COM_XTEST)
// libX11 and libXtst are loaded on demand, so the program has no hard dependency on X.
class TecladoX11 : public SimuladorTeclado {
public:
    bool pressionar_esc() override {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        bool ok = false;
        if (x11 && xtst) {
            using OpenDisplay = void* (*)(const char*);
            using CloseDisplay = int (*)(void*);
            using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
            using Flush = int (*)(void*);
            using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
            auto abrir = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
            auto fechar = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
            auto codigo = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
            auto descarregar = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
            auto tecla = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
            if (abrir && fechar && codigo && descarregar && tecla) {
                if (void* tela = abrir(nullptr)) {
                    const unsigned long XK_Escape = 0xff1b;
                    const unsigned char kc = codigo(tela, XK_Escape);
                    if (kc != 0) {
                        ok = tecla(tela, kc, 1, 0) != 0 && tecla(tela, kc, 0, 0) != 0;
                        descarregar(tela);
                    }
                    fechar(tela);
                }
            }
        }
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
        return ok;
    }
};
#endif

}  // namespace

std::unique_ptr<SimuladorTeclado> criar_simulador_teclado() {
#ifdef _WIN32
    return std::make_unique<TecladoWindows>();
#elif defined(ARBENTA_COM_XTEST)
    return std::make_unique<TecladoX11>();
#else
    return std::make_unique<TecladoNenhum>();
#endif
}

void fechar_janela_certificado(SimuladorTeclado& teclado, std::chrono::milliseconds espera) {
    std::this_thread::sleep_for(espera);
    try {
        (void)teclado.pressionar_esc();
    } catch (...) {
        // A failed key press is ignored.
    }
}

void fechar_janela_certificado() {
    auto teclado = criar_simulador_teclado();
    fechar_janela_certificado(*teclado);
}

}  // namespace arbenta::plataforma
