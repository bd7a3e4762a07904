/*
 * Answers consent calls the way an online service would, with delayed reports, while everything
 * stays on this computer. A call that takes a completion puts it into a queue of timed actions,
 * and Tick, which has to run each frame, carries out those that are due: reports on a worker
 * thread while the main thread waits, form openings on the main thread itself. The status follows
 * from the last update, the region and the kept answer, so an update must succeed before a form
 * can open or ads may be requested.
 */
#include "platform/sdk/LocalConsentService.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace sdk::consent {

namespace {
ConsentService* g_installed = nullptr;
}  // namespace

ConsentService* InstalledConsentService() { return g_installed; }
void InstallConsentService(ConsentService* service) { g_installed = service; }

const char* ToString(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "Unknown";
}

const char* ToString(FormAnswer answer) {
  switch (answer) {
    case FormAnswer::Ask: return "ask";
    case FormAnswer::Given: return "given";
    case FormAnswer::Refused: return "refused";
    case FormAnswer::Error: return "error";
  }
  return "ask";
}

std::optional<FormAnswer> ParseFormAnswer(const std::string& text) {
  for (FormAnswer a : {FormAnswer::Ask, FormAnswer::Given, FormAnswer::Refused, FormAnswer::Error}) {
    if (text == ToString(a)) return a;
  }
  return std::nullopt;
}

struct LocalConsentService::Impl {
  struct Pending {
    double due = 0;
    bool onWorker = true;  // a report (worker thread) or a step of the form (main thread)
    std::function<void()> action;
  };

  std::filesystem::path stateFile;
  LocalConsentBehaviour behaviour;
  FormPresenter presenter;
  std::function<double()> clock;
  std::optional<bool> answer;  // the kept answer
  // The answer was given in the privacy-options form: a choice is made,
  // whatever it is, and the consent form is not asked again.
  bool chosenInOptions = false;
  bool updated = false;        // an update has succeeded in this run
  int formsShown = 0;
  // Worked off strictly from the front, so a later entry never overtakes an earlier one: an entry
  // due at 10.1 queued behind one due at 10.3 waits until 10.3.
  std::deque<Pending> pending;

  // The worker that delivers reports.
  std::thread worker;
  // Guards batch, batchDone and stop. The queue has no lock of its own, since the main thread
  // stands still in Tick while a report runs on the worker.
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::function<void()>> batch;
  bool batchDone = true;
  bool stop = false;

  double Now() const { return clock ? clock() : static_cast<double>(engine::Time::realtimeSinceStartup()); }

  void Schedule(std::function<void()> action, bool onWorker = true) {
    pending.push_back({Now() + behaviour.latencySeconds, onWorker, std::move(action)});
  }
  // Even a result known at once goes through the queue, so a completion never runs inside the call
  // that asked for it. An empty completion is allowed.
  void Report(const Completion& done, std::optional<FormError> error) {
    Schedule([done, error] {
      if (done) done(error);
    });
  }

  void Load() {
    if (stateFile.empty()) return;
    // The answer is a flag or two: a few bytes.
    const std::optional<nlohmann::json> doc =
        engine::DataFile::ReadJson(stateFile, 4u << 10, "Local consent service: the answer file");
    if (!doc) return;
    const engine::DataFields fields(*doc, "Local consent service: " + stateFile.string());
    if (const auto consent = fields.Flag("consent")) {
      answer = *consent;
      if (const auto chosen = fields.Flag("chosenInOptions")) chosenInOptions = *chosen;
      return;
    }
    engine::Log::Warning("Local consent service: \"" + stateFile.string() +
                         "\" cannot be read; the player will be asked again");
  }
  void Store() {
    if (stateFile.empty() || !answer) return;
    nlohmann::json doc{{"consent", *answer}};
    if (chosenInOptions) doc["chosenInOptions"] = true;
    const std::string error = engine::DataFile::WriteAtomically(stateFile, doc.dump() + "\n");
    if (!error.empty()) engine::Log::Error("Local consent service: cannot keep the answer: " + error);
  }

  // Nothing counts before an update has succeeded, not even a kept answer. In the regulated region
  // a refusal in the consent form gives Required, so the form comes again; a refusal in the
  // privacy options gives Obtained.
  ConsentStatus Status() const {
    if (!updated) return ConsentStatus::Unknown;
    if (!behaviour.regulatedRegion) return ConsentStatus::NotRequired;
    return answer.value_or(false) || (answer && chosenInOptions) ? ConsentStatus::Obtained : ConsentStatus::Required;
  }

  void Answer(FormKind kind, bool consent, const Completion& done) {
    answer = consent;
    if (kind == FormKind::PrivacyOptions) chosenInOptions = true;
    // Kept before the report is queued, so the caller already finds the new status when its
    // completion runs.
    Store();
    engine::Log::Info(std::string("Local consent service: ") +
                      (kind == FormKind::Consent ? "consent form" : "privacy options form") + " answered, consent " +
                      (consent ? "given" : "refused"));
    Report(done, std::nullopt);
  }

  // A preset answer takes effect inside this call and only its report waits. With Ask and a
  // latency of 0.3 s, the form opens 0.3 s after the call and the completion comes 0.3 s after the
  // player's answer.
  void ShowForm(FormKind kind, Completion done) {
    switch (behaviour.answer) {
      case FormAnswer::Given:
      case FormAnswer::Refused:
        ++formsShown;
        Answer(kind, behaviour.answer == FormAnswer::Given, done);
        return;
      case FormAnswer::Error:
        Report(done, FormError{2, "The consent form could not be shown"});
        return;
      case FormAnswer::Ask:
        break;
    }
    if (!presenter) {
      Report(done, FormError{1, "No consent form can be shown here"});
      return;
    }
    // The form opens once it has "loaded", on the main thread.
    Schedule(
        [this, kind, done] {
          ++formsShown;
          // Shared by all copies of the answer function, so a second call through any copy is
          // ignored.
          auto answered = std::make_shared<bool>(false);
          presenter(kind, [this, kind, done, answered](bool consent) {
            if (*answered) return;  // one answer per form
            *answered = true;
            Answer(kind, consent, done);
          });
        },
        false);
  }

  void WorkerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stop || !batchDone; });
      if (stop) return;
      auto work = std::move(batch);
      batch.clear();
      // Released while the reports run; batchDone stays false until the last has returned, which
      // is what keeps Tick waiting.
      lock.unlock();
      for (auto& f : work) f();
      lock.lock();
      batchDone = true;
      wake.notify_all();
    }
  }
};

LocalConsentService::LocalConsentService(std::filesystem::path stateFile, LocalConsentBehaviour behaviour)
    : impl_(std::make_unique<Impl>()) {
  impl_->stateFile = std::move(stateFile);
  impl_->behaviour = std::move(behaviour);
  impl_->Load();
  impl_->worker = std::thread([this] { impl_->WorkerLoop(); });
}

LocalConsentService::~LocalConsentService() {
  {
    // Set under the mutex so that the worker cannot miss it between its test and its sleep.
    // Reports still queued are dropped uncalled.
    std::lock_guard lock(impl_->mutex);
    impl_->stop = true;
  }
  impl_->wake.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
}

void LocalConsentService::Update(const RequestParameters&, Completion done) {
  Impl& m = *impl_;
  if (m.behaviour.updateError) {
    m.Report(done, FormError{3, *m.behaviour.updateError});
    return;
  }
  // The status changes only when this action runs; until then a first update still shows Unknown.
  m.Schedule([&m, done] {
    m.updated = true;
    if (done) done(std::nullopt);
  });
}

// When no form is needed the call ends without an error, and so does a call before the first
// update, when the status is Unknown.
void LocalConsentService::LoadAndShowConsentFormIfRequired(Completion done) {
  Impl& m = *impl_;
  if (m.Status() != ConsentStatus::Required) {
    m.Report(done, std::nullopt);
    return;
  }
  m.ShowForm(FormKind::Consent, std::move(done));
}

bool LocalConsentService::CanRequestAds() const {
  const ConsentStatus s = impl_->Status();
  return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
}

ConsentStatus LocalConsentService::GetConsentStatus() const { return impl_->Status(); }

bool LocalConsentService::IsConsentFormAvailable() const { return impl_->updated && impl_->behaviour.regulatedRegion; }

void LocalConsentService::LoadForm(Completion done) {
  Impl& m = *impl_;
  if (!IsConsentFormAvailable()) {
    m.Report(done, FormError{4, "No consent form is needed here"});
    return;
  }
  m.Report(done, std::nullopt);
}

void LocalConsentService::ShowPrivacyOptionsForm(Completion done) {
  Impl& m = *impl_;
  if (!IsConsentFormAvailable()) {
    m.Report(done, FormError{5, "The privacy options form is not required here"});
    return;
  }
  m.ShowForm(FormKind::PrivacyOptions, std::move(done));
}

void LocalConsentService::SetFormPresenter(FormPresenter presenter) { impl_->presenter = std::move(presenter); }
LocalConsentBehaviour& LocalConsentService::behaviour() { return impl_->behaviour; }
std::optional<bool> LocalConsentService::storedAnswer() const { return impl_->answer; }
// Obtained alone is not enough, as it includes a refusal made in the privacy options. Outside the
// regulated region this is false even with a kept consent.
bool LocalConsentService::HasPersonalisationConsent() const {
  return GetConsentStatus() == ConsentStatus::Obtained && impl_->answer.value_or(false);
}
int LocalConsentService::formsShown() const { return impl_->formsShown; }
void LocalConsentService::SetClock(std::function<double()> now) { impl_->clock = std::move(now); }

void LocalConsentService::Reset() {
  impl_->pending.clear();
  impl_->updated = false;
}

void LocalConsentService::Tick() {
  Impl& m = *impl_;
  const double now = m.Now();
  // Steps may schedule more steps; only those due now run in this frame.
  while (!m.pending.empty() && m.pending.front().due <= now) {
    std::vector<std::function<void()>> reports;
    // Gathers neighbouring reports up to the next form step, which keeps the order: report,
    // report, step, report runs as a batch of two, the step, then a batch of one.
    while (!m.pending.empty() && m.pending.front().due <= now && m.pending.front().onWorker) {
      reports.push_back(std::move(m.pending.front().action));
      m.pending.pop_front();
    }
    if (!reports.empty()) {
      std::unique_lock lock(m.mutex);
      m.batch = std::move(reports);
      m.batchDone = false;
      m.wake.notify_all();
      // Gives up the mutex while waiting. A report that itself waited for the main thread would
      // block both for good.
      m.wake.wait(lock, [&m] { return m.batchDone; });
      continue;
    }
    // Taken out of the queue first, since the step may add to it.
    auto step = std::move(m.pending.front().action);
    m.pending.pop_front();
    step();
  }
}

}  // namespace sdk::consent
