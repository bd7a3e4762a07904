/*
 * Writes a mono buffer of float samples to disk, either as 16-bit PCM WAV or as Ogg Vorbis. Both
 * writers replace an existing file, return false with a text in error on failure, and check the
 * stream once more at the end, since a failed write leaves its error state set. WAV is written
 * straight through, while Ogg passes samples through the encoder, then packets, then pages.
 */
#include "AudioFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace gtsound {
namespace {

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& samples, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path.string();
    return false;
  }
  // Two bytes a sample. The sizes go into the header before the data, so they are worked out up
  // front: 1000 samples give 2000 data bytes and a RIFF size of 2036, which leaves out the first 8
  // bytes of the file.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (float s : samples) {
    // Clamping first keeps loud samples from wrapping round in 16 bits: 1.5 becomes 32767 and -1.0
    // becomes -32767.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  if (!out) {
    error = "write failed for " + path.string();
    return false;
  }
  return true;
}

bool WriteOgg(const std::filesystem::path& path, const Buffer& samples, float quality, int serial,
              std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path.string();
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0) {
    vorbis_info_clear(&vi);
    error = "vorbis encoder refused the settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "glyphtrek-sound");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_packet header, headerComm, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComm);
  ogg_stream_packetin(&os, &headerCode);
  ogg_page og;
  // Flushing forces the three header packets out now, so that audio data starts on a fresh page,
  // as Ogg Vorbis demands.
  while (ogg_stream_flush(&os, &og) != 0) {
    out.write(reinterpret_cast<const char*>(og.header), og.header_len);
    out.write(reinterpret_cast<const char*>(og.body), og.body_len);
  }

  const std::size_t chunk = 1024;
  std::size_t pos = 0;
  bool eos = false, ended = false;
  while (!eos) {
    // 2500 samples go in as 1024, 1024 and 452; the next round finds n at 0 and sends the end
    // mark. An empty buffer goes straight to that mark.
    const std::size_t n = std::min(chunk, samples.size() - pos);
    if (n == 0) {
      if (ended) break;  // the encoder had its end mark and gave all it had
      // A count of zero tells the encoder that the input is over, which lets it release its last
      // blocks and flag the final packet.
      vorbis_analysis_wrote(&vd, 0);
      ended = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(pos),
                samples.begin() + static_cast<std::ptrdiff_t>(pos + n), buffer[0]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    // One chunk may yield no block or several, so each stage is drained before more samples go in.
    // Packets come from the bitrate calls, hence the null packet given to vorbis_analysis.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          out.write(reinterpret_cast<const char*>(og.header), og.header_len);
          out.write(reinterpret_cast<const char*>(og.body), og.body_len);
          // The page that carries the end flag stops both this loop and the outer one.
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Cleared in reverse order of setup, with vi last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  if (!out) {
    error = "write failed for " + path.string();
    return false;
  }
  return true;
}

}  // namespace gtsound
