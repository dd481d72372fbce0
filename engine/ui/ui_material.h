#pragma once
// A UI material: named float properties that effects (fades, dissolves) drive. The
// built-in UI renderer understands "_Alpha" (multiplies opacity) and "_Brightness"
// (multiplies colour); other names are kept for custom graphics to read. Graphics
// share the default material until one is given to them; copy a material to change
// one graphic alone.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine::ui {

class UIMaterial {
 public:
  UIMaterial() = default;
  explicit UIMaterial(std::string name) : name_(std::move(name)) {}

  // The standard UI material: declares _Alpha = 1 and _Brightness = 1.
  static std::shared_ptr<UIMaterial> CreateDefault();
  // Shared by every graphic without its own material.
  static const std::shared_ptr<UIMaterial>& Default();

  const std::string& name() const { return name_; }
  bool HasProperty(std::string_view property) const;
  // Missing properties read as `fallback`.
  float GetFloat(std::string_view property, float fallback = 0.f) const;
  // Declares the property if it was missing; a non-finite value is refused (log line).
  void SetFloat(std::string_view property, float value);
  const std::map<std::string, float, std::less<>>& properties() const { return floats_; }

 private:
  std::string name_ = "UI/Default";
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace engine::ui
