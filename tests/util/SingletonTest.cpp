/*
 * Checks two ways of keeping a single component of a type. One registers itself when its object
 * wakes, drops a later duplicate and clears on destruction; the other is looked up when asked for
 * and can outlive its scene. The empty types below give each template an instance of its own to
 * work on.
 */
#include "engine/Fixture.h"
#include "platform/engine/Scene.h"
#include "util/MonoSingleton.h"
#include "util/SingletonBehaviour.h"

using namespace engine;
using gt_test::EngineTest;

namespace {

class DailyThing : public orvel::utilities::SingletonBehaviour<DailyThing> {};
class RemoteThing : public TK::MonoSingleton<RemoteThing> {};

}  // namespace

TEST_F(EngineTest, SingletonBehaviourRegistersAtAwakeAndADuplicateDropsOnlyItsComponent) {
  EXPECT_EQ(DailyThing::instance, nullptr);
  GameObject& a = scene().CreateRoot("A");
  // Switched off before the component is added, so that Awake is held back until SetActive(true)
  // and the unregistered state can be seen.
  a.SetActive(false);
  DailyThing& first = a.AddComponent<DailyThing>();
  EXPECT_EQ(DailyThing::instance, nullptr);  // no lookup before Awake
  a.SetActive(true);
  EXPECT_EQ(DailyThing::instance, &first);
  GameObject& b = scene().CreateRoot("B");
  b.AddComponent<DailyThing>();
  Frames(1);
  EXPECT_EQ(DailyThing::instance, &first);
  EXPECT_EQ(b.GetComponent<DailyThing>(), nullptr);
  EXPECT_EQ(scene().Find("B"), &b);  // its object stays
  GameObject::Destroy(&a);
  Frames(1);
  EXPECT_EQ(DailyThing::instance, nullptr);
}

TEST_F(EngineTest, MonoSingletonIsFoundOnDemandIncludingInactiveObjects) {
  LogCapture log;
  EXPECT_EQ(RemoteThing::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The singleton object could not found! : RemoteThing"));
  // Two levels deep and inactive, so the lookup has to go below the roots.
  GameObject& holder = scene().CreateRoot("Config").CreateChild("Remote");
  holder.SetActive(false);
  RemoteThing& r = holder.AddComponent<RemoteThing>();
  EXPECT_EQ(RemoteThing::Instance(), &r);
  EXPECT_EQ(RemoteThing::Instance(), &r);
  // The one error is from the failed lookup at the top; the two that succeed add none.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(EngineTest, MonoSingletonDontDestroyOnLoadSurvivesASceneLoad) {
  auto s = std::make_unique<Scene>("Loader");
  GameObject& root = s->CreateRoot("Remote");
  RemoteThing& r = root.AddComponent<RemoteThing>();
  r.dontDestroyOnLoad = true;
  Engine::Get().SetScene(std::move(s));  // Awake marks the object
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  EXPECT_EQ(RemoteThing::Instance(), &r);
}
