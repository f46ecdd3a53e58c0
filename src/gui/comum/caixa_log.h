#pragma once
// The log box of a working tab: a bold title and a text box across the foot of the tab.
// Workers log through registrador(); lines from one thread arrive in the order of its calls.
#include "gui/comum/ponte_aba.h"

#include <QWidget>

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace arbenta::gui {

// How a tab prefixes its log lines.
enum class PrefixoLog {
    Seta,      // "> mensagem"
    Hora,      // "[hh:mm:ss] mensagem"
    HoraSeta,  // "[hh:mm:ss] > mensagem"
};

// Characters of one message that the box shows; a longer message (a page's text, a driver's
// answer) is cut there and ends in "…".
inline constexpr std::size_t COMPRIMENTO_MAXIMO_LOG = 1000;

// The text one message adds to the box: the prefix, the message (cut to COMPRIMENTO_MAXIMO_LOG
// characters) and a line break. hora is the time of day as "%H:%M:%S" (unused by Seta). Lines
// after the first of a message get no prefix.
std::string montar_linha_log(PrefixoLog prefixo, const std::string& mensagem, const std::string& hora);

// The local time of day as "%H:%M:%S".
std::string hora_atual();

// The log box's height at the window's normal size and the least it keeps on a small screen, where
// the rest of the tab takes what it needs and the log what is left.
inline constexpr int ALTURA_LOG = 150;
inline constexpr int ALTURA_MINIMA_LOG = 52;

class CaixaLog : public QWidget {
    Q_OBJECT
public:
    CaixaLog(const QString& titulo, PrefixoLog prefixo, QWidget* parent = nullptr);
    ~CaixaLog() override;

    // Appends one line (prefix + message) at the end of the box and scrolls to it. From another
    // thread it works as registrador() does (a worker keeps the registrador, which outlives the box).
    void log_msg(const std::string& mensagem);
    // Empties the box (UI thread); nothing of it stays clickable.
    void limpar_log();

    // A line as it is, without the prefix, at the end of the box (UI thread).
    void escrever_linha(const QString& linha);
    // A line that the program makes clickable, at the end of the box (UI thread): the text in the
    // link style (light blue, underlined), a hand pointer over it, and a click on it calls
    // ao_clicar. Only the lines written here are clickable; what the box shows otherwise, typed
    // or logged, is plain text.
    void escrever_link(const QString& linha, std::function<void()> ao_clicar);

    // What workers log through (InteracaoAba): callable from any thread, returns at once; the
    // line, stamped with the time of the call, is written on the UI thread, and dropped once this
    // box is gone. Lines from one thread keep their order.
    std::function<void(const std::string&)> registrador();

    // The whole text of the box.
    QString texto() const;

    QLabel* titulo = nullptr;
    QPlainTextEdit* log = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void acrescentar(const QString& linha);
    // The action of the link line under a point of the box, if any.
    const std::function<void()>* link_em(const QPoint& ponto) const;

    PrefixoLog prefixo_;
    PonteAba ponte_;
    // The link lines' actions, by the id their text carries as its anchor.
    std::map<QString, std::function<void()>> links_;
    int proximo_link_ = 0;
};

}  // namespace arbenta::gui
