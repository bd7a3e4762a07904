#pragma once
// Base of components that exist once and are found on demand: Instance()
// searches the loaded scene (inactive objects too) for the first component of
// the type and registers it. Registration happens only there, never at
// creation. `dontDestroyOnLoad` (a scene value) keeps the object across scene
// loads from its creation on.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace TK {

// The class name without namespaces, as the error line shows it.
template <class T>
std::string SingletonTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
  const std::size_t template_at = name.find('<');
  const std::size_t colon = name.rfind("::", template_at == std::string::npos ? std::string::npos : template_at);
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <class T>
class MonoSingleton : public engine::Component {
 public:
  bool dontDestroyOnLoad = false;

  static T* Instance() {
    if (_instance && alive_.get()) return _instance;
    _instance = nullptr;
    for (const auto& root : engine::Engine::Get().scene().roots()) {
      if (T* found = root->template GetComponentInChildren<T>(/*includeInactive=*/true)) {
        if (found->destroyed()) continue;
        _instance = found;
        alive_ = engine::Ref<engine::Component>(found);
        return _instance;
      }
    }
    engine::Log::Error("The singleton object could not found! : " + SingletonTypeName<T>());
    return nullptr;
  }

  // The creation step; derived components extend it (calling this first).
  void Awake() override {
    if (dontDestroyOnLoad) gameObject().DontDestroyOnLoad();
  }

 protected:
  static inline T* _instance = nullptr;

 private:
  static inline engine::Ref<engine::Component> alive_;
};

}  // namespace TK
