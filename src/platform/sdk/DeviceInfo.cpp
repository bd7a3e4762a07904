/*
 * Describes the machine and its system from uname and Linux system files, keeps a random id for
 * the installation in the data folder, and percent-encodes text. Model and OperatingSystem leave
 * out what cannot be read and fall back to "unknown" when nothing can. InstallId returns the
 * stored id while it is well formed and otherwise makes and stores a new one.
 */
#include "platform/sdk/DeviceInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <random>
#include <sstream>


#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

namespace sdk {

namespace {
std::optional<std::string> g_model;

// A file that cannot be opened gives an empty string, which Model treats as a missing part.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

bool IsHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
}  // namespace

void DeviceInfo::OverrideModel(std::optional<std::string> model) { g_model = std::move(model); }

std::string DeviceInfo::Model() {
  if (g_model) return *g_model;
  utsname u{};
  const std::string machine = uname(&u) == 0 ? u.machine : "unknown";
  std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  // Vendor "V" and product "P" on x86_64 give "V P (x86_64)"; with neither, the machine name
  // stands alone.
  std::string name = vendor.empty() ? product : (product.empty() ? vendor : vendor + " " + product);
  return name.empty() ? machine : name + " (" + machine + ")";
}

std::string DeviceInfo::OperatingSystem() {
  std::string pretty;
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=". The loop reads on, so the last such line wins.
    pretty = line.substr(12);
    if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'')) pretty = pretty.substr(1, pretty.size() - 2);
  }
  utsname u{};
  const std::string kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "";
  if (pretty.empty()) return kernel.empty() ? "unknown" : kernel;
  return kernel.empty() ? pretty : pretty + ", " + kernel;
}

std::string DeviceInfo::InstallId(const std::filesystem::path& dataDir) {
  const auto file = dataDir / "install_id";
  // One line of 32 hex digits.
  engine::DataFileRead read = engine::DataFile::Read(file, 1024);
  if (read.status == engine::DataFileRead::Status::Refused) {
    engine::DataFile::SetAsideWithWarning(file, "Install id:", read.why);
  }
  std::string kept = read.text.substr(0, read.text.find('\n'));
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\r')) kept.pop_back();
  if (IsHexId(kept)) return kept;
  std::random_device rd;
  std::ostringstream id;
  // Four 32-bit values, each padded to 8 digits (0x1f becomes "0000001f"), make the 32 digits
  // IsHexId asks for.
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(rd()));
    id << part;
  }
  const std::string error = engine::DataFile::WriteAtomically(file, id.str() + "\n");
  // The id is still returned, but the next call will make a different one.
  if (!error.empty()) engine::Log::Warning("Install id: cannot keep it: " + error);
  return id.str();
}

std::string PercentEncode(const std::string& text) {
  // Every byte but the unreserved characters of RFC 3986 (letters, digits,
  // '-', '.', '_', '~') becomes %XX in capital hexadecimal.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // As a signed char, a byte above 127 would give a negative index into kHex. The byte 0xC3
    // splits into 12 and 3 and becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace sdk
