#pragma once
// How the desktop knows the game: the name of its icon in the hicolor theme
// (installed as share/icons/hicolor/<size>/apps/glyphtrek.png, shown by the
// desktop entry, the window and the return reminders' notifications) and
// the application id that names its desktop entry and AppStream metainfo.
namespace sdk {

inline constexpr const char* kIconName = "glyphtrek";
inline constexpr const char* kAppId = "com.tallfern.glyphtrek";

}  // namespace sdk
