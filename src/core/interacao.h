#pragma once
// What a worker (robot, processor, scheduler) may ask of its tab. Every call may come from any
// thread; the program's implementation hands it to the UI thread. The questions and boxes block
// the caller until the user has answered or closed them.
#include <functional>
#include <string>

namespace arbenta {

// Takes one log line (the page readers' way to report without a tab).
using FuncaoLog = std::function<void(const std::string&)>;

enum class TipoCaixa { Info, Aviso, Erro };

class InteracaoUsuario {
public:
    virtual ~InteracaoUsuario() = default;
    // Appends one line to the tab's log box; does not wait.
    virtual void log(const std::string& mensagem) = 0;
    // OK/Cancel box; true for OK.
    virtual bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) = 0;
    // Yes/No box; true for Yes.
    virtual bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) = 0;
    // Information, warning or error box; returns when it is closed.
    virtual void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) = 0;
};

}  // namespace arbenta
