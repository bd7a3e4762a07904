#pragma once
// Base64 with the standard alphabet and "=" padding, no line breaks.
#include <string>
#include <string_view>

namespace progress::codec {

std::string Base64Encode(std::string_view bytes);
// Throws CodecError on text that is not canonical padded Base64.
std::string Base64Decode(std::string_view text);

}  // namespace progress::codec
