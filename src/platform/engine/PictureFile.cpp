/*
 * Decides whether a picture file may be used, by reading its size from the PNG or JPEG header,
 * holding that size against the limits and then testing the content. CheckPictureFile runs these
 * steps from cheap to costly, so a file with an oversized header never reaches the decoder. The
 * content test is the installed decoder or, without one, a look at the file's last bytes. Answers
 * are remembered per path in one mutex-guarded state shared with the decoder setter.
 */
#include "platform/engine/PictureFile.h"

#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::uint32_t Big32(const unsigned char* p) {
  // Widened before the shift, because a byte of 0x80 or more moved up 24 bits does not fit a
  // signed int. Bytes 00 00 05 00 give 1280.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The end a whole file has: PNG's IEND chunk (with its CRC) as the last 12
// bytes, JPEG's end marker (trailing zero padding allowed).
bool EndsLikeAWholePicture(const fs::path& file, bool png) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  // A file that did not open gives -1 here and fails the size test below.
  const std::streamoff size = in.tellg();
  if (size < 32) return false;
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  in.seekg(size - tail);
  std::string bytes(static_cast<std::size_t>(tail), '\0');
  if (!in.read(bytes.data(), tail)) return false;
  // The last 12 bytes are length, type and CRC of 4 bytes each, so the type starts 8 from the end.
  if (png) return bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
  std::size_t end = bytes.size();
  while (end > 2 && bytes[end - 1] == '\0') --end;
  return static_cast<unsigned char>(bytes[end - 2]) == 0xFF && static_cast<unsigned char>(bytes[end - 1]) == 0xD9;
}

// An answer holds only while the file still has this size and write time.
struct Checked {
  std::uintmax_t size;
  fs::file_time_type time;
  PictureCheck answer;
};

struct CheckState {
  std::mutex mutex;
  PictureDecoder decoder;
  std::map<std::string, Checked> answers;
};

CheckState& TheChecks() {
  static CheckState s;
  return s;
}

}  // namespace

// Reads headers only; width and height are written only when the answer is true, and may still be
// 0.
bool ReadPictureSize(const fs::path& file, int& width, int& height) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
  if (head[0] == 0x89 && head[1] == 'P') {
    if (!in.read(reinterpret_cast<char*>(head + 2), 22)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(kSignature, kSignature + 8, head) || std::string_view(reinterpret_cast<char*>(head + 12), 4) != "IHDR") {
      return false;
    }
    const std::uint32_t w = Big32(head + 16), h = Big32(head + 20);
    // Larger values would turn negative as int.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (head[0] != 0xFF || head[1] != 0xD8) return false;
  // Walk the JPEG segments up to a start-of-frame marker.
  while (in) {
    int marker = in.get();
    if (marker != 0xFF) return false;
    while (marker == 0xFF) marker = in.get();
    if (marker == EOF) return false;
    // These markers stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (marker == 0xD9 || marker == 0xDA) return false;  // the end, or scan data, before any frame
    unsigned char len[2];
    if (!in.read(reinterpret_cast<char*>(len), 2)) return false;
    const int length = (len[0] << 8) | len[1];
    // C4, C8 and CC lie in the frame range but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char sof[5];
      if (!in.read(reinterpret_cast<char*>(sof), 5)) return false;
      // sof[0] is the sample precision; height comes before width. 02 D0 05 00 gives 720 high,
      // 1280 wide.
      height = (sof[1] << 8) | sof[2];
      width = (sof[3] << 8) | sof[4];
      return true;
    }
    if (length < 2) return false;
    // The length counts its own two bytes: 00 10 is 16, so 14 are skipped.
    in.seekg(length - 2, std::ios::cur);
  }
  return false;
}

bool PictureSizeAllowed(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  // Multiplied as long long so that the product cannot overflow int.
  return static_cast<long long>(width) * height <= kMaxPicturePixels;
}

void SetPictureDecoder(PictureDecoder decoder) {
  CheckState& s = TheChecks();
  std::lock_guard lock(s.mutex);
  s.decoder = std::move(decoder);
  // Remembered answers came from the former decoder.
  s.answers.clear();
}

bool HasPictureDecoder() {
  CheckState& s = TheChecks();
  std::lock_guard lock(s.mutex);
  return static_cast<bool>(s.decoder);
}

PictureCheck CheckPictureFile(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // Skipped after a failure, since a successful call would clear ec and hide the error.
  const fs::file_time_type time = ec ? fs::file_time_type{} : fs::last_write_time(file, ec);
  PictureCheck answer;
  if (ec) {
    answer.why = "cannot read " + file.string() + ": " + ec.message();
    return answer;
  }
  CheckState& s = TheChecks();
  PictureDecoder decoder;
  {
    std::lock_guard lock(s.mutex);
    const auto it = s.answers.find(file.string());
    if (it != s.answers.end() && it->second.size == size && it->second.time == time) return it->second.answer;
    // Copied so that the slow decoding runs without the lock.
    decoder = s.decoder;
  }
  if (!ReadPictureSize(file, answer.width, answer.height)) {
    answer.why = "not a PNG or JPEG picture with a readable size";
  } else if (!PictureSizeAllowed(answer.width, answer.height)) {
    answer.why = "the picture would be " + std::to_string(answer.width) + " x " + std::to_string(answer.height) +
                 " pixels, more than the game ever draws";
  } else if (decoder) {
    std::string why;
    answer.ok = decoder(file, why);
    if (!answer.ok) answer.why = "the picture does not decode" + (why.empty() ? std::string() : ": " + why);
  } else {
    answer.ok = EndsLikeAWholePicture(file, std::ifstream(file, std::ios::binary).get() == 0x89);
    if (!answer.ok) answer.why = "the picture is cut short";
  }
  std::lock_guard lock(s.mutex);
  if (s.answers.size() > 512) s.answers.clear();  // bounded: the game has a few hundred pictures at most
  s.answers[file.string()] = {size, time, answer};
  return answer;
}

}  // namespace engine
