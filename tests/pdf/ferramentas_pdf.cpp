/*
 * Reads generated PDFs back by running the poppler command-line tools and turning their printed
 * output into values the tests can compare. Each public function builds an argument list, sends it
 * through one shared runner and then returns the text as it is or picks fields out of it with a
 * regular expression. Nothing is kept between calls, so every question about a PDF starts a new
 * process on the saved file. Problems surface as std::runtime_error, which fails the calling test.
 */
#include "ferramentas_pdf.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "core/caminhos.h"
#include "utilitarios_teste.h"

namespace arbenta::teste {

namespace {

std::string rodar(const std::string& programa, std::vector<std::string> argumentos) {
    if (!programa_existe(programa)) {
        throw std::runtime_error(programa + " não encontrado: instale poppler-utils para estes testes");
    }
    const ResultadoComando r = executar(programa, argumentos);
    if (r.codigo != 0) throw std::runtime_error(programa + " falhou com código " + std::to_string(r.codigo));
    return r.saida;
}

// Page 3 becomes "-f 3 -l 3", placed in front because options precede the file name; 0 leaves the
// arguments alone, meaning the whole document.
std::vector<std::string> com_pagina(std::vector<std::string> args, int pagina) {
    if (pagina > 0) {
        const std::string n = std::to_string(pagina);
        args.insert(args.begin(), {"-f", n, "-l", n});
    }
    return args;
}

// "&amp;" comes last in the table, so "&amp;lt;" ends as the literal "&lt;" and is not decoded
// twice.
std::string sem_entidades(std::string s) {
    const std::pair<const char*, const char*> tabela[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [de, para] : tabela) {
        for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + 1)) s.replace(p, std::strlen(de), para);
    }
    return s;
}

}  // namespace

std::string texto_pdf(const std::filesystem::path& pdf, int pagina) {
    return rodar("pdftotext", com_pagina({"-layout", "-enc", "UTF-8", utf8_caminho(pdf), "-"}, pagina));
}

int paginas_pdf(const std::filesystem::path& pdf) {
    const std::string saida = rodar("pdfinfo", {utf8_caminho(pdf)});
    std::smatch m;
    if (!std::regex_search(saida, m, std::regex(R"(Pages:\s+(\d+))"))) throw std::runtime_error("pdfinfo sem Pages");
    return std::stoi(m[1]);
}

std::vector<FontePdf> fontes_pdf(const std::filesystem::path& pdf, int pagina) {
    std::istringstream linhas(rodar("pdffonts", com_pagina({utf8_caminho(pdf)}, pagina)));
    std::vector<FontePdf> fontes;
    std::string linha;
    // name, type (may be two words: "Type 1"), encoding, emb, sub, uni, object, ID
    const std::regex formato(R"(^(\S+)\s+(Type 1|Type 1C|Type 3|TrueType|CID \S+|\S+)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    while (std::getline(linhas, linha)) {
        std::smatch m;
        // The heading and the dashed rule have no yes/no columns, so they fail the full-line match
        // and are skipped.
        if (std::regex_match(linha, m, formato)) fontes.push_back({m[1], m[2], m[3], m[4] == "yes"});
    }
    return fontes;
}

std::vector<PalavraPdf> palavras_pdf(const std::filesystem::path& pdf) {
    std::istringstream linhas(rodar("pdftotext", {"-bbox", "-enc", "UTF-8", utf8_caminho(pdf), "-"}));
    const std::regex palavra(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>)re");
    std::vector<PalavraPdf> palavras;
    int pagina = 0;
    std::string linha;
    while (std::getline(linhas, linha)) {
        // Words carry no page number; the count of page tags seen so far supplies it.
        if (linha.find("<page ") != std::string::npos) ++pagina;
        std::smatch m;
        if (std::regex_search(linha, m, palavra)) {
            palavras.push_back({pagina, sem_entidades(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                std::stod(m[4])});
        }
    }
    return palavras;
}

}  // namespace arbenta::teste
