/*
 * Finds a section's file and turns its values into one line of JSON and back. Save encodes the
 * map, passes it through the text hook and writes it with a line break; Load checks the file's
 * kind and size before reading it, takes the first line and undoes those steps. Decode is strict:
 * one bad entry rejects the whole section, so a caller gets either all of a file's values or none.
 */
#include "settings/system/settings_config.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/base/content.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/prefs/data_path.h"
#include "engine/prefs/files.h"

namespace VarnelFPSRuntime {

namespace fs = std::filesystem;

namespace {
// The double whose shortest text is the float's shortest text (locale-free both ways).
double ShortestDouble(float f) {
  const std::string text = SettingValues::FormatFloat(f);
  // Starts as the plain conversion because from_chars leaves it untouched when it cannot parse the
  // text. For 0.1f that conversion would print as 0.10000000149011612, while parsing "0.1" gives a
  // double that prints as 0.1.
  double d = double(f);
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}
}  // namespace

std::vector<Section> SettingsConfig::DefalutSections() {
  using D = Section::Directory;
  return {{D::Persistent, "General", "general", "Config", "txt"},
          {D::Persistent, "Video", "video", "Config", "txt"},
          {D::Persistent, "Audio", "audio", "Config", "txt"},
          {D::Persistent, "Input", "input", "Config", "txt"}};
}

const Section* SettingsConfig::GetSection(int index) const {
  return index >= 0 && index < int(sections.size()) ? &sections[size_t(index)] : nullptr;
}

const Section* SettingsConfig::FindSection(const std::string& name) const {
  // With duplicate names the first section in the list wins.
  for (const Section& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

std::string SettingsConfig::GetSectionPath(const std::string& name) const {
  const Section* s = FindSection(name);
  if (!s) return "";
  const fs::path base = s->directory == Section::Directory::Installed ? fs::path(engine::ContentRoot())
                                                                      : fs::path(engine::PersistentDataPath());
  const fs::path folder = base / s->relativePath;
  // Takes the error of a failed folder creation instead of letting it throw; the path is returned
  // either way.
  std::error_code ec;
  // The installed folder is read-only on phones and is never written: no folder made.
  if (s->directory == Section::Directory::Persistent) fs::create_directories(folder, ec);
  // The default "General" section gives Config/general.txt under the persistent folder.
  return (folder / (s->fileName + "." + s->fileExtension)).string();
}

std::string JSONSettingsConfig::Encode(const SettingsMap& buffer) {
  engine::Json doc = engine::Json::object();
  for (const auto& [key, value] : buffer) {
    // Makes an empty slot under the key, which the visitor fills with a single tag: b, i, f or s.
    // Decode relies on there being exactly one.
    engine::Json& slot = doc[key];
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) slot = {{"b", v}};
          else if constexpr (std::is_same_v<T, int>) slot = {{"i", v}};
          // Through the float's shortest text: 0.1f is written "0.1", not the double
          // nearest to it.
          else if constexpr (std::is_same_v<T, float>) slot = {{"f", ShortestDouble(v)}};
          else slot = {{"s", v}};
        },
        value);
  }
  // Texts can hold any bytes a player typed; replacing bad UTF-8 keeps the line valid.
  return doc.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

// Entries read before a failure stay in the output, so a caller must discard it on false, as Load
// does.
bool JSONSettingsConfig::Decode(const std::string& line, SettingsMap& out, std::string& why) {
  out.clear();
  // With exceptions off, malformed text comes back as a discarded value, which the next check
  // turns into a reason.
  const engine::Json doc = engine::Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    why = "not JSON";
    return false;
  }
  if (!doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  for (const auto& [key, slot] : doc.items()) {
    if (!slot.is_object() || slot.size() != 1) {
      why = "value of '" + key + "' is not a typed value";
      return false;
    }
    // The one tag and its value (an object iterator: items() hands out a proxy that
    // must not outlive the statement).
    const auto entry = slot.begin();
    const std::string tag = entry.key();
    const engine::Json& v = entry.value();
    if (tag == "b" && v.is_boolean()) {
      out[key] = v.get<bool>();
    } else if (tag == "i" && v.is_number_integer()) {
      const auto n = v.get<int64_t>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        why = "integer '" + key + "' out of range";
        return false;
      }
      out[key] = int(n);
    } else if (tag == "f" && v.is_number()) {
      // A whole number is accepted under this tag too, so {"f":85} loads as 85.0 and stays a
      // float. The range is checked as a double before narrowing: 1e39 is a valid double but above
      // the largest float, about 3.4e38, so it is refused.
      const double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
        why = "float '" + key + "' out of range";
        return false;
      }
      out[key] = float(d);
    } else if (tag == "s" && v.is_string()) {
      out[key] = v.get<std::string>();
    } else {
      why = "value of '" + key + "' has the wrong type";
      return false;
    }
  }
  return true;
}

bool JSONSettingsConfig::Save(const std::string& path, const SettingsMap& buffer) {
  if (buffer.empty()) return true;
  std::string text;
  // The hook's text must hold no line break, since Load reads back only up to the first one.
  OnCompressedJson(Encode(buffer), text);
  return engine::AtomicWriteFile(path, text + "\n");
}

SettingsLoadResult JSONSettingsConfig::Load(const std::string& path, SettingsMap& buffer) {
  buffer.clear();
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // A status query that fails also counts as Missing, so the caller does not move the file aside.
  if (ec || st.type() == fs::file_type::not_found) return {SettingsLoadStatus::Missing, ""};
  // A folder, a pipe or a device in the file's place: never opened (a pipe would block
  // the start-up), set aside like any other damage.
  if (st.type() != fs::file_type::regular) return {SettingsLoadStatus::Damaged, "not a regular file"};
  const auto size = fs::file_size(path, ec);
  if (ec) return {SettingsLoadStatus::Damaged, "size unreadable: " + ec.message()};
  if (size > kMaxFileBytes) return {SettingsLoadStatus::Damaged, "too large (" + std::to_string(size) + " bytes)"};
  const std::optional<std::string> data = engine::ReadFile(path);
  if (!data) return {SettingsLoadStatus::Damaged, "unreadable"};
  // Without a line break find returns npos and substr takes the whole file. Anything after the
  // first line is ignored.
  const std::string line = data->substr(0, data->find('\n'));
  // A lone "\r" is what a blank line with a Windows line ending leaves after the cut.
  if (line.empty() || line == "\r") return {SettingsLoadStatus::Empty, ""};
  std::string json, why;
  OnReadJson(line, json);
  if (!Decode(json, buffer, why)) {
    buffer.clear();
    return {SettingsLoadStatus::Damaged, why};
  }
  return {SettingsLoadStatus::Loaded, ""};
}

}  // namespace VarnelFPSRuntime
