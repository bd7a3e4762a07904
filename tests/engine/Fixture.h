#pragma once
// Shared by the engine and utility tests: a fresh engine per test and a
// component that writes down its lifecycle calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace gt_test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
  }
  void TearDown() override { engine::Engine::Get().Reset(); }
  static engine::Scene& scene() { return engine::Engine::Get().scene(); }
  // Outlives the objects of the test (they are torn down in TearDown).
  std::vector<std::string> j;
  static void Frames(int n, float step = 0.25f) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(step);
  }
};

// Appends "<name>.<Callback>" to a shared journal.
class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Unfocus"); }
  void OnApplicationQuit() override { Note("Quit"); }
  const char* TypeName() const override { return "Recorder"; }

 private:
  void Note(const char* what) { journal_->push_back(name_ + "." + what); }
  std::vector<std::string>* journal_;
  std::string name_;
};

// A plain component to run routines on.
class Host : public engine::CloneableComponent<Host> {
 public:
  const char* TypeName() const override { return "Host"; }
};

}  // namespace gt_test
