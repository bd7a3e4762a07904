#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Fixture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

using namespace engine;
using gt_test::EngineTest;

namespace {

const char* kShop = R"({
  "name": "Shop",
  "root": {
    "name": "Canvas",
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "children": [
      {"name": "Scroll", "rect": {"pos": [0, 10], "size": [300, 200], "scale": [1, 1, 1]},
       "components": [
         {"type": "Image", "color": "#10203040", "shape": "RoundedRect", "cornerRadius": 8},
         {"type": "ScrollRect", "content": "Scroll/Content", "vertical": true}
       ],
       "children": [{"name": "Content", "active": false,
                     "components": [{"type": "Text", "text": "Hi", "alignment": "UpperLeft", "fontSize": 24}]}]},
      {"name": "Music", "components": [
         {"type": "Toggle", "isOn": true, "graphic": "Canvas/Music/Check"},
         {"type": "Slider", "maxValue": 4, "value": 2, "fillRect": "Music/Fill", "enabled": false}],
       "children": [{"name": "Check"}, {"name": "Fill"}]}
    ]
  }
})";

}  // namespace

TEST_F(EngineTest, SceneFileBuildsTreeComponentsAndReferences) {
  std::string error;
  auto s = SceneLoader::FromJsonText("Shop", kShop, error);
  ASSERT_TRUE(s) << error;
  Engine::Get().SetScene(std::move(s));
  GameObject* scroll = scene().Find("Canvas/Scroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->rect().sizeDelta, (Vec2{300, 200}));
  EXPECT_EQ(scroll->rect().anchoredPosition, (Vec2{0, 10}));
  const Image* img = scroll->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->color.ToHex(), "#10203040");
  EXPECT_EQ(img->shape, Image::Shape::RoundedRect);
  EXPECT_EQ(scroll->GetComponent<ScrollRect>()->content, scene().Find("Canvas/Scroll/Content"));
  EXPECT_FALSE(scene().Find("Canvas/Scroll/Content")->activeSelf());
  const Text* text = scene().Find("Canvas/Scroll/Content")->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->alignment, TextAnchor::UpperLeft);
  EXPECT_EQ(text->fontSize, 24);
  GameObject* music = scene().Find("Canvas/Music");
  EXPECT_EQ(music->GetComponent<Toggle>()->graphic, music->Find("Check"));  // full path works too
  const Slider* slider = music->GetComponent<Slider>();
  EXPECT_EQ(slider->fillRect, music->Find("Fill"));
  EXPECT_FALSE(slider->enabled());
  EXPECT_EQ(slider->value, 2);
}

TEST_F(EngineTest, SceneFileProblemsAreReportedWithTheObjectPath) {
  LogCapture log;
  std::string error;
  auto s = SceneLoader::FromJsonText("Bad", R"({"root": {"name": "Canvas", "children": [
      {"name": "Panel", "components": [
        {"type": "Sparkles"},
        {"type": "Text", "fontSize": "big", "colour": "#FFFFFF", "alignment": "Middle"},
        {"type": "ScrollRect", "content": "Nowhere/Else"}]}]}})",
                                     error);
  ASSERT_TRUE(s) << error;  // problems inside components do not fail the load
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Canvas/Panel': unknown component type 'Sparkles'"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Canvas/Panel': Text field 'fontSize' must be a number"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Text has no field 'colour'"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "field 'alignment' must be one of UpperLeft"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Canvas/Panel': field 'content' names 'Nowhere/Else'"));
  const Text* t = s->Find("Canvas/Panel")->GetComponent<Text>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->fontSize, 32);  // the default stays

  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"{\"root\": ", "not valid JSON"}, Case{"[1, 2]", "must hold an object"},
                        Case{"{\"name\": \"X\"}", "no \"root\""},
                        Case{R"({"root": {"name": "C", "children": {"name": "D"}}})", "'C': \"children\" must be a list"},
                        Case{R"({"root": {"name": "C", "children": [{"name": "D", "rect": 5}]}})",
                             "'C/D': \"rect\" must be an object"}}) {
    error.clear();
    EXPECT_EQ(SceneLoader::FromJsonText("Broken", c.text, error), nullptr) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("Scene 'Broken'"), std::string::npos) << error;
  }
  error.clear();
  EXPECT_EQ(SceneLoader::Load("NoSuchSceneAnywhere", error), nullptr);
  EXPECT_NE(error.find("NoSuchSceneAnywhere"), std::string::npos);
}

namespace {
int g_awakes = 0;
struct Waker : CloneableComponent<Waker> {
  void Awake() override { ++g_awakes; }
};
}  // namespace

TEST_F(EngineTest, LoadedSceneAwakesOnlyWhenSet) {
  ComponentFactory::Register("Waker", [](GameObject& obj, const nlohmann::json&, std::string&) {
    obj.AddComponent<Waker>();
    return true;
  });
  std::string error;
  auto s = SceneLoader::FromJsonText("W", R"({"root": {"name": "R", "components": [{"type": "Waker"}]}})", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(g_awakes, 0);
  Engine::Get().SetScene(std::move(s));
  EXPECT_EQ(g_awakes, 1);
}

// Files parsed ahead on the worker: the same documents the main thread would
// parse, a broken one a discarded value, each handed out once, and nothing
// kept past a Clear (a file changed afterwards is read as it is then).
// `then` runs on the worker once the batch is parsed.
TEST_F(EngineTest, SceneFilesAreParsedAheadAndHandedOutOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gt_scene_files_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const fs::path shop = write("shop.json", kShop);
  const fs::path broken = write("broken.json", "{\"root\": ");
  const fs::path missing = dir / "missing.json";
  std::atomic<bool> thenRan{false};
  SceneFiles::Prefetch({shop, broken, missing}, [&] { thenRan = true; });

  const auto shopDoc = SceneFiles::Get(shop);
  EXPECT_EQ(*shopDoc, nlohmann::json::parse(kShop));
  EXPECT_EQ(SceneFiles::Take(shop), shopDoc) << "Get keeps the document for the Take";
  EXPECT_TRUE(SceneFiles::Take(broken)->is_discarded());
  EXPECT_TRUE(SceneFiles::Take(missing)->is_discarded());

  // Built from the document, the scene is the one built from the text.
  std::string error;
  auto s = SceneLoader::FromDocument("Shop", *shopDoc, error);
  ASSERT_TRUE(s) << error;
  Engine::Get().SetScene(std::move(s));
  ASSERT_NE(scene().Find("Canvas/Scroll/Content"), nullptr);
  EXPECT_EQ(scene().Find("Canvas/Music")->GetComponent<Slider>()->fillRect, scene().Find("Canvas/Music/Fill"));
  EXPECT_EQ(SceneLoader::FromDocument("Broken", *SceneFiles::Take(broken), error), nullptr);
  EXPECT_NE(error.find("Scene 'Broken'"), std::string::npos) << error;

  // A batch taken in order while the worker is still on it: whatever the
  // main thread parsed meanwhile (from the end) is handed out as parsed,
  // every file its own document.
  std::vector<fs::path> batch;
  for (int i = 0; i < 24; ++i) {
    batch.push_back(write(("f" + std::to_string(i) + ".json").c_str(),
                          R"({"root": {"name": "F)" + std::to_string(i) + R"(", "children": []}})"));
  }
  SceneFiles::Prefetch(batch);
  for (int i = 0; i < 24; ++i) EXPECT_EQ((*SceneFiles::Take(batch[i]))["root"]["name"], "F" + std::to_string(i));

  EXPECT_TRUE(thenRan) << "the next batch waits for the worker, then included";
  // A document released while the worker runs is freed by it, at the latest
  // by the Clear that ends it.
  std::weak_ptr<const nlohmann::json> released = SceneFiles::Take(batch[0]);
  EXPECT_TRUE(released.expired()) << "a taken document is the caller's alone";
  SceneFiles::Prefetch({batch[1]});
  std::shared_ptr<const nlohmann::json> doc = SceneFiles::Take(batch[1]);
  released = doc;
  SceneFiles::Release(std::move(doc));
  SceneFiles::Clear();
  EXPECT_TRUE(released.expired());

  // Taken once: the next Take reads the file again, as it is now.
  write("shop.json", R"({"root": {"name": "Other"}})");
  EXPECT_EQ((*SceneFiles::Take(shop))["root"]["name"], "Other");
  // Not taken before a Clear: dropped, so the new text is read.
  SceneFiles::Prefetch({shop});
  SceneFiles::Clear();
  write("shop.json", R"({"root": {"name": "Third"}})");
  EXPECT_EQ((*SceneFiles::Take(shop))["root"]["name"], "Third");
  fs::remove_all(dir);
}
