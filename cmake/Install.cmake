# ---- installing: the game laid out as a Debian game ------------------------
# The game goes to <prefix>/games, its assets to <prefix>/share/games/glyphtrek
# (found again from the executable's own folder, so any prefix or DESTDIR
# works), the desktop entry, metainfo, icons and manual page where the
# desktop and man look for them. The word tool, the content builder and the
# art and sound generators are developer tools and are not installed.
include(GNUInstallDirs)

set(GT_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game's executable, relative to the prefix")
set(GT_INSTALL_ASSETSDIR "${CMAKE_INSTALL_DATADIR}/games/glyphtrek" CACHE STRING
    "Folder of the game's assets, relative to the prefix")
# The application's id names the desktop entry and the metainfo; the icon
# name is what the desktop entry, the window and the reminders show.
set(GT_APP_ID "com.tallfern.glyphtrek")
set(GT_ICON_NAME "glyphtrek")
set(GT_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(GT_WINDOW_ICON_SIZE 128)

# The version is the one the newest entry of debian/changelog names.
file(STRINGS "${CMAKE_SOURCE_DIR}/debian/changelog" gt_changelog_top LIMIT_COUNT 1)
if(NOT gt_changelog_top MATCHES "^glyphtrek \\(([^)]+)\\)")
  message(FATAL_ERROR "debian/changelog: the first line names no glyphtrek version: ${gt_changelog_top}")
endif()
set(GT_VERSION "${CMAKE_MATCH_1}")
# ...and its date (" -- name <mail>  Sun, 03 Jan 2027 12:00:00 +0000") is
# the release date the metainfo gives.
file(STRINGS "${CMAKE_SOURCE_DIR}/debian/changelog" gt_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT gt_changelog_trailer MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: the first entry has no date: ${gt_changelog_trailer}")
endif()
set(gt_day "${CMAKE_MATCH_1}")
set(gt_year "${CMAKE_MATCH_3}")
set(gt_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND gt_months "${CMAKE_MATCH_2}" gt_month)
math(EXPR gt_month "${gt_month} + 1" OUTPUT_FORMAT DECIMAL)
if(gt_month LESS 10)
  set(gt_month "0${gt_month}")
endif()
if(gt_day LESS 10 AND NOT gt_day MATCHES "^0")
  set(gt_day "0${gt_day}")
endif()
set(GT_RELEASE_DATE "${gt_year}-${gt_month}-${gt_day}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/debian/changelog")
configure_file("${CMAKE_SOURCE_DIR}/src/app/Version.h.in" "${CMAKE_BINARY_DIR}/generated/app/Version.h" @ONLY)

# The relative way from the executable's folder to the assets, written into
# the resource finder.
foreach(dir GAMESDIR ASSETSDIR)
  cmake_path(ABSOLUTE_PATH GT_INSTALL_${dir} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE gt_full_${dir})
endforeach()
file(RELATIVE_PATH gt_assets_from_binary "${gt_full_GAMESDIR}" "${gt_full_ASSETSDIR}")
target_compile_definitions(gt_engine PRIVATE GT_INSTALLED_ASSETS_FROM_BINARY="${gt_assets_from_binary}")

if(TARGET glyphtrek)
  install(TARGETS glyphtrek RUNTIME DESTINATION "${GT_INSTALL_GAMESDIR}")
endif()
install(DIRECTORY "${GT_ASSETS_DIR}/" DESTINATION "${GT_INSTALL_ASSETSDIR}"
        PATTERN "README.md" EXCLUDE
        PATTERN "Icons" EXCLUDE)
# The window's own icon comes from the assets like every other picture.
install(FILES "${GT_ASSETS_DIR}/Icons/${GT_ICON_NAME}-${GT_WINDOW_ICON_SIZE}.png"
        DESTINATION "${GT_INSTALL_ASSETSDIR}/Icons")
foreach(size ${GT_ICON_SIZES})
  install(FILES "${GT_ASSETS_DIR}/Icons/${GT_ICON_NAME}-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${GT_ICON_NAME}.png")
endforeach()
if(EXISTS "${GT_ASSETS_DIR}/Icons/${GT_ICON_NAME}.svg")
  install(FILES "${GT_ASSETS_DIR}/Icons/${GT_ICON_NAME}.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()
install(FILES "${CMAKE_SOURCE_DIR}/data/${GT_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# Where the screenshots of docs/screenshots are published for software
# centres (the metainfo names them by address).
set(GLYPHTREK_SCREENSHOTS_URL "https://tallfern.com/glyphtrek/screenshots/" CACHE STRING
    "Address (ending in /) of the published docs/screenshots folder, for the AppStream metainfo")
configure_file("${CMAKE_SOURCE_DIR}/data/${GT_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/data/${GT_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/data/${GT_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
configure_file("${CMAKE_SOURCE_DIR}/data/glyphtrek.6.in" "${CMAKE_BINARY_DIR}/data/glyphtrek.6" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/data/glyphtrek.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
