// The sister games' list as the cross-promotion server sends it.
#include "FuzzSupport.h"
#include "services/RemoteContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  (void)services::ParseCrossPromoList(std::string(fuzz::Text(data, size)));
  return 0;
}
