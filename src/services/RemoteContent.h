#pragma once
// Content fetched from the maker's servers after start-up: city pictures
// for the level backgrounds and the list of sister games with their videos.
//
// What comes from a server is checked before it touches the disk:
//   - downloads go into folders of their own in the data folder ("pictures"
//     for the city pictures, "promotion" for the sister games' videos and
//     pictures); a name from a server only ever names a file in one of them,
//     never one of the game's own files;
//   - a file name from a remote list is only ever a plain name (letters,
//     digits, ".", "-", "_"; not "." or ".."; at most 100 characters), an
//     application id only dot-separated words; anything else drops that
//     entry with a warning;
//   - lists are read within their length (a count that is not a number, is
//     negative or promises more entries than there are) and within what the
//     tiles can show; a game's name is cleaned of control, direction and
//     markup characters before it becomes a label;
//   - a download is written under a temporary name and kept only after a
//     whole 2xx answer and, for pictures, a picture whose size is within
//     what the game draws and that decodes; only then is it renamed into
//     place and marked as saved;
//   - downloads go one at a time; a file that fails is passed over and the
//     rest go on (below).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace services {

bool IsPlainFileName(const std::string& name);
bool IsApplicationId(const std::string& id);

// The folders downloads are kept in, inside the data folder.
std::filesystem::path PicturesFolder();   // the city pictures
std::filesystem::path PromotionFolder();  // the sister games' videos and pictures

// The most games a cross-promotion list gives the tiles, and the longest
// name a tile shows (in characters).
constexpr std::size_t kMaxCrossPromoGames = 12;
constexpr std::size_t kMaxGameNameCharacters = 40;

// A game's name as a tile may show it: valid UTF-8 only, without control
// characters, direction overrides and isolates, invisible joiners or the
// markup characters "<" and ">", spaces collapsed, at most
// kMaxGameNameCharacters characters. Empty when nothing is left.
std::string CleanGameName(const std::string& name);

struct CrossPromoGame {
  std::string name;
  std::string appId;
  std::string videoFile;
};
// The cross-promotion list: the count on the first line, then name, app id
// and video file name per game (empty lines skipped). Nothing when the count
// is not a number or is negative; entries that are missing or fail the
// checks above are dropped with a warning; at most kMaxCrossPromoGames are
// kept, with their names cleaned.
std::optional<std::vector<CrossPromoGame>> ParseCrossPromoList(const std::string& text);

struct DownloadJob {
  std::string url;
  std::filesystem::path target;  // inside PicturesFolder() or PromotionFolder()
  bool picture = false;
  std::function<void(bool saved)> done;  // once, when the file is kept or passed over
  int tries = 0;                         // the queue's own count
  double notBefore = 0;                  // after a failure: when it may be asked again
};

// One download at a time. A file that fails does not hold up the others:
//   - a 404 or 410 passes it over, and it is remembered as missing for a day
//     (asked again after that, in a later run);
//   - a server error (5xx), a transport failure (refused, timeout, cut
//     short) or an answer that is not a picture puts it at the back of the
//     queue, asked again after 5, 10 and 20 s (the others go on meanwhile),
//     at most maxTries times in a run;
//   - while the server does not answer at all, the queue pauses after each
//     failure, 5 s and doubling (up to 5 minutes, back to 5 s once a file is
//     kept), so a server that is down is asked rarely.
class DownloadQueue : public engine::Component {
 public:
  static DownloadQueue* instance;
  float pauseBetweenSeconds = 2;  // after a saved file, before the next
  float firstPauseAfterFailure = 5;
  float longestPauseAfterFailure = 300;
  int maxTries = 4;
  std::int64_t missingForSeconds = 24 * 60 * 60;
  std::size_t maxBytes = 8 * 1024 * 1024;
  std::size_t maxPending = 512;

  const char* TypeName() const override { return "DownloadQueue"; }
  void Awake() override;
  void OnDestroy() override;
  void Add(DownloadJob job);
  int requests() const { return requests_; }
  int passedOver() const { return passedOver_; }
  std::size_t pending() const { return jobs_.size(); }

 private:
  engine::Routine Run();
  std::deque<DownloadJob> jobs_;
  bool running_ = false;
  int requests_ = 0;
  int passedOver_ = 0;
};

// The downloaded picture of a section ("<city><section>" without ".jpg"),
// when "SavedImage<name>.jpg" is set and the file in PicturesFolder() is a
// picture within the game's size that decodes. A marked picture that is
// missing or fails that check is forgotten (its mark and its file), so that
// it is fetched again and the built-in picture shows meanwhile.
std::optional<std::filesystem::path> DownloadedCityPicture(const std::string& name);
void ForgetCityPicture(const std::string& name, const std::string& why);

// The city pictures: every section's picture of every city, fetched once
// and kept in PicturesFolder() as "<city><section>.jpg" with
// "SavedImage<name>" set; the level list and the level screen show them.
class RemoteImageDownloader : public engine::Component {
 public:
  std::string baseUrl;  // empty: nothing is fetched
  std::string runKey = "-desktop-1.0";
  float startDelaySeconds = 10;
  int totalFiles = 0;
  int downloadedFiles = 0;

  const char* TypeName() const override { return "RemoteImageDownloader"; }
  void Start() override;

 private:
  engine::Routine Run();
  void Reported(bool saved, const std::string& name);
};

// The sister games' list, read at every start, and their videos, fetched
// once into PromotionFolder().
class CrossPromoController : public engine::Component {
 public:
  static CrossPromoController* Instance;
  std::string listBaseUrl;   // ".../cross/android/"; empty: nothing is fetched
  std::string videoBaseUrl;  // ".../cross/video/"
  std::string remoteGameFilename = "glyphtrek";
  std::string languageId;    // "EN", "ES", "PT", ... (empty: the neutral list)
  std::vector<std::string> Names, AndroidAppBundleID, VideoClipRemoteURL, VideoClipLocalURL;

  const char* TypeName() const override { return "CrossPromoController"; }
  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  // The next game to show, wrapping after the last (0 without a list).
  int GetShowIndex();
  bool hasList() const { return !Names.empty(); }
  // The game's video is on the device, whole.
  bool IsReady(int index) const;

 private:
  engine::Routine Run();
  int showCounter_ = 0;
};

}  // namespace services

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace services {

// The play label of a cross-promotion tile in the device's language.
std::string CrossPromoPlayLabel(const std::string& languageCode);

// On a cross-promotion tile: while shown, it takes the next sister game and
// appears only once that game's video is whole on the device (there is no
// video decoder here: the tile shows the game's card, its name and a play
// label). A tap opens the game's store page as a hand-off.
class CrossPromoScript : public engine::Component {
 public:
  engine::Text* label = nullptr;
  engine::CanvasGroup* group = nullptr;
  std::string languageCode;  // the device's, for the play label
  bool isLogFirebaseEvent = true;
  std::string firebaseShowEventName = "ce_crosspromo_show";
  std::string firebaseClickEventName = "ce_crosspromo_click";

  const char* TypeName() const override { return "CrossPromoScript"; }
  void OnEnable() override;
  void OnClick();
  bool shown() const { return index_ >= 0; }

 private:
  engine::Routine ShowWhenReady(int index);
  void Hide();
  int index_ = -1;
};

}  // namespace services

namespace services {

// The sister games' banner file: three app ids, the number of banners (0 to
// 3, never more than the app ids given), the seconds each stays (above 0;
// 10 when absent) and up to three links.
struct BannerFile {
  std::vector<std::string> apps;
  int count = 0;
  float duration = 10;
  std::vector<std::string> links;
};
// Nothing (logged) when the count or the duration is not a number or out of
// range; an app id that is not one ends the banners at that app.
std::optional<BannerFile> ParseBannerFile(const std::string& text);

struct DialogFile {
  int code = 0;
  std::string app;
};
std::optional<DialogFile> ParseDialogFile(const std::string& text);

// The sister games' banners and end dialog: reads the two small files and
// fetches their pictures into PromotionFolder() (whole, or not at all). No
// screen shows them yet; their store links and ready flags are prepared.
class ImageDownloader : public engine::Component {
 public:
  std::string bannerBaseUrl;  // ".../android/"; empty: nothing is fetched
  std::string dialogBaseUrl;  // ".../android/endDialog/"
  float startDelaySeconds = 5;

  BannerFile banners;
  std::vector<std::filesystem::path> bannerFiles;  // the pictures kept, in order
  int activeBanner = 1;
  std::string activeLink;
  std::string promotedApp, promotedLink;
  bool isReadyToSetImages = false;
  bool isDialogFileDownLoadCompleted = false;
  bool isReadyToSetDialogImages = false;

  const char* TypeName() const override { return "ImageDownloader"; }
  void Start() override;
  // The next banner becomes the active one (after the last, the first).
  void changeBanner();

 private:
  engine::Routine Banners();
  engine::Routine Dialog();
  engine::Routine FetchText(std::string base, std::string* out);
};

}  // namespace services
