/*
 * Fetches text lists, pictures and videos from configured web addresses and keeps the files under
 * the data folder for later screens. Text from the server is parsed first, and only names and
 * application ids that pass the checks here become file paths or store links. The file downloads
 * then go through the one DownloadQueue, which works on one job at a time and reports each outcome
 * through the job's optional callback. Marks in PlayerPrefs carry state between runs: which
 * pictures are in, which files the server lacked, which promotion was offered. The queue object
 * must exist before the fetching coroutines reach it, or they end without downloading.
 */
#include "services/RemoteContent.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/sdk/CloudSuite.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/WallClock.h"
#include "platform/sdk/WebClient.h"
#include "progress/GameDataController.h"
#include "tuning/RemoteConfigController.h"

namespace services {

namespace fs = std::filesystem;

// ---- checks ---------------------------------------------------------------------------

bool IsPlainFileName(const std::string& name) {
  // "." and ".." consist of allowed characters, so they need their own refusal. With separators
  // refused below, an accepted name joined to a folder stays a direct child of it.
  if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
  for (char c : name) {
    // The character tests of <cctype> are undefined for negative values, which a plain char can
    // hold for bytes from 0x80 up.
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

// Accepts two or more words joined by dots, each starting with a letter. "com.game" passes with
// words = 2; "game" has one word only, "com..game" meets a dot while a word is still due, and
// "com." ends with wordStart still true.
bool IsApplicationId(const std::string& id) {
  if (id.empty() || id.size() > 150) return false;
  bool wordStart = true;
  int words = 0;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') {
      if (wordStart) return false;  // empty word
      wordStart = true;
      continue;
    }
    if (wordStart) {
      if (!std::isalpha(u)) return false;
      ++words;
      wordStart = false;
    } else if (!(std::isalnum(u) || c == '_')) {
      return false;
    }
  }
  return !wordStart && words >= 2;
}

fs::path PicturesFolder() { return engine::DataFolder() / "pictures"; }
fs::path PromotionFolder() { return engine::DataFolder() / "promotion"; }

// Decodes the name as UTF-8 one character at a time and copies only what may be shown on one line.
// Runs of white space become a single space, and none is left at either end. The limit counts
// characters, not bytes, so a multi-byte letter is never cut in half.
std::string CleanGameName(const std::string& name) {
  std::string out;
  std::size_t characters = 0;
  bool space = false;
  for (std::size_t i = 0; i < name.size() && characters < kMaxGameNameCharacters;) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // The lead byte tells the sequence length: 0xC3 gives 2, 0xE3 gives 3, 0xF0 gives 4. A
    // continuation byte standing alone, such as 0x80, gives 0 and is dropped.
    const std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > name.size()) {
      ++i;  // not UTF-8: dropped
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four. Each continuation byte then adds six bits.
    char32_t c = len == 1 ? lead : lead & (0xFF >> (len + 1));
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(name[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (b & 0x3F);
    }
    const std::size_t at = i;
    // After a broken sequence only the lead byte is skipped, because the byte that broke it may
    // itself start a good character.
    i += valid ? len : 1;
    static constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses characters written in more bytes than they need, surrogates and values beyond
    // Unicode. The bytes C0 80 decode to 0, which is below the 0x80 a two-byte form must reach.
    if (!valid || c < kShortest[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool direction = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                           (c >= 0x2066 && c <= 0x2069);
    const bool invisible = (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
    // Angle brackets go too, so the name cannot carry markup tags into a label. Tabs and line ends
    // count as a space, while the other characters here vanish without a gap: "a<b" becomes "ab".
    if (control || direction || invisible || c == '<' || c == '>') {
      space = space || c == '\t' || c == '\n' || c == '\r';
      continue;
    }
    if (c == ' ' || c == 0xA0 || c == 0x2028 || c == 0x2029) {
      space = true;
      continue;
    }
    // A space is written only once a visible character follows it. That drops leading and trailing
    // ones, and "A", tab, space, "B" comes out as "A B".
    if (space && !out.empty()) {
      if (characters + 1 >= kMaxGameNameCharacters) break;  // no space at the very end
      out += ' ';
      ++characters;
    }
    space = false;
    out.append(name, at, len);
    ++characters;
  }
  return out;
}

// The first line holds the number of games, then each game takes three lines: name, application
// id, video file. An unreadable or negative count gives nothing, while a count of 0 gives an empty
// list; a game that fails its checks is dropped and the others stay.
std::optional<std::vector<CrossPromoGame>> ParseCrossPromoList(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // A line end is added after the last character so that a final line without one is still
    // stored. Empty lines are skipped, which also makes "\r\n" count as one line end.
    const char c = i < text.size() ? text[i] : '\n';
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (lines.empty()) return std::nullopt;
  int count = 0;
  try {
    std::size_t used = 0;
    count = std::stoi(lines[0], &used);
    // std::stoi stops at the first character that is no digit, so "3 games" would pass as 3
    // without this test. Text without a number, or one too large for int, throws and ends in the
    // catch.
    if (used != lines[0].size()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  if (count < 0) return std::nullopt;
  std::vector<CrossPromoGame> games;
  // Only complete groups of three count: 8 lines hold the count and 7 more, which makes 2 games,
  // and the odd line is ignored.
  const std::size_t present = (lines.size() - 1) / 3;
  if (static_cast<std::size_t>(count) > present) {
    engine::Log::Warning("Cross promotion: the list promises " + std::to_string(count) + " games and holds " +
                         std::to_string(present));
  }
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), present);
  for (std::size_t k = 0; k < n; ++k) {
    // The limit is on games kept, not on games read, so dropped entries do not use up places.
    if (games.size() == kMaxCrossPromoGames) {
      engine::Log::Warning("Cross promotion: the list holds " + std::to_string(n) + " games; the first " +
                           std::to_string(kMaxCrossPromoGames) + " that pass are kept");
      break;
    }
    CrossPromoGame g{CleanGameName(lines[3 * k + 1]), lines[3 * k + 2], lines[3 * k + 3]};
    if (g.name.empty() || !IsApplicationId(g.appId) || !IsPlainFileName(g.videoFile)) {
      engine::Log::Warning("Cross promotion: game " + std::to_string(k) + " dropped (name \"" + g.name +
                           "\", app id \"" + CleanGameName(g.appId) + "\", file \"" + CleanGameName(g.videoFile) + "\")");
      continue;
    }
    games.push_back(std::move(g));
  }
  return games;
}

// ---- the download queue ----------------------------------------------------------------

DownloadQueue* DownloadQueue::instance = nullptr;

void DownloadQueue::Awake() {
  instance = this;
}
void DownloadQueue::OnDestroy() {
  // A newer queue may have taken over the pointer in its own Awake; only the current owner clears
  // it.
  if (instance == this) instance = nullptr;
}

namespace {

// The store key that remembers a file the server said it does not have, by
// the file's place among the downloads ("pictures/lima3.jpg").
std::string MissingKey(const fs::path& target) {
  // The address is not part of the key, so a mark also holds when the same file would now come
  // from another address, until its time runs out.
  return "DownloadMissing:" + target.parent_path().filename().string() + "/" + target.filename().string();
}

std::int64_t NowSeconds() { return sdk::WallClock::Now().utcSeconds; }

}  // namespace

// Takes a job into the queue, or refuses it at once. On refusal `done(false)` runs before Add
// returns, so whatever the callback reads must be set up before the call.
void DownloadQueue::Add(DownloadJob job) {
  const std::string missing = MissingKey(job.target);
  if (engine::PlayerPrefs::HasKey(missing)) {
    std::int64_t when = 0;
    const std::string stored = engine::PlayerPrefs::GetString(missing, "");
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), when);
    const std::int64_t since = NowSeconds() - when;
    // The mark counts only if the whole stored text is a number and its age lies within the limit.
    // A negative age means the clock was set back; the mark is then deleted, as it might otherwise
    // block the file for a long time.
    if (error == std::errc() && end == stored.data() + stored.size() && since >= 0 && since < missingForSeconds) {
      engine::Log::Info("Download of " + job.url + " passed over: the server did not have it " +
                        std::to_string(since / 60) + " minutes ago");
      ++passedOver_;
      if (job.done) job.done(false);
      return;
    }
    engine::PlayerPrefs::DeleteKey(missing);
  }
  // Limits the jobs still waiting; the one being fetched has already left the list. A retry goes
  // back in without passing here.
  if (jobs_.size() >= maxPending) {
    engine::Log::Warning("Download of " + job.url + " passed over: " + std::to_string(maxPending) +
                         " downloads are waiting already");
    ++passedOver_;
    if (job.done) job.done(false);
    return;
  }
  job.tries = 0;
  job.notBefore = 0;
  jobs_.push_back(std::move(job));
  // While Run is active a new job simply joins its list, which keeps the downloads one after the
  // other.
  if (!running_) StartCoroutine(Run());
}

// Takes the jobs one by one until none is left, waiting between requests. Two delays work side by
// side: a job's `notBefore` holds back that file alone, while `pause` slows the whole queue when
// the server gives no answer.
engine::Routine DownloadQueue::Run() {
  running_ = true;
  float pause = firstPauseAfterFailure;
  while (!jobs_.empty()) {
    // The first file whose time has come; a file that failed waits out its
    // own back-off while the others go on.
    const double now = engine::Time::realtimeSinceStartup();
    // Jobs fresh from Add have `notBefore` 0 and are ready at once, so they overtake files waiting
    // for another try.
    auto next = std::find_if(jobs_.begin(), jobs_.end(), [now](const DownloadJob& j) { return j.notBefore <= now; });
    if (next == jobs_.end()) {
      const auto soonest = std::min_element(jobs_.begin(), jobs_.end(), [](const DownloadJob& a, const DownloadJob& b) {
        return a.notBefore < b.notBefore;
      });
      co_await engine::WaitForSecondsRealtime{static_cast<float>(soonest->notBefore - now)};
      continue;
    }
    // The job is moved out of the list before the first wait, because Add may grow the list while
    // this coroutine sleeps and leave `next` invalid.
    DownloadJob job = std::move(*next);
    jobs_.erase(next);
    ++job.tries;
    // The body is written under a temporary name and gets its real name only after the checks.
    // Code that looks for the target therefore does not meet a half-written file; a remainder of
    // an earlier attempt is removed first.
    const fs::path part = job.target.string() + ".part";
    std::error_code ec;
    fs::create_directories(job.target.parent_path(), ec);
    fs::remove(part, ec);
    sdk::WebRequestOptions o;
    o.timeoutSeconds = 20;
    o.maxDownloadBytes = maxBytes;
    o.downloadPath = part;
    ++requests_;
    sdk::WebRequest request = sdk::WebClient::Get(job.url, o);
    co_await request.Wait();
    const sdk::WebResponse& res = request.response();
    std::string why;
    bool saved = false;
    engine::PictureCheck check;
    if (!res.ok()) {
      why = res.completed() ? "status " + std::to_string(res.status) : std::string(sdk::WebErrorName(res.error)) + " " + res.errorText;
    } else if (res.bodyBytes == 0) {
      why = "an empty answer";
    } else if (job.picture && !(check = engine::CheckPictureFile(part)).ok) {
      why = check.why;
    } else {
      fs::rename(part, job.target, ec);
      if (ec) why = "cannot keep the file: " + ec.message();
      else saved = true;
    }
    // `why` already holds its text here, so reusing `ec` for the clean-up loses nothing.
    if (!saved) fs::remove(part, ec);
    if (saved) {
      // A file that arrived shows the server is up again, so the queue's pause returns to its
      // shortest.
      pause = firstPauseAfterFailure;
      if (job.done) job.done(true);
      co_await engine::WaitForSecondsRealtime{pauseBetweenSeconds};
      continue;
    }
    if (res.completed() && (res.status == 404 || res.status == 410)) {
      // Not there: passed over, and not asked again for a while.
      engine::Log::Warning("Download of " + job.url + ": " + why + "; passed over");
      // Add reads this time back to refuse the same file while the mark is fresh, in later runs
      // too.
      engine::PlayerPrefs::SetString(MissingKey(job.target), std::to_string(NowSeconds()));
      engine::PlayerPrefs::Save();
      ++passedOver_;
      if (job.done) job.done(false);
      co_await engine::WaitForSecondsRealtime{pauseBetweenSeconds};
      continue;
    }
    // Giving up here leaves no mark, so a later Add may ask for the file again. The callback hears
    // false only now, not after each failed try.
    if (job.tries >= maxTries) {
      engine::Log::Warning("Download of " + job.url + " failed (" + why + ") " + std::to_string(job.tries) +
                           " times; passed over in this run");
      ++passedOver_;
      if (job.done) job.done(false);
    } else {
      // Its own back-off: 5 s, then 10, then 20.
      const float backoff = firstPauseAfterFailure * static_cast<float>(1 << std::min(job.tries - 1, 10));
      engine::Log::Warning("Download of " + job.url + " failed (" + why + "); tried again in " +
                           std::to_string(static_cast<int>(backoff)) + " s, after the others");
      job.notBefore = engine::Time::realtimeSinceStartup() + backoff;
      jobs_.push_back(std::move(job));
    }
    if (res.completed()) {
      // The server answered, only not with this file: the next one soon.
      co_await engine::WaitForSecondsRealtime{pauseBetweenSeconds};
    } else {
      // No answer (refused, timed out, cut off): the server may be down, so
      // the pauses grow until a file arrives again.
      co_await engine::WaitForSecondsRealtime{pause};
      pause = std::min(pause * 2, longestPauseAfterFailure);
    }
  }
  // The list is empty, so the next Add has to start a new Run.
  running_ = false;
}

// Gives the file only when the mark, the name, the file on disk and its content all hold. A
// missing or damaged file also loses its mark, so later calls stop at the first test and
// RemoteImageDownloader can queue it again.
std::optional<fs::path> DownloadedCityPicture(const std::string& name) {
  const std::string key = "SavedImage" + name + ".jpg";
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  const std::optional<fs::path> file = engine::SafeJoin(PicturesFolder(), name + ".jpg");
  if (!file || !IsPlainFileName(name + ".jpg")) {
    engine::Log::Error("City pictures: \"" + name + "\" is no file name; the built-in picture stays");
    return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) {
    ForgetCityPicture(name, "its file is missing");
    return std::nullopt;
  }
  // The picture was checked when it was downloaded, but the file may have changed on disk since.
  const engine::PictureCheck check = engine::CheckPictureFile(*file);
  if (!check.ok) {
    ForgetCityPicture(name, check.why);
    return std::nullopt;
  }
  return file;
}

void ForgetCityPicture(const std::string& name, const std::string& why) {
  engine::Log::Warning("City pictures: the downloaded " + name + ".jpg is forgotten (" + why +
                       "); the built-in picture shows and it is fetched again");
  // The mark is what makes RemoteImageDownloader skip a picture. Its Run goes through the names
  // once, so the new download waits for the next time it runs.
  engine::PlayerPrefs::DeleteKey("SavedImage" + name + ".jpg");
  engine::PlayerPrefs::Save();
  // The name is checked again because this function can be called directly, and it deletes a file.
  if (const auto file = engine::SafeJoin(PicturesFolder(), name + ".jpg"); file && IsPlainFileName(name + ".jpg")) {
    std::error_code ec;
    fs::remove(*file, ec);
  }
}

// ---- city pictures ----------------------------------------------------------------------

void RemoteImageDownloader::Start() { StartCoroutine(Run()); }

// Builds the list of city pictures, counts those already in place and queues the rest. Each queued
// job comes back through Reported, which sets the mark that this method reads the next time.
engine::Routine RemoteImageDownloader::Run() {
  co_await engine::WaitForSecondsRealtime{startDelaySeconds};
  while (!progress::GameDataController::instance) co_await engine::NextFrame();
  if (baseUrl.empty()) {
    engine::Log::Info("City pictures: no address is set (\"remote.cityImagesBaseUrl\"); nothing to fetch");
    co_return;
  }
  const progress::LevelData& data = progress::GameDataController::instance->levelData();
  // Only full cities count, since the division drops a remainder, and the smaller of the two
  // numbers keeps the index inside CityNamesForCDN.
  const int cities = std::min<int>(data.LevelCount() / progress::kLevelsPerCity,
                                   static_cast<int>(data.CityNamesForCDN.size()));
  std::vector<std::string> names;
  for (int k = 0; k < cities; ++k) {
    // Each city has six pictures, numbered from 1: "lima" gives lima1.jpg to lima6.jpg.
    for (int s = 1; s <= 6; ++s) names.push_back(data.CityNamesForCDN[static_cast<std::size_t>(k)] + std::to_string(s) + ".jpg");
  }
  // Set before anything is queued, because Add may call Reported at once and Reported compares
  // against this total.
  totalFiles = static_cast<int>(names.size());
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  std::error_code ec;
  for (const std::string& name : names) {
    if (!IsPlainFileName(name)) {
      engine::Log::Warning("City pictures: \"" + name + "\" is not a plain file name; skipped");
      continue;
    }
    const fs::path target = PicturesFolder() / name;
    if (engine::PlayerPrefs::HasKey("SavedImage" + name)) {
      // Marked and in its folder: kept. A mark without its file (a picture
      // kept by an earlier version elsewhere, or removed) is fetched again.
      if (fs::is_regular_file(target, ec)) {
        ++downloadedFiles;
        continue;
      }
      engine::PlayerPrefs::DeleteKey("SavedImage" + name);
    }
    queue->Add({baseUrl + name, target, true, engine::Bind(this, [name](RemoteImageDownloader& me, bool saved) {
                  me.Reported(saved, name);
                })});
  }
}

// Runs once for each queued picture when its outcome is final, saved or not. The mark is set only
// after the queue has moved the file into place.
void RemoteImageDownloader::Reported(bool saved, const std::string& name) {
  if (saved) {
    ++downloadedFiles;
    engine::PlayerPrefs::SetInt("SavedImage" + name, 1);
    engine::PlayerPrefs::Save();
  }
  // The engine's analytics service: one "DownloadOperation" when the first
  // download ended, one when every picture is in, told apart by their
  // parameter.
  const std::string started = "DownloadOperationStarted" + runKey;
  // The stored key makes each event go out once for a given runKey, across runs; a changed runKey
  // lets both be sent again.
  if (!engine::PlayerPrefs::HasKey(started)) {
    engine::PlayerPrefs::SetInt(started, 1);
    sdk::CloudSuite::LogCustomEvent("DownloadOperation", {{started, 1}});
  }
  const std::string finished = "DownloadOperationFinished" + runKey;
  if (downloadedFiles == totalFiles && !engine::PlayerPrefs::HasKey(finished)) {
    engine::PlayerPrefs::SetInt(finished, 1);
    sdk::CloudSuite::LogCustomEvent("DownloadOperation", {{finished, 1}});
  }
}

// ---- cross promotion ---------------------------------------------------------------------

CrossPromoController* CrossPromoController::Instance = nullptr;

void CrossPromoController::Awake() { Instance = this; }
void CrossPromoController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}
void CrossPromoController::Start() { StartCoroutine(Run()); }

// Steps to the next game and wraps round: with 3 games, 2 is followed by 0. An empty list also
// gives 0, so callers ask hasList() first.
int CrossPromoController::GetShowIndex() {
  if (Names.empty()) return 0;
  showCounter_ = (showCounter_ + 1) % static_cast<int>(Names.size());
  return showCounter_;
}

bool CrossPromoController::IsReady(int index) const {
  if (index < 0 || index >= static_cast<int>(VideoClipLocalURL.size())) return false;
  std::error_code ec;
  // The queue gives a video its final name only when the download is complete, so the file being
  // there is enough.
  return fs::is_regular_file(VideoClipLocalURL[static_cast<std::size_t>(index)], ec);
}

// Fetches the list, fills the parallel vectors and queues the videos that are not on disk yet.
engine::Routine CrossPromoController::Run() {
  if (listBaseUrl.empty()) {
    engine::Log::Info("Cross promotion: no list address is set (\"remote.crossPromoHost\"); nothing to fetch");
    co_return;
  }
  const std::string named = listBaseUrl + remoteGameFilename + (languageId.empty() ? "" : "_" + languageId) + ".txt";
  const std::string neutral = listBaseUrl + remoteGameFilename + ".txt";
  std::string url = named;
  float wait = 0.3f;
  std::optional<std::vector<CrossPromoGame>> games;
  // At most 11 requests. The language's own list is asked for once, and after any failure the
  // neutral one is used. The waits double from 0.3 s, through 0.6 and 1.2, up to 60 s.
  for (int attempt = 0; attempt <= 10; ++attempt) {
    sdk::WebRequestOptions o;
    o.timeoutSeconds = 10;
    o.maxBodyBytes = 64 * 1024;
    sdk::WebRequest request = sdk::WebClient::Get(url, o);
    co_await request.Wait();
    const sdk::WebResponse& res = request.response();
    if (res.ok()) {
      games = ParseCrossPromoList(res.body);
      if (!games) engine::Log::Warning("Cross promotion: " + url + " is not a list; no tile");
      // Any successful answer ends the loop, even one that is not a list: asking again is only for
      // requests that failed.
      break;
    }
    engine::Log::Info(url + " : " + (res.completed() ? "status " + std::to_string(res.status) : sdk::WebErrorName(res.error)));
    url = neutral;
    co_await engine::WaitForSecondsRealtime{wait};
    wait = std::min(wait * 2, 60.0f);
  }
  if (!games) co_return;
  // The four vectors share one index, which is also the tile's index, so they must always grow
  // together.
  for (const auto& g : *games) {
    Names.push_back(g.name);
    AndroidAppBundleID.push_back(g.appId);
    VideoClipRemoteURL.push_back(videoBaseUrl + g.videoFile);
    VideoClipLocalURL.push_back((PromotionFolder() / g.videoFile).string());
  }
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (IsReady(static_cast<int>(i))) continue;
    // No callback is needed, as the tile polls IsReady until the file appears.
    queue->Add({VideoClipRemoteURL[i], VideoClipLocalURL[i], false, {}});
  }
}

}  // namespace services

#include "platform/engine/UI.h"
#include "services/HandOff.h"

namespace services {

// The code must match exactly: "de" gives its own label, while "en" or a longer form such as
// "pt-BR" falls through to "PLAY".
std::string CrossPromoPlayLabel(const std::string& code) {
  static const std::vector<std::pair<const char*, const char*>> labels = {
      {"ar", "لعب"}, {"nl", "SPELEN"}, {"fr", "JOUER"}, {"de", "SPIELEN"}, {"it", "GIOCA"}, {"ja", "プレイ"},
      {"ko", "플레이"}, {"pt", "JOGAR"}, {"ru", "ИГРАТЬ"}, {"es", "JUGAR"}, {"th", "เล่น"}, {"tr", "OYNA"},
      {"zh", "开始"}};
  for (const auto& [lang, label] : labels) {
    if (code == lang) return label;
  }
  return "PLAY";
}

void CrossPromoScript::Hide() {
  // With -1 OnClick does nothing, so a hidden tile cannot open a store page.
  index_ = -1;
  if (group) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void CrossPromoScript::OnEnable() {
  Hide();
  auto* promo = CrossPromoController::Instance;
  // Each showing takes the next game in turn. Without a list yet, -1 tells the coroutine to pick
  // the index once the list arrives.
  StartCoroutine(ShowWhenReady(promo && promo->hasList() ? promo->GetShowIndex() : -1));
}

engine::Routine CrossPromoScript::ShowWhenReady(int index) {
  // The list may still be on its way: wait for it, then for the game's video.
  while (index < 0) {
    co_await engine::WaitForSecondsRealtime{0.1f};
    auto* promo = CrossPromoController::Instance;
    if (promo && promo->hasList()) index = promo->GetShowIndex();
  }
  while (true) {
    // The controller is looked up anew after every wait, since it may have been destroyed or
    // replaced in the meantime.
    auto* promo = CrossPromoController::Instance;
    if (promo && promo->IsReady(index)) break;
    co_await engine::WaitForSecondsRealtime{0.1f};
  }
  auto* promo = CrossPromoController::Instance;
  if (!promo) co_return;
  // Set only now that the video is on disk; from here on OnClick accepts clicks.
  index_ = index;
  if (label) label->text = promo->Names[static_cast<std::size_t>(index)] + "\n" + CrossPromoPlayLabel(languageCode);
  if (group) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (isLogFirebaseEvent) economy::RemoteConfigController::SendFirebaseData(firebaseShowEventName);
}

void CrossPromoScript::OnClick() {
  auto* promo = CrossPromoController::Instance;
  if (!promo || index_ < 0 || index_ >= static_cast<int>(promo->AndroidAppBundleID.size())) return;
  const std::string& id = promo->AndroidAppBundleID[static_cast<std::size_t>(index_)];
  if (!id.empty()) HandOff("market://details?id=" + id);
  if (isLogFirebaseEvent) economy::RemoteConfigController::SendFirebaseData(firebaseClickEventName);
}

}  // namespace services

#include "progress/StaticGameDataController.h"

namespace services {

namespace {
// Splits at line ends and leaves out empty lines, so the positions used by the parsers below count
// only lines with text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

std::optional<double> Number(const std::string& s) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    // The whole text must be the number, and NaN, which is not equal to itself, is refused.
    // Infinity still passes here; the callers' range checks stop it.
    if (used != s.size() || !(v == v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

// Expects up to three application ids, then the banner count on the fourth line, and optionally
// the duration and up to three links. A bad count or duration rejects the whole file.
std::optional<BannerFile> ParseBannerFile(const std::string& text) {
  const auto lines = Lines(text);
  if (lines.size() < 4) {
    engine::Log::Info("lines count o :" + std::to_string(lines.size()));
    return std::nullopt;
  }
  BannerFile f;
  for (int i = 0; i < 3; ++i) {
    // Stops at the first bad id instead of skipping it, so the ids kept stay in step with their
    // places in the file.
    if (!IsApplicationId(lines[static_cast<std::size_t>(i)])) break;
    f.apps.push_back(lines[static_cast<std::size_t>(i)]);
  }
  const auto count = Number(lines[3]);
  // The range is tested before the conversion to int, which would be undefined for a value int
  // cannot hold. "2.5" is refused because it differs from its whole part.
  if (!count || *count < 0 || *count > 3 || *count != static_cast<int>(*count)) {
    engine::Log::Warning("Sister games: the banner count \"" + lines[3] + "\" is not 0 to 3");
    return std::nullopt;
  }
  // Never more banners than ids: a count of 3 with a bad second id leaves one id and a count of 1.
  f.count = std::min(static_cast<int>(*count), static_cast<int>(f.apps.size()));
  // Without banners, or without a fifth line, the duration keeps the default from BannerFile.
  if (f.count > 0 && lines.size() > 4) {
    const auto duration = Number(lines[4]);
    if (!duration || *duration <= 0 || *duration > 3600) {
      engine::Log::Warning("Sister games: the banner duration \"" + lines[4] + "\" is not a positive number of seconds");
      return std::nullopt;
    }
    f.duration = static_cast<float>(*duration);
  }
  for (std::size_t i = 5; i < lines.size() && i < 8; ++i) f.links.push_back(lines[i]);
  engine::Log::Info("banner count " + std::to_string(f.count));
  return f;
}

// Needs two lines: the promotion's whole-number code, which Dialog compares with the stored one,
// and the application id. Further lines are ignored.
std::optional<DialogFile> ParseDialogFile(const std::string& text) {
  const auto lines = Lines(text);
  if (lines.size() < 2) return std::nullopt;
  const auto code = Number(lines[0]);
  // Within int before it is made one (a larger number is no code).
  if (!code || !(*code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max()) ||
      *code != static_cast<int>(*code)) {
    return std::nullopt;
  }
  if (!IsApplicationId(lines[1])) {
    engine::Log::Warning("Sister games: \"" + lines[1] + "\" is not an application id");
    return std::nullopt;
  }
  return DialogFile{static_cast<int>(*code), lines[1]};
}

void ImageDownloader::Start() {
  if (bannerBaseUrl.empty()) {
    engine::Log::Info("Sister games: no address is set (\"remote.sisterGamesHost\"); nothing to fetch");
    return;
  }
  // Players who removed the ads get neither the banners nor the dialog, and nothing is requested
  // for them.
  if (progress::StaticGameDataController::IsAdsRemoved()) return;
  StartCoroutine(Banners());
  StartCoroutine(Dialog());
}

// Writes the text to `out` only on success, so a failure leaves the caller's empty string, which
// both parsers refuse. `base` is taken by value because the coroutine outlives the call, and `out`
// must stay valid until it ends; both callers wait for it.
engine::Routine ImageDownloader::FetchText(std::string base, std::string* out) {
  const std::string language = engine::PlayerPrefs::GetString("language", "en");
  const std::string named = base + "runeway_" + (IsPlainFileName(language) ? language : "en") + ".txt";
  sdk::WebRequestOptions o;
  o.timeoutSeconds = 10;
  o.maxBodyBytes = 16 * 1024;
  // A HEAD request finds out whether the language has its own file before the body is fetched; if
  // it fails, the "tr" file is taken. There is no second try after that.
  sdk::WebRequest head = sdk::WebClient::Head(named, o);
  co_await head.Wait();
  const std::string url = head.response().ok() ? named : base + "runeway_tr.txt";
  sdk::WebRequest get = sdk::WebClient::Get(url, o);
  co_await get.Wait();
  const sdk::WebResponse& res = get.response();
  if (!res.ok()) {
    engine::Log::Info(url + " : " + (res.completed() ? "status " + std::to_string(res.status) : sdk::WebErrorName(res.error)));
    co_return;
  }
  if (res.body.empty()) engine::Log::Info("long string is null or empty");
  *out = res.body;
}

engine::Routine ImageDownloader::Banners() {
  co_await engine::WaitForSecondsRealtime{startDelaySeconds};
  std::string text;
  co_await StartCoroutine(FetchText(bannerBaseUrl, &text));
  auto parsed = ParseBannerFile(text);
  if (!parsed) co_return;
  banners = *parsed;
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  for (int i = 0; i < banners.count; ++i) {
    const std::string file = banners.apps[static_cast<std::size_t>(i)] + "_banner.png";
    const fs::path target = PromotionFolder() / file;
    // The ready flag follows the report of the banner queued last, whether or not its file was
    // saved. With a count of 0 nothing is queued and the flag is left alone.
    const bool last = i + 1 == banners.count;
    queue->Add({bannerBaseUrl + sdk::PercentEncode(file), target, true,
                engine::Bind(this, [target, last](ImageDownloader& me, bool saved) {
                  if (saved) me.bannerFiles.push_back(target);
                  if (last) me.isReadyToSetImages = true;
                })});
  }
}

engine::Routine ImageDownloader::Dialog() {
  co_await engine::WaitForSecondsRealtime{startDelaySeconds};
  std::string text;
  co_await StartCoroutine(FetchText(dialogBaseUrl, &text));
  if (!text.empty()) engine::Log::Info(text);
  const auto dialog = ParseDialogFile(text);
  if (!dialog) co_return;
  // HasKey is asked as well because 0 is a possible code and would otherwise look the same as the
  // default for "nothing stored".
  if (engine::PlayerPrefs::HasKey("promoteNumber") && engine::PlayerPrefs::GetInt("promoteNumber", 0) == dialog->code) {
    co_return;  // this promotion was offered before
  }
  // Stored before the pictures are queued, so the same code ends at the test above from now on,
  // whatever becomes of the downloads.
  engine::PlayerPrefs::SetInt("promoteNumber", dialog->code);
  engine::PlayerPrefs::Save();
  promotedApp = dialog->app;
  promotedLink = "market://details?id=" + dialog->app;
  isDialogFileDownLoadCompleted = true;
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  const char* parts[] = {"_main.png", "_yes.png", "_no.png"};
  for (int i = 0; i < 3; ++i) {
    const std::string file = dialog->app + parts[i];
    // The three pictures are queued in order and the last one's report raises the flag, saved or
    // not.
    const bool last = i == 2;
    queue->Add({dialogBaseUrl + sdk::PercentEncode(file), PromotionFolder() / file, true,
                engine::Bind(this, [last](ImageDownloader& me, bool) {
                  if (last) me.isReadyToSetDialogImages = true;
                })});
  }
}

// Sets the link for the current banner first and then steps on, so activeLink belongs to the
// number activeBanner had before the call. Outside the range the earlier link stays.
void ImageDownloader::changeBanner() {
  if (activeBanner >= 1 && activeBanner <= static_cast<int>(bannerFiles.size()) &&
      activeBanner <= static_cast<int>(banners.apps.size())) {
    activeLink = "market://details?id=" + banners.apps[static_cast<std::size_t>(activeBanner - 1)];
  }
  // Banner numbers start at 1: with a count of 3, 1 goes to 2, 2 to 3, and 3 back to 1. The test
  // for a count of 0 avoids a division by zero.
  activeBanner = banners.count > 0 ? activeBanner % banners.count + 1 : 1;
}

}  // namespace services
