#pragma once
// Small interfaces through which logic drives what the player sees without depending
// on the UI or animation modules: a text label, a named animation, a fill amount.
#include <string>
#include <string_view>

namespace engine {

class ITextLabel {
 public:
  virtual ~ITextLabel() = default;
  virtual void SetText(std::string text) = 0;
  virtual const std::string& GetText() const = 0;
};

class INamedAnimation {
 public:
  virtual ~INamedAnimation() = default;
  // Plays the state called `name` from its start (a stand-in for an animator state).
  virtual void PlayFromStart(std::string_view name) = 0;
};

class IFillAmount {
 public:
  virtual ~IFillAmount() = default;
  virtual void SetFillAmount(float amount01) = 0;
  virtual float GetFillAmount() const = 0;
};

}  // namespace engine
