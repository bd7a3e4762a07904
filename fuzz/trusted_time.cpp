// The time server's Date header, the trusted date of the daily gift: a date
// that parses is a real moment.
#include "FuzzSupport.h"
#include "screens/TimerController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  (void)screens::TimerController::ParseHttpDate(std::string(fuzz::Text(data, size)));
  return 0;
}
