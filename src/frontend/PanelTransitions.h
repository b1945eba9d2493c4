// The two panel transitions the menus share: the full-screen black overlay
// that fades in and out, and the dialog whose first child zooms in and that
// closes by shrinking, then resets its scales with the routine SetSize.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow::frontend {

// Fades the overlay to transparent over 0.2 s; 0.3 s later `self`'s own
// disableblackScreen hides it.
void uncover(Behaviour& self, const ObjectRef& overlay);
// Shows the overlay and fades it to opaque over 0.1 s.
void cover(const ObjectRef& overlay);
// Shows the panel and zooms its first child to scale 1 over 0.2 s.
void zoom_in(const ObjectRef& panel);
// Shrinks the panel to nothing over 0.2 s and starts SetSize on it.
void zoom_out(Behaviour& self, const ObjectRef& panel);

// The panel switches of showNext and ShowNext: on to `next` (this panel and
// `back` hidden), or back to `back` (this panel and `next` hidden).
void go_forward(const ObjectRef& next, const ObjectRef& current, const ObjectRef& back);
void go_back(const ObjectRef& next, const ObjectRef& current, const ObjectRef& back);

// Finishes closing a panel: after 0.3 s it is inactive, at scale 1, with its
// first child at scale 2, ready for the next zoom-in.
Routine SetSize(ObjectRef panel);

// The panel's first child, or an error naming the panel.
SceneObject& first_child(SceneObject& panel);

// Entry i of a per-item table, or an error naming the table.
template <class T>
T& entry(std::vector<T>& table, int i, const char* name) {
  if (i < 0 || static_cast<std::size_t>(i) >= table.size())
    throw std::out_of_range(std::string(name) + " has no entry " + std::to_string(i) + " (it holds " +
                            std::to_string(table.size()) + ")");
  return table[static_cast<std::size_t>(i)];
}

}  // namespace furrow::frontend
