#pragma once
// Facts about this computer for the support mail, as a phone would give
// them: the device model, the operating system, and an install id (a random
// id made at the first start and kept in the data folder, standing in for
// the attribution SDK's device id). A test or QA may put a model in place.
#include <filesystem>
#include <optional>
#include <string>

namespace sdk {

class DeviceInfo {
 public:
  // "LENOVO 20XW (x86_64)" from the firmware's product name, else the
  // machine's architecture.
  static std::string Model();
  // "Debian GNU/Linux 13 (trixie), Linux 6.12.0" from /etc/os-release and uname.
  static std::string OperatingSystem();
  // 32 hexadecimal digits, made once and kept in `dataDir`/"install_id".
  static std::string InstallId(const std::filesystem::path& dataDir);
  static void OverrideModel(std::optional<std::string> model);
};

// UTF-8 percent-encoding of everything outside the unreserved characters
// (letters, digits, "-", ".", "_", "~"); a space becomes "%20".
std::string PercentEncode(const std::string& text);

}  // namespace sdk
