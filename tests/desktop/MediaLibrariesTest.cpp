// The picture and sound libraries the game opens at run time are found, with
// every function it calls; and a picture read through them comes out whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/MediaLibraries.h"

TEST(MediaLibraries, LoadWithEveryFunctionTheGameCallsAndReadAPicture) {
  std::string why;
  const desktop::ImageLibrary* images = desktop::Images(why);
  ASSERT_NE(images, nullptr) << why;
  const desktop::MixerLibrary* mixer = desktop::Mixer(why);
  ASSERT_NE(mixer, nullptr) << why;
  EXPECT_EQ(desktop::Images(why), images) << "loaded once";

  SDL_Surface* picture = images->Load((std::string(GT_DEFAULT_ASSETS_DIR) + "/Sprites/badge_red.png").c_str());
  ASSERT_NE(picture, nullptr) << SDL_GetError();
  EXPECT_GT(picture->w, 0);
  EXPECT_GT(picture->h, 0);
  SDL_FreeSurface(picture);
}
