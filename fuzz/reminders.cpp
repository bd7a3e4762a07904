// The reminders' schedule as the program a user timer starts reads it: every
// scheduled reminder is read (an id no reminder holds is asked for, so that
// nothing is ever shown); a wrong value drops that reminder.
#include "FuzzSupport.h"
#include "platform/sdk/DesktopNotifications.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto file = fuzz::InputAsFile("reminders", "reminders.json", data, size);
  if (sdk::DesktopNotifications::SendFromSchedule(file.parent_path(), 0, "fuzz", "glyphtrek") != 1) __builtin_trap();
  return 0;
}
