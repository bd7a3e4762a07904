#pragma once
// The desktop's clipboard through SDL (needs the window's video system).
#include "platform/sdk/Clipboard.h"

namespace desktop {

class SdlClipboard : public sdk::Clipboard {
 public:
  bool SetText(const std::string& text) override;
};

}  // namespace desktop
