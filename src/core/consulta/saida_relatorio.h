#pragma once
// Where the batch reports write their log lines. A report run on a worker passes lines that the
// tab hands to the UI thread; the buttons pass the tab's own log.
#include "core/interacao.h"

#include <filesystem>
#include <functional>
#include <string>

namespace arbenta::consulta {

// Logs the message and, under it, a clickable line that opens the file's folder with the file
// selected (the MDF-e tab's log_msg_link).
using FuncaoLogLink = std::function<void(const std::string& mensagem, const std::filesystem::path& arquivo)>;

struct SaidaRelatorio {
    FuncaoLog log;           // plain lines; may be empty
    FuncaoLogLink log_link;  // a saved file where the tab shows one; when empty, log gets the message

    // These never throw: a failing sink loses the line, not the report.
    void registrar(const std::string& linha) const;
    void registrar_arquivo(const std::string& mensagem, const std::filesystem::path& arquivo, bool com_link) const;
};

}  // namespace arbenta::consulta
