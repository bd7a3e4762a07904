/*
 * Opens links outside the game and builds the support mail: SendSupportMail collects localized
 * texts and device data, SupportMailLink encodes them, and HandOff opens the result.
 */
#include "services/HandOff.h"

#include "ads/AppOpenAdManager.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/UrlOpener.h"
#include "words/LocalizationController.h"

namespace services {

bool HandOff(const std::string& url) {
  // Marked before opening, so the mark already stands if the game loses the foreground during the
  // call.
  ads::AppOpenAdManager::SetSafeExit(0);
  const bool opened = sdk::Url::Open(url);
  if (!opened) ads::AppOpenAdManager::SetIsSafeExit(false);
  return opened;
}

GameLinks& Links() {
  // One shared object, returned by reference: changes made through it show in each later link.
  static GameLinks links;
  return links;
}

std::string SupportMailLink(const std::string& subject, const std::string& message, const std::string& modify,
                            const std::string& model, const std::string& os, const std::string& deviceId) {
  const std::string body = message + "________" + modify + "Model: " + model + "\n\nOS: " + os +
                           "\n\nAd ID: " + deviceId + "\n\n________";
  // Unencoded, an '&' or a line break in the texts would break the link's query apart.
  return "mailto:" + Links().supportAddress + "?subject=" + sdk::PercentEncode(subject) +
         "&body=" + sdk::PercentEncode(body);
}

bool SendSupportMail() {
  using words::LocalizationController;
  const std::string link = SupportMailLink(
      LocalizationController::Get("mail_subject"), LocalizationController::Get("mail_message"),
      LocalizationController::Get("mail_modify"), sdk::DeviceInfo::Model(), sdk::DeviceInfo::OperatingSystem(),
      sdk::DeviceInfo::InstallId(Links().dataDir));
  return HandOff(link);
}

}  // namespace services
