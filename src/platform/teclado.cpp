/*
 * Sends an ESC key press to the window in front and finds which process owns that window.
 * fechar_janela_certificado joins the two: it waits, asks for the owner, lets the caller's test
 * judge that pid, and only then presses the key. The implementation is chosen at compile time, and
 * on X11 the libraries are opened at run time for each call. Failures come back as false or as no
 * value.
 */
#include "platform/teclado.h"

#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(ARBENTA_COM_XTEST)
#include <dlfcn.h>
#ifdef ARBENTA_COM_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif
#endif

namespace arbenta::plataforma {

namespace {

// Stands in where no key can be sent; having no owner to report, it also makes
// fechar_janela_certificado stop before the key press.
class TecladoNenhum : public SimuladorTeclado {
public:
    bool pressionar_esc() override { return false; }
    std::optional<long> processo_da_janela_da_frente() override { return std::nullopt; }
};

#ifdef _WIN32
class TecladoWindows : public SimuladorTeclado {
public:
    bool pressionar_esc() override {
        // Press and release go in one SendInput call, so other input cannot come between them.
        INPUT entradas[2] = {};
        entradas[0].type = INPUT_KEYBOARD;
        entradas[0].ki.wVk = VK_ESCAPE;
        entradas[1].type = INPUT_KEYBOARD;
        entradas[1].ki.wVk = VK_ESCAPE;
        entradas[1].ki.dwFlags = KEYEVENTF_KEYUP;
        // SendInput returns how many events were inserted; anything short of both counts as
        // failure.
        return SendInput(2, entradas, sizeof(INPUT)) == 2;
    }
    std::optional<long> processo_da_janela_da_frente() override {
        HWND janela = GetForegroundWindow();
        if (!janela) return std::nullopt;
        DWORD pid = 0;
        // The return value is a thread id, zero when the window has closed since the line above;
        // the process id arrives through the pointer.
        if (GetWindowThreadProcessId(janela, &pid) == 0 || pid == 0) return std::nullopt;
        return static_cast<long>(pid);
    }
};
#elif defined(ARBENTA_COM_XTEST)

// A library opened for one call and closed again.
class Biblioteca {
public:
    // RTLD_NOW resolves all symbols at once, so a library with unmet dependencies fails here and
    // not in the middle of a call. RTLD_LOCAL keeps its symbols out of later lookups.
    explicit Biblioteca(const char* nome) : h_(dlopen(nome, RTLD_NOW | RTLD_LOCAL)) {}
    ~Biblioteca() {
        if (h_) dlclose(h_);
    }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    explicit operator bool() const { return h_ != nullptr; }
    template <typename F>
    F funcao(const char* nome) const {
        // Gives null for a missing library or a missing symbol, so callers need only test the
        // pointers. A pointer must not be used after its Biblioteca is destroyed, as the library
        // may be unloaded by then.
        return h_ ? reinterpret_cast<F>(dlsym(h_, nome)) : nullptr;
    }

private:
    void* h_;
};

#ifdef ARBENTA_COM_XCB
// The window in front through XCB, whose failures come back as values (Xlib would end the
// program on a window that closed meanwhile).
std::optional<long> processo_ativo_xcb() {
    // Declared first so that it outlives the connection and the lambdas below, which call into the
    // library.
    Biblioteca xcb("libxcb.so.1");
    if (!xcb) return std::nullopt;
    auto conectar = xcb.funcao<decltype(&xcb_connect)>("xcb_connect");
    auto com_erro = xcb.funcao<decltype(&xcb_connection_has_error)>("xcb_connection_has_error");
    auto desconectar = xcb.funcao<decltype(&xcb_disconnect)>("xcb_disconnect");
    auto configuracao = xcb.funcao<decltype(&xcb_get_setup)>("xcb_get_setup");
    auto telas = xcb.funcao<decltype(&xcb_setup_roots_iterator)>("xcb_setup_roots_iterator");
    auto proxima_tela = xcb.funcao<decltype(&xcb_screen_next)>("xcb_screen_next");
    auto pedir_atomo = xcb.funcao<decltype(&xcb_intern_atom)>("xcb_intern_atom");
    auto resposta_atomo = xcb.funcao<decltype(&xcb_intern_atom_reply)>("xcb_intern_atom_reply");
    auto pedir_propriedade = xcb.funcao<decltype(&xcb_get_property)>("xcb_get_property");
    auto resposta_propriedade = xcb.funcao<decltype(&xcb_get_property_reply)>("xcb_get_property_reply");
    auto valor = xcb.funcao<decltype(&xcb_get_property_value)>("xcb_get_property_value");
    auto tamanho = xcb.funcao<decltype(&xcb_get_property_value_length)>("xcb_get_property_value_length");
    // One missing symbol gives up before any connection is opened, so nothing has to be undone.
    if (!conectar || !com_erro || !desconectar || !configuracao || !telas || !proxima_tela || !pedir_atomo ||
        !resposta_atomo || !pedir_propriedade || !resposta_propriedade || !valor || !tamanho) {
        return std::nullopt;
    }
    int numero_tela = 0;
    xcb_connection_t* c = conectar(nullptr, &numero_tela);
    if (!c) return std::nullopt;
    std::optional<long> r;
    auto atomo = [&](const char* nome) -> xcb_atom_t {
        // The 1 asks for the atom only if it already exists, so a name no program has used yields
        // XCB_ATOM_NONE instead of being created. Replies are allocated by XCB and must be freed
        // here; free accepts the null of a failed request.
        xcb_intern_atom_reply_t* a =
            resposta_atomo(c, pedir_atomo(c, 1, static_cast<uint16_t>(std::strlen(nome)), nome), nullptr);
        const xcb_atom_t v = a ? a->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(a);
        return v;
    };
    // One 32-bit value of the property, of the expected type.
    auto propriedade = [&](xcb_window_t janela, xcb_atom_t nome, xcb_atom_t tipo) -> std::optional<uint32_t> {
        // The final 0, 1 ask for one 4-byte unit from the start of the property. A window that has
        // closed gives a null reply, and a property of another type fails the checks below; both
        // end as no value.
        xcb_get_property_reply_t* p =
            resposta_propriedade(c, pedir_propriedade(c, 0, janela, nome, tipo, 0, 1), nullptr);
        std::optional<uint32_t> v;
        if (p && p->type == tipo && p->format == 32 && tamanho(p) >= 4) {
            uint32_t lido = 0;
            // Copied with memcpy because the reply is raw bytes, which avoids alignment and
            // aliasing trouble.
            std::memcpy(&lido, valor(p), sizeof(lido));
            v = lido;
        }
        std::free(p);
        return v;
    };
    // xcb_connect reports failure through a connection in an error state, so the setup may be read
    // only after this test.
    if (com_erro(c) == 0) {
        xcb_screen_iterator_t it = telas(configuracao(c));
        // Moves to the screen named by the display string: for ":0.1" numero_tela is 1 and the
        // iterator advances once. The rem test stops it at the last screen.
        for (int i = 0; i < numero_tela && it.rem > 0; ++i) proxima_tela(&it);
        const xcb_atom_t ativa = atomo("_NET_ACTIVE_WINDOW");
        const xcb_atom_t pid = atomo("_NET_WM_PID");
        if (it.rem > 0 && it.data && ativa != XCB_ATOM_NONE && pid != XCB_ATOM_NONE) {
            // Two steps: the root window names the active window, then that window names its
            // process. A zero window means that none is active.
            const auto janela = propriedade(it.data->root, ativa, XCB_ATOM_WINDOW);
            if (janela && *janela != 0) {
                const auto dono = propriedade(*janela, pid, XCB_ATOM_CARDINAL);
                if (dono && *dono > 0) r = static_cast<long>(*dono);
            }
        }
    }
    // Needed for a connection in error too, since it also frees the structure.
    desconectar(c);
    return r;
}
#endif

// libX11 and libXtst are loaded on demand, so the program has no hard dependency on X.
class TecladoX11 : public SimuladorTeclado {
public:
    bool pressionar_esc() override {
        // Locals are destroyed in reverse order, so libXtst is closed before the libX11 it depends
        // on.
        Biblioteca x11("libX11.so.6");
        Biblioteca xtst("libXtst.so.6");
        using OpenDisplay = void* (*)(const char*);
        using CloseDisplay = int (*)(void*);
        using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
        using Flush = int (*)(void*);
        using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
        // The signatures are written by hand with void* for the display, so no Xlib header is
        // needed to build this.
        auto abrir = x11.funcao<OpenDisplay>("XOpenDisplay");
        auto fechar = x11.funcao<CloseDisplay>("XCloseDisplay");
        auto codigo = x11.funcao<KeysymToKeycode>("XKeysymToKeycode");
        auto descarregar = x11.funcao<Flush>("XFlush");
        auto tecla = xtst.funcao<FakeKey>("XTestFakeKeyEvent");
        bool ok = false;
        if (abrir && fechar && codigo && descarregar && tecla) {
            if (void* tela = abrir(nullptr)) {
                const unsigned long XK_Escape = 0xff1b;
                const unsigned char kc = codigo(tela, XK_Escape);
                // Key codes depend on the keyboard mapping; zero means that no key produces
                // Escape, and nothing is sent.
                if (kc != 0) {
                    // 1 presses and 0 releases; the release is sent only if the press was
                    // accepted.
                    ok = tecla(tela, kc, 1, 0) != 0 && tecla(tela, kc, 0, 0) != 0;
                    // Xlib buffers requests, so this pushes both events out to the server.
                    descarregar(tela);
                }
                fechar(tela);
            }
        }
        return ok;
    }
    std::optional<long> processo_da_janela_da_frente() override {
#ifdef ARBENTA_COM_XCB
        return processo_ativo_xcb();
#else
        return std::nullopt;
#endif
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

void fechar_janela_certificado(SimuladorTeclado& teclado, const std::function<bool(long pid)>& do_navegador,
                               std::chrono::milliseconds espera) {
    // Blocks the calling thread for the whole wait. The owner is looked up only afterwards, so the
    // decision rests on the window in front just before the key press.
    std::this_thread::sleep_for(espera);
    try {
        // No owner is known in the X11 build without XCB, so no key is sent there. The try block
        // also covers exceptions thrown by do_navegador.
        const std::optional<long> dono = teclado.processo_da_janela_da_frente();
        // Another program's window (or one we cannot tell) never gets the key.
        if (!dono || !do_navegador || !do_navegador(*dono)) return;
        (void)teclado.pressionar_esc();
    } catch (...) {
        // A failed key press is ignored.
    }
}

}  // namespace arbenta::plataforma
