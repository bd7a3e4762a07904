// The promotion's banner and dialog files as the cross-promotion server
// sends them.
#include "FuzzSupport.h"
#include "services/RemoteContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string text(fuzz::Text(data, size));
  (void)services::ParseBannerFile(text);
  (void)services::ParseDialogFile(text);
  return 0;
}
