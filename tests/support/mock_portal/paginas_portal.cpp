/*
 * Builds two independent pieces for the mock portal's pages: the login form as one HTML string,
 * and a PDF assembled in order while the byte offset of each object is noted for its closing
 * table. Neither function keeps state between calls.
 */
#include "paginas_portal.h"

#include <cstdio>
#include <vector>

namespace arbenta::teste {

std::string formulario_aslibrary(const std::string& acao, const std::string& login, const std::string& senha,
                                 const std::string& extra) {
    // acao and both field values are escaped, but extra goes in unchanged, so it must be finished
    // HTML. The overlay has the button's own 220 by 60 size; a smaller one would leave part of the
    // button open to a native click.
    return "<style>#caixa{position:relative;width:220px;height:60px}"
           "#sobreposicao{position:absolute;left:0;top:0;width:220px;height:60px;z-index:10;"
           "background:rgba(255,255,255,0.05)}</style>"
           "<form method=\"post\" action=\"" + escapar_html(acao) + "\">"
           "<p>Usuário: <input type=\"text\" id=\"PHCentro_userLogin\" name=\"PHCentro_userLogin\" value=\"" +
           escapar_html(login) + "\"></p>"
           "<p>Senha: <input type=\"password\" id=\"PHCentro_userPass\" name=\"PHCentro_userPass\" value=\"" +
           escapar_html(senha) + "\"></p>" + extra +
           "<div id=\"caixa\"><input type=\"submit\" id=\"PHCentro_btnLogin\" name=\"PHCentro_btnLogin\" "
           "value=\"Entrar\" style=\"width:220px;height:60px\"><div id=\"sobreposicao\"></div></div>"
           "</form>";
}

std::string pdf_minimo(const std::string& texto) {
    std::string seguro;
    for (char c : texto) {
        // A bare parenthesis or backslash would upset the PDF string that encloses the text: "a(b"
        // has to become "a\(b".
        if (c == '(' || c == ')' || c == '\\') seguro += '\\';
        // Works byte by byte, so a two-byte UTF-8 letter becomes two question marks.
        seguro += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    }
    const std::string conteudo = "BT /F1 18 Tf 72 720 Td (" + seguro + ") Tj ET";
    const std::vector<std::string> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> posicoes;
    for (size_t i = 0; i < objetos.size(); ++i) {
        // Noted before the object is appended, so it points at the object's number; the first
        // offset is 9, the length of the header line.
        posicoes.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t p : posicoes) {
        char linha[32];
        // The format wants entries of exactly 20 bytes, which is why a space stands before the
        // newline; the first object gives "0000000009 00000 n ".
        std::snprintf(linha, sizeof(linha), "%010zu 00000 n \n", p);
        pdf += linha;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace arbenta::teste
