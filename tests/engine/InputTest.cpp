/*
 * Checks how pointer input turns into enter, down, up, exit and click calls, and how the back key
 * is reported. The fixture lays out two targets, each with an Image to be hit and a Spy that
 * appends what it hears to the journal j. A test feeds input by position or by object, runs a
 * frame, then compares the journal. Hover state carries over between gestures, so later
 * expectations depend on where the pointer was left.
 */
#include "engine/Fixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"

using namespace engine;
using gt_test::EngineTest;

namespace {

// Writes down the pointer events that reach its object.
class Spy : public Component,
            public IPointerDownHandler,
            public IPointerUpHandler,
            public IPointerEnterHandler,
            public IPointerExitHandler,
            public IPointerClickHandler {
 public:
  explicit Spy(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(const PointerEventData&) override { Note("down"); }
  // Records the object under the pointer at release, which may differ from the object receiving
  // the call; hovered can be null when the pointer is over nothing.
  void OnPointerUp(const PointerEventData& e) override {
    Note(std::string("up(over ") + (e.hovered ? e.hovered->name() : "nothing") + ")");
  }
  void OnPointerEnter(const PointerEventData&) override { Note("enter"); }
  void OnPointerExit(const PointerEventData&) override { Note("exit"); }
  void OnPointerClick(const PointerEventData&) override { Note("click"); }

 private:
  void Note(const std::string& what) { log_->push_back(gameObject().name() + " " + what); }
  std::vector<std::string>* log_;
};

// The pointers below are borrowed from the scene, which owns the objects.
class InputTest : public EngineTest {
 protected:
  // Two 100 x 100 targets side by side on a full-canvas root.
  void SetUp() override {
    // Must come first: the base SetUp resets the engine, which would tear down roots created
    // before it.
    EngineTest::SetUp();
    canvas = &scene().CreateRoot("Canvas");
    canvas->rect().anchorMin = {0, 0};
    canvas->rect().anchorMax = {1, 1};
    canvas->rect().sizeDelta = {0, 0};
    a = &Target("A", {-100, 0});
    b = &Target("B", {100, 0});
  }
  // Creation order matters to callers: a later target at the same place is drawn on top and wins
  // the hit test.
  GameObject& Target(const char* name, Vec2 pos) {
    GameObject& o = canvas->CreateChild(name);
    o.rect().anchoredPosition = pos;
    o.AddComponent<Image>();
    o.AddComponent<Spy>(&j);
    return o;
  }
  static Vec2 At(const GameObject& o) { return o.rect().position().xy(); }
  GameObject* canvas = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

}  // namespace

TEST_F(InputTest, EnterWhileDraggingAndReleaseToThePressedObject) {
  Input::PointerDown(At(*a));
  Input::PointerMove(At(*b));
  Input::PointerUp(At(*b));
  Frames(1);
  // The release goes to A, where the press began, but reports B as hovered; ending on another
  // object gives no click.
  EXPECT_EQ(j, (std::vector<std::string>{"A enter", "A down", "A exit", "B enter", "A up(over B)"}));
  j.clear();
  Input::PointerDown(At(*b));
  Input::PointerUp(At(*b) + Vec2{10, 10});
  Frames(1);
  // No second "B enter", as the pointer was already over B. The (10, 10) offset stays inside B,
  // which reaches 50 from its centre, so the release counts as a click.
  EXPECT_EQ(j, (std::vector<std::string>{"B down", "B up(over B)", "B click"}));
}

TEST_F(InputTest, HitTestSkipsInactiveNonTargetsAndNonBlockingGroups) {
  // C lies on top of A (drawn later).
  GameObject& c = Target("C", {-100, 0});
  EXPECT_EQ(Input::HitTest(At(*a)), &c);
  c.SetActive(false);
  EXPECT_EQ(Input::HitTest(At(*a)), a);
  // Each exclusion is undone before the next is tried, so that a single reason at a time lets A
  // show through.
  c.SetActive(true);
  c.GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(Input::HitTest(At(*a)), a);
  c.GetComponent<Image>()->raycastTarget = true;
  c.AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_EQ(Input::HitTest(At(*a)), a);
  EXPECT_EQ(Input::HitTest({5, 5}), nullptr);  // nothing there
}

TEST_F(InputTest, HandlersAreFoundUpTheParentChain) {
  // The icon has an Image but no Spy: it is what gets hit, while the events climb to A. Press and
  // release both resolve to A, hence the click.
  GameObject& icon = a->CreateChild("Icon");
  icon.rect().sizeDelta = {20, 20};
  icon.AddComponent<Image>();
  Input::PointerDown(At(icon));
  Input::PointerUp(At(icon));
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"A enter", "A down", "A up(over Icon)", "A click"}));
}

// Every tap must run its frame before the counter is read. The count stays at 1 from the first tap
// on, so each later check proves that nothing was added.
TEST_F(InputTest, ButtonsClickOnlyWhenInteractable) {
  auto& button = b->AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  const auto tap = [&] {
    Input::PressObject(*b);
    Input::ReleasePointer();
    Frames(1);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  button.interactable = false;
  tap();
  EXPECT_EQ(button.currentTint(), button.disabledColor);
  // The group sits on the canvas, so this shows that an ancestor's setting blocks a button whose
  // own flag is on again.
  auto& group = canvas->AddComponent<CanvasGroup>();
  button.interactable = true;
  group.interactable = false;
  tap();
  EXPECT_EQ(clicks, 1);
  group.interactable = true;
  Input::PressObject(*b);
  Frames(1);
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.currentTint(), button.pressedColor);
  Input::EnterObject(*a);  // sliding off: no click on release
  Input::ReleasePointer();
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // Has to exist before the tap, whose warning it is meant to catch.
  LogCapture log;
  b->SetActive(false);
  tap();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(InputTest, AScriptedFingerTakesWhatLiesOnTopOfTheObject) {
  // C covers A (drawn later); a scripted tap aimed at A is C's.
  GameObject& c = Target("C", {-100, 0});
  Input::PressObject(*a);
  Input::ReleasePointer();
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"C enter", "C down", "C up(over C)", "C click"}));
  // Sliding from B onto A enters C, and the release there is no click.
  j.clear();
  Input::PressObject(*b);
  Input::EnterObject(*a);
  Input::ReleasePointer();
  Frames(1);
  // Starts with "C exit" because the first tap left the pointer over C.
  EXPECT_EQ(j, (std::vector<std::string>{"C exit", "B enter", "B down", "B exit", "C enter", "B up(over C)"}));
  // With the cover gone A is reached; a cover that appears while A is held
  // takes the release's place, so A gets no click.
  j.clear();
  c.SetActive(false);
  Input::PressObject(*a);
  Frames(1);
  c.SetActive(true);
  Input::ReleasePointer();
  Frames(1);
  // (C, inactive when the pointer leaves it, hears no exit.)
  EXPECT_EQ(j, (std::vector<std::string>{"A enter", "A down", "A exit", "C enter", "A up(over C)"}));
}

// With multi-touch off, the second finger's press and release leave no trace while the first is
// held.
TEST_F(InputTest, MultiTouchOffIgnoresASecondPointer) {
  Input::SetMultiTouchEnabled(false);
  Input::PointerDown(At(*a), 0);
  Input::PointerDown(At(*b), 1);
  Input::PointerUp(At(*b), 1);
  Input::PointerUp(At(*a), 0);
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"A enter", "A down", "A up(over A)", "A click"}));
  j.clear();
  Input::SetMultiTouchEnabled(true);
  Input::PointerDown(At(*a), 0);
  Input::PointerDown(At(*b), 1);
  Frames(1);
  // Hover is kept per pointer: pointer 0 is still over A from before, so it gives no new enter,
  // and pointer 1 enters B without A hearing an exit.
  EXPECT_EQ(j, (std::vector<std::string>{"A down", "B enter", "B down"}));
}

TEST_F(InputTest, BackKeyIsDownDuringTheNextFrameOnly) {
  struct Watcher : Component {
    std::vector<int> frames;
    void Update() override {
      if (Input::GetBackKeyDown()) frames.push_back(Time::frameCount());
    }
  };
  Watcher& w = canvas->AddComponent<Watcher>();
  Frames(1);
  Input::BackKey();
  EXPECT_FALSE(Input::GetBackKeyDown());
  Frames(3);
  // One frame ran before the key, so the press shows in frame 2 and is gone in frames 3 and 4.
  EXPECT_EQ(w.frames, (std::vector<int>{2}));
}
