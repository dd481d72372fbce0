/*
 * Turns control readings into action values, phases and callbacks. Interaction and processor text
 * is parsed into small records; Resolve then keeps a control and a processor list beside each
 * entry of bindings_, and has to run after bindings or overrides change. During EvaluateActions
 * the registered actions sample their bindings in ComputeValue, then Evaluate finds press edges,
 * steps the phase and calls Fire. Handlers may disable or destroy the action that called them, so
 * code that goes on after Fire first checks its result or the shared alive_ flag. The asset saves
 * overrides as JSON and matches them to bindings again on load.
 */
#include "engine/input/actions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/input/input_internal.h"
#include "engine/input/rebinding.h"

namespace engine::input {

namespace {

// Compares byte by byte; the unsigned char casts are needed because tolower is undefined for
// negative char values.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The result is a view into the caller's buffer, so that text must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "name(a=1,b=2)" → name and parameters. False on unbalanced parentheses.
struct Call {
  std::string name;
  std::map<std::string, std::string> params;  // keys lower-case
};

// A bare name such as "invert" is a call with no parameters. "Scale( Factor = 2 )" gives name
// "Scale" and params["factor"] = "2": keys are lower-cased here, the name keeps its case and is
// compared with IEquals later.
bool ParseCall(std::string_view text, Call& out) {
  text = Trim(text);
  const size_t open = text.find('(');
  if (open == std::string_view::npos) {
    out.name = std::string(text);
    return !out.name.empty();
  }
  // text holds at least the '(' here, so back() is valid. Trailing text, as in "tap(duration=1)x",
  // fails.
  if (text.back() != ')') return false;
  out.name = std::string(Trim(text.substr(0, open)));
  // Drops both parentheses: "tap(duration=1)" has size 15 and open 3, which leaves the 10
  // characters "duration=1".
  std::string_view inner = text.substr(open + 1, text.size() - open - 2);
  while (!inner.empty()) {
    const size_t comma = inner.find(',');
    std::string_view item = Trim(inner.substr(0, comma));
    inner = comma == std::string_view::npos ? std::string_view{} : inner.substr(comma + 1);
    // Empty items are skipped, so "(a=1,)" and "()" are accepted.
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) return false;
    std::string key(Trim(item.substr(0, eq)));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A repeated key overwrites the earlier value.
    out.params[key] = std::string(Trim(item.substr(eq + 1)));
  }
  return !out.name.empty();
}

// Top-level items of "a(x=1,y=2);b,c": separated by ';' or by ',' outside parentheses.
std::vector<std::string_view> SplitList(std::string_view text) {
  std::vector<std::string_view> out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the end and sees a made-up ';' there, so the last item is
    // flushed without a copy of the code below.
    const char c = i < text.size() ? text[i] : ';';
    // Depth is held at zero or above, so a stray ')' does not stop later separators from
    // splitting.
    if (c == '(') ++depth;
    else if (c == ')') depth = std::max(0, depth - 1);
    else if ((c == ';' || c == ',') && depth == 0) {
      auto item = Trim(text.substr(start, i - start));
      if (!item.empty()) out.push_back(item);
      start = i + 1;
    }
  }
  return out;
}

// from_chars ignores the locale, so '.' is the decimal point everywhere. The whole string must be
// consumed ("0.5s" fails), and out is written only on success.
bool ParseFloat(const std::string& s, float& out) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseBool(const std::string& s, bool& out) {
  if (IEquals(s, "true") || s == "1") return out = true, true;
  if (IEquals(s, "false") || s == "0") return out = false, true;
  return false;
}

// An absent key counts as success and leaves out alone, so callers store the default in out
// beforehand. key must be lower-case to match what ParseCall stored.
bool Param(const Call& c, const char* key, float& out, std::string* error) {
  auto it = c.params.find(key);
  if (it == c.params.end()) return true;
  if (ParseFloat(it->second, out)) return true;
  if (error) *error = std::string("bad number for ") + key + ": '" + it->second + "'";
  return false;
}

// Flags go into a float as 1 or 0 because a Processor keeps its parameters in p0 and p1.
bool ParamBool(const Call& c, const char* key, float& out, std::string* error) {
  auto it = c.params.find(key);
  if (it == c.params.end()) return true;
  bool b = false;
  if (ParseBool(it->second, b)) return out = b ? 1.f : 0.f, true;
  if (error) *error = std::string("bad flag for ") + key + ": '" + it->second + "'";
  return false;
}

// Returned by reference so that the constructor can take the current id and advance the counter;
// the first id is 1.
uint64_t& NextActionId() {
  static uint64_t id = 1;
  return id;
}

// Holds the enabled actions without owning them; Enable adds an action, Disable and the destructor
// take it out.
struct Registry {
  // Entries may be null while an evaluation is running, so loops must test them.
  std::vector<InputAction*> list;
  // Number of EvaluateActions calls on the stack; the list may only be compacted when this is 0.
  int depth = 0;
  int firing = 0;  // notifications outside an evaluation (Disable, overrides)
  // Set when a slot was nulled and the list still needs compacting.
  bool dirty = false;
};
Registry& Reg() {
  // Never destroyed: actions held by other statics unregister during exit, after a
  // function-local registry would already be gone.
  static Registry* r = new Registry();
  return *r;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

const char* ToString(ActionType t) {
  switch (t) {
    case ActionType::Button: return "button";
    case ActionType::Value: return "value";
    case ActionType::PassThrough: return "passThrough";
  }
  return "?";
}

const char* ToString(InputActionPhase p) {
  switch (p) {
    case InputActionPhase::Disabled: return "Disabled";
    case InputActionPhase::Waiting: return "Waiting";
    case InputActionPhase::Started: return "Started";
    case InputActionPhase::Performed: return "Performed";
    case InputActionPhase::Canceled: return "Canceled";
  }
  return "?";
}

// ---- interactions ----
bool Interaction::Parse(std::string_view text, Interaction& out, std::string* error) {
  // out is assigned only on success, so a failed parse leaves the caller's value intact. Empty
  // text is valid and gives the default interaction.
  const auto items = SplitList(text);
  if (items.empty()) {
    out = Interaction{};
    return true;
  }
  if (items.size() > 1) {
    if (error) *error = "one interaction per action";
    return false;
  }
  Call c;
  if (!ParseCall(items[0], c)) {
    if (error) *error = "cannot read '" + std::string(items[0]) + "'";
    return false;
  }
  Interaction r;
  if (IEquals(c.name, "press")) {
    r.kind = Kind::Press;
    // Read as a float because Param handles only those; the exact comparison rejects 1.5 before
    // the cast to int could truncate it.
    float behavior = 0;
    if (!Param(c, "behavior", behavior, error)) return false;
    if (behavior != 0 && behavior != 1 && behavior != 2) {
      if (error) *error = "press behavior is 0, 1 or 2";
      return false;
    }
    r.behavior = static_cast<int>(behavior);
  } else if (IEquals(c.name, "hold")) {
    r.kind = Kind::Hold;
    r.duration = 0.4f;
  } else if (IEquals(c.name, "tap")) {
    r.kind = Kind::Tap;
    r.duration = 0.2f;
  } else {
    if (error) *error = "unknown interaction '" + c.name + "'";
    return false;
  }
  // Each kind has set its own default duration by now, and it stays unless the text gives one.
  if (!Param(c, "duration", r.duration, error) || !Param(c, "presspoint", r.pressPoint, error)) return false;
  // A pressPoint of 0 would make a control at rest count as pressed, since Evaluate tests
  // magnitude >= pressPoint.
  if (r.duration < 0 || r.pressPoint <= 0) {
    if (error) *error = "duration must be >= 0 and pressPoint > 0";
    return false;
  }
  out = r;
  return true;
}

std::string Interaction::ToString() const {
  // to_string writes six decimals, so the padding is cut: 0.4 goes from "0.400000" to "0.4", and 1
  // from "1.000000" to "1." to "1".
  auto num = [](float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  // Written only when it differs from the default. The leading comma works because each kind that
  // uses pp prints another parameter before it.
  std::string pp = pressPoint != kDefaultPressPoint ? ",pressPoint=" + num(pressPoint) : "";
  switch (kind) {
    case Kind::Default: return "";
    case Kind::Press: return "press(behavior=" + std::to_string(behavior) + pp + ")";
    case Kind::Hold: return "hold(duration=" + num(duration) + pp + ")";
    case Kind::Tap: return "tap(duration=" + num(duration) + pp + ")";
  }
  return "";
}

// ---- processors ----
bool Processor::ParseList(std::string_view text, std::vector<Processor>& out, std::string* error) {
  // Built locally and moved out at the end, so one bad item leaves the caller's list unchanged.
  // Empty text gives an empty list.
  std::vector<Processor> list;
  for (auto item : SplitList(text)) {
    Call c;
    if (!ParseCall(item, c)) {
      if (error) *error = "cannot read '" + std::string(item) + "'";
      return false;
    }
    // What p0 and p1 mean depends on kind; each branch sets its defaults before reading parameters
    // over them.
    Processor p{Kind::Invert};
    bool ok = true;
    if (IEquals(c.name, "invert")) {
      p.kind = Kind::Invert;
    } else if (IEquals(c.name, "invertVector2")) {
      p.kind = Kind::InvertVector2;
      p.p0 = p.p1 = 1;
      ok = ParamBool(c, "invertx", p.p0, error) && ParamBool(c, "inverty", p.p1, error);
    } else if (IEquals(c.name, "scale")) {
      p.kind = Kind::Scale;
      p.p0 = 1;
      ok = Param(c, "factor", p.p0, error);
    } else if (IEquals(c.name, "scaleVector2")) {
      p.kind = Kind::ScaleVector2;
      p.p0 = p.p1 = 1;
      ok = Param(c, "x", p.p0, error) && Param(c, "y", p.p1, error);
    } else if (IEquals(c.name, "clamp")) {
      p.kind = Kind::Clamp;
      p.p0 = -1;
      p.p1 = 1;
      ok = Param(c, "min", p.p0, error) && Param(c, "max", p.p1, error);
      // std::clamp requires low <= high, so reversed bounds are swapped: min=1, max=-1 becomes -1
      // to 1.
      if (ok && p.p1 < p.p0) std::swap(p.p0, p.p1);
    } else if (IEquals(c.name, "axisDeadzone") || IEquals(c.name, "stickDeadzone")) {
      p.kind = IEquals(c.name, "axisDeadzone") ? Kind::AxisDeadzone : Kind::StickDeadzone;
      p.p0 = 0.125f;
      p.p1 = 0.925f;
      ok = Param(c, "min", p.p0, error) && Param(c, "max", p.p1, error);
      // max > min keeps the divisor p1 - p0 in ApplyProcessors above zero.
      if (ok && !(p.p0 >= 0 && p.p1 > p.p0)) {
        if (error) *error = "dead zone needs 0 <= min < max";
        ok = false;
      }
    } else if (IEquals(c.name, "normalizeVector2") || IEquals(c.name, "normalize")) {
      p.kind = Kind::Normalize;
    } else if (IEquals(c.name, "rate")) {
      p.kind = Kind::Rate;
      p.p0 = 1000;
      ok = Param(c, "pixelsperunit", p.p0, error);
      // Must be positive because ApplyProcessors divides by it.
      if (ok && p.p0 <= 0) {
        if (error) *error = "pixelsPerUnit must be > 0";
        ok = false;
      }
    } else {
      if (error) *error = "unknown processor '" + c.name + "'";
      ok = false;
    }
    if (!ok) return false;
    list.push_back(p);
  }
  out = std::move(list);
  return true;
}

// Processors run in list order, and the order matters: 0.8 through scale(factor=2) then clamp
// gives 1, while clamp then scale gives 1.6.
Vec2 ApplyProcessors(const std::vector<Processor>& list, Vec2 v) {
  using K = Processor::Kind;
  for (const Processor& p : list) {
    switch (p.kind) {
      case K::Invert: v = -v; break;
      case K::InvertVector2:
        if (p.p0 != 0) v.x = -v.x;
        if (p.p1 != 0) v.y = -v.y;
        break;
      case K::Scale: v *= p.p0; break;
      case K::ScaleVector2: v = {v.x * p.p0, v.y * p.p1}; break;
      // Works on x only; y passes through unchanged.
      case K::Clamp: v.x = std::clamp(v.x, p.p0, p.p1); break;
      case K::AxisDeadzone: {
        // Rescales the range between min and max to 0..1 and keeps the sign, so there is no jump
        // at the edge. With 0.125 and 0.925, an input of -0.525 becomes -(0.4 / 0.8) = -0.5.
        const float a = std::fabs(v.x);
        v.x = a < p.p0 ? 0.f : std::copysign(std::min(1.f, (a - p.p0) / (p.p1 - p.p0)), v.x);
        break;
      }
      case K::StickDeadzone: {
        // Works on the length, so the direction is kept and a diagonal is treated like a straight
        // push. The 1e-6 test prevents a division by zero when min is 0.
        const float len = Length(v);
        v = (len < p.p0 || len < 1e-6f) ? Vec2{0, 0} : v / len * std::min(1.f, (len - p.p0) / (p.p1 - p.p0));
        break;
      }
      case K::Normalize: {
        const float len = Length(v);
        v = len > 1e-6f ? v / len : Vec2{0, 0};
        break;
      }
      case K::Rate: {
        // The first frame has no measured time yet: assume 60 frames a second.
        float dt = FrameDeltaTime();
        // Written as a negated comparison so that NaN also takes the fallback.
        if (!(dt > 1e-4f)) dt = 1.f / 60.f;
        // Turns a per-frame delta into a rate: with p0 = 1000, a delta of 100 in a frame of 1/60 s
        // gives 100 / 16.67 = 6, and half the delta in half the time gives the same.
        v /= p.p0 * dt;
        break;
      }
    }
  }
  // A NaN kept as the value would differ from itself on the next comparison and look like a change
  // on each evaluation.
  if (!std::isfinite(v.x)) v.x = 0;
  if (!std::isfinite(v.y)) v.y = 0;
  return v;
}

// ---- registry ----
bool IsDispatching() { return Reg().depth > 0 || Reg().firing > 0; }

namespace detail {
// Adding an action that is already listed does nothing, so none is evaluated twice in a pass.
void RegisterAction(InputAction* a) {
  auto& r = Reg();
  if (std::find(r.list.begin(), r.list.end(), a) == r.list.end()) r.list.push_back(a);
}
// The slot is nulled instead of erased because EvaluateActions may be walking the list by index;
// erasing would shift later actions and make it skip one.
void UnregisterAction(InputAction* a) {
  auto& r = Reg();
  for (auto& p : r.list)
    if (p == a) {
      p = nullptr;
      r.dirty = true;
    }
  if (r.depth == 0 && r.dirty) {
    std::erase(r.list, nullptr);
    r.dirty = false;
  }
}
// Indexes and rereads the size because handlers can enable actions and grow the list. An action
// appended that way is evaluated in the same pass.
void EvaluateActions(double now) {
  auto& r = Reg();
  ++r.depth;
  for (size_t i = 0; i < r.list.size(); ++i)
    if (InputAction* a = r.list[i]) a->Evaluate(now);
  --r.depth;
  // Only the outermost call compacts, as an outer loop's index would otherwise point at the wrong
  // entry.
  if (r.depth == 0 && r.dirty) {
    std::erase(r.list, nullptr);
    r.dirty = false;
  }
}
}  // namespace detail

// ---- action ----
InputAction::InputAction(std::string name, ActionType type, InputActionMap* map)
    : name_(std::move(name)), type_(type), map_(map), id_(NextActionId()++), alive_(std::make_shared<bool>(true)) {}

// Destroying an action fires no canceled callback. Clearing *alive_ tells a Fire or Disable still
// on the stack that its object is gone.
InputAction::~InputAction() {
  if (enabled_) detail::UnregisterAction(this);
  *alive_ = false;
}

// "map/action", the form that InputActionAsset::FindAction splits and that saved overrides use as
// their key.
std::string InputAction::path() const { return map_ ? map_->name() + "/" + name_ : name_; }

bool InputAction::SetInteraction(std::string_view text) {
  std::string error;
  Interaction i;
  if (!Interaction::Parse(text, i, &error)) {
    log::Warning("input: action '" + path() + "': " + error + "; interaction left as it was");
    return false;
  }
  interaction_ = i;
  return true;
}

bool InputAction::SetProcessors(std::string_view text) {
  std::string error;
  std::vector<Processor> list;
  if (!Processor::ParseList(text, list, &error)) {
    log::Warning("input: action '" + path() + "': " + error + "; processors left as they were");
    return false;
  }
  // The source text is kept only once it has parsed, so it stays in step with processors_.
  processorText_ = std::string(text);
  processors_ = std::move(list);
  return true;
}

// Returns the new binding's index. A path that names no control is still added: Resolve warns and
// the binding reads zero.
int InputAction::AddBinding(std::string path, std::string processors, std::string groups) {
  InputBinding b;
  b.path = std::move(path);
  b.processors = std::move(processors);
  b.groups = std::move(groups);
  bindings_.push_back(std::move(b));
  Resolve();
  return static_cast<int>(bindings_.size()) - 1;
}

// Stores a head entry followed directly by its parts. Readers find the parts by walking on from
// the head until an entry is not a part, so nothing may be inserted between them. Returns the
// head's index, or -1 for an unknown composite.
int InputAction::AddComposite(std::string composite, std::vector<Part> parts, std::string mode, std::string name,
                              std::string processors) {
  const bool axis = IEquals(composite, "1DAxis");
  const bool vector = IEquals(composite, "2DVector");
  if (!axis && !vector) {
    log::Warning("input: action '" + path() + "': unknown composite '" + composite + "' left out");
    return -1;
  }
  if (axis && !mode.empty() && !IEquals(mode, "neither") && !IEquals(mode, "positive") && !IEquals(mode, "negative")) {
    log::Warning("input: action '" + path() + "': whichSideWins '" + mode + "' unknown; using neither");
    mode.clear();
  }
  if (vector && !mode.empty() && !IEquals(mode, "digitalNormalized") && !IEquals(mode, "digital") &&
      !IEquals(mode, "analog")) {
    log::Warning("input: action '" + path() + "': 2DVector mode '" + mode + "' unknown; using digitalNormalized");
    mode.clear();
  }
  InputBinding head;
  head.name = std::move(name);
  // Stored in one fixed spelling because ComputeValue compares it case-sensitively.
  head.path = axis ? "1DAxis" : "2DVector";
  head.mode = std::move(mode);
  head.processors = std::move(processors);
  head.isComposite = true;
  const int headIndex = static_cast<int>(bindings_.size());
  bindings_.push_back(std::move(head));
  for (auto& p : parts) {
    // Parts that do not belong to this composite must be dropped here: ComputeValue treats any
    // name it does not recognise as "right".
    const bool known = axis ? (IEquals(p.name, "negative") || IEquals(p.name, "positive"))
                            : (IEquals(p.name, "up") || IEquals(p.name, "down") || IEquals(p.name, "left") ||
                               IEquals(p.name, "right"));
    if (!known) {
      log::Warning("input: action '" + path() + "': composite part '" + p.name + "' unknown; left out");
      continue;
    }
    InputBinding b;
    b.name = p.name;
    // ComputeValue matches part names exactly, in lower case.
    for (char& c : b.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    b.path = std::move(p.path);
    b.isPartOfComposite = true;
    bindings_.push_back(std::move(b));
  }
  Resolve();
  return headIndex;
}

// Searches by effective path, and the first match wins; -1 if there is none.
int InputAction::GetBindingIndex(std::string_view p) const {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (IEquals(bindings_[i].effectivePath(), p)) return static_cast<int>(i);
  return -1;
}

// A composite shows its parts joined with "/", in stored order; an index out of range gives an
// empty string.
std::string InputAction::GetBindingDisplayString(int index) const {
  if (index < 0 || index >= static_cast<int>(bindings_.size())) return {};
  const auto& b = bindings_[static_cast<size_t>(index)];
  if (!b.isComposite) return DisplayName(b.effectivePath());
  std::string out;
  for (size_t i = static_cast<size_t>(index) + 1; i < bindings_.size() && bindings_[i].isPartOfComposite; ++i) {
    if (!out.empty()) out += "/";
    out += DisplayName(bindings_[i].effectivePath());
  }
  return out;
}

// Rebuilds resolved_ from scratch so that resolved_[i] belongs to bindings_[i]; ComputeValue
// indexes both with the same i and does no bounds check.
void InputAction::Resolve() {
  resolved_.assign(bindings_.size(), {});
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const auto& b = bindings_[i];
    auto& r = resolved_[i];
    std::string error;
    // On failure r.processors stays empty, so the binding works unprocessed.
    if (!Processor::ParseList(b.processors, r.processors, &error))
      log::Once(LogLevel::Warning, "input-proc-" + path() + "-" + std::to_string(i),
                "input: action '" + path() + "' binding " + std::to_string(i) + ": " + error + "; no processors");
    // A composite head's path names its kind, not a control; its processors are still needed.
    if (b.isComposite) continue;
    r.control = FindControl(b.effectivePath());
    // An empty path means unbound and is not worth a warning.
    if (!r.control.valid() && !b.effectivePath().empty())
      log::Once(LogLevel::Warning, "input-path-" + path() + "-" + b.effectivePath(),
                "input: action '" + path() + "': '" + b.effectivePath() + "' names no control; it reads zero");
  }
}

// The binding with the largest magnitude supplies the whole value; bindings are not added
// together. At equal magnitude the earlier one wins, because the comparison is strict.
void InputAction::ComputeValue(Vec2& outValue, int& outDims, float& outMag, std::string& outControl) const {
  outValue = {0, 0};
  outDims = 1;
  // Starts below any real magnitude so that the first binding is taken even at rest and sets
  // outDims.
  outMag = -1;
  outControl.clear();
  const size_t n = bindings_.size();
  // Uses the length, so a part adds a non-negative amount and its direction comes only from its
  // name.
  auto partValue = [&](size_t i) {
    return Length(ApplyProcessors(resolved_[i].processors, ReadControl(resolved_[i].control)));
  };
  for (size_t i = 0; i < n; ++i) {
    const auto& b = bindings_[i];
    if (b.isPartOfComposite) continue;
    Vec2 v{0, 0};
    int dims = 1;
    const std::string* control = nullptr;
    if (b.isComposite) {
      const bool axis = b.path == "1DAxis";
      const bool analog = IEquals(b.mode, "analog");
      float neg = 0, pos = 0, up = 0, down = 0, left = 0, right = 0;
      float best = 0;
      for (size_t j = i + 1; j < n && bindings_[j].isPartOfComposite; ++j) {
        float pv = partValue(j);
        // In the digital 2DVector modes a part is either fully on or off; 1DAxis and analog keep
        // the partial value.
        if (!axis && !analog) pv = pv >= kDefaultPressPoint ? 1.f : 0.f;
        const auto& part = bindings_[j].name;
        // Parts that share a name use the larger reading, so two keys bound to "up" do not add up
        // to 2.
        float* slot = part == "negative" ? &neg : part == "positive" ? &pos : part == "up" ? &up
                    : part == "down" ? &down : part == "left" ? &left : &right;
        *slot = std::max(*slot, pv);
        // The strongest part is the one reported as the composite's control.
        if (pv > best) {
          best = pv;
          control = &bindings_[j].effectivePath();
        }
      }
      if (axis) {
        // With both sides fully held, pos - neg is 0, mode "positive" gives 1 and "negative" gives
        // -1.
        float x = pos - neg;
        if (IEquals(b.mode, "positive") && pos > 0) x = pos;
        else if (IEquals(b.mode, "negative") && neg > 0) x = -neg;
        v = {x, 0};
      } else {
        v = {right - left, up - down};
        dims = 2;
        // Up and right together give (1, 1), which is scaled to about (0.71, 0.71) so that
        // diagonals are no stronger; mode "digital" leaves the length at 1.41.
        if (b.mode.empty() || IEquals(b.mode, "digitalNormalized")) {
          const float len = Length(v);
          if (len > 1e-6f) v /= len;
        }
      }
      v = ApplyProcessors(resolved_[i].processors, v);
    } else {
      v = ApplyProcessors(resolved_[i].processors, ReadControl(resolved_[i].control));
      // The dimension comes from the control's kind, not from its present value, so a centred
      // stick still counts as 2-D.
      dims = KindOf(resolved_[i].control) == ControlKind::Vector2 ? 2 : 1;
      if (resolved_[i].control.valid()) control = &b.effectivePath();
    }
    const float m = dims == 2 ? Length(v) : std::fabs(v.x);
    if (m > outMag) {
      outMag = m;
      outValue = v;
      outDims = dims;
      // A binding at rest reports no control.
      if (control && m > 0) outControl = *control;
      else outControl.clear();
    }
  }
  if (outMag < 0) outMag = 0;
  // Action-wide processors run after the winner is chosen, so they cannot change which binding
  // wins. The magnitude is taken again because the press point is compared with the processed
  // value.
  if (!processors_.empty()) {
    outValue = ApplyProcessors(processors_, outValue);
    outMag = outDims == 2 ? Length(outValue) : std::fabs(outValue.x);
  }
}

// Returns true only if the action still exists and is enabled after the handlers. On false the
// caller must leave the phase alone, and must not touch members unless it checks alive_ itself.
bool InputAction::Fire(Callbacks& list, InputActionPhase phase, double now) {
  // Stamped before the early return so that triggered() works without any callback attached.
  if (phase == InputActionPhase::Performed) performedFrame_ = FrameIndex();
  if (list.Empty()) return enabled_;
  // A local copy keeps the flag readable after a handler has destroyed the action.
  std::shared_ptr<bool> alive = alive_;
  CallbackContext ctx;
  ctx.action = this;
  ctx.phase = phase;
  ctx.interaction = &interaction_;
  ctx.time = now;
  ctx.startTime = startTime_;
  ctx.value = value_;
  ctx.dims = dims_;
  ctx.controlPath = controlPath_;
  // Makes IsDispatching() true for callbacks raised outside EvaluateActions, such as from Disable.
  ++Reg().firing;
  list.Invoke(ctx);
  --Reg().firing;
  // The order matters: enabled_ may only be read once *alive is known to be true.
  return *alive && enabled_;
}

void InputAction::Evaluate(double now) {
  if (!enabled_) return;
  Vec2 v;
  int dims;
  float m;
  std::string control;
  ComputeValue(v, dims, m, control);
  // Must be compared before value_ is overwritten.
  const bool changed = v != value_;
  value_ = v;
  dims_ = dims;
  magnitude_ = m;
  controlPath_ = std::move(control);

  const float pp = interaction_.pressPoint;
  bool pressEdge = false, releaseEdge = false;
  // Pressing needs pp, staying pressed only pp * kReleaseFraction. With a fraction below 1, a
  // reading that wavers between the two keeps its state instead of giving repeated edges.
  const bool nowPressed = pressed_ ? m >= pp * kReleaseFraction : m >= pp;
  if (nowPressed != pressed_) {
    pressed_ = nowPressed;
    if (nowPressed) {
      pressEdge = true;
      pressedFrame_ = FrameIndex();
    } else {
      releaseEdge = true;
      releasedFrame_ = FrameIndex();
    }
  }
  using P = InputActionPhase;
  // Taken before this evaluation changes the phase, so it tells whether an earlier one had started
  // the action.
  const bool inProgress = phase_ == P::Started || phase_ == P::Performed;

  // Pass-through fires performed on each change, including the return to zero, and uses neither
  // started nor the interaction.
  if (type_ == ActionType::PassThrough) {
    if (!changed) return;
    phase_ = P::Performed;
    if (!Fire(performed, P::Performed, now)) return;
    if (m <= 0) phase_ = P::Waiting;
    return;
  }

  // Any non-zero magnitude starts a plain Value action; the press point does not matter here. A
  // stick going 0, 0.3, 0.5, 0 gives started and performed, then performed, then canceled.
  if (type_ == ActionType::Value && interaction_.kind == Interaction::Kind::Default) {
    if (m > 0) {
      if (!inProgress) {
        startTime_ = now;
        phase_ = P::Started;
        if (!Fire(started, P::Started, now)) return;
        phase_ = P::Performed;
        Fire(performed, P::Performed, now);
      } else if (changed) {
        phase_ = P::Performed;
        Fire(performed, P::Performed, now);
      }
    } else if (inProgress) {
      phase_ = P::Canceled;
      if (Fire(canceled, P::Canceled, now)) phase_ = P::Waiting;
    }
    return;
  }

  switch (interaction_.kind) {
    case Interaction::Kind::Default:
    case Interaction::Kind::Press: {
      // A button without an interaction acts like press with behavior 0. On press and release: 0
      // gives performed then canceled, 1 gives performed on release only, 2 gives performed on
      // both. started comes with the press in each case.
      const int behavior = interaction_.kind == Interaction::Kind::Press ? interaction_.behavior : 0;
      if (pressEdge) {
        startTime_ = now;
        phase_ = P::Started;
        if (!Fire(started, P::Started, now)) return;
        if (behavior != 1) {
          phase_ = P::Performed;
          if (!Fire(performed, P::Performed, now)) return;
        }
      }
      // inProgress is false when the control was already held as the action was enabled, so
      // letting go of it then fires nothing.
      if (releaseEdge && inProgress) {
        if (behavior == 0) {
          phase_ = P::Canceled;
          if (!Fire(canceled, P::Canceled, now)) return;
        } else {
          phase_ = P::Performed;
          if (!Fire(performed, P::Performed, now)) return;
        }
        phase_ = P::Waiting;
      }
      break;
    }
    case Interaction::Kind::Hold: {
      if (pressEdge) {
        startTime_ = now;
        phase_ = P::Started;
        if (!Fire(started, P::Started, now)) return;
      }
      // Requiring Started makes performed fire once per hold. With 0.4 s and a press at 10.0, it
      // fires at the first evaluation from 10.4 on, provided the control is still held.
      if (phase_ == P::Started && pressed_ && now - startTime_ >= interaction_.duration) {
        phase_ = P::Performed;
        if (!Fire(performed, P::Performed, now)) return;
      }
      // Release ends the hold with canceled, whether or not it had performed.
      if (releaseEdge && (phase_ == P::Started || phase_ == P::Performed)) {
        phase_ = P::Canceled;
        if (!Fire(canceled, P::Canceled, now)) return;
        phase_ = P::Waiting;
      }
      break;
    }
    case Interaction::Kind::Tap: {
      if (pressEdge) {
        tapExpired_ = false;
        startTime_ = now;
        phase_ = P::Started;
        if (!Fire(started, P::Started, now)) return;
      }
      // Expiry is tested before the release, so a slow tap is canceled even if both fall in the
      // same evaluation. With 0.2 s, release after 0.15 performs and after 0.25 cancels.
      if (phase_ == P::Started && now - startTime_ > interaction_.duration) {
        tapExpired_ = true;
        phase_ = P::Canceled;
        if (!Fire(canceled, P::Canceled, now)) return;
        phase_ = P::Waiting;
      }
      if (releaseEdge) {
        if (phase_ == P::Started && !tapExpired_) {
          phase_ = P::Performed;
          if (!Fire(performed, P::Performed, now)) return;
          phase_ = P::Waiting;
        }
        tapExpired_ = false;
      }
      break;
    }
  }
}

// Takes the current reading as the starting point without firing anything; used on enable and
// after an override changes the controls.
void InputAction::Rearm() {
  Vec2 v;
  int dims;
  float m;
  std::string control;
  ComputeValue(v, dims, m, control);
  // A control already held when the action comes on must be let go and pressed anew.
  pressed_ = m >= interaction_.pressPoint;
  tapExpired_ = false;
  phase_ = InputActionPhase::Waiting;
  // Pass-through keeps the current reading, so it stays silent until the control changes. Other
  // types read zero until the next Evaluate, where a plain Value action starts if its control is
  // already off centre.
  if (type_ == ActionType::PassThrough) {
    value_ = v;
    dims_ = dims;
    magnitude_ = m;
  } else {
    value_ = {0, 0};
    dims_ = dims;
    magnitude_ = 0;
  }
  controlPath_.clear();
}

void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  detail::RegisterAction(this);
  Rearm();
}

// enabled_ is cleared before the callback so that a nested Disable does nothing and a nested
// Enable takes effect.
void InputAction::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  detail::UnregisterAction(this);
  const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  if (inProgress) {
    std::shared_ptr<bool> alive = alive_;
    phase_ = InputActionPhase::Canceled;
    // Fired before the value is cleared, so the canceled context still carries the last one.
    // Fire's result is false for a normal disable, hence the separate check of alive.
    Fire(canceled, InputActionPhase::Canceled, Now());
    if (!*alive || enabled_) return;  // gone, or switched on again by a handler
  }
  phase_ = InputActionPhase::Disabled;
  value_ = {0, 0};
  magnitude_ = 0;
  pressed_ = false;
  tapExpired_ = false;
  controlPath_.clear();
}

// The action may be gone on return, so callers that carry on must hold their own copy of alive_.
void InputAction::CancelInProgress(double now) {
  if (phase_ != InputActionPhase::Started && phase_ != InputActionPhase::Performed) return;
  phase_ = InputActionPhase::Canceled;
  if (Fire(canceled, InputActionPhase::Canceled, now)) phase_ = InputActionPhase::Waiting;
}

// A 1-D value keeps its sign; a 2-D value gives its length, which is never negative.
float InputAction::ReadFloat() const {
  if (!enabled_) return 0;
  return dims_ == 1 ? value_.x : Length(value_);
}
Vec2 InputAction::ReadVector2() const { return enabled_ ? value_ : Vec2{0, 0}; }
bool InputAction::IsPressed() const { return enabled_ && pressed_; }
bool InputAction::triggered() const { return enabled_ && FrameIndex() > 0 && performedFrame_ == FrameIndex(); }
bool InputAction::WasPressedThisFrame() const { return enabled_ && FrameIndex() > 0 && pressedFrame_ == FrameIndex(); }
// Does not test enabled_, so a release is still reported when a handler disables the action in the
// same frame.
bool InputAction::WasReleasedThisFrame() const { return FrameIndex() > 0 && releasedFrame_ == FrameIndex(); }

// An empty path, or one equal to the binding's own, clears the override. Returns true when the
// wanted state holds, even if nothing changed.
bool InputAction::ApplyBindingOverride(int index, std::string_view p) {
  if (index < 0 || index >= static_cast<int>(bindings_.size())) {
    log::Warning("input: action '" + path() + "' has no binding " + std::to_string(index) + "; override ignored");
    return false;
  }
  auto& b = bindings_[static_cast<size_t>(index)];
  if (b.isComposite) {
    log::Warning("input: action '" + path() + "': binding " + std::to_string(index) +
                 " is a composite; override its parts instead");
    return false;
  }
  std::string target(Trim(p));
  if (IEquals(target, b.path)) target.clear();
  // Checked before anything is canceled, so a rejected override does not disturb a press in
  // progress.
  if (!target.empty() && !FindControl(target).valid()) {
    log::Warning("input: action '" + path() + "': override '" + target + "' names no control; ignored");
    return false;
  }
  if (target == b.overridePath) return true;
  // Whatever the old control started has to end before the switch, or its handlers would never see
  // canceled.
  if (enabled_) {
    std::shared_ptr<bool> alive = alive_;
    CancelInProgress(Now());
    if (!*alive) return false;
  }
  b.overridePath = std::move(target);
  // Resolve must come before Rearm, which samples through resolved_ and has to read the new
  // control.
  Resolve();
  if (enabled_) Rearm();
  return true;
}

void InputAction::RemoveBindingOverride(int index) { ApplyBindingOverride(index, {}); }

void InputAction::RemoveAllBindingOverrides() {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].hasOverride()) ApplyBindingOverride(static_cast<int>(i), {});
}

std::shared_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(int bindingIndex) {
  // The namespace is needed because the member function hides the free function of the same name.
  return input::PerformInteractiveRebinding(*this, bindingIndex);
}

// ---- map ----
InputActionMap::InputActionMap(std::string name, InputActionAsset* asset) : name_(std::move(name)), asset_(asset) {}

// The map owns the action; the returned pointer stays valid as more are added, since the vector
// holds unique_ptrs. Null means an empty or taken name, compared without case. Bad interaction
// text only logs a warning.
InputAction* InputActionMap::AddAction(std::string name, ActionType type, std::string_view interaction) {
  if (name.empty() || FindAction(name)) {
    log::Warning("input: map '" + name_ + "' already has an action '" + name + "' (or the name is empty)");
    return nullptr;
  }
  actions_.push_back(std::make_unique<InputAction>(std::move(name), type, this));
  InputAction* a = actions_.back().get();
  if (!interaction.empty()) a->SetInteraction(interaction);
  return a;
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (auto& a : actions_)
    if (IEquals(a->name(), name)) return a.get();
  return nullptr;
}

void InputActionMap::Enable() {
  for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->Enable();
}
void InputActionMap::Disable() {
  // Disable can run handlers, so the loop indexes and rereads the size in case one adds an action.
  for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->Disable();
}
// True as soon as one action is enabled; false for an empty map.
bool InputActionMap::enabled() const {
  for (auto& a : actions_)
    if (a->enabled()) return true;
  return false;
}

// ---- asset ----
InputActionMap* InputActionAsset::AddMap(std::string name) {
  if (name.empty() || FindActionMap(name)) {
    log::Warning("input: the asset already has a map '" + name + "' (or the name is empty)");
    return nullptr;
  }
  maps_.push_back(std::make_unique<InputActionMap>(std::move(name), this));
  return maps_.back().get();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
  for (auto& m : maps_)
    if (IEquals(m->name(), name)) return m.get();
  return nullptr;
}

// "map/action" looks only in the named map. A bare name takes the first match in map order, so a
// name used in two maps needs the long form to reach the second.
InputAction* InputActionAsset::FindAction(std::string_view p) const {
  const size_t slash = p.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* m = FindActionMap(p.substr(0, slash));
    return m ? m->FindAction(p.substr(slash + 1)) : nullptr;
  }
  for (auto& m : maps_)
    if (InputAction* a = m->FindAction(p)) return a;
  return nullptr;
}

void InputActionAsset::Enable() {
  for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
  for (auto& m : maps_) m->Disable();
}

void InputActionAsset::RemoveAllBindingOverrides() {
  for (auto& m : maps_)
    for (auto& a : m->actions()) a->RemoveAllBindingOverrides();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto& m : maps_)
    for (auto& a : m->actions())
      for (size_t i = 0; i < a->bindings().size(); ++i) {
        const auto& b = a->bindings()[i];
        if (!b.hasOverride()) continue;
        // The original path is saved beside the index so that loading can still find the binding
        // after the list has been reordered.
        list.push_back({{"action", a->path()}, {"index", i}, {"path", b.path}, {"overridePath", b.overridePath}});
      }
  return nlohmann::json{{"bindings", list}}.dump();
}

bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view text, bool removeExisting) {
  struct Entry {
    std::string action, path, overridePath;
    long long index;
  };
  // All entries are read before anything is applied, so malformed text changes nothing.
  std::vector<Entry> entries;
  {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("bindings") || !j["bindings"].is_array()) {
      log::Warning("input: binding overrides are not readable; none applied");
      return false;
    }
    for (const auto& e : j["bindings"]) {
      if (!e.is_object() || !e.contains("action") || !e["action"].is_string() || !e.contains("overridePath") ||
          !e["overridePath"].is_string()) {
        log::Warning("input: binding overrides hold a malformed entry; none applied");
        return false;
      }
      Entry en;
      en.action = e["action"].get<std::string>();
      en.overridePath = e["overridePath"].get<std::string>();
      en.path = e.contains("path") && e["path"].is_string() ? e["path"].get<std::string>() : std::string{};
      // -1 marks a missing or unusable index; the entry can then only match by path.
      en.index = e.contains("index") && e["index"].is_number_integer() ? e["index"].get<long long>() : -1;
      entries.push_back(std::move(en));
    }
  }
  // Runs only after the text has been accepted, so a failed load keeps the present overrides.
  if (removeExisting) RemoveAllBindingOverrides();
  for (const auto& en : entries) {
    InputAction* a = FindAction(en.action);
    if (!a) {
      log::Info("input: override for missing action '" + en.action + "' skipped");
      continue;
    }
    const auto& bs = a->bindings();
    // The saved index counts only if the binding there still has the saved path, or if no path was
    // saved. Otherwise the first non-composite binding with that path is used: an entry saved at
    // index 2 whose binding now sits at 3 is applied to 3.
    int index = -1;
    if (en.index >= 0 && en.index < static_cast<long long>(bs.size()) &&
        (en.path.empty() || IEquals(bs[static_cast<size_t>(en.index)].path, en.path)))
      index = static_cast<int>(en.index);
    if (index < 0 && !en.path.empty()) {
      for (size_t i = 0; i < bs.size(); ++i)
        if (!bs[i].isComposite && IEquals(bs[i].path, en.path)) {
          index = static_cast<int>(i);
          break;
        }
    }
    if (index < 0) {
      log::Info("input: override for '" + en.action + "' matches no binding any more; skipped");
      continue;
    }
    // The result is ignored on purpose: a rejected override logs its own warning and the remaining
    // entries still apply.
    a->ApplyBindingOverride(index, en.overridePath);
  }
  return true;
}

}  // namespace engine::input
