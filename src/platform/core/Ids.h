// Object handles: a world serial, a slot and a generation, so that a handle to
// a destroyed object (or to an object of a world that is gone) tests false.
#pragma once

#include <cstdint>

namespace furrow {

struct ObjectId {
  std::uint32_t world = 0;  // 0: no world
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr bool valid() const { return world != 0; }
};

}  // namespace furrow
