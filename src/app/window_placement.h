#pragma once

namespace kelvatrix {

// The window's outer size, fixed at start-up.
inline constexpr int kWindowWidth = 830;
inline constexpr int kWindowHeight = 580;

// The smallest client area the window may be given: its design's height (the charts keep
// their heights) and the width that still shows the command bar's four buttons.
inline constexpr int kMinimumClientWidth = 713;
inline constexpr int kMinimumClientHeight = 546;

// The edge that centres `size` in `available` pixels. Integer division truncates toward
// zero, so a screen smaller than the window gives -15 / 2 = -7, not -8.
constexpr int CentredEdge(int available, int size) { return (available - size) / 2; }

// Where a window of the records goes on a screen's area free of task bars (`left`, `top`,
// `width`, `height`): the size it wants, or as much of the area as there is but a margin,
// never below its least size, centred, its title bar always on the screen.
struct WindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
constexpr WindowPlace PlaceWithin(WindowPlace area, int wantedWidth, int wantedHeight, int leastWidth = 0,
                                  int leastHeight = 0) {
  constexpr int kMargin = 40;
  const auto fit = [](int wanted, int room, int least) {
    const int most = room - kMargin;
    return wanted > most ? (most > least ? most : least) : wanted;
  };
  WindowPlace place;
  place.width = fit(wantedWidth, area.width, leastWidth);
  place.height = fit(wantedHeight, area.height, leastHeight);
  place.left = area.left + CentredEdge(area.width, place.width);
  place.top = area.top + CentredEdge(area.height, place.height);
  if (place.left < area.left) place.left = area.left;
  if (place.top < area.top) place.top = area.top;
  return place;
}

}  // namespace kelvatrix
