#pragma once
// Scripted dialogs and tray for widget tests: every box is recorded, questions and file choices
// are answered from queues (defaults: yes/OK, and "" for a file choice, i.e. cancelled).
#include "gui/comum/bandeja.h"
#include "gui/comum/dialogos.h"

#include <QImage>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

namespace arbenta::teste {

struct CaixaVista {
    QString tipo;  // "informacao", "aviso", "erro", "sim_nao", "ok_cancelar", "sim_nao_cancelar"
    QString titulo;
    QString texto;
    bool operator==(const CaixaVista&) const = default;
};

// How a failed comparison shows a box.
inline void PrintTo(const CaixaVista& v, std::ostream* os) {
    *os << v.tipo.toStdString() << " \"" << v.titulo.toStdString() << "\": \"" << v.texto.toStdString() << "\"";
}

class DialogosFalsos : public gui::Dialogos {
public:
    std::deque<std::optional<bool>> respostas;  // for sim_nao / ok_cancelar / sim_nao_cancelar
    std::deque<QString> arquivos;               // for abrir_arquivo / salvar_arquivo / escolher_pasta
    std::vector<CaixaVista> vistas;
    std::vector<CaixaVista> escolhas;  // file dialogs shown: tipo, titulo, pasta inicial or suggestion
    std::vector<QString> filtros;      // the filter of each file dialog, in the order shown
    // Called for every box before it returns (e.g. to check the state while a box is open).
    std::function<void(const CaixaVista&)> ao_mostrar;

    void informacao(QWidget*, const QString& t, const QString& m) override { registrar("informacao", t, m); }
    void aviso(QWidget*, const QString& t, const QString& m) override { registrar("aviso", t, m); }
    void erro(QWidget*, const QString& t, const QString& m) override { registrar("erro", t, m); }
    bool sim_nao(QWidget*, const QString& t, const QString& m) override {
        registrar("sim_nao", t, m);
        return proxima().value_or(false);
    }
    bool ok_cancelar(QWidget*, const QString& t, const QString& m) override {
        registrar("ok_cancelar", t, m);
        return proxima().value_or(false);
    }
    std::optional<bool> sim_nao_cancelar(QWidget*, const QString& t, const QString& m) override {
        registrar("sim_nao_cancelar", t, m);
        return proxima();
    }
    QString abrir_arquivo(QWidget*, const QString& t, const QString& pasta, const QString& filtro) override {
        filtros.push_back(filtro);
        return escolher("abrir_arquivo", t, pasta);
    }
    QString salvar_arquivo(QWidget*, const QString& t, const QString& sugerido, const QString& filtro) override {
        filtros.push_back(filtro);
        return escolher("salvar_arquivo", t, sugerido);
    }
    QString escolher_pasta(QWidget*, const QString& t, const QString& pasta) override {
        return escolher("escolher_pasta", t, pasta);
    }

    std::vector<CaixaVista> de_tipo(const QString& tipo) const {
        std::vector<CaixaVista> r;
        for (const auto& v : vistas) {
            if (v.tipo == tipo) r.push_back(v);
        }
        return r;
    }

private:
    std::optional<bool> proxima() {
        if (respostas.empty()) return true;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
    }
    void registrar(const char* tipo, const QString& t, const QString& m) {
        CaixaVista v{QString::fromLatin1(tipo), t, m};
        vistas.push_back(v);
        if (ao_mostrar) ao_mostrar(v);
    }
    QString escolher(const char* tipo, const QString& t, const QString& p) {
        escolhas.push_back({QString::fromLatin1(tipo), t, p});
        if (arquivos.empty()) return {};
        QString r = arquivos.front();
        arquivos.pop_front();
        return r;
    }
};

class BandejaFalsa : public gui::Bandeja {
public:
    std::vector<std::pair<QString, QString>> notificacoes;
    bool parada = false;
    void mostrar_notificacao(const QString& t, const QString& m) override { notificacoes.emplace_back(t, m); }
    void parar() override { parada = true; }
};

}  // namespace arbenta::teste
