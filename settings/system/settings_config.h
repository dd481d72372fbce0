#pragma once
// Where each settings section lives and how its file is written: one file a section,
// one line of JSON each. JSONSettingsConfig is the format the game ships; the hooks
// OnCompressedJson / OnReadJson let a subclass change the text on its way to and from
// the file (nothing does today).
#include <string>
#include <vector>

#include "settings/system/settings_value.h"

namespace VarnelFPSRuntime {

struct Section {
  enum class Directory { Persistent = 0, Installed = 1 };
  Directory directory = Directory::Persistent;
  std::string name;
  std::string fileName;
  std::string relativePath;
  std::string fileExtension;
};

// What reading a section's file found. Only Damaged is a problem: the caller sets the
// file aside and runs on the defaults.
enum class SettingsLoadStatus { Loaded, Missing, Empty, Damaged };

struct SettingsLoadResult {
  SettingsLoadStatus status = SettingsLoadStatus::Missing;
  std::string why;  // for Damaged: what was wrong, for the one log line
};

class SettingsConfig {
 public:
  virtual ~SettingsConfig() = default;
  std::vector<Section> sections;

  // True when the file now holds `buffer`. An empty buffer writes nothing (the file
  // keeps what it had) and counts as done.
  virtual bool Save(const std::string& path, const SettingsMap& buffer) = 0;
  virtual SettingsLoadResult Load(const std::string& path, SettingsMap& buffer) = 0;

  // The named section's file; "" when no section has that name. Creates the folder.
  std::string GetSectionPath(const std::string& name) const;
  const Section* GetSection(int index) const;
  const Section* FindSection(const std::string& name) const;
  const std::vector<Section>& GetSections() const { return sections; }
  int GetSectionCount() const { return int(sections.size()); }

  // "General", "Video", "Audio", "Input" under Config/ in the persistent data folder.
  static std::vector<Section> DefalutSections();
  // Settings files are a few hundred bytes; anything near this is not one of ours, and
  // reading it whole would only cost memory.
  static constexpr size_t kMaxFileBytes = 1 << 20;
};

class JSONSettingsConfig : public SettingsConfig {
 public:
  JSONSettingsConfig() { sections = DefalutSections(); }
  bool Save(const std::string& path, const SettingsMap& buffer) override;
  SettingsLoadResult Load(const std::string& path, SettingsMap& buffer) override;

  // The one-line form of a section and back (no file involved): each value is an
  // object naming its type, {"fov":{"f":85}}, so types survive the round trip.
  static std::string Encode(const SettingsMap& buffer);
  // False (and `why`) for anything that is not exactly that form.
  static bool Decode(const std::string& line, SettingsMap& out, std::string& why);

 protected:
  virtual void OnCompressedJson(const std::string& json, std::string& text) { text = json; }
  virtual void OnReadJson(const std::string& text, std::string& json) { json = text; }
};

}  // namespace VarnelFPSRuntime
