/*
 * Checks the object model: lookup, layout, component lifecycle, destruction, cloning, reparenting,
 * scene changes, fixed steps and colour parsing. Most lifecycle tests attach Recorders that write
 * to the journal j, clear it once the setup noise is in, act, and compare the exact call order.
 * Time moves only through Frames, so a test picks its step to decide how many fixed steps or
 * delays fall due. Counts from zero rely on the fixture's reset before every test.
 */
#include <cmath>

#include "engine/Fixture.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"

using namespace engine;
using gt_test::EngineTest;
using gt_test::Host;
using gt_test::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Layout results come from float arithmetic on anchors, pivots and scales, so they are compared
// within a thousandth of a unit.
void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST_F(EngineTest, LookupByPathAndActiveFlags) {
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& bg = canvas.CreateChild("BG");
  GameObject& back = bg.CreateChild("Back");
  // A lookup from an object starts below it, while a lookup from the scene starts with the root's
  // own name.
  EXPECT_EQ(canvas.Find("BG/Back"), &back);
  EXPECT_EQ(scene().Find("Canvas/BG/Back"), &back);
  EXPECT_EQ(canvas.Find("BG/Missing"), nullptr);
  EXPECT_EQ(back.Path(), "Canvas/BG/Back");
  bg.SetActive(false);
  // Switching off a parent leaves the child's own flag alone, which is why the child comes back by
  // itself when the parent is switched on again.
  EXPECT_TRUE(back.activeSelf());
  EXPECT_FALSE(back.activeInHierarchy());
  EXPECT_EQ(canvas.Find("BG/Back"), &back);  // inactive objects are found too
  EXPECT_EQ(canvas.FindDeep("Back", /*includeInactive=*/false), nullptr);
  EXPECT_EQ(canvas.FindDeep("Back"), &back);
  bg.SetActive(true);
  EXPECT_TRUE(back.activeInHierarchy());
}

TEST_F(EngineTest, RectTransformPlacesPivotByAnchors) {
  Engine::Get().SetCanvasSize({540, 960});
  GameObject& canvas = scene().CreateRoot("Canvas");
  canvas.rect().anchorMin = {0, 0};
  canvas.rect().anchorMax = {1, 1};
  // With anchors on opposite corners, sizeDelta is added to the parent's size, so zero fills the
  // canvas; the central pivot then lands at half of 540 x 960.
  canvas.rect().sizeDelta = {0, 0};
  ExpectNear(canvas.rect().size(), {540, 960});
  ExpectNear(canvas.rect().position().xy(), {270, 480});

  // Top-left anchored child with its pivot in its top-left corner.
  GameObject& child = canvas.CreateChild("Panel");
  RectTransform& r = child.rect();
  r.anchorMin = r.anchorMax = {0, 1};
  r.pivot = {0, 1};
  r.sizeDelta = {100, 50};
  r.anchoredPosition = {10, -20};
  // The anchor point is (0, 960); adding (10, -20) puts the pivot at (10, 940). As the pivot is
  // the top-left corner, the box reaches down to 890 and right to 110.
  ExpectNear(r.position().xy(), {10, 940});
  Vec2 corners[4];
  r.GetWorldCorners(corners);
  ExpectNear(corners[0], {10, 890});   // bottom-left
  ExpectNear(corners[2], {110, 940});  // top-right

  // Stretched horizontally with insets.
  GameObject& bar = canvas.CreateChild("Bar");
  bar.rect().anchorMin = {0, 0.5f};
  bar.rect().anchorMax = {1, 0.5f};
  bar.rect().sizeDelta = {-40, 30};
  // The anchors span the full 540, and the delta of -40 leaves 500. Height has no span, so 30 is
  // taken as it is.
  ExpectNear(bar.rect().size(), {500, 30});
  bar.rect().SetSize({200, 30});
  // SetSize works back to the delta under the current anchors: 200 - 540 = -340.
  EXPECT_NEAR(bar.rect().sizeDelta.x, -340, 1e-3f);

  // SetPosition moves the anchored position so that the pivot lands there.
  r.SetPosition({300, 300, 0});
  ExpectNear(r.position().xy(), {300, 300});
}

TEST_F(EngineTest, HitRectFollowsScaleAndRotation) {
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& box = canvas.CreateChild("Box");
  box.rect().sizeDelta = {100, 20};  // centred on the canvas centre (270, 480)
  // The box reaches 50 sideways and 10 up or down, so 40 to the right is inside and 20 up is
  // outside. The quarter turn swaps those reaches, and 40 up becomes a hit.
  EXPECT_TRUE(box.rect().ContainsWorldPoint({310, 480}));
  EXPECT_FALSE(box.rect().ContainsWorldPoint({270, 500}));
  box.rect().localEulerAngles = {0, 0, 90};  // now tall and narrow
  EXPECT_FALSE(box.rect().ContainsWorldPoint({310, 480}));
  EXPECT_TRUE(box.rect().ContainsWorldPoint({270, 520}));
  box.rect().localEulerAngles = {0, 0, 0};
  canvas.rect().localScale = {2, 2, 1};
  ExpectNear(box.rect().lossyScale(), {2, 2});
  EXPECT_TRUE(box.rect().ContainsWorldPoint({360, 480}));  // 100 wide at scale 2 reaches 100 out
  box.rect().localScale = {0, 0, 1};
  // Even the centre point misses, so a zero scale must be handled apart from the usual mapping
  // into local space.
  EXPECT_FALSE(box.rect().ContainsWorldPoint({270, 480}));  // scaled to nothing
}

TEST_F(EngineTest, LifecycleOrderAndActivation) {
  GameObject& root = scene().CreateRoot("Root");
  root.SetActive(false);
  root.AddComponent<Recorder>(&j, "a");
  EXPECT_TRUE(j.empty());  // no Awake while inactive
  root.SetActive(true);
  // Activation calls Awake and OnEnable directly, before any frame; Start waits for the first
  // frame.
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));
  j.clear();
  Frames(1, 0.02f);  // 0.02 s: exactly one fixed step, which precedes Start
  Frames(1, 0.02f);
  // The first frame's fixed step finds the component not yet started and passes it over, so
  // FixedUpdate first appears in the second frame, ahead of that frame's Update.
  EXPECT_EQ(j, (Journal{"a.Start", "a.Update", "a.FixedUpdate", "a.Update"}));
  j.clear();
  root.SetActive(false);
  Frames(1);
  EXPECT_EQ(j, (Journal{"a.OnDisable"}));
  j.clear();
  root.SetActive(true);
  Engine::Get().SetPaused(true);
  Engine::Get().SetPaused(false);
  // Awake is not repeated on reactivation. Pausing takes focus away first, and resuming gives it
  // back last.
  EXPECT_EQ(j, (Journal{"a.OnEnable", "a.Unfocus", "a.Pause", "a.Resume", "a.Focus"}));
  j.clear();
  Engine::Get().Quit();
  EXPECT_EQ(j, (Journal{"a.Quit", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(Engine::Get().isQuitting());
}

TEST_F(EngineTest, DisabledComponentAwakesButDoesNotUpdate) {
  GameObject& root = scene().CreateRoot("Root");
  // Built by hand because it must be disabled before it is attached; AddComponent on an active
  // object would call OnEnable at once.
  auto c = std::make_unique<Recorder>(&j, "c");
  c->SetEnabled(false);
  // Taken before the move, which hands ownership to the object and leaves c empty.
  Recorder& rec = *c;
  root.AttachComponent(std::move(c));
  Frames(2);
  EXPECT_EQ(j, (Journal{"c.Awake"}));
  rec.SetEnabled(true);
  Frames(1);
  // Enabling late still gives OnEnable and then a single Start. No FixedUpdate shows, though the
  // frame is longer than a fixed step, since fixed steps precede Start.
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(EngineTest, DestroyIsDeferredAndRefsGoNull) {
  GameObject& root = scene().CreateRoot("Root");
  GameObject& child = root.CreateChild("Child");
  child.AddComponent<Recorder>(&j, "c");
  Ref<GameObject> ref(&child);
  GameObject::Destroy(&child);
  // The journal below holds one OnDisable and one OnDestroy, so the second call adds nothing.
  GameObject::Destroy(&child);  // twice is safe
  EXPECT_TRUE(ref);             // still there until the end of the frame
  EXPECT_TRUE(child.destroyed());
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(root.childCount(), 0u);
  // It never updated: it stopped at once.
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(EngineTest, DelayedDestroyWaitsScaledTime) {
  GameObject& root = scene().CreateRoot("Root");
  Ref<GameObject> ref(&root.CreateChild("Later"));
  GameObject::Destroy(ref.get(), 1.0f);
  Frames(3);  // 0.75 s
  // An ASSERT, since the next line dereferences the reference.
  ASSERT_TRUE(ref);
  EXPECT_FALSE(ref->destroyed());
  // Four steps of 0.25 add up to exactly 1.0 in binary floats, so the object goes in the frame
  // that reaches the delay, not the one after.
  Frames(1);  // 1.0 s
  EXPECT_FALSE(ref);
}

// Destroying a component leaves its object in the scene.
TEST_F(EngineTest, DestroyComponentOnly) {
  GameObject& root = scene().CreateRoot("Root");
  Ref<Recorder> rec(&root.AddComponent<Recorder>(&j, "c"));
  GameObject::Destroy(rec.get());
  Frames(1);
  EXPECT_FALSE(rec);
  EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(scene().Find("Root"), &root);
}

TEST_F(EngineTest, InstantiateCopiesDeeplyWithoutEvents) {
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& tmpl = canvas.CreateChild("Template");
  // Has to stay inactive: a lifecycle call on the Recorder added below would write through its
  // null journal.
  tmpl.SetActive(false);
  tmpl.rect().sizeDelta = {40, 60};
  auto& button = tmpl.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  GameObject& view = tmpl.CreateChild("View");
  GameObject& content = view.CreateChild("Content");
  auto& scroll = tmpl.AddComponent<ScrollRect>();
  scroll.content = &content;
  tmpl.AddComponent<gt_test::Recorder>(nullptr, "not cloned");  // Clone() gives nullptr

  GameObject& copy = GameObject::Instantiate(tmpl, &canvas);
  EXPECT_NE(&copy, &tmpl);
  EXPECT_EQ(copy.parent(), &canvas);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(copy.rect().sizeDelta, (Vec2{40, 60}));
  ASSERT_NE(copy.GetComponent<Button>(), nullptr);
  // The button is copied but its listeners are not, and the template keeps its own.
  EXPECT_EQ(copy.GetComponent<Button>()->onClick.ListenerCount(), 0u);
  EXPECT_EQ(copy.GetComponent<gt_test::Recorder>(), nullptr);
  ASSERT_NE(copy.Find("View/Content"), nullptr);
  // The copied scroll view points into the copy, not the template.
  EXPECT_EQ(copy.GetComponent<ScrollRect>()->content, copy.Find("View/Content"));
  EXPECT_EQ(button.onClick.ListenerCount(), 1u);
}

TEST_F(EngineTest, InstantiateAwakesActiveCopies) {
  struct Counter : CloneableComponent<Counter> {
    // The clone copies this pointer, so template and copy count into the same variable.
    int* awakes;
    explicit Counter(int* a) : awakes(a) {}
    void Awake() override { ++*awakes; }
  };
  int awakes = 0;
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& tmpl = canvas.CreateChild("T");
  tmpl.SetActive(false);
  tmpl.AddComponent<Counter>(&awakes);
  GameObject& copy = GameObject::Instantiate(tmpl, &canvas);
  // The copy inherits the template's inactive flag, so its Awake is held back until it is
  // activated.
  EXPECT_EQ(awakes, 0);
  copy.SetActive(true);
  EXPECT_EQ(awakes, 1);
}

TEST_F(EngineTest, SetParentRefusesCyclesAndKeepsWorldPosition) {
  GameObject& canvas = scene().CreateRoot("Canvas");
  GameObject& a = canvas.CreateChild("A");
  GameObject& b = a.CreateChild("B");
  a.rect().anchoredPosition = {50, 0};
  b.rect().anchoredPosition = {10, 10};
  LogCapture log;
  // B is a child of A, so this would make a loop; the call logs an error and leaves the tree as it
  // was.
  a.SetParent(&b);
  EXPECT_EQ(a.parent(), &canvas);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "lies inside it"));
  const Vec3 before = b.rect().position();
  // B sits at (50, 0) + (10, 10) from the canvas centre, so its anchored position has to change
  // from (10, 10) to (60, 10) for it to stay put.
  b.SetParent(&canvas, /*keepWorldPosition=*/true);
  EXPECT_EQ(b.parent(), &canvas);
  EXPECT_NEAR(b.rect().position().x, before.x, 1e-3f);
  EXPECT_NEAR(b.rect().position().y, before.y, 1e-3f);
  b.SetSiblingIndex(0);
  EXPECT_EQ(canvas.GetChild(0), &b);
}

TEST_F(EngineTest, DeactivatingStopsRoutinesAndInactiveStartIsRefused) {
  GameObject& root = scene().CreateRoot("Root");
  Host& host = root.AddComponent<Host>();
  int steps = 0;
  // The lambda is kept in a variable because a coroutine reaches its captures through the closure
  // object, which must outlive the running routine.
  auto loop = [&]() -> Routine {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  };
  CoroutineHandle h = host.StartCoroutine(loop());
  // StartCoroutine runs the body up to its first co_await, so one step is counted before any
  // frame.
  EXPECT_EQ(steps, 1);
  root.SetActive(false);
  EXPECT_FALSE(h.running());
  Frames(2);
  EXPECT_EQ(steps, 1);
  LogCapture log;
  CoroutineHandle refused = host.StartCoroutine(loop());
  // Calling loop() merely creates the routine. As the start is refused its body does not run, so
  // steps stays at 1 and the handle tests false.
  EXPECT_FALSE(refused);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(EngineTest, SetSceneKeepsOnlyDontDestroyOnLoadRoots) {
  GameObject& kept = scene().CreateRoot("Kept");
  kept.AddComponent<Recorder>(&j, "kept");
  kept.DontDestroyOnLoad();
  scene().CreateRoot("Gone").AddComponent<Recorder>(&j, "gone");
  auto next = std::make_unique<Scene>("Next");
  next->CreateRoot("New").AddComponent<Recorder>(&j, "new");
  // Cleared after the next scene is filled: had its component awoken while being built,
  // "new.Awake" would be missing from the final journal.
  j.clear();
  Engine::Get().SetScene(std::move(next));
  EXPECT_EQ(scene().name(), "Next");
  EXPECT_NE(scene().Find("Kept"), nullptr);
  EXPECT_NE(scene().Find("New"), nullptr);
  EXPECT_EQ(scene().Find("Gone"), nullptr);
  // The old scene is torn down before the new one awakes, and the kept root moves across without
  // hearing a thing.
  EXPECT_EQ(j, (Journal{"gone.OnDisable", "gone.OnDestroy", "new.Awake", "new.OnEnable"}));
}

TEST_F(EngineTest, ResetTearsEverythingDown) {
  scene().CreateRoot("A").AddComponent<Recorder>(&j, "a");
  Frames(3);
  j.clear();
  Engine::Get().Reset();
  // Unlike Quit, Reset sends no "a.Quit".
  EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(scene().roots().empty());
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(RoutineRunner::RunningCount(), 0u);
}

TEST_F(EngineTest, FixedStepsFollowAccumulatedScaledTime) {
  struct Fixed : Component {
    int n = 0;
    void FixedUpdate() override { ++n; }
  };
  Fixed& f = scene().CreateRoot("F").AddComponent<Fixed>();
  Frames(1, 0.01f);  // Start happens in this frame's update phase
  // The first frame brings 0.01 s, less than one step of 0.02, but that time stays in the
  // accumulator.
  const int base = f.n;
  Frames(1, 0.05f);  // 0.06 s accumulated: 0.01 left over from before + 0.05
  EXPECT_EQ(f.n - base, 3);
  Time::SetTimeScale(0);
  Frames(10, 0.05f);
  // At time scale 0 nothing accumulates, so ten more frames add no step; the unscaled delta still
  // reports the real 0.05.
  EXPECT_EQ(f.n - base, 3);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.05f);
  Time::SetTimeScale(2);
  Frames(1, 0.01f);  // 0.02 scaled
  EXPECT_EQ(f.n - base, 4);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  // 1 + 1 + 10 + 1 frames: those at time scale 0 count too.
  EXPECT_EQ(Time::frameCount(), 13);
}

TEST_F(EngineTest, ColorParseAndHex) {
  Color c;
  ASSERT_TRUE(Color::Parse("#FF800040", c));
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.a, 64 / 255.0f, 1e-6f);
  EXPECT_EQ(c.ToHex(), "#FF800040");
  // The leading # and the alpha digits are optional, and lower case is accepted; missing alpha
  // becomes FF.
  ASSERT_TRUE(Color::Parse("00ff00", c));
  EXPECT_EQ(c.ToHex(), "#00FF00FF");
  const Color before = c;
  // Wrong lengths and non-hex digits are refused, and a refused parse must leave the caller's
  // colour untouched.
  for (const char* bad : {"#12345", "#GG0000", "", "#1234567890"}) {
    EXPECT_FALSE(Color::Parse(bad, c)) << bad;
    EXPECT_EQ(c, before);
  }
}
