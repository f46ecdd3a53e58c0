// The two key scanners: text with word boundaries (and bytes that are not text), and workbook
// cells with their removed separators.
#include "chaves_teste.h"
#include "core/consulta/varredura_chaves.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace arbenta::consulta;
using arbenta::consulta::teste::chave;
using arbenta::consulta::teste::em_grupos;

namespace {

using Chaves = std::vector<std::string>;

// The cases lean on both keys being exactly 44 digits long: K + "1" makes 45 digits, K.substr(1)
// leaves 43, and K followed by K2 makes 88.
const std::string K = chave("352407", 1234);
const std::string K2 = chave("312501", 99);


// Takes integers and appends them one at a time, so a zero byte stays in the string; a plain
// literal turned into a string would end at its first zero.
std::string bytes(std::initializer_list<int> valores) {
    std::string s;
    for (int v : valores) s += static_cast<char>(v);
    return s;
}

// The text as UTF-16LE with its byte-order mark: every digit followed by a zero byte.
std::string utf16(const std::string& ascii) {
    std::string s = bytes({0xFF, 0xFE});
    // "12" becomes FF FE 31 00 32 00: no two digits stand side by side, so the utf16 case expects
    // no key.
    for (char c : ascii) s += std::string(1, c) + bytes({0});
    return s;
}

// One input and the keys it must give, in order of appearance and with repeats kept: the line
// holding K, K2 and K expects three entries, not two.
struct CasoTexto {
    const char* nome;
    std::string texto;
    Chaves chaves;
};

std::vector<CasoTexto> casos_texto() {
    const std::string meio_a = K.substr(0, 20), meio_b = K.substr(20);
    return {
        {"sozinha", K, {K}},
        {"entre palavras", "a " + K + " b", {K}},
        {"duas por linha", K + ";" + K2 + "\r\n" + K, {K, K2, K}},
        {"csv com aspas", "\"nome\";\"" + K + "\"\n\"x\";\"" + K2 + "\"", {K, K2}},
        {"pontuacao em volta", "Chave: " + K + ". (" + K2 + ")", {K, K2}},
        {"hifens em volta", "-" + K + "-", {K}},
        {"tab e quebra de pagina", "\t" + K + "\f", {K}},
        {"colada em NFe", "NFe" + K, {}},
        {"colada em letra depois", K + "x", {}},
        {"sublinhado antes", "_" + K, {}},
        {"sublinhado depois", K + "_", {}},
        {"45 digitos", K + "1", {}},
        {"45 digitos antes", "1" + K, {}},
        {"43 digitos", K.substr(1), {}},
        {"grupos com brancos", em_grupos(K, " "), {}},
        {"grupos com pontos", em_grupos(K, "."), {}},
        {"grupos com hifens", em_grupos(K, "-"), {}},
        {"marca de ordem no inicio", "\xEF\xBB\xBF" + K, {K}},
        {"letra acentuada utf8 colada", "é" + K, {}},
        {"letra de largura total colada", "\xEF\xBC\xA1" + K, {}},
        {"digito arabe colado", "\xD9\xA3" + K, {}},
        {"simbolos colados", "✅" + K + "°", {K}},
        {"ordinal colado", K + "º", {}},
        {"ordinal utf8 e branco", "Nº " + K, {K}},
        // Latin-1 bytes are not UTF-8: dropped, so the characters around them decide.
        {"latin1 letra sozinha antes", "\xE9" + K, {K}},
        {"latin1 letra depois de branco", "Obs: \xE9" + K + "\xE9", {K}},
        {"latin1 letra depois de letra", "Caf\xE9" + K, {}},
        {"latin1 letra e letra depois", K + "\xE9s", {}},
        {"latin1 espaco sem quebra", "Chave:\xA0" + K, {K}},
        {"latin1 texto e ponto e virgula", "Descri\xE7\xE3o;" + K + ";S\xE3o Paulo", {K}},
        // Digits never join across a dropped byte, and a digit beyond one still touches the key.
        {"byte invalido no meio", meio_a + "\xFF" + meio_b, {}},
        {"byte invalido no meio com brancos", " " + meio_a + "\xC3" + meio_b + " ", {}},
        {"digito depois de byte invalido", K + "\xFF" + "7", {}},
        {"digito antes de byte invalido", "7\xFE" + K, {}},
        // Control bytes are no word characters: they stand beside a key like any separator.
        {"nulos em volta", bytes({0}) + K + bytes({0}), {K}},
        {"fim de arquivo dos colado", K + bytes({0x1A}), {K}},
        {"fim de arquivo dos apos a linha", K + "\r\n" + bytes({0x1A}), {K}},
        {"controles antes", bytes({1, 2}) + K, {K}},
        {"del depois", K + bytes({0x7F}), {K}},
        {"proxima linha c1 antes", "\xC2\x85" + K, {K}},
        {"controle c1 depois", K + "\xC2\x9C", {K}},
        {"utf16", utf16(K), {}},
        {"sequencia truncada no fim", K + " \xE2\x9C", {K}},
        {"vazio", "", {}},
    };
}

}  // namespace

TEST(VarreduraChaves, TextoComLimitesDePalavra) {
    for (const CasoTexto& c : casos_texto()) EXPECT_EQ(chaves_do_texto(c.texto), c.chaves) << c.nome;
}

TEST(VarreduraChaves, TextoEmPedacosDaOMesmoResultado) {
    // Every case cut at every position, and all cases together fed one byte at a time.
    std::string tudo;
    Chaves todas;
    for (const CasoTexto& c : casos_texto()) {
        // The cut runs up to and including the size, so the first and last rounds feed one empty
        // piece, which must change nothing. K alone, with 44 bytes, gives 45 rounds.
        for (std::size_t corte = 0; corte <= c.texto.size(); ++corte) {
            Chaves achadas;
            VarredorTexto v(achadas);
            v.alimentar(std::string_view(c.texto).substr(0, corte));
            v.alimentar(std::string_view(c.texto).substr(corte));
            // A piece that ends on the 44th digit may still be followed by a 45th, which would
            // make it no key; only terminar tells the scanner that the text is over.
            v.terminar();
            EXPECT_EQ(achadas, c.chaves) << c.nome << " corte " << corte;
        }
        // The line break keeps neighbouring cases apart. Without it the K of the first case would
        // touch the "a" that opens the second and stop being a key.
        tudo += c.texto + "\n";
    }
    // The joined text is held against its own one-pass scan and not against the lists of the
    // cases, since joining moves the byte-order mark away from the start of the text.
    const Chaves inteiro = chaves_do_texto(tudo);
    Chaves achadas;
    VarredorTexto v(achadas);
    // Each piece is a view of the loop variable, overwritten on the next turn, so the scanner has
    // to keep by itself whatever part of a key or of a multi-byte character it has seen.
    for (char ch : tudo) v.alimentar(std::string_view(&ch, 1));
    v.terminar();
    EXPECT_EQ(achadas, inteiro);
    // Two empty results would also be equal; this makes sure that the comparison above had keys to
    // compare.
    EXPECT_FALSE(inteiro.empty());
}

TEST(VarreduraChaves, BytesAleatoriosNaoDerrubam) {
    // A fixed seed gives the same noise on each run, so a failing round can be repeated.
    std::mt19937 gerador(13);
    for (int rodada = 0; rodada < 50; ++rodada) {
        std::string lixo(20000, '\0');
        for (char& ch : lixo) ch = static_cast<char>(gerador() & 0xFF);
        // Some runs of digits inside the noise, with and without blanks around them.
        for (int i = 0; i < 20; ++i) {
            const std::string inserir = (i % 2 ? " " : "") + K + (i % 2 ? " " : "");
            // The replaced stretch is as long as the inserted text, 44 or 46 bytes, so the size
            // stays at 20,000 and the position stays in range. A later insertion may land on an
            // earlier one, which is why the test expects no fixed number of keys.
            lixo.replace(gerador() % (lixo.size() - inserir.size()), inserir.size(), inserir);
        }
        Chaves em_pedacos;
        VarredorTexto v(em_pedacos);
        for (std::size_t i = 0; i < lixo.size();) {
            // Pieces have 1 to 700 bytes; a length of zero would stop the loop from advancing. The
            // last one may reach past the end, where substr shortens it.
            const std::size_t n = 1 + gerador() % 700;
            v.alimentar(std::string_view(lixo).substr(i, n));
            i += n;
        }
        v.terminar();
        const Chaves inteiro = chaves_do_texto(lixo);
        EXPECT_EQ(em_pedacos, inteiro);
        for (const auto& k : inteiro) EXPECT_EQ(limpar_chave(k), k);
    }
}

TEST(VarreduraChaves, CelulaSemSeparadores) {
    struct Caso {
        const char* nome;
        std::string texto;
        Chaves mdfe;  // commas removed
        Chaves cte;   // commas kept
    };
    // The two keys touch with no separator: 88 digits give both, while the first 87 give K and
    // leave 43 digits that are dropped.
    const std::string dois = K + K2;
    const Caso casos[] = {
        {"sozinha", K, {K}, {K}},
        {"colada em NFe", "NFe" + K + "x", {K}, {K}},
        {"45 digitos", K + "1", {K}, {K}},
        {"87 digitos", dois.substr(0, 87), {K}, {K}},
        {"88 digitos", dois, {K, K2}, {K, K2}},
        {"grupos com brancos", em_grupos(K, " "), {K}, {K}},
        {"grupos com pontos e barras", em_grupos(K, "./"), {K}, {K}},
        {"grupos com hifens", "  " + em_grupos(K, "-") + "  ", {K}, {K}},
        {"grupos com virgulas", em_grupos(K, ","), {K}, {}},
        {"duas separadas por branco", K + " " + K2, {K, K2}, {K, K2}},
        {"duas separadas por hifen e brancos", K + " - " + K2, {K, K2}, {K, K2}},
        {"duas em linhas", K + "\n" + K2, {K, K2}, {K, K2}},
        {"letra no meio", K.substr(0, 20) + "x" + K.substr(20), {}, {}},
        {"quebra de linha no meio", K.substr(0, 20) + "\n" + K.substr(20), {}, {}},
        {"branco sem quebra no meio", K.substr(0, 20) + "\xC2\xA0" + K.substr(20), {}, {}},
        {"numero em notacao cientifica", "3.52407123456789E+43", {}, {}},
    };
    // Here a letter beside the digits does no harm and a run longer than 44 is cut into keys from
    // its start, both unlike the text scanner; a letter or line break inside a key still breaks
    // it.
    for (const Caso& c : casos) {
        Chaves mdfe, cte;
        // The flag says whether commas count as separators to remove: K in groups split by commas
        // is found with true and gives nothing with false.
        chaves_da_celula(c.texto, true, mdfe);
        chaves_da_celula(c.texto, false, cte);
        EXPECT_EQ(mdfe, c.mdfe) << c.nome;
        EXPECT_EQ(cte, c.cte) << c.nome;
    }
}
