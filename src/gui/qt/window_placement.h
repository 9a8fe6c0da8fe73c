#pragma once
// A window of the records placed whole on the screen it opens on.

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include "app/window_placement.h"

namespace kelvatrix {

inline void PlaceOnScreen(QWidget* window, QSize wanted) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, wanted.width(), wanted.height());
  // The frame around the client area, as far as the window system tells before it shows.
  const WindowPlace place = PlaceWithin({area.left(), area.top(), area.width(), area.height()}, wanted.width(),
                                        wanted.height(), window->minimumWidth(), window->minimumHeight());
  window->resize(place.width, place.height);
  window->move(place.left, place.top);
}

}  // namespace kelvatrix
