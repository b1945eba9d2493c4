// Makes every class known to scene files (call once at start-up; idempotent).
#pragma once

namespace furrow {

void register_platform_types();
void register_game_types();
inline void register_all_types() {
  register_platform_types();
  register_game_types();
}

}  // namespace furrow
