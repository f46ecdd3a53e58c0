/*
 * Shows log lines and clickable lines in one text box, written on the UI thread. Messages from
 * workers go through the function that registrador() returns, which formats them in the calling
 * thread and posts them over the bridge. Link lines carry an id as their anchor, and the event
 * filter on the viewport turns a mouse position back into that id and its action.
 */
#include "gui/comum/caixa_log.h"

#include "core/tempo_local.h"
#include "core/texto.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <ctime>

namespace arbenta::gui {

std::string montar_linha_log(PrefixoLog prefixo, const std::string& mensagem_inteira, const std::string& hora) {
    // Cut before the prefix is added, so the time, the arrow and the line break do not count
    // towards the limit. With Hora, "ok" at 08:15:00 gives "[08:15:00] ok" and a line break.
    const std::string mensagem = encurtar(mensagem_inteira, COMPRIMENTO_MAXIMO_LOG);
    switch (prefixo) {
        case PrefixoLog::Seta: return "> " + mensagem + "\n";
        case PrefixoLog::Hora: return "[" + hora + "] " + mensagem + "\n";
        case PrefixoLog::HoraSeta: return "[" + hora + "] > " + mensagem + "\n";
    }
    return mensagem + "\n";
}

std::string hora_atual() { return formatar_hora_local("%H:%M:%S"); }

CaixaLog::CaixaLog(const QString& titulo_, PrefixoLog prefixo, QWidget* parent)
    : QWidget(parent), prefixo_(prefixo), ponte_(this) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    titulo = new QLabel(titulo_, this);
    titulo->setObjectName(QStringLiteral("titulo_log"));
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPixelSize(13);
    titulo->setFont(fonte);
    titulo->setStyleSheet(QStringLiteral("color: #3498db;"));
    titulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(titulo);

    // Not read-only: the user may type into it; nothing reads what is typed.
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("log"));
    log->setMinimumHeight(ALTURA_MINIMA_LOG);
    log->setMaximumHeight(ALTURA_LOG);
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #2c3e50; }"));
    layout->addWidget(log);
    // The pointer becomes a hand over a link line.
    log->viewport()->setMouseTracking(true);
    // Mouse events of a text edit arrive at its viewport, not at the edit itself. Installed once
    // log is set, since the filter reads it.
    log->viewport()->installEventFilter(this);
}

// Switched off first, while the text box still exists: child widgets are deleted later, in the
// base destructor, and a line written after that would touch freed memory.
CaixaLog::~CaixaLog() { ponte_.desligar(); }

// Builds the function anew on each call, so the box itself must still be alive here.
void CaixaLog::log_msg(const std::string& mensagem) { registrador()(mensagem); }

void CaixaLog::acrescentar(const QString& linha) {
    // At the end of the box, wherever the user left the cursor, in the plain format (never the
    // format of a link line above it).
    QTextCursor cursor(log->document());
    // A separate cursor, so the user's own cursor and selection are not replaced.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(linha, QTextCharFormat());
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CaixaLog::escrever_linha(const QString& linha) { acrescentar(linha + QLatin1Char('\n')); }

void CaixaLog::escrever_link(const QString& linha, std::function<void()> ao_clicar) {
    // The counter goes up before use, so the first link is "arbenta-link:1". limpar_log does not
    // reset it, so an id is not used twice in the life of the box.
    const QString id = QStringLiteral("arbenta-link:%1").arg(++proximo_link_);
    links_[id] = std::move(ao_clicar);
    QTextCharFormat formato;
    formato.setAnchor(true);
    formato.setAnchorHref(id);
    formato.setForeground(QColor(0x5d, 0xad, 0xe2));
    formato.setFontUnderline(true);
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(linha, formato);
    // The line break is written in the plain format so that the link ends with its text.
    cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

// Takes viewport coordinates, as the mouse events give them. The pointer leads into links_ and is
// valid only until that entry is removed.
const std::function<void()>* CaixaLog::link_em(const QPoint& ponto) const {
    const QString id = log->anchorAt(ponto);
    if (id.isEmpty()) return nullptr;
    const auto it = links_.find(id);
    return it == links_.end() ? nullptr : &it->second;
}

bool CaixaLog::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != log->viewport()) return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
        case QEvent::MouseMove: {
            // Moves are only observed: the break leads to the base filter, so text selection goes
            // on working.
            const auto* m = static_cast<QMouseEvent*>(evento);
            log->viewport()->setCursor(link_em(m->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
            break;
        }
        case QEvent::Leave: log->viewport()->setCursor(Qt::IBeamCursor); break;
        case QEvent::MouseButtonRelease: {
            const auto* m = static_cast<QMouseEvent*>(evento);
            if (m->button() != Qt::LeftButton) break;
            if (const auto* acao = link_em(m->position().toPoint())) {
                // A copy: the action may clear the box, and with it the map.
                const std::function<void()> copia = *acao;
                copia();
                // The click has been handled, so the text box does not get this release. After the
                // action nothing of the map is read again.
                return true;
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void CaixaLog::limpar_log() {
    log->clear();
    links_.clear();
}

std::function<void(const std::string&)> CaixaLog::registrador() {
    // The prefix and the bridge are copied: a worker may call this after the box is gone.
    return [this, ponte = ponte_, prefixo = prefixo_](const std::string& mensagem) {
        // Formatted before the thread check, so the time is that of the call even when the line
        // waits in the queue. Only copies are used up to here, no member of the box.
        const QString linha = QString::fromStdString(montar_linha_log(prefixo, mensagem, hora_atual()));
        // On the UI thread the line is written at once, so it may come before worker lines still
        // waiting to be posted.
        if (na_thread_ui()) {
            if (ponte.ligada()) acrescentar(linha);
            return;
        }
        // Runs only while this box lives (it is the bridge's context).
        ponte.postar([this, linha] { acrescentar(linha); });
    };
}

QString CaixaLog::texto() const { return log->toPlainText(); }

}  // namespace arbenta::gui
