#pragma once
// The text of a page as UTF-8, whatever reached us. The browser hands its page source over as
// UTF-8 (a JSON string), so well-formed UTF-8 is kept as it is (a leading byte-order mark
// dropped). A byte that does not start a well-formed UTF-8 sequence is read as the
// Windows-1252 character of that byte (the portal's pages are Latin-1), so a page saved in
// that encoding still reads with its accents and nothing invalid reaches the parser.
#include <string>
#include <string_view>

namespace arbenta::html {

std::string converter_para_utf8(std::string_view bytes);

}  // namespace arbenta::html
