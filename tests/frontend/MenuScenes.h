// The menu panels as the main-menu scene lays them out, all below one canvas
// "Canvas": the vehicle selection ("Canvas/VehicalSelection", going on to
// "Canvas/LevelSelection" and back to "Canvas/MainMenu") and the level
// selection (loading screen "Canvas/Loading"), sharing "Canvas/BlackScreen".
#pragma once

#include <string>
#include <vector>

namespace furrow::testing {

// These paths serve both as lookups in tests and as references inside the JSON. The panel builders
// below write the last part out again as the object's name, so the two have to change together.
inline constexpr const char* kVehiclePanel = "Canvas/VehicalSelection";
inline constexpr const char* kLevelPanel = "Canvas/LevelSelection";

// A button bound to an operation of the behaviour on `target`.
inline std::string button_json(const std::string& name, const std::string& target, const std::string& op,
                               bool active = true, const std::string& extra_components = "",
                               const std::string& children = "[]") {
  // The extra components are pasted in front of the Button, so a non-empty string must end with a
  // comma; the children have to be a complete JSON array. Nothing is escaped.
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [)" +
         extra_components + R"({"class": "Button", "on_click": [{"target": ")" + target + R"(", "operation": ")" + op +
         R"("}]}], "children": )" + children + "}";
}

// {"objects": [Canvas with these children]}, extra components on the canvas object.
inline std::string canvas_scene(const std::vector<std::string>& children, const std::string& canvas_components = "") {
  std::string list;
  for (const std::string& c : children) list += (list.empty() ? "" : ",") + c;
  // Canvas components follow the Canvas entry, so here a non-empty string must begin with a comma,
  // the reverse of button_json. Children keep the order of the vector, so an overlay meant to
  // cover the panels belongs last.
  return R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"})" + canvas_components +
         R"(], "children": [)" + list + "]}]}";
}

// Seven vehicles priced 0, 100, 600, 500, 1000, 2000, 5000, laid out for the free vehicle 0.
inline std::string vehicle_panel(bool active, const std::string& vpower = "[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7]") {
  // Turns a child's name into its full path, as references in the scene are given from the root:
  // "Power" becomes "Canvas/VehicalSelection/Power".
  auto at = [](const std::string& child) { return std::string(kVehiclePanel) + "/" + child; };
  std::string models, refs;
  // Builds the model objects and the references to them in step, so entry i of "Vehicels" is model
  // "V" + i. The count of 7 has to match the length of the stat and price arrays below.
  for (int i = 0; i < 7; ++i) {
    models += std::string(i ? "," : "") + R"({"name": "V)" + std::to_string(i) + R"("})";
    refs += std::string(i ? "," : "") + "\"" + at("Models/V" + std::to_string(i)) + "\"";
  }
  auto button = [](const std::string& name, const std::string& op, bool on = true) {
    return button_json(name, kVehiclePanel, op, on);
  };
  // The initial state matches a free vehicle: Play is active, while Buy, the lock images and the
  // price text are off. The vpower argument is pasted in as raw JSON, so a test can supply a
  // different array, and the default has one entry per vehicle.
  return R"({"name": "VehicalSelection", "active": )" + std::string(active ? "true" : "false") +
         R"(, "components": [{"class": "VehicalSelection",
      "Vehicels": [)" +
         refs + R"(],
      "power": ")" +
         at("Power") + R"(", "speed": ")" + at("Speed") + R"(",
      "acceleration": ")" +
         at("Acceleration") + R"(", "handling": ")" + at("Handling") + R"(",
      "PLayerCoins": ")" +
         at("Coins") + R"(", "PriceText": ")" + at("Price") + R"(",
      "Next": "Canvas/LevelSelection", "Back": "Canvas/MainMenu", "current": ")" +
         kVehiclePanel + R"(",
      "INSUFFIECIENT": ")" +
         at("Insufficient") + R"(", "BuyImage": ")" + at("BuyImage") + R"(",
      "BlackScreen": "Canvas/BlackScreen", "Lock": ")" +
         at("Lock") + R"(", "Unlocked": ")" + at("Unlocked") + R"(",
      "PlayBtn": ")" +
         at("Play") + R"(", "BuyBtn": ")" + at("Buy") + R"(",
      "Vpower": )" +
         vpower + R"(, "Vspeed": [1, 1, 1, 1, 1, 1, 1], "Vacceleration": [0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5],
      "Vhandling": [0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3], "VP": [0, 100, 600, 500, 1000, 2000, 5000]}],
     "children": [
      {"name": "Models", "children": [)" +
         models + R"(]},
      {"name": "Power"}, {"name": "Speed"}, {"name": "Acceleration"}, {"name": "Handling"},
      {"name": "Coins", "components": [{"class": "Text"}]},
      {"name": "Price", "components": [{"class": "Text", "text": "0", "enabled": false}]},
      {"name": "Insufficient", "active": false, "children": [)" +
         button("Close", "OnClickInClose") + R"(]},
      {"name": "BuyImage", "active": false}, {"name": "Lock", "active": false}, {"name": "Unlocked", "active": false},
      )" +
         button("Play", "OnClickPlay") + "," + button("Buy", "OnClickUnLock", false) + "," +
         button("Right", "OnClickRight") + "," + button("Left", "OnClickLeft") + "," + button("Back", "OnClickBack") +
         "]}";
}

inline std::string level_path(int level) { return std::string(kLevelPanel) + "/Level" + std::to_string(level); }
// Lock indexes run one behind level numbers because level 0 has no lock: lock_path(0) lies below
// Level1 and lock_path(13) below Level14, the last.
inline std::string lock_path(int i) { return level_path(i + 1) + "/Lock"; }

// Fifteen level buttons in a row from the top-left corner, 50 pixels apart, a
// lock icon covering each from level 1 on; a Back button at the bottom-left.
inline std::string level_panel(bool active) {
  std::string buttons, locks;
  // Each button passes its own number to OnClickLevel. Level 3, for example, gets offset 150 and
  // size 40, so it spans x from 150 to 190 and leaves a 10 pixel gap before level 4.
  for (int level = 0; level < 15; ++level) {
    // Locks start inactive, so any that show in a test were switched on by the panel. Level 0 gets
    // an empty child list.
    std::string lock = level == 0 ? "" : R"({"name": "Lock", "active": false, "components": [{"class": "Image"}]})";
    buttons += std::string(level ? "," : "") + R"({"name": "Level)" + std::to_string(level) +
               R"(", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0],
                 "pivot": [0, 0, 0], "size": [40, 40, 0], "offset": [)" +
               std::to_string(level * 50) + R"(, 0, 0]},
                 {"class": "Image"}, {"class": "Button", "on_click": [{"target": ")" +
               kLevelPanel + R"(", "operation": "OnClickLevel", "int": )" + std::to_string(level) + R"(}]}],
                "children": [)" +
               lock + "]}";
    // The list begins with level 1, so the comma is due only from level 2 on. It ends with 14
    // paths, and entry i is lock_path(i).
    if (level > 0) locks += std::string(level > 1 ? "," : "") + "\"" + lock_path(level - 1) + "\"";
  }
  // Choosing a level leads to the loading screen, and Back returns to the vehicle panel. The Back
  // button passes a RectLayout as its extra component, with the trailing comma that button_json
  // needs.
  return R"({"name": "LevelSelection", "active": )" + std::string(active ? "true" : "false") +
         R"(, "components": [{"class": "LevelSelection", "Next": "Canvas/Loading",
      "Back": "Canvas/VehicalSelection", "current": ")" +
         std::string(kLevelPanel) + R"(", "BlackScreen": "Canvas/BlackScreen",
      "Locks": [)" +
         locks + R"(]}],
     "children": [)" +
         buttons + "," +
         button_json("Back", kLevelPanel, "OnClickBack", true,
                     R"({"class": "RectLayout", "anchor_min": [0, 1, 0], "anchor_max": [0, 1, 0], "pivot": [0, 1, 0],
                        "size": [80, 40, 0]},)") +
         "]}";
}

// Starts opaque, at alpha 1, so a scene that uses it needs a behaviour that fades it out before
// the panels can be seen.
inline std::string black_screen() {
  return R"({"name": "BlackScreen", "components": [{"class": "Image", "colour": [0, 0, 0, 1]}]})";
}

}  // namespace furrow::testing
