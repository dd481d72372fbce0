/*
 * Stores named floats for UI graphics, with one lazily built default material shared by all
 * holders of the pointer from Default. Changing that one changes it for each of them, while
 * CreateDefault returns a separate instance.
 */
#include "engine/ui/ui_material.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine::ui {

std::shared_ptr<UIMaterial> UIMaterial::CreateDefault() {
  auto m = std::make_shared<UIMaterial>("UI/Default");
  m->SetFloat("_Alpha", 1.f);
  m->SetFloat("_Brightness", 1.f);
  return m;
}

const std::shared_ptr<UIMaterial>& UIMaterial::Default() {
  static const std::shared_ptr<UIMaterial> m = CreateDefault();
  return m;
}

bool UIMaterial::HasProperty(std::string_view p) const { return floats_.find(p) != floats_.end(); }

float UIMaterial::GetFloat(std::string_view p, float fallback) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? fallback : it->second;
}

void UIMaterial::SetFloat(std::string_view p, float value) {
  // Checked before the lookup, so a refused value neither declares a property nor replaces the
  // stored one.
  if (!std::isfinite(value)) {
    log::Once(LogLevel::Warning, "ui-material-nonfinite", "ui: non-finite material value refused");
    return;
  }
  auto it = floats_.find(p);
  if (it == floats_.end()) floats_.emplace(std::string(p), value);
  else it->second = value;
}

}  // namespace engine::ui
