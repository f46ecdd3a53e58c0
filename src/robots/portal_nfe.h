#pragma once
// Paths and element ids of the NF-e portal (the [hosts] nfe host) that the robots open.
namespace arbenta::robots {

// The login page, opened with "?ReturnUrl=" and the page to show after the login.
inline constexpr const char* CAMINHO_LOGIN_NFE = "/servicos/NFENC/SSL/ASLibrary/Login";
// The recipient and issuer consultation pages as ReturnUrl values ("%2f" for each slash).
inline constexpr const char* RETORNO_DESTINATARIO_NFE =
    "%2fservicos%2fnfenc%2fModulos%2fAutenticado%2fRestrito%2fNFENC_consulta_destinatario.aspx";
inline constexpr const char* RETORNO_EMITENTE_NFE =
    "%2fservicos%2fnfenc%2fModulos%2fAutenticado%2fRestrito%2fNFENC_consulta_emitente.aspx";

// The public key-consultation page: its key field and, on its result page, "NF-e Detalhada".
inline constexpr const char* CAMINHO_CONSULTA_CHAVE_NFE = "/servicos/nfenc/Modulos/geral/NFENC_consulta_chave_acesso.aspx";
inline constexpr const char* CAMPO_CHAVE_ACESSO = "txt_chave_acesso";
inline constexpr const char* BOTAO_NFE_DETALHADA = "btnNFEDetalhada";

}  // namespace arbenta::robots
