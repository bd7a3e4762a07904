#pragma once
#include <stdexcept>

namespace progress::codec {

// Raised by every stage of the stored-value codec: empty input to decoding,
// text that is not Base64, cipher text with bad padding, a damaged gzip
// stream, or JSON of the wrong shape.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace progress::codec
