#include "progress/codec/GZip.h"

#include <zlib.h>

#include <memory>

#include "progress/codec/Base64.h"
#include "progress/codec/CodecError.h"

namespace progress::codec {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int kUnixOsCode = 3;

// One compressor and one decompressor per thread, set up on first use and
// reset between values. Setting a stream up costs far more than a small value
// (about 256 KiB of state that would be allocated, faulted in and given back
// on every call); a reset stream with the same parameters gives the same
// bytes as a fresh one, which the stored keys rely on.
struct DeflateStream {
  z_stream z{};
  bool live = false;
  ~DeflateStream() {
    if (live) deflateEnd(&z);
  }
};

struct InflateStream {
  z_stream z{};
  bool live = false;
  ~InflateStream() {
    if (live) inflateEnd(&z);
  }
};

DeflateStream& ThreadDeflater() {
  thread_local DeflateStream s;
  if (!s.live) {
    if (deflateInit2(&s.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw CodecError("gzip: the compressor could not be set up");
    }
    s.live = true;
  } else if (deflateReset(&s.z) != Z_OK) {
    throw CodecError("gzip: the compressor could not be reset");
  }
  return s;
}

InflateStream& ThreadInflater() {
  thread_local InflateStream s;
  if (!s.live) {
    if (inflateInit2(&s.z, kGzipWindowBits) != Z_OK) throw CodecError("gzip: the decompressor could not be set up");
    s.live = true;
  } else if (inflateReset(&s.z) != Z_OK) {
    throw CodecError("gzip: the decompressor could not be reset");
  }
  return s;
}

}  // namespace

std::string GZip::Compress(std::string_view bytes) {
  DeflateStream& s = ThreadDeflater();
  // A header of our own so that the bytes do not depend on the platform's
  // idea of its operating-system code. It is set again after every reset.
  gz_header header{};
  header.os = kUnixOsCode;
  if (deflateSetHeader(&s.z, &header) != Z_OK) throw CodecError("gzip: the header could not be set");

  std::string out(deflateBound(&s.z, static_cast<uLong>(bytes.size())), '\0');
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.z.avail_in = static_cast<uInt>(bytes.size());
  s.z.next_out = reinterpret_cast<Bytef*>(out.data());
  s.z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s.z, Z_FINISH) != Z_STREAM_END) throw CodecError("gzip: compression did not finish");
  out.resize(s.z.total_out);
  return out;
}

std::string GZip::Decompress(std::string_view gzipBytes) {
  InflateStream& s = ThreadInflater();
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipBytes.data()));
  s.z.avail_in = static_cast<uInt>(gzipBytes.size());
  std::string out;
  char buffer[4096];
  for (;;) {
    s.z.next_out = reinterpret_cast<Bytef*>(buffer);
    s.z.avail_out = sizeof buffer;
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - s.z.avail_out);
    if (out.size() > kMaxInflatedBytes) {
      throw CodecError("gzip: the value inflates to more than " + std::to_string(kMaxInflatedBytes) +
                       " bytes; it is not read");
    }
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) {
      throw CodecError(std::string("gzip: the stream is damaged (") + (s.z.msg ? s.z.msg : "truncated") +
                       ")");
    }
    if (s.z.avail_in == 0 && s.z.avail_out != 0) throw CodecError("gzip: the stream is truncated");
  }
  return out;
}

std::optional<std::string> GZip::CompressData(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return Base64Encode(Compress(text));
}

std::optional<std::string> GZip::DecompressData(std::string_view base64) {
  if (base64.empty()) return std::nullopt;
  return Decompress(Base64Decode(base64));
}

}  // namespace progress::codec
