#pragma once
// Handing the player over to another app (a web page, a mail, a store page).
// Coming back from it is the player's own choice, so the next return shows
// no app-open ad; a hand-off that opened nothing takes that mark back at
// once, so it cannot swallow the next rightful ad.
#include <filesystem>
#include <string>

namespace services {

// True when something was opened.
bool HandOff(const std::string& url);

// Where the game's own links lead: support address, store pages, social
// profile, web pages (from the settings file; set by the composition root).
struct GameLinks {
  std::string supportAddress = "support@glyphtrek.example";
  std::string storePage = "market://details?id=com.tallfern.glyphtrek";
  std::string sisterGameStorePage = "market://details?id=com.tallfern.fernpath";
  std::string shareLink = "https://play.google.com/store/apps/details?id=com.tallfern.glyphtrek";
  std::string socialProfileName = "glyphtrek";
  std::string socialWebProfile = "https://twitter.com/glyphtrek";
  std::string termsUrl = "https://glyphtrek.example/terms";
  std::string privacyUrl = "https://glyphtrek.example/privacy";
  std::filesystem::path dataDir;
};
GameLinks& Links();

// The support mail's "mailto:" link: subject and body from the localized
// "mail_subject", "mail_message" and "mail_modify", with the device's model,
// operating system and install id, both percent-encoded.
std::string SupportMailLink(const std::string& subject, const std::string& message, const std::string& modify,
                            const std::string& model, const std::string& os, const std::string& deviceId);
// Opens the support mail for this device.
bool SendSupportMail();

}  // namespace services
