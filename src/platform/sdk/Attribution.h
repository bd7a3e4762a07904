#pragma once
// The attribution service that counts level milestones. The desktop's
// stand-in appends each event as one JSON line to a file in the data folder
// ("attribution.jsonl") and writes it to the log.
#include <filesystem>
#include <string>

namespace sdk {

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  // True when the event was taken.
  virtual bool TrackEvent(const std::string& token) = 0;
};

class JsonLinesAttribution : public AttributionSdk {
 public:
  explicit JsonLinesAttribution(std::filesystem::path file) : file_(std::move(file)) {}
  bool TrackEvent(const std::string& token) override;

 private:
  std::filesystem::path file_;
};

AttributionSdk* InstalledAttribution();
void InstallAttribution(AttributionSdk* sdk);

}  // namespace sdk
