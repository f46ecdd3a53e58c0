#pragma once
// Deflate of a whole buffer at a fast level; the compressors are made once and reused.
#include <string>
#include <string_view>

namespace arbenta {

// The bytes as a raw deflate stream (ZIP entries) or in the zlib format (PDF /FlateDecode),
// replacing what `saida` held. False when no compressor could be made or the output failed.
bool comprimir_deflate(std::string_view entrada, std::string& saida);
bool comprimir_zlib(std::string_view entrada, std::string& saida);

}  // namespace arbenta
