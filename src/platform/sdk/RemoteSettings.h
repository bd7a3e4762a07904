#pragma once
// The remote-settings service of the desktop: a JSON object of key/value
// pairs in a file of the data folder ("remote_settings.json"). The file is
// read when the service starts and again whenever it changes (checked once a
// second by Poll, by its size and modification time); every reading that
// gives a JSON object raises Updated once. A file that is missing, or that is
// not a JSON object, changes nothing: the values read last stay, with a
// warning for a damaged file.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Event.h"

namespace sdk {

class RemoteSettings {
 public:
  static constexpr const char* kFileName = "remote_settings.json";

  // Points the service at its file and reads it (raising Updated when it
  // holds values). An empty path stops the service.
  static void Start(const std::filesystem::path& file);
  static void Stop();
  // Reads the file again when it changed; `nowSeconds` is real time, so the
  // file is looked at no more than once a second.
  static void Poll(double nowSeconds);
  // Reads the file now if it changed (tests and the automation).
  static bool CheckNow();

  // The remote value of `key`, or the fallback when the key is absent or its
  // value has another type. An integer outside the 32-bit range, or a
  // fraction, is not an integer here.
  static int GetInt(const std::string& key, int fallback);
  static float GetFloat(const std::string& key, float fallback);
  static bool GetBool(const std::string& key, bool fallback);
  static bool HasKey(const std::string& key);
  static bool HasAnyValue();
  // The raw value (nothing when absent).
  static std::optional<nlohmann::json> Get(const std::string& key);

  static engine::Event<>& Updated();
};

}  // namespace sdk
