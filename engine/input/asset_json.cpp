// Loading and saving of the action asset (content/Input/InputMap.json and the like).
//
// The file:
// {
//   "maps": [
//     {
//       "name": "Player",
//       "actions": [
//         {
//           "name": "Jump",
//           "type": "button",                  // "button" (default), "value", "passThrough"
//           "interaction": "hold(duration=0.4)",  // optional: press / hold / tap, see actions.h
//           "processors": "scale(factor=2)",   // optional, on the action's value
//           "bindings": [
//             { "path": "<Keyboard>/space", "groups": "Keyboard&Mouse" },
//             { "path": "<Gamepad>/leftStick/y", "processors": "invert" },
//             { "composite": "1DAxis", "name": "W/S", "whichSideWins": "neither",
//               "parts": [ { "part": "negative", "path": "<Keyboard>/s" },
//                          { "part": "positive", "path": "<Keyboard>/w" } ] },
//             { "composite": "2DVector", "name": "WASD", "mode": "digitalNormalized",
//               "parts": [ { "part": "up", "path": "<Keyboard>/w" },
//                          { "part": "down", "path": "<Keyboard>/s" },
//                          { "part": "left", "path": "<Keyboard>/a" },
//                          { "part": "right", "path": "<Keyboard>/d" } ] }
//           ]
//         }
//       ]
//     }
//   ]
// }
//
// Names are matched without regard to case. A composite takes one binding index for
// its head and one for each part, in the order written. What is wrong inside a valid
// file is logged and left out (an unknown type reads as "button", a bad interaction
// as none, an unknown control path is kept and reads zero so a rebind can fix it); a
// file that is not JSON, or has no "maps" array, loads nothing.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/content.h"
#include "engine/base/content_file.h"
#include "engine/base/log.h"
#include "engine/input/actions.h"

namespace engine::input {

// The shipped content/Input/InputMap.json, compiled in by the build (CMakeLists.txt).
std::string_view BuiltInInputMapText();

namespace {
using nlohmann::json;

std::string Str(const json& j, const char* key, std::string fallback = {}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

bool IEq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void Fail(std::string* error, const std::string& msg) {
  log::Error("input: " + msg);
  if (error) *error = msg;
}

void ReadBindings(InputAction& action, const json& list) {
  if (!list.is_array()) {
    log::Warning("input: action '" + action.path() + "': \"bindings\" is not a list; none read");
    return;
  }
  for (const auto& b : list) {
    if (!b.is_object()) {
      log::Warning("input: action '" + action.path() + "': a binding is not an object; left out");
      continue;
    }
    const std::string composite = Str(b, "composite");
    if (composite.empty()) {
      action.AddBinding(Str(b, "path"), Str(b, "processors"), Str(b, "groups"));
      continue;
    }
    std::vector<InputAction::Part> parts;
    if (auto it = b.find("parts"); it != b.end() && it->is_array()) {
      for (const auto& p : *it) {
        std::string name = Str(p, "part", Str(p, "name"));
        parts.push_back({std::move(name), Str(p, "path")});
      }
    }
    std::string mode = Str(b, "mode", Str(b, "whichSideWins"));
    action.AddComposite(composite, std::move(parts), std::move(mode), Str(b, "name"), Str(b, "processors"));
  }
}

ActionType ParseType(const std::string& t, const std::string& where) {
  if (t.empty() || IEq(t, "button")) return ActionType::Button;
  if (IEq(t, "value")) return ActionType::Value;
  if (IEq(t, "passThrough")) return ActionType::PassThrough;
  log::Warning("input: action '" + where + "': type '" + t + "' unknown; read as button");
  return ActionType::Button;
}
}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string* error) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    Fail(error, "action asset is not valid JSON");
    return nullptr;
  }
  if (!root.is_object() || !root.contains("maps") || !root["maps"].is_array()) {
    Fail(error, "action asset has no \"maps\" list");
    return nullptr;
  }
  auto asset = std::make_unique<InputActionAsset>();
  try {
    for (const auto& m : root["maps"]) {
      const std::string mapName = Str(m, "name");
      if (mapName.empty()) {
        log::Warning("input: an action map without a name was left out");
        continue;
      }
      InputActionMap* map = asset->AddMap(mapName);
      if (!map) continue;
      auto acts = m.find("actions");
      if (acts == m.end() || !acts->is_array()) continue;
      for (const auto& a : *acts) {
        const std::string name = Str(a, "name");
        if (name.empty()) {
          log::Warning("input: map '" + mapName + "': an action without a name was left out");
          continue;
        }
        InputAction* action = map->AddAction(name, ParseType(Str(a, "type"), mapName + "/" + name));
        if (!action) continue;
        if (auto in = Str(a, "interaction", Str(a, "interactions")); !in.empty()) action->SetInteraction(in);
        if (auto pr = Str(a, "processors"); !pr.empty()) action->SetProcessors(pr);
        if (auto bs = a.find("bindings"); bs != a.end()) ReadBindings(*action, *bs);
      }
    }
  } catch (const std::exception& e) {
    Fail(error, std::string("action asset could not be read: ") + e.what());
    return nullptr;
  }
  return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFile(const std::string& file, std::string* error) {
  const std::optional<std::string> text = ReadContentFile(file);
  if (!text) {
    Fail(error, "action asset '" + file + "' not found");
    return nullptr;
  }
  std::string err;
  auto asset = FromJson(*text, &err);
  if (!asset) Fail(error, "action asset '" + file + "': " + err);
  return asset;
}

namespace {
std::string ResourceFile(std::string_view resourcePath) {
  std::string rel(resourcePath);
  if (rel.size() < 5 || rel.compare(rel.size() - 5, 5, ".json") != 0) rel += ".json";
  return ContentPath(rel);
}

const json* FindNamed(const json& list, std::string_view name) {
  if (!list.is_array()) return nullptr;
  for (const auto& e : list)
    if (IEq(Str(e, "name"), name)) return &e;
  return nullptr;
}

// Why `root` cannot stand in for the default map, read off the JSON alone so that a
// file about to be replaced logs nothing of its own: empty when every default action
// is there with a non-empty "bindings" list.
std::string MissingDefaults(const json& root, const InputActionAsset& defaults) {
  if (!root.is_object() || !root.contains("maps") || !root["maps"].is_array()) return "has no \"maps\" list";
  for (const auto& m : defaults.actionMaps()) {
    const json* map = FindNamed(root["maps"], m->name());
    const json* acts = map && map->is_object() && map->contains("actions") ? &(*map)["actions"] : nullptr;
    for (const auto& a : m->actions()) {
      if (a->bindings().empty()) continue;
      const json* act = acts ? FindNamed(*acts, a->name()) : nullptr;
      auto list = act ? act->find("bindings") : json::const_iterator{};
      const bool bound = act && list != act->end() && list->is_array() &&
                         std::any_of(list->begin(), list->end(), [](const json& b) {
                           return !Str(b, "path").empty() || !Str(b, "composite").empty();
                         });
      if (!bound) return "has no action '" + a->path() + "' with bindings";
    }
  }
  return {};
}

// After loading: the bindings a file listed may all have been left out as flawed.
std::string Unbound(const InputActionAsset& asset, const InputActionAsset& defaults) {
  for (const auto& m : defaults.actionMaps())
    for (const auto& a : m->actions()) {
      if (a->bindings().empty()) continue;
      const InputAction* mine = asset.FindAction(a->path());
      if (!mine || mine->bindings().empty()) return "leaves '" + a->path() + "' without bindings";
    }
  return {};
}
}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::BuiltInDefault() {
  std::unique_ptr<InputActionAsset> asset = FromJson(BuiltInInputMapText());
  // Only a broken build gets here; an empty asset still leaves every lookup safe.
  return asset ? std::move(asset) : std::make_unique<InputActionAsset>();
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadResourceOrDefault(std::string_view resourcePath) {
  std::unique_ptr<InputActionAsset> defaults = BuiltInDefault();
  const std::string file = ResourceFile(resourcePath);
  std::string why;
  std::string text;
  if (std::optional<std::string> bytes = ReadContentFile(file); !bytes) {
    why = "is missing";
  } else {
    text = std::move(*bytes);
    const json root = json::parse(text, nullptr, false);
    why = root.is_discarded() ? "is not valid JSON" : MissingDefaults(root, *defaults);
  }
  std::unique_ptr<InputActionAsset> asset;
  if (why.empty()) {
    asset = FromJson(text, &why);
    if (asset) why = Unbound(*asset, *defaults);
  }
  if (why.empty()) return asset;
  log::Warning("input: the input map '" + (file.empty() ? std::string(resourcePath) : file) + "' " + why +
               "; the built-in default bindings are used");
  return defaults;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadResource(std::string_view resourcePath, std::string* error) {
  const std::string file = ResourceFile(resourcePath);
  if (file.empty()) {
    Fail(error, "action asset path '" + std::string(resourcePath) + "' is not a content path");
    return nullptr;
  }
  return LoadFile(file, error);
}

std::string InputActionAsset::ToJson() const {
  json maps = json::array();
  for (auto& m : maps_) {
    json actions = json::array();
    for (auto& a : m->actions()) {
      json ja{{"name", a->name()}, {"type", ToString(a->type())}};
      if (auto in = a->interaction().ToString(); !in.empty()) ja["interaction"] = in;
      if (!a->processors().empty()) ja["processors"] = a->processors();
      json bindings = json::array();
      const auto& bs = a->bindings();
      for (size_t i = 0; i < bs.size(); ++i) {
        const auto& b = bs[i];
        if (b.isPartOfComposite) continue;
        json jb;
        if (b.isComposite) {
          jb["composite"] = b.path;
          if (!b.name.empty()) jb["name"] = b.name;
          if (!b.mode.empty()) jb[b.path == "1DAxis" ? "whichSideWins" : "mode"] = b.mode;
          json parts = json::array();
          for (size_t j = i + 1; j < bs.size() && bs[j].isPartOfComposite; ++j)
            parts.push_back({{"part", bs[j].name}, {"path", bs[j].path}});
          jb["parts"] = parts;
        } else {
          jb["path"] = b.path;
          if (!b.groups.empty()) jb["groups"] = b.groups;
        }
        if (!b.processors.empty()) jb["processors"] = b.processors;
        bindings.push_back(jb);
      }
      ja["bindings"] = bindings;
      actions.push_back(ja);
    }
    maps.push_back({{"name", m->name()}, {"actions", actions}});
  }
  return json{{"maps", maps}}.dump(2);
}

}  // namespace engine::input
