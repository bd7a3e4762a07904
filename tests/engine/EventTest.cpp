// Events and their listeners (plain ones, ones tied to an owner that go with
// it, Bind's owner-guarded callbacks) and the order of a new run's clearing.
#include <functional>
#include <string>
#include <vector>

#include "engine/Fixture.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

using namespace engine;
using gt_test::EngineTest;

namespace {
// A component that serves as the owner of callbacks and writes what it hears into a list supplied
// by the test, so one list shows the calls of several listeners in order. The owner tests hook it
// to an Event or wrap it with Bind, call it once, destroy its game object, run a frame and call
// again to see what still answers. The last test needs no owner: it registers callbacks with the
// engine and checks the order in which Reset runs them.
class Listener : public Component {
 public:
  // Borrowed from the test and null until set; OnScore dereferences it unchecked, so assign it
  // before anything is invoked.
  std::vector<std::string>* heard = nullptr;
  void OnScore(int points, const std::string& why) { heard->push_back(why + ":" + std::to_string(points)); }
  const char* TypeName() const override { return "Listener"; }
};
}  // namespace

TEST_F(EngineTest, AnOwnedListenerGoesWithItsOwnerAndOthersStay) {
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  std::vector<std::string> heard;
  auto& a = scene().CreateRoot("A").AddComponent<Listener>();
  auto& b = scene().CreateRoot("B").AddComponent<Listener>();
  a.heard = b.heard = &heard;
  Event<int, const std::string&> scored;
  scored.AddListener(&a, &Listener::OnScore);
  // The owner is handed in as the first argument, so the lambda needs no captured pointer that
  // could outlive it.
  scored.AddListener(&b, [](Listener& me, int points, const std::string& why) {
    me.heard->push_back("b " + why + ":" + std::to_string(points));
  });
  scored.AddListener([&](int points, const std::string&) { heard.push_back("plain:" + std::to_string(points)); });
  scored.Invoke(3, "word");
  EXPECT_EQ(heard, (std::vector<std::string>{"word:3", "b word:3", "plain:3"}));
  EXPECT_EQ(scored.ListenerCount(), 3u);

  GameObject::Destroy(&a.gameObject());
  // The checks follow a full frame after Destroy, so they say nothing about calls made between the
  // two.
  Frames(1);
  heard.clear();
  scored.Invoke(5, "bonus");
  EXPECT_EQ(heard, (std::vector<std::string>{"b bonus:5", "plain:5"}));
  EXPECT_EQ(scored.ListenerCount(), 2u) << "the gone owner's listener is not counted";
}

TEST_F(EngineTest, BindCallsItsOwnerOnlyWhileItLives) {
  Engine::Get().SetScene(std::make_unique<Scene>("Main"));
  std::vector<std::string> heard;
  auto& a = scene().CreateRoot("A").AddComponent<Listener>();
  a.heard = &heard;
  std::function<void(int, const std::string&)> later = Bind(&a, &Listener::OnScore);
  std::function<void()> lambda = Bind(&a, [](Listener& me) { me.heard->push_back("lambda"); });
  // A callback that returns a value can't simply do nothing once its owner is gone, hence the
  // extra argument: 21 gives 42 while the owner lives and -1 afterwards.
  std::function<int(int)> answer = BindOr(&a, [](Listener&, int n) { return n * 2; }, -1);
  later(1, "first");
  lambda();
  EXPECT_EQ(answer(21), 42);
  GameObject::Destroy(&a.gameObject());
  Frames(1);
  later(2, "after");
  lambda();
  EXPECT_EQ(heard, (std::vector<std::string>{"first:1", "lambda"}));
  EXPECT_EQ(answer(21), -1) << "the fallback once the owner is gone";
}

// A new run clears the long-lived state in the order of its list, whatever
// order its owners registered in; registering an entry again replaces it.
TEST_F(EngineTest, ANewRunClearsLongLivedStateInTheListsOrder) {
  std::vector<std::string> order;
  Engine& e = Engine::Get();
  // Registered first yet expected last, so an engine that merely kept registration order would
  // fail here.
  e.OnNewRun(LongLived::LocalConsentService, [&] { order.push_back("consent service"); });
  e.OnNewRun(LongLived::LocalAdNetwork, [&] { order.push_back("first try"); });
  e.OnNewRun(LongLived::LocalAdNetwork, [&] { order.push_back("ad network"); });
  e.Reset();
  EXPECT_EQ(order, (std::vector<std::string>{"ad network", "consent service"}));
  // The callbacks capture the local order vector by reference, while the engine outlives this test
  // and the fixture's TearDown calls Reset again. Replacing both entries with null keeps that
  // Reset from writing to a destroyed vector.
  e.OnNewRun(LongLived::LocalConsentService, nullptr);
  e.OnNewRun(LongLived::LocalAdNetwork, nullptr);
}
