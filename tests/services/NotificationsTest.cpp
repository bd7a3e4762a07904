// The notification library over a scripted platform service, and the
// desktop's notifications over a private session bus.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/WallClock.h"
#include "services/NotificationManager.h"
#include "services/PrivateBus.h"

using namespace services;
using sdk::LocalDateTime;
namespace fs = std::filesystem;

namespace {

// Keeps what the library asks of the platform.
class ScriptedService : public sdk::LocalNotificationService {
 public:
  void RegisterChannel(const sdk::NotificationChannelInfo& c) override { channels[c.id] = c; }
  bool HasChannel(const std::string& id) const override { return channels.count(id) > 0; }
  void DeleteChannel(const std::string& id) override { channels.erase(id); }
  // Ids count up from 41, since lastId starts at 40 and is raised before use. Cancelling doesn't
  // remove an entry from sent, so sent, and with it Pending, holds all sends of the test,
  // withdrawn or not.
  int Send(const sdk::LocalNotification& n, const std::string& channel) override {
    sent.push_back({++lastId, channel, n, false});
    return lastId;
  }
  void Cancel(int id) override { cancelled.push_back(id); }
  void CancelAll() override { ++cancelAlls; }
  std::vector<sdk::PendingNotification> Pending() const override { return sent; }
  void RequestPermission() override { ++permissionRequests; }
  sdk::NotificationPermission Permission() const override { return permission; }
  int ApiLevel() const override { return apiLevel; }
  bool Available() const override { return true; }

  std::map<std::string, sdk::NotificationChannelInfo> channels;
  std::vector<sdk::PendingNotification> sent;
  std::vector<int> cancelled;
  int cancelAlls = 0, permissionRequests = 0, lastId = 40, apiLevel = 0;
  sdk::NotificationPermission permission = sdk::NotificationPermission::Allowed;
};

class NotificationsTest : public ::testing::Test {
 protected:
  // Gives each test its own folder, preferences and fixed clock, so ids, stored lists and due
  // times come out the same in every run. The folder name carries the process id and the test
  // name, which keeps parallel runs apart.
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    dir_ = fs::temp_directory_path() / ("gt-noti-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    sdk::WallClock::Set(*LocalDateTime::ParseIso("2026-12-24T10:00:00+01:00"));  // a Thursday
    NotificationManager::Reset();
    sdk::InstallNotifications(&service_);
  }
  void TearDown() override {
    // The library was handed a pointer to service_, a member of this fixture, so it is taken back
    // before the fixture is destroyed.
    sdk::InstallNotifications(nullptr);
    NotificationManager::Reset();
    engine::PlayerPrefs::Close();
    sdk::WallClock::UseSystem();
    engine::Engine::Get().Reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  ScriptedService service_;
};

}  // namespace

TEST_F(NotificationsTest, TheLibrarysListsAreScheduledOnItsChannelsOnlyWhenAllowed) {
  bool allowed = false;
  // The lambda captures allowed by reference, so changing the variable later changes the library's
  // answer without another Init.
  NotificationManager::Init([&] { return allowed; });
  NotificationManager::AddNextTimeNotification("T", "dropped", "s", "l", 1, 9, 0);
  EXPECT_TRUE(NotificationManager::NextTimeNotifications().empty());
  allowed = true;
  // The numbers are days ahead, hour and minute. At 10:00 on the 24th, 1, 9, 0 gives 09:00 on the
  // 25th, while 0, 9, 0 gives an hour ago and is not sent.
  NotificationManager::AddNextTimeNotification("T", "tomorrow", "s", "l", 1, 9, 0);
  NotificationManager::AddNextTimeNotification("T", "already past", "s", "l", 0, 9, 0);
  // The first number is the weekday, with 4 for Thursday and 6 for Saturday. Thursday 09:30 has
  // passed by 10:00, so it moves a whole week to the 31st; Saturday 18:00 is still ahead on the
  // 26th.
  NotificationManager::AddWeeklyNotification("T", "thursday", "s", "l", 4, 9, 30);  // today, but past
  NotificationManager::AddWeeklyNotification("T", "saturday", "s", "l", 6, 18, 0);
  NotificationManager::StartAllNotifications();
  // Four reminders were added while allowed and one of them lies in the past, which leaves three.
  // The next-time list goes out before the weekly one, so the indexes below follow that order.
  ASSERT_EQ(service_.sent.size(), 3u);
  EXPECT_EQ(service_.sent[0].channel, "CustomNextTime");
  EXPECT_EQ(service_.sent[0].notification.fireTime.ToIso(), "2026-12-25T09:00:00+01:00");
  EXPECT_EQ(service_.sent[0].notification.repeatDays, 0);
  EXPECT_EQ(service_.sent[1].channel, "CustomWeekly");
  EXPECT_EQ(service_.sent[1].notification.fireTime.ToIso(), "2026-12-31T09:30:00+01:00");
  EXPECT_EQ(service_.sent[2].notification.fireTime.ToIso(), "2026-12-26T18:00:00+01:00");
  EXPECT_EQ(service_.sent[2].notification.repeatDays, 7);
  // Each channel stores its own ids, with a comma after each one, the last included. The later
  // cancelling works from these strings.
  EXPECT_EQ(engine::PlayerPrefs::GetString("OrvelNotificationIdsCustomNextTime"), "41,");
  EXPECT_EQ(engine::PlayerPrefs::GetString("OrvelNotificationIdsCustomWeekly"), "42,43,");
  // Scheduling again first withdraws what the stored lists name.
  NotificationManager::StartAllNotifications();
  // The second run withdraws 41, 42 and 43, then sends the same three reminders as 44, 45 and 46.
  // The weekly list must hold the new ids alone, or a third run would cancel stale ones.
  EXPECT_EQ(service_.cancelled, (std::vector<int>{41, 42, 43}));
  EXPECT_EQ(engine::PlayerPrefs::GetString("OrvelNotificationIdsCustomWeekly"), "45,46,");
  // Switched off: nothing more is sent.
  allowed = false;
  NotificationManager::StartAllNotifications();
  NotificationManager::SetCustomNotification(NotificationChannel::Custom1, true, "T", "x", "s", "l",
                                             sdk::WallClock::Now());
  // Six is two runs of three: neither the third start nor the custom notification added to it.
  EXPECT_EQ(service_.sent.size(), 6u);
  // With the switch off, a status update withdraws everything through one CancelAll instead of
  // going through the stored ids.
  NotificationManager::OnNotificationStatusUpdated();
  EXPECT_EQ(service_.cancelAlls, 1);
}

TEST_F(NotificationsTest, ADamagedIdListSkipsTheBadPieceCancelsTheRestAndIsCleared) {
  engine::LogCapture log;
  // The list splits into 7, x9, an empty piece and 8. Only x9 is expected in the error log here,
  // and it must not keep 8 from being cancelled.
  engine::PlayerPrefs::SetString("OrvelNotificationIdsCustom2", "7,x9,,8,");
  service_.RegisterChannel({"Custom2", "Custom2", "Custom2"});
  NotificationManager::DeleteNotificationChannel("Custom2");
  EXPECT_EQ(service_.cancelled, (std::vector<int>{7, 8}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error to convert x9"));
  // A missing key would read back as "absent", so this also checks that the key is still stored
  // after the list is cleared.
  EXPECT_EQ(engine::PlayerPrefs::GetString("OrvelNotificationIdsCustom2", "absent"), "");
  EXPECT_FALSE(service_.HasChannel("Custom2"));
  // No list stored: nothing to do, the channel stays.
  service_.RegisterChannel({"Custom3", "Custom3", "Custom3"});
  NotificationManager::DeleteNotificationChannel("Custom3");
  EXPECT_TRUE(service_.HasChannel("Custom3"));
}

TEST_F(NotificationsTest, ThePermissionIsAskedForFromApiLevel33AndWaitedForFrameByFrame) {
  struct Case {
    int apiLevel;
    int requests;
  };
  // 32 and 33 sit on either side of the limit. Below it no request is made and the coroutine ends
  // even though the permission still reads Pending.
  for (const Case c : {Case{0, 0}, Case{32, 0}, Case{33, 1}, Case{34, 1}}) {
    NotificationManager::Reset();  // the API level is read once per run
    service_.apiLevel = c.apiLevel;
    service_.permissionRequests = 0;
    service_.permission = sdk::NotificationPermission::Pending;
    engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("holder");
    // An empty component is enough here, as it is needed just to start the coroutine on.
    struct Host : engine::Component {};
    auto& host = holder.AddComponent<Host>();
    auto handle = host.StartCoroutine(NotificationManager::RequestNotificationPermission(false));
    engine::Engine::Get().Frame(1.0f / 60);
    EXPECT_EQ(service_.permissionRequests, c.requests) << c.apiLevel;
    EXPECT_EQ(handle.running(), c.requests == 1) << c.apiLevel;  // waits while the answer is pending
    // A refusal ends the wait as well: the coroutine waits for an answer, not for a yes. The
    // frames that follow give it the chance to see the changed state.
    service_.permission = sdk::NotificationPermission::Denied;
    engine::Engine::Get().Frame(1.0f / 60);
    engine::Engine::Get().Frame(1.0f / 60);
    EXPECT_FALSE(handle.running()) << c.apiLevel;
    engine::GameObject::Destroy(&holder);
    engine::Engine::Get().Frame(1.0f / 60);
  }
}

TEST_F(NotificationsTest, TheDesktopShowsADueReminderOnTheSessionBusAndWithdrawsIt) {
  gt_testing::PrivateBus bus(dir_ / "bus");
  ASSERT_TRUE(bus.running());
  ASSERT_TRUE(bus.StartService());
  // The variable is set just while the desktop object is built, which is when it connects.
  // Unsetting it straight after keeps the address of this short-lived bus from reaching later
  // tests.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  {
    sdk::DesktopNotifications desktop({dir_, false, "glyphtrek", "GlyphTrek"});
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(desktop.busConnected());
    EXPECT_TRUE(desktop.Available());
    desktop.RegisterChannel({"channel_id_001", "Default Channel", "For Generic Notifications"});
    const LocalDateTime now = sdk::WallClock::Now();
    // Due in 60 seconds and repeated after 7 days; the next one is due in an hour and does not
    // repeat. Both are placed relative to the scripted clock, not the machine's.
    const int weekly = desktop.Send({"GlyphTrek", "Lima is waiting — ¡vamos!", "icon_small", "icon_large",
                                     sdk::LocalDateTime::FromUtc(now.utcSeconds + 60, now.utcOffsetSeconds), 7},
                                    "channel_id_001");
    desktop.Send({"GlyphTrek", "later", "icon_small", "icon_large",
                  sdk::LocalDateTime::FromUtc(now.utcSeconds + 3600, now.utcOffsetSeconds), 0},
                 "channel_id_001");
    // A channel that was not registered gives id 0 and schedules nothing, which is why two
    // reminders are pending further down, not three.
    EXPECT_EQ(desktop.Send({"GlyphTrek", "nowhere", "", "", now, 0}, "no_channel"), 0);
    desktop.Update();
    desktop.Flush();
    EXPECT_TRUE(bus.sent().empty());  // not yet due
    // 61 * 60 frames of 1/60 second move the clock by about 61 seconds: past the weekly reminder
    // at 60, with a second to spare for rounding, and far short of the one at 3600.
    for (int i = 0; i < 61 * 60; ++i) engine::Engine::Get().Frame(1.0f / 60);
    desktop.Update();
    desktop.Flush();
    ASSERT_EQ(bus.sent().size(), 1u);
    EXPECT_EQ(bus.sent()[0].app, "GlyphTrek");
    EXPECT_EQ(bus.sent()[0].summary, "GlyphTrek");
    EXPECT_EQ(bus.sent()[0].body, "Lima is waiting — ¡vamos!");
    // The weekly one waits for next week; the schedule file says so too.
    const auto pending = desktop.Pending();
    ASSERT_EQ(pending.size(), 2u);
    // The weekly reminder keeps its place at the front although it is now due after the other one.
    EXPECT_EQ(pending[0].id, weekly);
    // The next time is counted from the planned time, not from the moment of showing: 60 + 604800
    // seconds after now, though the clock already stands near 61. Late showing therefore doesn't
    // make the reminder drift.
    EXPECT_EQ(pending[0].notification.fireTime.utcSeconds, now.utcSeconds + 60 + 7 * 86400);
    // A schedule belongs to its folder, so an object opened on another one starts with nothing
    // pending.
    sdk::DesktopNotifications reread({dir_ / "nowhere-else", false, "glyphtrek", "GlyphTrek"});
    EXPECT_TRUE(reread.Pending().empty());
    desktop.CancelAll();
    desktop.Flush();
    EXPECT_TRUE(desktop.Pending().empty());
    // CancelAll also closes what is already on screen. It has to use the id the bus service
    // answered with, not the desktop's own reminder id.
    EXPECT_EQ(bus.closed(), (std::vector<std::uint32_t>{bus.sent()[0].id}));
  }
}

TEST_F(NotificationsTest, TheScheduleFileOutlivesTheGameAndADamagedOneIsSetAside) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  {
    // The inner scope destroys this object before the next one is built, so second can know the
    // reminder and the channel only from the file.
    sdk::DesktopNotifications first({dir_, false, "glyphtrek", "GlyphTrek"});
    first.RegisterChannel({"channel_id_001", "Default Channel", "For Generic Notifications"});
    first.Send({"GlyphTrek", "see you", "icon_small", "icon_large", sdk::WallClock::Now(), 7}, "channel_id_001");
  }
  {
    sdk::DesktopNotifications second({dir_, false, "glyphtrek", "GlyphTrek"});
    ASSERT_EQ(second.Pending().size(), 1u);
    EXPECT_EQ(second.Pending()[0].notification.text, "see you");
    EXPECT_TRUE(second.HasChannel("channel_id_001"));
    // The next id goes on from the stored one.
    EXPECT_EQ(second.Send({"GlyphTrek", "again", "", "", sdk::WallClock::Now(), 0}, "channel_id_001"), 2);
  }
  // The stream is a temporary, so the cut-off text is written and closed before third is built.
  std::ofstream(sdk::DesktopNotifications::ScheduleFile(dir_)) << "{\"pending\": [tru";
  // The capture starts before third is built, so warnings given during construction are caught
  // too.
  engine::LogCapture log;
  sdk::DesktopNotifications third({dir_, false, "glyphtrek", "GlyphTrek"});
  EXPECT_TRUE(third.Pending().empty());
  EXPECT_TRUE(fs::exists(dir_ / "reminders.json.damaged-1"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not valid JSON"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "; set aside as reminders.json.damaged-1"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Reminders are off"));
}

TEST_F(NotificationsTest, ReminderIdsAtTheTopOfTheirRangeNeitherOverflowNorRepeat) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Two ways to reach the top of a 32-bit int: the stored counter is already 2147483647, or the
  // counter is low but a pending reminder holds that id.
  for (const char* stored : {R"({"nextId": 2147483647, "channels": [{"id": "c", "name": "n", "description": ""}],
                                 "pending": []})",
                             R"({"nextId": 1, "channels": [{"id": "c", "name": "n", "description": ""}],
                                 "pending": [{"id": 2147483647, "channel": "c", "title": "t", "text": "x",
                                              "fire": "2030-01-10T18:30:00+01:00"}]})"}) {
    SCOPED_TRACE(stored);
    std::ofstream(sdk::DesktopNotifications::ScheduleFile(dir_)) << stored;
    sdk::DesktopNotifications desktop({dir_, false, "glyphtrek", "GlyphTrek"});
    std::set<int> ids;
    // Ids loaded from the file count as taken, so a new reminder that repeats one of them fails
    // the test as well.
    for (const auto& p : desktop.Pending()) ids.insert(p.id);
    // After 2147483647 there is no higher int, so at least two of three sends must get their id
    // some other way than by adding one.
    for (int i = 0; i < 3; ++i) {
      const int id = desktop.Send({"GlyphTrek", "again", "", "", sdk::WallClock::Now(), 0}, "c");
      EXPECT_GT(id, 0);
      EXPECT_TRUE(ids.insert(id).second) << id << " given twice";
    }
    desktop.CancelAll();
  }
}

TEST_F(NotificationsTest, ABodyIsEscapedOnlyForServicesThatReadMarkupAndShowsTheGamesIcon) {
  // A city, a word or a translated text may hold "&" or "<": a service that
  // reads markup must get them as entities, one that shows plain text as
  // they are.
  const std::string text = "Tom & Jerry <b>bold</b> > 3";
  const struct {
    std::vector<std::string> caps;
    std::string body;
  } cases[] = {
      {{"body"}, text},
      {{"body", "body-markup"}, "Tom &amp; Jerry &lt;b&gt;bold&lt;/b&gt; &gt; 3"},
  };
  for (const auto& c : cases) {
    gt_testing::PrivateBus bus(dir_ / "bus");
    ASSERT_TRUE(bus.running());
    ASSERT_TRUE(bus.StartService());
    // The capabilities are set before the desktop object exists, so it can't have asked for the
    // default ones first.
    bus.SetCapabilities(c.caps);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    sdk::DesktopNotifications desktop({dir_, false, "glyphtrek", "GlyphTrek"});
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    desktop.RegisterChannel({"channel_id_001", "Default Channel", "For Generic Notifications"});
    // Due at the current time, so one Update shows it and no frames need to run.
    desktop.Send({"GlyphTrek", text, "icon_small", "icon_large", sdk::WallClock::Now(), 0}, "channel_id_001");
    desktop.Update();
    desktop.Flush();
    ASSERT_EQ(bus.sent().size(), 1u);
    EXPECT_EQ(bus.sent()[0].body, c.body) << c.caps.size();
    // The phone's resource name is no desktop icon: the installed one is sent.
    EXPECT_EQ(bus.sent()[0].icon, sdk::kIconName);
    // Both cases use the same folder, so nothing may stay scheduled there, or the second case
    // could show more than its own reminder.
    desktop.CancelAll();
    desktop.Flush();
  }
}
