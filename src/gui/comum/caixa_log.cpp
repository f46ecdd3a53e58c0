#include "gui/comum/caixa_log.h"

#include "core/tempo_local.h"

#include "gui/comum/ponte_ui.h"

#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <ctime>

namespace arbenta::gui {

std::string montar_linha_log(PrefixoLog prefixo, const std::string& mensagem, const std::string& hora) {
    switch (prefixo) {
        case PrefixoLog::Seta: return "> " + mensagem + "\n";
        case PrefixoLog::Hora: return "[" + hora + "] " + mensagem + "\n";
        case PrefixoLog::HoraSeta: return "[" + hora + "] > " + mensagem + "\n";
    }
    return mensagem + "\n";
}

std::string hora_atual() { return formatar_hora_local("%H:%M:%S"); }

CaixaLog::CaixaLog(const QString& titulo_, PrefixoLog prefixo, QWidget* parent) : QWidget(parent), prefixo_(prefixo) {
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
    log->setFixedHeight(150);
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #2c3e50; }"));
    layout->addWidget(log);
}

void CaixaLog::log_msg(const std::string& mensagem) {
    const QString linha = QString::fromStdString(montar_linha_log(prefixo_, mensagem, hora_atual()));
    if (na_thread_ui()) {
        acrescentar(linha);
        return;
    }
    // Queued on this object: calls from one thread keep their order, and a line posted after the
    // box is gone is dropped.
    QMetaObject::invokeMethod(this, [this, linha] { acrescentar(linha); }, Qt::QueuedConnection);
}

void CaixaLog::acrescentar(const QString& linha) {
    // At the end of the box, wherever the user left the cursor.
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(linha);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CaixaLog::limpar_log() { log->clear(); }

std::function<void(const std::string&)> CaixaLog::registrador() {
    QPointer<CaixaLog> caixa(this);
    return [caixa](const std::string& mensagem) {
        if (caixa) caixa->log_msg(mensagem);
    };
}

QString CaixaLog::texto() const { return log->toPlainText(); }

}  // namespace arbenta::gui
