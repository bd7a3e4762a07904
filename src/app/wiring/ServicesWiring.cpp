#include "app/wiring/ServicesWiring.h"

#include <memory>

#include "ads/AppOpenAdManager.h"
#include "app/Automation.h"
#include "app/wiring/PrivacyWiring.h"
#include "app/wiring/SettingsWiring.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/sdk/WallClock.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserServices.h"
#endif
#include "progress/GameDataController.h"
#include "services/NotificationManager.h"
#include "services/OrvelNotificationController.h"
#include "services/ReturnReminders.h"

namespace app::wiring {
namespace {

// The static is built on first use, and the returned reference lets callers fill or empty the slot
// in place. It holds null before InstallServices and after UninstallServices.
std::unique_ptr<sdk::UrlOpener>& Opener() {
  static std::unique_ptr<sdk::UrlOpener> opener;
  return opener;
}

std::unique_ptr<sdk::LocalNotificationService>& Notifications() {
  static std::unique_ptr<sdk::LocalNotificationService> notifications;
  return notifications;
}

#ifndef __EMSCRIPTEN__
std::filesystem::path ThisProgram() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("glyphtrek") : exe;
}
#endif

// The stored date of the last start ad, as the game keeps it (null: none).
nlohmann::json LastShownDate() {
  // The key is tested first, so a missing date dumps as null and cannot be mistaken for a stored
  // empty string.
  const char* key = ads::AppOpenAdManager::LAST_SHOWN_DATE_KEY;
  if (!engine::PlayerPrefs::HasKey(key)) return nullptr;
  return engine::PlayerPrefs::GetString(key);
}

void CmdClock(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) {
    throw ScriptError("clock needs one local date and time, e.g. \"clock 2026-12-26T18:30:00+01:00\"");
  }
  // Parsing comes before Set, so a malformed argument throws and leaves the clock as it was.
  const auto moment = sdk::LocalDateTime::ParseIso(line.args[0]);
  if (!moment) {
    throw ScriptError("clock: \"" + line.args[0] +
                      "\" is not a date and time of the form 2026-12-26T18:30:00 with an optional +01:00 or Z");
  }
  sdk::WallClock::Set(*moment);
  engine::Log::Info("Wall clock set to " + moment->ToIso());
}

void CmdOpener(ScriptHost& host, const ScriptLine& line) {
  // The cast gives null for the window's XdgUrlOpener and also for an empty slot, so the command
  // is refused in both cases.
  auto* recorder = dynamic_cast<sdk::RecordingUrlOpener*>(Opener().get());
  if (!recorder) throw ScriptError("opener: only a headless run records the links it opens");
  if (line.args.size() == 1 && line.args[0] == "opens") {
    recorder->answer = true;
  } else if (line.args.size() == 1 && line.args[0] == "fails") {
    recorder->answer = false;
  } else {
    throw ScriptError("opener needs \"opens\" or \"fails\", got \"" + line.rest + "\"");
  }
}

}  // namespace

void InstallServices(bool window, const std::filesystem::path& dataDir) {
  if (window) {
    sdk::WallClock::UseSystem();
#ifdef __EMSCRIPTEN__
    Opener() = std::make_unique<web::BrowserUrlOpener>();
#else
    Opener() = std::make_unique<sdk::XdgUrlOpener>();
#endif
  } else {
    // A script's waits move the calendar with them; a clock a test has put
    // in place stays.
    if (!sdk::WallClock::isControlled()) sdk::WallClock::FollowGameTime();
    Opener() = std::make_unique<sdk::RecordingUrlOpener>();
  }
  sdk::Url::Install(Opener().get());
#ifdef __EMSCRIPTEN__
  // A web page has no desktop notifications and no timers after it closes.
  Notifications() = std::make_unique<web::BrowserNotifications>();
#else
  sdk::DesktopNotificationOptions options;
  options.dataDir = dataDir;
  options.userTimers = window;
  options.program = ThisProgram();
  Notifications() = std::make_unique<sdk::DesktopNotifications>(options);
#endif
  sdk::InstallNotifications(Notifications().get());
  // A start is a return: what the last run left scheduled (it ended away,
  // or quit) is withdrawn before the first frame, so that nothing is pending
  // or shown while the player plays, the loading screen included.
  if (!Notifications()->Pending().empty()) {
    engine::Log::Info("Reminders: the game has started; the reminders left scheduled are withdrawn");
  }
  Notifications()->CancelAll();
  InstallPrivacy(window, dataDir);
  InstallSettingsServices(window, dataDir);
}

void UninstallServices() {
  UninstallPrivacy();
  UninstallSettingsServices();
  sdk::Url::Install(nullptr);
  Opener().reset();
  sdk::InstallNotifications(nullptr);
  Notifications().reset();  // shows what was handed to the bus first
}

bool WireServices(SceneWiring& w) {
  engine::GameObject* systems = w.Object("Canvas/Systems");
  if (!systems) return false;
  // ReturnReminders goes on the same object as the progress store, so a scene without that store
  // is refused before anything is attached.
  if (!systems->GetComponent<progress::GameDataController>()) {
    w.Fail("Main scene: \"Canvas/Systems\" has no GameDataController for the reminders");
    return false;
  }
  services::NotificationManager::Reset();
  systems->AttachComponent(std::make_unique<services::ReturnReminders>());
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("OrvelNotificationController");
  holder.AttachComponent(std::make_unique<services::OrvelNotificationController>());
  // The && stops at the first failure: when the privacy wiring returns false, the settings wiring
  // is not attempted.
  return WirePrivacy(w) && WireSettings(w);
}

int SendScheduledReminder(const std::filesystem::path& dataDir, int id) {
#ifdef __EMSCRIPTEN__
  return 1;  // a web page schedules no reminders
#else
  return sdk::DesktopNotifications::SendFromSchedule(dataDir, id, "GlyphTrek");
#endif
}

void HoldServicesForRestart() { sdk::WallClock::HoldForRestart(); }

void RegisterServicesAutomation() {
  ScriptCommands::Register("clock", CmdClock);
  ScriptCommands::Register("opener", CmdOpener);
  RegisterPrivacyAutomation();
  RegisterSettingsAutomation();
  // Now() is called inside the lambda, so the field shows the time of the dump and not the time of
  // registration.
  DumpFields::Register("clock", [] { return sdk::WallClock::Now().ToIso(); });
  DumpFields::Register("appOpen", [] {
    return nlohmann::json{{"IsInitialized", ads::AppOpenAdManager::IsInitialized()},
                          {"CanShowAd", ads::AppOpenAdManager::CanShowAd()},
                          {"showing", ads::AppOpenAdManager::IsShowing()},
                          {"loading", ads::AppOpenAdManager::IsLoading()},
                          {"IsSafeExit", ads::AppOpenAdManager::IsSafeExit()},
                          {"lastShownDate", LastShownDate()}};
  });
  DumpFields::Register("openedUrls", [] {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& h : sdk::Url::Handed()) list.push_back({{"url", h.url}, {"opened", h.opened}});
    return list;
  });
  DumpFields::Register("reminders", [] {
    nlohmann::json list = nlohmann::json::array();
    // With no notification service installed the loop is skipped and the field is an empty array,
    // not null.
    if (auto* service = sdk::InstalledNotifications()) {
      for (const auto& p : service->Pending()) {
        list.push_back({{"id", p.id},
                        {"channel", p.channel},
                        {"title", p.notification.title},
                        {"text", p.notification.text},
                        {"fire", p.notification.fireTime.ToIso()},
                        {"repeatDays", p.notification.repeatDays}});
      }
    }
    return list;
  });
}

}  // namespace app::wiring
