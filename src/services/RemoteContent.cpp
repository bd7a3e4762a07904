/*
 * Fetches city pictures, cross-promotion videos and sister-game pictures from configured base
 * addresses, and runs the tile that advertises another game. The fetchers are coroutines that
 * build or download a list, check the names in it and hand the files to the shared DownloadQueue,
 * which loads them one after another. Results come back through a job's callback into counters,
 * preferences and ready flags; the tile instead polls for its video on disk. The parsers return
 * nothing for text they cannot use, and their callers then stop. DownloadQueue::instance must be
 * set by the time a fetcher has its list, or nothing is queued.
 */
#include "services/RemoteContent.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/WebClient.h"
#include "progress/GameDataController.h"
#include "tuning/RemoteConfigController.h"

namespace services {

namespace fs = std::filesystem;

// ---- checks ---------------------------------------------------------------------------

bool IsPlainFileName(const std::string& name) {
  // No slash or backslash gets through, and "." and ".." are refused, so a name that passes stays
  // inside the folder it is joined to.
  if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

// One pass over the id, where wordStart says that the next character must open a word.
// "com.game_2" passes with two words; "com..game" and "com.2game" fail inside the loop, and
// "com.game." fails at the end because wordStart is still set.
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

// Looks at the first and last bytes without decoding the picture: enough to refuse a download that
// was cut short or an error page sent in its place. A file that cannot be read gives no bytes and
// fails too.
bool IsWholePicture(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Also keeps the fixed positions read below within the data.
  if (bytes.size() < 32) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (b(0) == 0xFF && b(1) == 0xD8) {
    // Trailing padding after the end marker is allowed.
    std::size_t end = bytes.size();
    while (end > 2 && b(end - 1) == 0x00) --end;
    return b(end - 2) == 0xFF && b(end - 1) == 0xD9;
  }
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::equal(kPng, kPng + 8, bytes.begin(), [](unsigned char a, char c) { return a == static_cast<unsigned char>(c); })) {
    // A PNG ends with the four letters of its last chunk's type and a four-byte checksum, so the
    // type begins eight bytes before the end. Padding after it is not accepted here, unlike for a
    // JPEG.
    const std::string tail = bytes.substr(bytes.size() - 8, 4);
    return tail == "IEND";
  }
  return false;
}

std::optional<std::vector<CrossPromoGame>> ParseCrossPromoList(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // Runs one step past the end, where a made-up line break stores a last line that has none of its
  // own.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c == '\r' || c == '\n') {
      // The second half of a "\r\n" pair gives an empty line, which must not count. Blank lines go
      // the same way, so a field cannot be left blank: the lines after it would move up by one.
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
    // stoi stops at the first character it cannot use; without this test "3 games" would pass as
    // 3.
    if (used != lines[0].size()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  if (count < 0) return std::nullopt;
  std::vector<CrossPromoGame> games;
  // Three lines make a game, after the count line. Eight lines give (8 - 1) / 3 = 2 whole games;
  // with a promised count of 3, two are read and the left-over line is ignored.
  const std::size_t present = (lines.size() - 1) / 3;
  if (static_cast<std::size_t>(count) > present) {
    engine::Log::Warning("Cross promotion: the list promises " + std::to_string(count) + " games and holds " +
                         std::to_string(present));
  }
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), present);
  for (std::size_t k = 0; k < n; ++k) {
    CrossPromoGame g{lines[3 * k + 1], lines[3 * k + 2], lines[3 * k + 3]};
    if (!IsApplicationId(g.appId) || !IsPlainFileName(g.videoFile)) {
      engine::Log::Warning("Cross promotion: game " + std::to_string(k) + " dropped (app id \"" + g.appId +
                           "\", file \"" + g.videoFile + "\")");
      continue;
    }
    games.push_back(std::move(g));
  }
  // Can be empty, for a count of 0 or when each game was dropped. That is still a valid list,
  // unlike the nullopt returned above.
  return games;
}

// ---- the download queue ----------------------------------------------------------------

DownloadQueue* DownloadQueue::instance = nullptr;

void DownloadQueue::Awake() {
  instance = this;
}
void DownloadQueue::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DownloadQueue::Add(DownloadJob job) {
  // Once stopped, the queue takes nothing more, and the job's callback is not called.
  if (stopped_) return;
  jobs_.push_back(std::move(job));
  if (!running_) StartCoroutine(Run());
}

engine::Routine DownloadQueue::Run() {
  running_ = true;
  float backoff = 5;
  while (!jobs_.empty() && !stopped_) {
    // A copy, because pop_front and clear destroy the queued job while its address and callback
    // are still needed. The job stays at the front until it is saved, so a failed one is tried
    // again before those behind it.
    DownloadJob job = jobs_.front();
    // The download goes to a side file and gets its real name only after the checks.
    // CrossPromoController::IsReady depends on this, as it takes the mere presence of a file for a
    // finished video.
    const fs::path part = job.target.string() + ".part";
    std::error_code ec;
    fs::remove(part, ec);
    sdk::WebRequestOptions o;
    o.timeoutSeconds = 20;
    o.maxBodyBytes = maxBytes;
    o.downloadPath = part;
    ++requests_;
    sdk::WebRequest request = sdk::WebClient::Get(job.url, o);
    co_await request.Wait();
    const sdk::WebResponse& res = request.response();
    std::string why;
    bool saved = false;
    if (!res.ok()) {
      why = res.completed() ? "status " + std::to_string(res.status) : sdk::WebErrorName(res.error);
    } else if (job.picture && !IsWholePicture(part)) {
      why = "not a whole picture";
    } else {
      fs::rename(part, job.target, ec);
      if (ec) why = "cannot keep the file: " + ec.message();
      else saved = true;
    }
    if (!saved) fs::remove(part, ec);
    if (saved) {
      jobs_.pop_front();
      backoff = 5;
      if (job.done) job.done(true);
      co_await engine::WaitForSecondsRealtime{pauseBetweenSeconds};
      continue;
    }
    // Called after each failed try, so one job can report false several times before it reports
    // true.
    if (job.done) job.done(false);
    // A file the server says is missing ends the queue for all who share it: waiting jobs are
    // dropped, whoever added them, and Add refuses new ones.
    if (res.completed() && (res.status == 404 || res.status == 410)) {
      engine::Log::Warning("Download of " + job.url + ": " + why + "; no more downloads in this run");
      stopped_ = true;
      jobs_.clear();
      break;
    }
    engine::Log::Warning("Download of " + job.url + " failed (" + why + "); again in " +
                         std::to_string(static_cast<int>(backoff)) + " s");
    // The waits between failures run 5, 10, 20, 40, 80, 160 and then 300 seconds; a saved file
    // sets them back to 5.
    co_await engine::WaitForSecondsRealtime{backoff};
    backoff = std::min(backoff * 2, 300.0f);
  }
  running_ = false;
}

// ---- city pictures ----------------------------------------------------------------------

void RemoteImageDownloader::Start() { StartCoroutine(Run()); }

engine::Routine RemoteImageDownloader::Run() {
  co_await engine::WaitForSecondsRealtime{startDelaySeconds};
  while (!progress::GameDataController::instance) co_await engine::NextFrame();
  if (baseUrl.empty()) {
    engine::Log::Info("City pictures: no address is set (\"remote.cityImagesBaseUrl\"); nothing to fetch");
    co_return;
  }
  const progress::LevelData& data = progress::GameDataController::instance->levelData();
  // The smaller of the two numbers, so the index below stays inside CityNamesForCDN even when
  // there are levels for more cities than names.
  const int cities = std::min<int>(data.LevelCount() / progress::kLevelsPerCity,
                                   static_cast<int>(data.CityNamesForCDN.size()));
  std::vector<std::string> names;
  for (int k = 0; k < cities; ++k) {
    // A city named "Rome" gives "Rome1.jpg" to "Rome6.jpg"; three cities make 18 files.
    for (int s = 1; s <= 6; ++s) names.push_back(data.CityNamesForCDN[static_cast<std::size_t>(k)] + std::to_string(s) + ".jpg");
  }
  totalFiles = static_cast<int>(names.size());
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  for (const std::string& name : names) {
    // Reported sets this key when a picture is saved. Such files are counted here so that
    // downloadedFiles can still reach totalFiles when the pictures arrive over several runs.
    if (engine::PlayerPrefs::HasKey("SavedImage" + name)) {
      ++downloadedFiles;
      continue;
    }
    if (!IsPlainFileName(name)) {
      engine::Log::Warning("City pictures: \"" + name + "\" is not a plain file name; skipped");
      continue;
    }
    // The queue can hold the job longer than this component lives; the reference lets a late
    // report find out and do nothing.
    const engine::Ref<RemoteImageDownloader> self(this);
    queue->Add({baseUrl + name, engine::DataFolder() / name, true, [self, name](bool saved) {
                  if (auto* me = self.get()) me->Reported(saved, name);
                }});
  }
}

void RemoteImageDownloader::Reported(bool saved, const std::string& name) {
  if (saved) {
    ++downloadedFiles;
    engine::PlayerPrefs::SetInt("SavedImage" + name, 1);
    engine::PlayerPrefs::Save();
  }
  const std::string started = "DownloadOperationStarted" + runKey;
  // The first report counts as the start even if that try failed. The stored key keeps this to one
  // event for each runKey.
  if (!engine::PlayerPrefs::HasKey(started)) {
    engine::PlayerPrefs::SetInt(started, 1);
    economy::RemoteConfigController::SendFirebaseData("DownloadOperation");
  }
  const std::string finished = "DownloadOperationFinished" + runKey;
  if (downloadedFiles == totalFiles && !engine::PlayerPrefs::HasKey(finished)) {
    engine::PlayerPrefs::SetInt(finished, 1);
    economy::RemoteConfigController::SendFirebaseData("DownloadOperation");
  }
}

// ---- cross promotion ---------------------------------------------------------------------

CrossPromoController* CrossPromoController::Instance = nullptr;

void CrossPromoController::Awake() { Instance = this; }
void CrossPromoController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}
void CrossPromoController::Start() { StartCoroutine(Run()); }

int CrossPromoController::GetShowIndex() {
  if (Names.empty()) return 0;
  // Steps on by one and wraps: with three names, 2 is followed by 0. The empty list must be
  // answered before this, as a remainder by zero is undefined.
  showCounter_ = (showCounter_ + 1) % static_cast<int>(Names.size());
  return showCounter_;
}

// Asks the disk and not a flag, so a video kept from an earlier run counts at once. With the error
// code, a failing file query gives false and throws nothing.
bool CrossPromoController::IsReady(int index) const {
  if (index < 0 || index >= static_cast<int>(VideoClipLocalURL.size())) return false;
  std::error_code ec;
  return fs::is_regular_file(VideoClipLocalURL[static_cast<std::size_t>(index)], ec);
}

engine::Routine CrossPromoController::Run() {
  if (listBaseUrl.empty()) {
    engine::Log::Info("Cross promotion: no list address is set (\"remote.crossPromoBaseUrl\"); nothing to fetch");
    co_return;
  }
  const std::string named = listBaseUrl + remoteGameFilename + (languageId.empty() ? "" : "_" + languageId) + ".txt";
  const std::string neutral = listBaseUrl + remoteGameFilename + ".txt";
  std::string url = named;
  float wait = 0.3f;
  std::optional<std::vector<CrossPromoGame>> games;
  // Up to eleven tries. The waits double from 0.3 s up to 38.4 s and then stay at 60 s.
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
      // A reply that arrives but cannot be parsed ends the tries as well; only failed requests are
      // repeated.
      break;
    }
    engine::Log::Info(url + " : " + (res.completed() ? "status " + std::to_string(res.status) : sdk::WebErrorName(res.error)));
    // The file for the language gets one chance; after that each try asks for the neutral list.
    url = neutral;
    co_await engine::WaitForSecondsRealtime{wait};
    wait = std::min(wait * 2, 60.0f);
  }
  if (!games) co_return;
  // The four lists run in parallel: one index means the same game in each, so they must grow
  // together and in the same order.
  for (const auto& g : *games) {
    Names.push_back(g.name);
    AndroidAppBundleID.push_back(g.appId);
    VideoClipRemoteURL.push_back(videoBaseUrl + g.videoFile);
    VideoClipLocalURL.push_back((engine::DataFolder() / g.videoFile).string());
  }
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (IsReady(static_cast<int>(i))) continue;
    // Needs no callback, since the tile finds the video through IsReady.
    queue->Add({VideoClipRemoteURL[i], VideoClipLocalURL[i], false, {}});
  }
}

}  // namespace services

#include "platform/engine/UI.h"
#include "services/HandOff.h"

namespace services {

std::string CrossPromoPlayLabel(const std::string& code) {
  static const std::vector<std::pair<const char*, const char*>> labels = {
      {"ar", "لعب"}, {"nl", "SPELEN"}, {"fr", "JOUER"}, {"de", "SPIELEN"}, {"it", "GIOCA"}, {"ja", "プレイ"},
      {"ko", "플레이"}, {"pt", "JOGAR"}, {"ru", "ИГРАТЬ"}, {"es", "JUGAR"}, {"th", "เล่น"}, {"tr", "OYNA"},
      {"zh", "开始"}};
  // Only the bare code matches: "pt" gives "JOGAR", while "pt_BR" falls through to "PLAY".
  for (const auto& [lang, label] : labels) {
    if (code == lang) return label;
  }
  return "PLAY";
}

// Makes the tile invisible and lets clicks pass through it, but leaves the object active, so the
// coroutine that shows it later can run on it. The index of -1 makes OnClick return early.
void CrossPromoScript::Hide() {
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
  // Each enabling moves on to the next game. With no list yet, -1 tells the coroutine to ask for
  // an index itself.
  StartCoroutine(ShowWhenReady(promo && promo->hasList() ? promo->GetShowIndex() : -1));
}

engine::Routine CrossPromoScript::ShowWhenReady(int index) {
  // The list may still be on its way: wait for it, then for the game's video.
  while (index < 0) {
    co_await engine::WaitForSecondsRealtime{0.1f};
    auto* promo = CrossPromoController::Instance;
    if (promo && promo->hasList()) index = promo->GetShowIndex();
  }
  // Checks ten times a second for the chosen game and does not switch to another, so the tile
  // stays hidden for as long as this video is not on disk. The controller is looked up afresh each
  // time because it can go away during a wait.
  while (true) {
    auto* promo = CrossPromoController::Instance;
    if (promo && promo->IsReady(index)) break;
    co_await engine::WaitForSecondsRealtime{0.1f};
  }
  auto* promo = CrossPromoController::Instance;
  if (!promo) co_return;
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
// Splits at either line-break character and drops empty lines, so the fixed positions used by the
// two parsers below count non-empty lines only.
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
    // Refuses trailing characters, such as the "s" in "5s", and "nan", which stod accepts but
    // which is not equal to itself.
    if (used != s.size() || !(v == v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

// Expects three application ids, the banner count, the duration in seconds and up to three links,
// in that order. The first four lines must be there; a bad count or duration rejects the whole
// file.
std::optional<BannerFile> ParseBannerFile(const std::string& text) {
  const auto lines = Lines(text);
  if (lines.size() < 4) {
    engine::Log::Info("lines count o :" + std::to_string(lines.size()));
    return std::nullopt;
  }
  BannerFile f;
  for (int i = 0; i < 3; ++i) {
    // Stops at the first bad id instead of skipping it, so the ids kept are an unbroken run from
    // the first line.
    if (!IsApplicationId(lines[static_cast<std::size_t>(i)])) break;
    f.apps.push_back(lines[static_cast<std::size_t>(i)]);
  }
  const auto count = Number(lines[3]);
  if (!count || *count != static_cast<int>(*count) || *count < 0 || *count > 3) {
    engine::Log::Warning("Sister games: the banner count \"" + lines[3] + "\" is not 0 to 3");
    return std::nullopt;
  }
  // A count of 3 with two usable ids becomes 2, which lets later loops use the count as an index
  // limit for apps.
  f.count = std::min(static_cast<int>(*count), static_cast<int>(f.apps.size()));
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

std::optional<DialogFile> ParseDialogFile(const std::string& text) {
  const auto lines = Lines(text);
  if (lines.size() < 2) return std::nullopt;
  const auto code = Number(lines[0]);
  if (!code || *code != static_cast<int>(*code)) return std::nullopt;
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
  // A player who has removed the ads gets neither the banners nor the dialog.
  if (progress::StaticGameDataController::IsAdsRemoved()) return;
  StartCoroutine(Banners());
  StartCoroutine(Dialog());
}

// Takes `base` by value because the coroutine runs on after the call returns. `out` points at a
// local of the caller, which lives on because the caller waits for this to finish. After a failed
// request the text stays empty, and both parsers refuse that.
engine::Routine ImageDownloader::FetchText(std::string base, std::string* out) {
  const std::string language = engine::PlayerPrefs::GetString("language", "en");
  const std::string named = base + "runeway_" + (IsPlainFileName(language) ? language : "en") + ".txt";
  sdk::WebRequestOptions o;
  o.timeoutSeconds = 10;
  o.maxBodyBytes = 16 * 1024;
  // Asks for the headers first to learn whether there is a file for the player's language; if not,
  // the "tr" file is fetched in its place.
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
  const engine::Ref<ImageDownloader> self(this);
  for (int i = 0; i < banners.count; ++i) {
    const std::string file = banners.apps[static_cast<std::size_t>(i)] + "_banner.png";
    const fs::path target = engine::DataFolder() / file;
    // The queue does not pass a job that fails, so the banners before the last one are saved by
    // the time it reports. Its own first report sets the flag, even when that try failed.
    const bool last = i + 1 == banners.count;
    queue->Add({bannerBaseUrl + sdk::PercentEncode(file), target, true, [self, target, last](bool saved) {
                  auto* me = self.get();
                  if (!me) return;
                  if (saved) me->bannerFiles.push_back(target);
                  if (last) me->isReadyToSetImages = true;
                }});
  }
}

engine::Routine ImageDownloader::Dialog() {
  co_await engine::WaitForSecondsRealtime{startDelaySeconds};
  std::string text;
  co_await StartCoroutine(FetchText(dialogBaseUrl, &text));
  if (!text.empty()) engine::Log::Info(text);
  const auto dialog = ParseDialogFile(text);
  if (!dialog) co_return;
  // HasKey is needed because a first promotion with code 0 would otherwise equal the default
  // value.
  if (engine::PlayerPrefs::HasKey("promoteNumber") && engine::PlayerPrefs::GetInt("promoteNumber", 0) == dialog->code) {
    co_return;  // this promotion was offered before
  }
  // Stored before the pictures are queued, so the promotion counts as offered whether or not they
  // arrive.
  engine::PlayerPrefs::SetInt("promoteNumber", dialog->code);
  engine::PlayerPrefs::Save();
  promotedApp = dialog->app;
  promotedLink = "market://details?id=" + dialog->app;
  isDialogFileDownLoadCompleted = true;
  auto* queue = DownloadQueue::instance;
  if (!queue) co_return;
  const engine::Ref<ImageDownloader> self(this);
  const char* parts[] = {"_main.png", "_yes.png", "_no.png"};
  for (int i = 0; i < 3; ++i) {
    const std::string file = dialog->app + parts[i];
    // The three pictures load in order, so the flag waits for the report on the last one.
    const bool last = i == 2;
    queue->Add({dialogBaseUrl + sdk::PercentEncode(file), engine::DataFolder() / file, true, [self, last](bool) {
                  if (auto* me = self.get(); me && last) me->isReadyToSetDialogImages = true;
                }});
  }
}

// Sets the link for the banner that is active now, then moves on. activeBanner counts from 1,
// hence the - 1 for the list; while its file has not been saved, the old link stays.
void ImageDownloader::changeBanner() {
  if (activeBanner >= 1 && activeBanner <= static_cast<int>(bannerFiles.size()) &&
      activeBanner <= static_cast<int>(banners.apps.size())) {
    activeLink = "market://details?id=" + banners.apps[static_cast<std::size_t>(activeBanner - 1)];
  }
  // With three banners this goes 1, 2, 3 and back to 1, as 3 % 3 + 1 = 1. The test avoids a
  // remainder by zero when there are none.
  activeBanner = banners.count > 0 ? activeBanner % banners.count + 1 : 1;
}

}  // namespace services
