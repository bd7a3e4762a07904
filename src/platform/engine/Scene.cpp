/*
 * Keeps the root objects of a scene, builds whole scenes from JSON, and parses scene files ahead
 * of time on a worker thread. A load runs from text or a parsed document into BuildScene, which
 * creates the objects recursively and passes each component description to the builder registered
 * for its type. While it runs, g_load points at the load in progress: it puts the scene's name
 * into messages and collects references between objects, which are resolved after the tree is
 * complete. The read-ahead part shares one batch of files between the worker and its callers under
 * a single mutex; Prefetch starts a batch and Clear ends it.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

// ---- Scene ------------------------------------------------------------------------

Scene::~Scene() = default;

// The returned reference stays good when roots_ grows, because the vector holds pointers and the
// object itself does not move. Unlike AdoptRoot, this does not activate the tree.
GameObject& Scene::CreateRoot(std::string name) {
  auto root = std::make_unique<GameObject>(std::move(name));
  root->scene_ = this;
  GameObject& ref = *root;
  roots_.push_back(std::move(root));
  return ref;
}

// Takes ownership of a detached tree; null is ignored. A negative index or one past the end
// appends: with three roots, 1 inserts between the first and second, while -1 and 7 both add at
// the end.
void Scene::AdoptRoot(std::unique_ptr<GameObject> root, int index) {
  if (!root) return;
  GameObject* raw = root.get();
  raw->parent_ = nullptr;
  raw->scene_ = this;
  const std::size_t at = (index < 0 || static_cast<std::size_t>(index) > roots_.size())
                             ? roots_.size()
                             : static_cast<std::size_t>(index);
  roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(at), std::move(root));
  // Runs last, so that the object already has its scene and its place in roots_ when it is
  // activated.
  raw->ActivateTree();  // a no-op while the tree is being built
}

// Hands ownership back to the caller. Yields nullptr and changes nothing when the object is not a
// root of this scene, which includes null and objects deeper in a tree.
std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  out->scene_ = nullptr;
  return out;
}

// The first segment names a root and the rest is looked up below it: "/Canvas/Panel/Title" becomes
// root "Canvas" and "Panel/Title". Only the first root with a matching name is searched, so a
// later root of the same name is not tried when the rest is missing there. "Canvas/" leaves an
// empty rest and gives the root itself.
GameObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& r : roots_) {
    if (r->name() != first) continue;
    if (rest.empty()) return r.get();
    return r->Find(rest);
  }
  return nullptr;
}

namespace {
// Adds the object before its children, so the results come in tree order, root by root.
void CollectNamed(GameObject& o, std::string_view name, std::vector<GameObject*>& out) {
  if (o.name() == name) out.push_back(&o);
  for (const auto& c : o.children()) CollectNamed(*c, name, out);
}
}  // namespace

std::vector<GameObject*> Scene::FindAllNamed(std::string_view name) const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) CollectNamed(*r, name, out);
  return out;
}

}  // namespace engine

// ---- scene files ---------------------------------------------------------------------

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A reference read from a component that waits until the tree is complete, since its target may
// stand later in the file. The path of the referring object is stored as text for the error
// message.
struct DeferredRef {
  Ref<GameObject> from;
  std::string fromPath;
  std::string field;
  std::string path;
  std::function<void(GameObject*)> assign;
};

// The state of one load. It lives on the stack of BuildScene, so g_load must not keep pointing at
// it after that call ends. The name is the one the caller loaded by, not the "name" inside the
// document.
struct LoadContext {
  std::string sceneName;
  Scene* scene = nullptr;
  std::vector<DeferredRef> refs;
};

// Null outside a load. It is a plain global without a lock, so scenes have to be built on one
// thread.
LoadContext* g_load = nullptr;

std::string Where(const GameObject& obj) {
  const std::string scene = g_load ? "Scene '" + g_load->sceneName + "': " : std::string();
  return scene + "object '" + obj.Path() + "'";
}

// Reads the fields of one component description, complaining (with the
// object's path) about fields of the wrong kind and fields nobody knows.
class Fields {
 public:
  // "type" and "enabled" are entered up front so that Finish accepts them on any component. The
  // description is held by reference and must outlive this reader.
  Fields(GameObject& obj, const Json& desc, std::string type) : obj_(obj), desc_(desc), type_(std::move(type)) {
    used_.reserve(16);
    used_.push_back("type");
    used_.push_back("enabled");
  }

  // Marks the name as known even when the description lacks it; Finish relies on this, so a field
  // read without Get would be reported as unknown. The name is kept as a view and must therefore
  // outlive the reader, as a literal does.
  const Json* Get(const char* name) {
    used_.push_back(name);
    auto it = desc_.find(name);
    return it == desc_.end() ? nullptr : &*it;
  }
  void Bad(const char* name, const char* expected) {
    Log::Warning(Where(obj_) + ": " + type_ + " field '" + name + "' must be " + expected +
                 "; keeping the default");
  }
  // A number the game can hold as a float (a value beyond its range is no
  // number the scene can mean).
  static bool ToFloat(const Json& v, float& out) {
    // The range is checked before the cast, because converting a double beyond the float range is
    // undefined. 1e39 is a valid double but is rejected here. On failure the output keeps its
    // value, which is what "keeping the default" depends on.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
  }
  void Float(const char* name, float& out) {
    if (const Json* v = Get(name)) {
      if (!ToFloat(*v, out)) Bad(name, "a number");
    }
  }
  void Int(const char* name, int& out) {
    if (const Json* v = Get(name)) {
      // A value such as 3.0 is stored as a floating number and is refused. The unsigned test is
      // needed because large values wrap when read as long long: 18446744073709551615 would come
      // out as -1 and pass both range checks.
      if (v->is_number_integer() && v->get<long long>() >= INT32_MIN && v->get<long long>() <= INT32_MAX &&
          !(v->is_number_unsigned() && v->get<unsigned long long>() > INT32_MAX)) {
        out = static_cast<int>(v->get<long long>());
      } else {
        Bad(name, "a whole number");
      }
    }
  }
  void Bool(const char* name, bool& out) {
    if (const Json* v = Get(name)) {
      if (v->is_boolean()) out = v->get<bool>();
      else Bad(name, "true or false");
    }
  }
  void String(const char* name, std::string& out) {
    if (const Json* v = Get(name)) {
      if (v->is_string()) out = v->get<std::string>();
      else Bad(name, "a text");
    }
  }
  void Colour(const char* name, Color& out) {
    if (const Json* v = Get(name)) {
      // Parsed into a local first, so a malformed text cannot leave a half-written colour in the
      // component.
      Color c;
      if (v->is_string() && Color::Parse(v->get<std::string>(), c)) out = c;
      else Bad(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
  }
  // The caller provides room for maxN floats. A failure part way through leaves the earlier
  // elements written, so callers pass a scratch array and copy it only on success.
  static bool ToVec(const Json& v, float* out, std::size_t minN, std::size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!ToFloat(v[i], out[i])) return false;
    }
    return true;
  }
  void V2(const char* name, Vec2& out) {
    if (const Json* v = Get(name)) {
      float f[2];
      if (ToVec(*v, f, 2, 2)) out = {f[0], f[1]};
      else Bad(name, "[x, y]");
    }
  }
  void V3(const char* name, Vec3& out) {
    if (const Json* v = Get(name)) {
      // Two numbers are enough; the third then stays 0.
      float f[3] = {0, 0, 0};
      if (ToVec(*v, f, 2, 3)) out = {f[0], f[1], f[2]};
      else Bad(name, "[x, y, z]");
    }
  }
  // All or nothing: one bad point rejects the whole list and keeps the old one. An empty list is
  // valid and clears the points.
  void Points(const char* name, std::vector<Vec3>& out) {
    if (const Json* v = Get(name)) {
      std::vector<Vec3> pts;
      bool ok = v->is_array();
      for (std::size_t i = 0; ok && i < v->size(); ++i) {
        float f[3] = {0, 0, 0};
        ok = ToVec((*v)[i], f, 2, 3);
        pts.push_back({f[0], f[1], f[2]});
      }
      if (ok) out = std::move(pts);
      else Bad(name, "a list of [x, y, z]");
    }
  }
  // Names are matched exactly, including case. A value that is no text and a text that matches
  // nothing both fall through to the same warning, which lists the accepted names.
  template <class E>
  void Enum(const char* name, E& out, std::initializer_list<std::pair<const char*, E>> names) {
    if (const Json* v = Get(name)) {
      if (v->is_string()) {
        for (const auto& [n, e] : names) {
          if (v->get<std::string>() == n) {
            out = e;
            return;
          }
        }
      }
      std::string list;
      for (const auto& [n, e] : names) list += (list.empty() ? "" : ", ") + std::string(n);
      Log::Warning(Where(obj_) + ": " + type_ + " field '" + name + "' must be one of " + list +
                   "; keeping the default");
    }
  }
  void Reference(const char* name, GameObject*& out) {
    if (const Json* v = Get(name)) {
      if (!v->is_string()) {
        Bad(name, "an object path");
        return;
      }
      // The slot is a field inside a component on the heap. Attaching the component moves only its
      // owning pointer, so the address still holds when the reference is resolved later.
      GameObject** slot = &out;
      ComponentFactory::DeferReference(obj_, name, v->get<std::string>(), [slot](GameObject* o) { *slot = o; });
    }
  }
  // Must run after the last field has been read, since it reports each key that was not asked for.
  void Finish() {
    for (auto it = desc_.begin(); it != desc_.end(); ++it) {
      if (std::find(used_.begin(), used_.end(), std::string_view(it.key())) == used_.end())
        Log::Warning(Where(obj_) + ": " + type_ + " has no field '" + it.key() + "'; skipped");
    }
  }

 private:
  GameObject& obj_;
  const Json& desc_;
  std::string type_;
  // The fields asked for: names written in this file, a dozen at most per
  // component, so a plain list beats a set of copied strings.
  std::vector<std::string_view> used_;
};

// Wraps a function that reads the fields of T into a builder. Wrong or unknown fields only produce
// warnings, so the builder reports success and the component keeps its defaults for them.
template <class T>
ComponentFactory::Builder Make(std::function<void(T&, Fields&)> read) {
  return [read](GameObject& obj, const Json& desc, std::string& error) {
    auto c = std::make_unique<T>();
    Fields f(obj, desc, c->TypeName());
    bool enabled = true;
    f.Bool("enabled", enabled);
    c->SetEnabled(enabled);
    read(*c, f);
    f.Finish();
    // Attached only after "enabled" and the fields are set, so the object receives a component
    // that is already configured. References are the exception: during a load they are filled in
    // later.
    obj.AttachComponent(std::move(c));
    return true;
  };
}

void GraphicFields(Graphic& g, Fields& f) {
  f.Colour("color", g.color);
  f.Bool("raycastTarget", g.raycastTarget);
}

// Passing this list by value copies only a view of the array behind it. That array lives as long
// as this namespace-scope object, so the builders can use it at any later time.
const std::initializer_list<std::pair<const char*, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

std::map<std::string, ComponentFactory::Builder>& Registry() {
  // Created on first use, so a Register call from another file's static initializer finds it
  // ready. It is not deleted, so it also remains usable while static objects are being destroyed.
  static auto* registry = new std::map<std::string, ComponentFactory::Builder>{
      {"Image", Make<Image>([](Image& c, Fields& f) {
         GraphicFields(c, f);
         f.Enum("shape", c.shape, {{"Rect", Image::Shape::Rect}, {"RoundedRect", Image::Shape::RoundedRect},
                                   {"Circle", Image::Shape::Circle}});
         f.Float("cornerRadius", c.cornerRadius);
         f.String("sprite", c.sprite);
         f.Bool("preserveAspect", c.preserveAspect);
         f.Bool("filled", c.filled);
         f.Enum("fillMethod", c.fillMethod,
                {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical},
                 {"Radial360", Image::FillMethod::Radial360}});
         f.Float("fillAmount", c.fillAmount);
         f.Bool("fillClockwise", c.fillClockwise);
         f.Float("shadow", c.shadow);
         f.Colour("outlineColor", c.outlineColor);
         f.Float("outlineWidth", c.outlineWidth);
       })},
      {"RawImage", Make<RawImage>([](RawImage& c, Fields& f) {
         GraphicFields(c, f);
         f.String("texturePath", c.texturePath);
       })},
      {"Text", Make<Text>([](Text& c, Fields& f) {
         GraphicFields(c, f);
         f.String("text", c.text);
         f.Float("fontSize", c.fontSize);
         f.Bool("bold", c.bold);
         f.Bool("richText", c.richText);
         f.Enum("alignment", c.alignment, kAnchors);
         f.Bool("bestFit", c.bestFit);
         f.Float("minSize", c.minSize);
         f.Bool("wrap", c.wrap);
         f.Float("lineSpacing", c.lineSpacing);
         f.Colour("outlineColor", c.outlineColor);
       })},
      {"Button", Make<Button>([](Button& c, Fields& f) {
         f.Bool("interactable", c.interactable);
         f.Colour("normalColor", c.normalColor);
         f.Colour("pressedColor", c.pressedColor);
         f.Colour("disabledColor", c.disabledColor);
       })},
      {"CanvasGroup", Make<CanvasGroup>([](CanvasGroup& c, Fields& f) {
         f.Float("alpha", c.alpha);
         f.Bool("interactable", c.interactable);
         f.Bool("blocksRaycasts", c.blocksRaycasts);
         f.Bool("ignoreParentGroups", c.ignoreParentGroups);
       })},
      {"LineRenderer", Make<LineRenderer>([](LineRenderer& c, Fields& f) {
         f.Points("points", c.points);
         f.Float("width", c.width);
         f.Colour("color", c.color);
         f.Bool("useWorldSpace", c.useWorldSpace);
       })},
      {"GridLayoutGroup", Make<GridLayoutGroup>([](GridLayoutGroup& c, Fields& f) {
         f.Int("constraintCount", c.constraintCount);
         f.V2("cellSize", c.cellSize);
         f.V2("spacing", c.spacing);
         f.Enum("childAlignment", c.childAlignment, kAnchors);
         f.Float("paddingLeft", c.paddingLeft);
         f.Float("paddingRight", c.paddingRight);
         f.Float("paddingTop", c.paddingTop);
         f.Float("paddingBottom", c.paddingBottom);
       })},
      {"RadialLayout", Make<RadialLayout>([](RadialLayout& c, Fields& f) {
         f.Float("radius", c.radius);
         f.Float("startAngle", c.startAngle);
         f.Float("minAngle", c.minAngle);
         f.Float("maxAngle", c.maxAngle);
       })},
      {"VerticalLayoutGroup", Make<VerticalLayoutGroup>([](VerticalLayoutGroup& c, Fields& f) {
         f.Float("spacing", c.spacing);
         f.Float("paddingTop", c.paddingTop);
         f.Float("paddingBottom", c.paddingBottom);
         f.Bool("fitContentHeight", c.fitContentHeight);
       })},
      {"ScrollRect", Make<ScrollRect>([](ScrollRect& c, Fields& f) {
         f.Reference("content", c.content);
         f.Bool("horizontal", c.horizontal);
         f.Bool("vertical", c.vertical);
         f.Float("scrollSensitivity", c.scrollSensitivity);
       })},
      {"Slider", Make<Slider>([](Slider& c, Fields& f) {
         f.Float("minValue", c.minValue);
         f.Float("maxValue", c.maxValue);
         f.Float("value", c.value);
         f.Bool("wholeNumbers", c.wholeNumbers);
         f.Reference("fillRect", c.fillRect);
       })},
      {"Toggle", Make<Toggle>([](Toggle& c, Fields& f) {
         f.Bool("isOn", c.isOn);
         f.Bool("interactable", c.interactable);
         f.Reference("graphic", c.graphic);
       })},
      {"ParticleEffect", Make<ParticleEffect>([](ParticleEffect& c, Fields& f) {
         f.Colour("color", c.color);
         f.Float("duration", c.duration);
         f.Bool("loop", c.loop);
       })},
      {"RectMask", Make<RectMask>([](RectMask&, Fields&) {})},
  };
  return *registry;
}

// Tries the path below each root first, and only then as a path that starts with a root's name.
// With a root "Canvas", both "Panel/Fill" and "Canvas/Panel/Fill" reach the same object. An empty
// path skips the first way.
GameObject* ResolvePath(Scene& scene, const std::string& path) {
  for (const auto& root : scene.roots()) {
    if (GameObject* o = root->Find(path); o && !path.empty()) return o;
  }
  return scene.Find(path);
}

// A "rect" that is no object fails the load, while a bad field inside it only warns and keeps its
// value.
bool ReadRect(GameObject& obj, const Json& r, std::string& error) {
  if (!r.is_object()) {
    error = Where(obj) + ": \"rect\" must be an object";
    return false;
  }
  RectTransform& t = obj.rect();
  const auto v2 = [&](const char* key, Vec2& out) {
    if (auto it = r.find(key); it != r.end()) {
      float f[2];
      if (Fields::ToVec(*it, f, 2, 2)) out = {f[0], f[1]};
      else Log::Warning(Where(obj) + ": rect field '" + key + "' must be [x, y]; keeping the default");
    }
  };
  const auto v3 = [&](const char* key, Vec3& out) {
    if (auto it = r.find(key); it != r.end()) {
      // Starts from the current value, so two numbers leave z as it was: a scale of [2, 2] changes
      // x and y only. Component fields read through Fields::V3 set z to 0 instead.
      float f[3] = {out.x, out.y, out.z};
      if (Fields::ToVec(*it, f, 2, 3)) out = {f[0], f[1], f[2]};
      else Log::Warning(Where(obj) + ": rect field '" + key + "' must be [x, y, z]; keeping the default");
    }
  };
  v2("pos", t.anchoredPosition);
  v2("size", t.sizeDelta);
  v2("pivot", t.pivot);
  v2("anchorMin", t.anchorMin);
  v2("anchorMax", t.anchorMax);
  v3("scale", t.localScale);
  v3("rotation", t.localEulerAngles);
  static const std::set<std::string> known = {"pos", "size", "pivot", "anchorMin", "anchorMax", "scale", "rotation"};
  for (auto it = r.begin(); it != r.end(); ++it)
    if (!known.count(it.key())) Log::Warning(Where(obj) + ": rect has no field '" + it.key() + "'; skipped");
  return true;
}

// Builds one object and then its children, depth first. A false return leaves a partly built tree
// behind; BuildScene then discards the whole scene.
bool BuildObject(GameObject& obj, const Json& desc, std::string& error) {
  static const std::set<std::string> known = {"name", "active", "rect", "components", "children"};
  for (auto it = desc.begin(); it != desc.end(); ++it)
    if (!known.count(it.key())) Log::Warning(Where(obj) + ": unknown object field '" + it.key() + "'; skipped");
  if (auto it = desc.find("active"); it != desc.end()) {
    if (it->is_boolean()) obj.SetActive(it->get<bool>());
    else Log::Warning(Where(obj) + ": \"active\" must be true or false; keeping it active");
  }
  if (auto it = desc.find("rect"); it != desc.end() && !ReadRect(obj, *it, error)) return false;
  if (auto it = desc.find("components"); it != desc.end()) {
    if (!it->is_array()) {
      error = Where(obj) + ": \"components\" must be a list";
      return false;
    }
    for (const Json& c : *it) {
      // A separate text, because a component that fails is logged and skipped while the object
      // goes on. Only faults in the structure around it reach the caller's error and end the load.
      std::string why;
      if (!ComponentFactory::Build(obj, c, why)) Log::Error(Where(obj) + ": " + why + "; component skipped");
    }
  }
  if (auto it = desc.find("children"); it != desc.end()) {
    if (!it->is_array()) {
      error = Where(obj) + ": \"children\" must be a list";
      return false;
    }
    for (const Json& c : *it) {
      if (!c.is_object()) {
        error = Where(obj) + ": every child must be an object";
        return false;
      }
      std::string name = "GameObject";
      if (auto n = c.find("name"); n != c.end()) {
        if (!n->is_string()) {
          error = Where(obj) + ": a child's \"name\" must be a text";
          return false;
        }
        name = n->get<std::string>();
      }
      GameObject& child = obj.CreateChild(name);
      if (!BuildObject(child, c, error)) return false;
    }
  }
  return true;
}

}  // namespace

// Registering a type again replaces its builder, including the built-in ones.
void ComponentFactory::Register(const std::string& type, Builder builder) { Registry()[type] = std::move(builder); }

bool ComponentFactory::Known(const std::string& type) { return Registry().count(type) > 0; }

// On failure the reason is left in error without the object's path, which the caller adds.
bool ComponentFactory::Build(GameObject& obj, const Json& desc, std::string& error) {
  if (!desc.is_object()) {
    error = "a component must be an object";
    return false;
  }
  auto t = desc.find("type");
  if (t == desc.end() || !t->is_string()) {
    error = "a component needs a \"type\" text";
    return false;
  }
  const std::string type = t->get<std::string>();
  auto it = Registry().find(type);
  if (it == Registry().end()) {
    error = "unknown component type '" + type + "'";
    return false;
  }
  // A builder that throws costs only its own component. This also catches the JSON library's
  // exceptions, so they do not reach the handlers that fail the whole scene.
  try {
    return it->second(obj, desc, error);
  } catch (const std::exception& e) {
    error = type + " could not be built: " + e.what();
    return false;
  }
}

void ComponentFactory::DeferReference(GameObject& from, const std::string& field, const std::string& path,
                                      std::function<void(GameObject*)> assign) {
  // During a load the assignment is queued. Outside one it happens at once against the engine's
  // current scene, and assign receives null when the path is not found.
  if (g_load) {
    g_load->refs.push_back({Ref<GameObject>(&from), from.Path(), field, path, std::move(assign)});
    return;
  }
  GameObject* target = ResolvePath(Engine::Get().scene(), path);
  if (!target) Log::Error("Object '" + from.Path() + "': field '" + field + "' names '" + path + "', which is not in the scene");
  assign(target);
}

std::unique_ptr<Scene> SceneLoader::Load(const std::string& name, std::string& error) {
  auto text = Resources::LoadText("Scenes/" + name);
  if (!text) {
    error = "Scene '" + name + "': no file Scenes/" + name + ".json in " + Resources::Root().string();
    return nullptr;
  }
  return FromJsonText(name, *text, error);
}

std::unique_ptr<Scene> SceneLoader::FromJsonText(const std::string& name, const std::string& text,
                                                 std::string& error) {
  // Every error of the JSON library (a syntax error, a number beyond the
  // range of a double, a value of the wrong kind met while building) is an
  // error of the scene file: the load fails with the file named, it never
  // escapes to the game.
  LoadContext* const outer = g_load;
  try {
    return BuildScene(name, Json::parse(text), error);
  } catch (const Json::parse_error& e) {
    error = "Scene '" + name + "' (Scenes/" + name + ".json): not valid JSON (" + e.what() + ")";
  } catch (const Json::exception& e) {
    error = "Scene '" + name + "' (Scenes/" + name + ".json): " + e.what();
  }
  // An exception out of BuildScene skips its own reset and leaves g_load pointing at a context
  // that is gone, so the earlier value is put back here.
  g_load = outer;
  return nullptr;
}

std::unique_ptr<Scene> SceneLoader::FromDocument(const std::string& name, const Json& doc, std::string& error) {
  LoadContext* const outer = g_load;
  try {
    // Parsing without exceptions marks a failed document as discarded instead of throwing, so the
    // syntax error shows up only here.
    if (doc.is_discarded()) {
      error = "Scene '" + name + "' (Scenes/" + name + ".json): not valid JSON";
      return nullptr;
    }
    return BuildScene(name, doc, error);
  } catch (const Json::exception& e) {
    error = "Scene '" + name + "' (Scenes/" + name + ".json): " + e.what();
  }
  g_load = outer;
  return nullptr;
}

std::unique_ptr<Scene> SceneLoader::BuildScene(const std::string& name, const Json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "Scene '" + name + "': the file must hold an object";
    return nullptr;
  }
  // Pointers into the document, which has to outlive this call. "root" and "roots" may both be
  // present; the single one comes first.
  std::vector<const Json*> roots;
  if (auto r = doc.find("root"); r != doc.end()) roots.push_back(&*r);
  if (auto r = doc.find("roots"); r != doc.end()) {
    if (!r->is_array()) {
      error = "Scene '" + name + "': \"roots\" must be a list";
      return nullptr;
    }
    for (const Json& j : *r) roots.push_back(&j);
  }
  // Also reached when "roots" is an empty list and there is no "root".
  if (roots.empty()) {
    error = "Scene '" + name + "': no \"root\" object";
    return nullptr;
  }
  std::string sceneName = name;
  if (auto n = doc.find("name"); n != doc.end() && n->is_string()) sceneName = n->get<std::string>();
  auto scene = std::make_unique<Scene>(sceneName);
  LoadContext context{name, scene.get(), {}};
  // The previous context is kept and restored at the end, so a load started from within another
  // load does not lose the outer one's references.
  LoadContext* outer = std::exchange(g_load, &context);
  bool ok = true;
  {
    // The scope covers both building and resolving references, so this guard ends only after the
    // references have been assigned, while g_load is still set.
    DeferAwake quiet;
    for (const Json* r : roots) {
      if (!r->is_object()) {
        error = "Scene '" + name + "': a root must be an object";
        ok = false;
        break;
      }
      std::string rootName = "GameObject";
      if (auto n = r->find("name"); n != r->end() && n->is_string()) rootName = n->get<std::string>();
      GameObject& root = scene->CreateRoot(rootName);
      if (!BuildObject(root, *r, error)) {
        ok = false;
        break;
      }
    }
    // References are resolved once the whole tree stands.
    if (ok) {
      for (DeferredRef& ref : context.refs) {
        // The slot to fill lies inside a component of this object, so nothing may be written once
        // the object is gone.
        if (!ref.from) continue;
        GameObject* target = ResolvePath(*scene, ref.path);
        if (!target)
          Log::Error("Scene '" + name + "': object '" + ref.fromPath + "': field '" + ref.field + "' names '" +
                     ref.path + "', which is not in the scene; left empty");
        // Called for a missing target too, which sets the field to null; a broken reference is
        // logged but does not fail the load.
        ref.assign(target);
      }
    }
  }
  g_load = outer;
  if (!ok) return nullptr;
  return scene;
}

}  // namespace engine

// ---- scene files read ahead -----------------------------------------------------------

namespace engine {
namespace {

// Parses without exceptions because it also runs on the worker, where an escaping exception would
// end the program. A file that cannot be opened reads as empty text, which is not JSON, so it
// gives a discarded document. The returned pointer itself is not null.
std::shared_ptr<const Json> ReadAndParse(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return std::make_shared<const Json>(Json::parse(buffer.str(), nullptr, false));
}

// The files of a batch and their documents. The worker parses them from the
// front; a main thread that would wait for one the worker is still on parses
// others from the back meanwhile, so both cores work and neither idles.
struct Ahead {
  // A file goes from Queued to Parsing to Parsed and not back. Whoever sets Parsing under the lock
  // owns the parse, so no file is parsed twice within a batch.
  enum class State { Queued, Parsing, Parsed };
  struct File {
    std::filesystem::path path;
    State state = State::Queued;
    std::shared_ptr<const Json> doc;
  };
  std::mutex mutex;
  std::condition_variable parsed;
  std::vector<File> files;
  std::map<std::string, std::size_t> index;  // path -> files[i]
  std::thread worker;
  bool resetHooked = false;
  // Documents the main thread is done with, freed by the worker (a parsed
  // scene file is a tree of thousands of allocations), until Stop.
  std::condition_variable released;
  std::vector<std::shared_ptr<const Json>> toFree;
  bool stopping = false;

  ~Ahead() { Stop(); }
  // Work does not look at the stop flag, so joining waits for the queued files and the callback as
  // well. The join happens outside the lock because the worker needs the mutex to finish.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    released.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex);
    // Reset only after the join, so that the worker of the next batch does not stop at once.
    // Documents released while the worker was freeing its last group can still be in the list and
    // are freed here.
    stopping = false;
    toFree.clear();
  }
  void FreeUntilStopped() {
    std::unique_lock lock(mutex);
    for (;;) {
      released.wait(lock, [&] { return stopping || !toFree.empty(); });
      std::vector<std::shared_ptr<const Json>> batch;
      // The list is swapped out and freed without the lock, so freeing a large tree does not hold
      // up a thread that wants to release or find another document.
      batch.swap(toFree);
      lock.unlock();
      batch.clear();
      lock.lock();
      if (stopping) return;
    }
  }
  // Parses files[i] outside the lock (the caller holds `lock` and has marked it Parsing).
  void ParseUnlocked(std::unique_lock<std::mutex>& lock, std::size_t i) {
    // Copied under the lock, and files[i] is looked up again afterwards, because Get may append to
    // the vector during the parse and move its elements.
    const std::filesystem::path path = files[i].path;
    lock.unlock();
    std::shared_ptr<const Json> doc = ReadAndParse(path);
    lock.lock();
    files[i].doc = std::move(doc);
    files[i].state = State::Parsed;
    parsed.notify_all();
  }
  void Work() {
    std::unique_lock lock(mutex);
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Skips files that a waiting caller has already claimed, and those Get has added as parsed.
      if (files[i].state != State::Queued) continue;
      files[i].state = State::Parsing;
      ParseUnlocked(lock, i);
    }
  }
  // The file's document if it is in the batch (parsed now by the caller if
  // the worker has not begun it); nullptr if not in the batch.
  std::shared_ptr<const Json> Find(const std::string& key, bool take) {
    std::unique_lock lock(mutex);
    auto at = index.find(key);
    if (at == index.end()) return nullptr;
    File& file = files[at->second];
    if (file.state == State::Queued) {
      file.state = State::Parsing;
      ParseUnlocked(lock, at->second);
    }
    while (file.state != State::Parsed) {
      // Help from the back while the worker finishes this one.
      std::size_t last = files.size();
      while (last > 0 && files[last - 1].state != State::Queued) --last;
      if (last > 0) {
        files[last - 1].state = State::Parsing;
        ParseUnlocked(lock, last - 1);
      } else {
        parsed.wait(lock);
      }
    }
    std::shared_ptr<const Json> doc = file.doc;
    if (take) {
      // Only the index entry is erased. The slot in the file list stays, because removing it would
      // shift the positions the index and the worker use.
      file.doc = nullptr;
      index.erase(at);
    }
    return doc;
  }
};

Ahead& TheAhead() {
  static Ahead ahead;
  return ahead;
}

}  // namespace

// The callback runs on the worker once no file is left queued, though one claimed by a waiting
// caller may still be parsing. It must not throw, nor call Prefetch or Clear, since those would
// make the worker join itself.
void SceneFiles::Prefetch(std::vector<std::filesystem::path> files, std::function<void()> then) {
  // Joins the previous worker first: assigning to a thread that is still joinable ends the
  // program.
  Clear();
  Ahead& a = TheAhead();
  if (!a.resetHooked) {
    a.resetHooked = true;
    Engine::Get().OnNewRun(LongLived::SceneFiles, [] { SceneFiles::Clear(); });
  }
  {
    std::lock_guard lock(a.mutex);
    for (auto& f : files) {
      // A repeated path is dropped: A, B, A gives two files, with A at 0 and B at 1. Keys are the
      // path texts, so two spellings of the same file count as different.
      if (a.index.emplace(f.string(), a.files.size()).second) a.files.push_back({std::move(f), Ahead::State::Queued, nullptr});
    }
  }
  a.worker = std::thread([&a, then = std::move(then)] {
    a.Work();
    if (then) then();
    a.FreeUntilStopped();
  });
}

// The document stays in the batch, so further calls share it until Take or Clear. A file outside
// the batch is read now and added as already parsed, which the worker skips.
std::shared_ptr<const Json> SceneFiles::Get(const std::filesystem::path& file) {
  Ahead& a = TheAhead();
  if (auto doc = a.Find(file.string(), false)) return doc;
  std::shared_ptr<const Json> doc = ReadAndParse(file);
  std::lock_guard lock(a.mutex);
  a.index[file.string()] = a.files.size();
  a.files.push_back({file, Ahead::State::Parsed, doc});
  return doc;
}

// The batch gives up its own reference, so the caller can decide when the document is freed. A
// later request for the same path reads the file again.
std::shared_ptr<const Json> SceneFiles::Take(const std::filesystem::path& file) {
  if (auto doc = TheAhead().Find(file.string(), true)) return doc;
  return ReadAndParse(file);
}

// Passes the document to the worker, which frees it once it has finished parsing and run the
// callback. Memory is returned only when no one else still holds the document.
void SceneFiles::Release(std::shared_ptr<const nlohmann::json> doc) {
  Ahead& a = TheAhead();
  {
    std::lock_guard lock(a.mutex);
    if (!a.worker.joinable() || a.stopping) return;  // freed here
    a.toFree.push_back(std::move(doc));
  }
  a.released.notify_all();
}

void SceneFiles::Clear() {
  Ahead& a = TheAhead();
  // The worker must have ended before the lists are emptied, because it reaches the files by
  // position. Documents that callers still hold stay valid.
  a.Stop();
  std::lock_guard lock(a.mutex);
  a.files.clear();
  a.index.clear();
}

}  // namespace engine
