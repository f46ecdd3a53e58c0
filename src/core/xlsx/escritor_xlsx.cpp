/*
 * Turns rows of cells into worksheet XML and streams it into a ZIP archive. The constructor writes
 * the small fixed parts, then opens the sheet's entry, which stays open until confirmar ends it.
 * Rows made one by one gather in xml_ and go to the archive about a megabyte at a time; a large
 * batch is instead cut into runs, each with its own LinhasXlsx and text, numbered beforehand so
 * that workers need not wait for one another. All of them share the column letters, which stay
 * unchanged after construction.
 */
#include "core/xlsx/escritor_xlsx.h"

#include <array>
#include <charconv>

namespace arbenta::xlsx {

namespace {

constexpr std::size_t kDescarga = std::size_t{1} << 20;
// Rows made and compressed together by escrever_linhas; fewer rows than a few runs are made here,
// one after the other (a small sheet is then one block, compressed whole).
constexpr std::uint64_t kLinhasPorParte = 128;
constexpr std::uint64_t kLinhasSeguidas = 8 * kLinhasPorParte;

constexpr const char* kCabecalhoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kPlanilhaNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelacoesNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What each byte of a cell's text becomes: itself (empty), an entity, or the _xHHHH_ form of a
// control character that XML cannot hold (tab and line feed stay).
const std::array<std::string, 256>& escapes() {
    // Built once, on first use; the language makes that initialization safe when several workers
    // escape text at the same moment.
    static const std::array<std::string, 256> tabela = [] {
        std::array<std::string, 256> t;
        static const char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 0x20; ++b) {
            if (b == '\t' || b == '\n') continue;
            // Carriage return, 0x0D, gives high digit 0 and low digit D, hence "_x000D_": seven
            // bytes, the longest replacement in the table.
            t[static_cast<std::size_t>(b)] = std::string("_x00") + hex[b >> 4] + hex[b & 0xF] + "_";
        }
        t['&'] = "&amp;";
        t['<'] = "&lt;";
        t['>'] = "&gt;";
        return t;
    }();
    return tabela;
}

// Unchanged stretches are copied whole: "a<b" appends "a", then "&lt;", then "b". The cast to
// unsigned char keeps UTF-8 bytes above 0x7F from becoming negative indexes.
void escapar(std::string& saida, std::string_view texto) {
    const auto& e = escapes();
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& troca = e[static_cast<unsigned char>(texto[i])];
        if (troca.empty()) continue;
        saida.append(texto.substr(inicio, i - inicio));
        saida += troca;
        inicio = i + 1;
    }
    saida.append(texto.substr(inicio));
}

// Blank, tab, line feed, vertical tab, form feed or carriage return at an end of the text: Excel
// keeps such text whole only when told to.
bool espaco_na_ponta(std::string_view t) {
    const auto espaco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    return !t.empty() && (espaco(t.front()) || espaco(t.back()));
}

// Takes a column counted from 0 and works in base 26 without a zero digit, hence the shift by one
// before each division. Column 25 gives "Z"; column 27 becomes 28, yields "B", leaves 1, yields
// "A", and so gives "AB".
std::string letras_da_coluna(std::uint64_t c) {
    std::string r;
    for (++c; c > 0; c = (c - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (c - 1) % 26));
    return r;
}

// For attribute values, where a double quote would end the value; the search resumes past the six
// characters of "&quot;".
std::string xml_escapado(std::string_view texto) {
    std::string r;
    escapar(r, texto);
    for (std::size_t p = r.find('"'); p != std::string::npos; p = r.find('"', p + 6)) r.replace(p, 1, "&quot;");
    return r;
}

}  // namespace

EscritorXlsx::EscritorXlsx(const std::filesystem::path& caminho, const std::string& nome_folha, std::uint64_t linhas,
                           std::uint64_t colunas, std::uint64_t bytes_texto, PoolTarefas* pool)
    : arquivo_(caminho), zip_(arquivo_, pool), nome_folha_(nome_folha), linhas_(linhas), proprias_(letras_, xml_, 0, linhas) {
    if (linhas > kMaximoLinhas) throw ErroArquivo("linhas demais para o Excel", "EscritorXlsx: " + std::to_string(linhas) + " linhas");
    if (colunas > kMaximoColunas)
        throw ErroArquivo("colunas demais para o Excel", "EscritorXlsx: " + std::to_string(colunas) + " colunas");
    letras_.reserve(colunas);
    // LinhasXlsx keeps a reference to this vector and workers read it without a lock, so it must
    // not change once rows are being written.
    for (std::uint64_t c = 0; c < colunas; ++c) letras_.push_back(letras_da_coluna(c));

    const std::string ns = std::string(" xmlns=\"") + kPlanilhaNs + "\" xmlns:r=\"" + kRelacoesNs + "\"";
    zip_.adicionar("[Content_Types].xml",
                   std::string(kCabecalhoXml) +
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                       "</Types>");
    zip_.adicionar("_rels/.rels", std::string(kCabecalhoXml) +
                                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\"" + kRelacoesNs +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip_.adicionar("xl/workbook.xml", std::string(kCabecalhoXml) + "<workbook" + ns +
                                          "><bookViews><workbookView/></bookViews><sheets><sheet name=\"" +
                                          xml_escapado(nome_folha_) +
                                          "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip_.adicionar("xl/_rels/workbook.xml.rels",
                   std::string(kCabecalhoXml) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + kRelacoesNs +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" + kRelacoesNs + "/styles\" Target=\"styles.xml\"/>"
                       "</Relationships>");
    // Cells carry no style index and so take style 0, the single entry of cellXfs.
    zip_.adicionar("xl/styles.xml",
                   std::string(kCabecalhoXml) + "<styleSheet xmlns=\"" + kPlanilhaNs +
                       "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
                       "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
                       "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/>"
                       "<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\">"
                       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                       "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                       "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                       "</cellStyles></styleSheet>");

    // Each cell costs at most about 60 bytes of markup besides its text, and escaping makes a
    // byte of text at most seven.
    const std::uint64_t previsto = 64 * linhas + 64 * linhas * colunas + 7 * bytes_texto + 4096;
    // The sizes' form must be chosen before the length is known, and an entry opened without ZIP64
    // throws on closing if it reaches 4 GB, so the estimate errs upward. With 1048576 rows and no
    // text, 63 columns give 64 * 2^26 bytes plus 4096 and turn ZIP64 on; 62 columns do not.
    zip_.abrir("xl/worksheets/sheet1.xml", previsto >= 0xFFFFFFFFull);
    // Three rows by two columns give "A1:B3". The test for zero also keeps back() off an empty
    // vector.
    const std::string dimensao =
        linhas && colunas ? "A1:" + letras_.back() + std::to_string(linhas) : std::string("A1");
    xml_ = std::string(kCabecalhoXml) + "<worksheet" + ns + "><dimension ref=\"" + dimensao +
           "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
}

void LinhasXlsx::nova_linha() {
    fechar();
    ++linha_;
    // Tested after the increment, so ate_ itself is still allowed. In a worker's run this bound
    // keeps rows from taking the next run's numbers.
    if (linha_ > ate_) throw ErroArquivo("linhas demais para a planilha", "EscritorXlsx: mais linhas que as previstas");
    numero_linha_ = std::to_string(linha_);
    xml_ += "<row r=\"";
    xml_ += numero_linha_;
    xml_ += "\">";
    aberta_ = true;
}

// The flag makes a second call harmless: nova_linha, escrever_linhas and confirmar can close
// without knowing whether a row is open.
void LinhasXlsx::fechar() {
    if (aberta_) xml_ += "</row>";
    aberta_ = false;
}

// Leaves the <c> tag unfinished so that the caller can add its type or close it. The column's
// order within the row is not checked here.
void LinhasXlsx::referencia(std::uint32_t coluna) {
    if (coluna >= letras_.size()) throw ErroArquivo("colunas demais para a planilha", "EscritorXlsx: coluna além das previstas");
    xml_ += "<c r=\"";
    xml_ += letras_[coluna];
    xml_ += numero_linha_;
    xml_ += '"';
}

void LinhasXlsx::texto(std::uint32_t coluna, std::string_view valor) {
    referencia(coluna);
    xml_ += espaco_na_ponta(valor) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    escapar(xml_, valor);
    xml_ += "</t></is></c>";
}

void LinhasXlsx::numero(std::uint32_t coluna, double valor) {
    referencia(coluna);
    char buf[32];
    // Writes the shortest digits that read back as the same double, with a point whatever the
    // locale; no double needs all 32 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, valor);
    xml_ += "><v>";
    xml_.append(buf, r.ptr);
    xml_ += "</v></c>";
}

void EscritorXlsx::nova_linha() {
    // May send off a row not yet closed; its "</row>" then opens the next stretch, which is fine
    // because the entry is one continuous stream.
    descarregar_se_cheio();
    proprias_.nova_linha();
}

void EscritorXlsx::texto(std::uint32_t coluna, std::string_view valor) { proprias_.texto(coluna, valor); }

void EscritorXlsx::numero(std::uint32_t coluna, double valor) { proprias_.numero(coluna, valor); }

// In both paths `gerar` should start exactly ate - de rows: in a large batch the numbers are fixed
// beforehand, so a short run would leave a gap.
void EscritorXlsx::escrever_linhas(std::uint64_t quantas, const GerarLinhas& gerar) {
    if (quantas <= kLinhasSeguidas) {
        // A refused nova_linha leaves linha_ one past linhas_; the min keeps the unsigned
        // subtraction from wrapping round.
        if (quantas > linhas_ - std::min(linhas_, proprias_.linha_))
            throw ErroArquivo("linhas demais para a planilha", "EscritorXlsx: mais linhas que as previstas");
        descarregar_se_cheio();
        gerar(proprias_, 0, quantas);
        return;
    }
    // The open row and all text before the batch must reach the archive first, since the runs
    // bypass xml_ and are placed in the order they are handed over.
    proprias_.fechar();
    zip_.escrever(xml_);
    xml_.clear();
    const std::uint64_t antes = proprias_.linha_;
    if (quantas > linhas_ - std::min(linhas_, antes))
        throw ErroArquivo("linhas demais para a planilha", "EscritorXlsx: mais linhas que as previstas");
    for (std::uint64_t de = 0; de < quantas; de += kLinhasPorParte) {
        const std::uint64_t ate = std::min(quantas, de + kLinhasPorParte);
        zip_.escrever_gerado([this, &gerar, antes, de, ate](std::string& xml) {
            // With one row already written and 2000 asked for, the first run numbers rows 2 to 129
            // and the second 130 to 257, while `gerar` sees 0 to 128 and 128 to 256.
            LinhasXlsx linhas(letras_, xml, antes + de, antes + ate);
            gerar(linhas, de, ate);
            linhas.fechar();
        });
    }
    // The jobs hold a reference to `gerar`, which belongs to the caller, so they must end before
    // this returns.
    zip_.esperar();
    // The runs did not touch proprias_, so its count is moved on for the next row to follow the
    // batch.
    proprias_.linha_ = antes + quantas;
}

void EscritorXlsx::descarregar_se_cheio() {
    if (xml_.size() < kDescarga) return;
    zip_.escrever(xml_);
    xml_.clear();
}

// The order matters: the last row and the sheet's closing tags go into the open entry, terminar
// closes that entry and adds the central directory, and the file is confirmed only after both have
// succeeded.
void EscritorXlsx::confirmar() {
    proprias_.fechar();
    xml_ += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
    zip_.escrever(xml_);
    xml_.clear();
    zip_.terminar();
    arquivo_.confirmar();
}

}  // namespace arbenta::xlsx
