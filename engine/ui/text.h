#pragma once
// A text label. Rich-text colour markup (<#RRGGBB>, </color>) is on by default.
#include <memory>
#include <string>

#include "engine/scene/presentation.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

class Text : public Graphic, public ITextLabel {
 public:
  Text() = default;
  explicit Text(std::string text) : text_(std::move(text)) {}
  OUTPOST_CLONEABLE(Text)

  const std::string& text() const { return text_; }
  void SetText(std::string text) override { text_ = std::move(text); }
  const std::string& GetText() const override { return text_; }

  std::shared_ptr<Font> font = Font::Default();  // null falls back to the default
  float fontSize = 24;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.f;
  bool richText = true;
  bool resizeTextForBestFit = false;
  float resizeTextMinSize = 10;
  float resizeTextMaxSize = 40;

  // Layout in rect() space; recomputed when the text, settings or rectangle change.
  const TextLayout& layout() const;
  // Unwrapped size of the text at fontSize.
  float preferredWidth() const;
  float preferredHeight() const;
  TextSettings settings() const;
  const Font& activeFont() const;

  void PopulateMesh(UIMesh& mesh) const override;

 private:
  std::string text_;
  mutable TextLayout layout_;
  mutable std::string cachedText_;
  mutable TextSettings cachedSettings_;
  mutable Rect cachedRect_;
  mutable const Font* cachedFont_ = nullptr;
  mutable bool cacheValid_ = false;
};

}  // namespace engine::ui
