// The longest city and section names of every language fit the boxes that
// show them (the level screen's title, the finish panel's city and section
// lines, the section banner): best fit shrinks them, never below the box's
// smallest size, measured with the real fonts at the window's pixel size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/RichText.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(GT_SOURCE_DIR) / "assets";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

// Game components are not known to the engine alone: keep only its own.
void KeepEngineComponents(json& node) {
  if (node.contains("components")) {
    json kept = json::array();
    for (const auto& c : node["components"]) {
      if (engine::ComponentFactory::Known(c.value("type", ""))) kept.push_back(c);
    }
    node["components"] = kept;
  }
  if (node.contains("children")) {
    for (auto& child : node["children"]) KeepEngineComponents(child);
  }
}

// One fragment of the Main scene under a full-screen canvas (every parent
// the fragments attach to fills the screen).
std::unique_ptr<engine::Scene> LoadFragment(const std::string& file, std::string& error) {
  json fragment = ReadJson(kAssets / "Scenes" / "Main" / file);
  if (fragment.is_discarded() || !fragment.contains("root")) {
    error = "unreadable fragment " + file;
    return nullptr;
  }
  json root = fragment["root"];
  KeepEngineComponents(root);
  json scene = {{"name", "Fit"},
                {"root",
                 {{"name", "Canvas"},
                  {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}},
                  {"children", json::array({root})}}}};
  return engine::SceneLoader::FromJsonText("Fit", scene.dump(), error);
}

std::vector<std::string> Names(const std::string& lang, const std::string& table) {
  const json doc = ReadJson(kAssets / "LevelData" / lang / (table + ".json"));
  std::vector<std::string> names;
  if (doc.is_object() && doc.contains(table)) {
    for (const auto& n : doc[table]) names.push_back(n.get<std::string>());
  }
  return names;
}

// The four names that are widest on screen.
std::vector<std::string> Longest(std::vector<std::string> names, const desktop::FontMeasurer& m, bool bold) {
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return m.Measure(a, 32, bold).x > m.Measure(b, 32, bold).x;
  });
  if (names.size() > 4) names.resize(4);
  return names;
}

TEST(NameFit, LongestCityAndSectionNamesFitTheirBoxes) {
  engine::Engine::Get().Reset();
  // A fragment alone leaves references to the rest of the scene empty (and
  // says so): not what this test is about.
  engine::LogCapture quiet;
  engine::Log::SetEcho(false);
  desktop::FontLibrary fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  desktop::FontMeasurer measurer(fonts);

  struct Box {
    const char* fragment;
    const char* path;
    const char* table;   // which names it shows
    const char* suffix;  // what follows the name (the level's number in its section)
  } boxes[] = {
      {"10_LevelTopBar.json", "Canvas/TopBar/LevelButton/LevelNameText", "SectionNames", " 12"},
      {"60_FinishLevelPanel.json", "Canvas/FinishLevelPanel/FinishLevelPanelUpplerlevel", "CityNames", ""},
      {"60_FinishLevelPanel.json", "Canvas/FinishLevelPanel/FinishLevelEpisodeText", "SectionNames", ""},
      {"81_SectionBanner.json", "Canvas/sectionText", "CityNames", ""},
      {"81_SectionBanner.json", "Canvas/sectionText", "SectionNames", ""},
  };
  for (const Box& box : boxes) {
    auto scene = LoadFragment(box.fragment, error);
    ASSERT_TRUE(scene) << error;
    engine::GameObject* obj = scene->Find(box.path);
    ASSERT_NE(obj, nullptr) << box.path;
    const auto* text = obj->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr) << box.path;
    EXPECT_TRUE(text->bestFit) << box.path << " shows names of any length and must shrink them";
    const engine::Rect r = obj->rect().rect();
    for (const char* lang : {"en", "es", "pt"}) {
      auto names = Names(lang, box.table);
      ASSERT_FALSE(names.empty()) << lang << " " << box.table;
      names = Longest(names, measurer, text->bold);
      if (std::string(box.table) == "SectionNames") names.push_back("Passeio Marítimo da Cidade Velha");
      for (const std::string& name : names) {
        desktop::TextLayoutParams p;
        p.width = r.width;
        p.height = r.height;
        p.fontSize = text->fontSize;
        p.minSize = text->minSize;
        p.lineSpacing = text->lineSpacing;
        p.wrap = text->wrap;
        p.bestFit = text->bestFit;
        p.alignment = text->alignment;
        const auto runs = desktop::ParseRichText(name + box.suffix, text->bold, text->richText);
        for (float scale : {1.0f, 2.0f, 0.75f}) {  // window sizes: as drawn, twice, smaller
          const auto layout = desktop::LayoutText(runs, p, measurer, scale);
          EXPECT_TRUE(layout.fits) << box.path << " (" << lang << ", x" << scale << "): \"" << name
                                   << "\" does not fit " << r.width << " x " << r.height;
          EXPECT_LE(layout.width, r.width + 0.5f) << box.path << ": \"" << name << "\"";
          EXPECT_GE(layout.fontSize, text->minSize) << box.path;
        }
      }
    }
  }
  engine::Log::SetEcho(true);
  engine::Engine::Get().Reset();
}

}  // namespace
