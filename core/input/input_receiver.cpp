/*
 * Keeps one shared state with the input asset, the path configuration, a slot per purpose and the
 * list of predicates that may refuse to enable a map. Initialize loads the asset and ResolveAll
 * fills the slots from the configured paths; the getters then read a slot or fall back to an inert
 * action. Map locks are predicates too, so LockMaps and AddEnableMapPredicate both act through
 * EnableMap. A frame hook prunes predicates whose owner was destroyed and offers their maps again.
 */
#include "core/input/input_receiver.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/input/name_catalogues.h"
#include "engine/base/log.h"
#include "engine/input/devices.h"
#include "engine/input/named_input.h"

namespace VarnelFPSRuntime::CoreModules::InputSystem {

namespace {
using engine::input::ActionType;

// Enum, name table and path switch all expand from one list, so a purpose's number is also its
// index in the slots and among the inert actions. Jump, fifth in the list, is 4 in all of them.
enum Purpose : int {
#define OUTPOST_PURPOSE_ENUM(Name) k##Name,
  OUTPOST_RECEIVER_ACTIONS(OUTPOST_PURPOSE_ENUM)
#undef OUTPOST_PURPOSE_ENUM
  kPurposeCount
};

// The order the actions are resolved in.
const std::array<const char*, kPurposeCount> kPurposeNames = {
#define OUTPOST_PURPOSE_NAME(Name) #Name,
    OUTPOST_RECEIVER_ACTIONS(OUTPOST_PURPOSE_NAME)
#undef OUTPOST_PURPOSE_NAME
};

std::string PathOf(const InputConfig& c, int p) {
  switch (p) {
#define OUTPOST_PURPOSE_PATH(Name) \
  case k##Name: return c.Get##Name##Path();
    OUTPOST_RECEIVER_ACTIONS(OUTPOST_PURPOSE_PATH)
#undef OUTPOST_PURPOSE_PATH
    default: return {};
  }
}

// Picks the action type for the inert and fallback actions: Value for these five, Button for the
// rest.
bool IsAnalog(int p) {
  return p == kMovementVertical || p == kMovementHorizontal || p == kCameraVertical || p == kCameraHorizontal ||
         p == kScrollItems;
}

// Ignores case byte by byte. The unsigned char casts matter because std::tolower is undefined for
// negative values.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The action is a bare pointer into an asset that may be freed, so it is used only while the
// action's own token exists and holds true.
struct Slot {
  InputAction* action = nullptr;
  std::weak_ptr<bool> alive;
};

struct PredicateEntry {
  engine::CallbackToken token = 0;
  InputReceiver::MapPredicate fn;
  // Tells a predicate added without an owner, which stays live until removed, from one whose owner
  // has been destroyed; the owner reference is null in both cases.
  bool hasOwner = false;
  engine::Ref<engine::Object> owner;
  std::vector<std::string> holds;   // maps it refused (canonical names), offered again when it goes
  std::vector<std::string> locked;  // LockMaps names; empty for plain predicates
  bool removed = false;
  bool live() const { return !removed && (!hasOwner || owner.get() != nullptr); }
};

struct State {
  bool initialized = false;
  // Set by SetConfig, so that Initialize keeps that configuration instead of the defaults.
  bool configSet = false;
  InputConfig config;
  std::shared_ptr<InputActionAsset> asset;
  std::unique_ptr<InputActionAsset> inert;  // one inert action per purpose
  std::array<Slot, kPurposeCount> slots{};
  std::vector<std::shared_ptr<PredicateEntry>> predicates;
  engine::CallbackToken nextToken = 1;
  uint64_t frameHook = 0;
  // Assets replaced while one of their actions was notifying; freed at the next frame.
  std::vector<std::shared_ptr<InputActionAsset>> retired;
  uint64_t retireHook = 0;
};

// Built on first use, so getters work before Initialize.
State& St() {
  static State s;
  return s;
}

// Built once and kept through Shutdown, so references handed out earlier stay valid. Indexing by
// purpose relies on the actions being added in enum order.
InputAction& Inert(int p) {
  State& s = St();
  if (!s.inert) {
    s.inert = std::make_unique<InputActionAsset>();
    InputActionMap* m = s.inert->AddMap("Unresolved");
    for (int i = 0; i < kPurposeCount; ++i) m->AddAction(kPurposeNames[static_cast<size_t>(i)], IsAnalog(i) ? ActionType::Value : ActionType::Button);
  }
  return *s.inert->actionMaps().front()->actions()[static_cast<size_t>(p)];
}

InputAction& Get(int p) {
  Slot& slot = St().slots[static_cast<size_t>(p)];
  auto alive = slot.alive.lock();
  if (slot.action && alive && *alive) return *slot.action;
  return Inert(p);
}

void Set(int p, InputAction* a) {
  Slot& slot = St().slots[static_cast<size_t>(p)];
  slot.action = a;
  slot.alive = a ? std::weak_ptr<bool>(a->aliveToken()) : std::weak_ptr<bool>();
}

// Stands in for an asset that could not be read: the configured maps and actions,
// no bindings, so everything can be found and enabled and nothing ever fires.
std::shared_ptr<InputActionAsset> Fallback(const InputConfig& c) {
  auto a = std::make_shared<InputActionAsset>();
  for (int p = 0; p < kPurposeCount; ++p) {
    const std::string path = PathOf(c, p);
    const size_t slash = path.find('/');
    // Skips paths without both halves, such as "Jump", "/Jump" or "Player/". "Player/Jump" has its
    // slash at 6 and gives "Player" and "Jump".
    if (slash == std::string::npos || slash == 0 || slash + 1 >= path.size()) continue;
    const std::string map = path.substr(0, slash);
    InputActionMap* m = a->FindActionMap(map);
    if (!m) m = a->AddMap(map);
    if (m && !m->FindAction(path.substr(slash + 1)))
      m->AddAction(path.substr(slash + 1), IsAnalog(p) ? ActionType::Value : ActionType::Button);
  }
  return a;
}

// Rewrites every slot, so an action put in through a Set...Action call is lost at the next
// SetConfig or SetAsset. Without an asset all slots are emptied and no error is logged.
void ResolveAll() {
  State& s = St();
  for (int p = 0; p < kPurposeCount; ++p) {
    const std::string path = PathOf(s.config, p);
    InputAction* a = s.asset ? s.asset->FindAction(path) : nullptr;
    if (!a && s.asset)
      engine::log::Error("input: no action '" + path + "' in the input asset (" + kPurposeNames[static_cast<size_t>(p)] +
                         "); that input stays inert");
    Set(p, a);
  }
}

// Takes over the caller's reference. Outside a dispatch it ends on return; during one it is parked
// until the frame hook runs, because the action now notifying may belong to this asset.
void Retire(std::shared_ptr<InputActionAsset> asset) {
  if (!asset) return;
  asset->Disable();
  if (!engine::input::IsDispatching()) return;  // last reference goes here, safely
  State& s = St();
  s.retired.push_back(std::move(asset));
  if (!s.retireHook) s.retireHook = engine::input::AddFrameHook([] { St().retired.clear(); });
}

void Prune();

// Returns a copy of the list, so a predicate may add or remove predicates while it is being asked,
// and the shared pointers keep each entry alive meanwhile.
std::vector<std::shared_ptr<PredicateEntry>> LivePredicates() {
  std::vector<std::shared_ptr<PredicateEntry>> out;
  for (auto& p : St().predicates)
    if (p->live()) out.push_back(p);
  return out;
}

void Hold(PredicateEntry& p, const std::string& map) {
  if (std::find(p.holds.begin(), p.holds.end(), map) == p.holds.end()) p.holds.push_back(map);
}

// Drops predicates whose owner is gone and offers the maps they held to EnableMap.
void Prune() {
  State& s = St();
  std::vector<std::string> release;
  std::vector<std::shared_ptr<PredicateEntry>> keep;
  for (auto& p : s.predicates) {
    if (p->live()) {
      keep.push_back(p);
      continue;
    }
    if (!p->removed) {  // its owner was destroyed
      p->removed = true;
      release.insert(release.end(), p->holds.begin(), p->holds.end());
    }
  }
  if (keep.size() == s.predicates.size()) return;
  // The shortened list must be stored before EnableMap is called, because that calls Prune again;
  // the inner call then finds nothing to drop and returns.
  s.predicates = std::move(keep);
  for (const auto& name : release) InputReceiver::EnableMap(name);
}

}  // namespace

void InputReceiver::Initialize() {
  State& s = St();
  if (s.initialized) {
    engine::log::Info("input: InputReceiver is already initialised");
    return;
  }
  s.initialized = true;
  if (!s.configSet) s.config = InputConfig{};

  // A missing or damaged map gives the built-in default one (logged once there).
  std::shared_ptr<InputActionAsset> asset = InputActionAsset::LoadResourceOrDefault(AssetPath);
  if (!asset || asset->actionMaps().empty()) {
    engine::log::Error("input: no input asset could be loaded; every input stays inert");
    asset = Fallback(s.config);
  }
  s.asset = std::move(asset);
  s.asset->Enable();
  ResolveAll();
  LNC::RegisterLayers();
  // Ownership ends without any notice, so it is checked each frame; otherwise a map held by a
  // destroyed owner would stay off until some other call pruned.
  if (!s.frameHook) s.frameHook = engine::input::AddFrameHook([] { Prune(); });
}

bool InputReceiver::IsInitialized() { return St().initialized; }

void InputReceiver::Shutdown() {
  State& s = St();
  if (s.frameHook) engine::input::RemoveFrameHook(s.frameHook);
  s.frameHook = 0;
  // A loop still working on a copy of the list sees the flag and skips these entries.
  for (auto& p : s.predicates) p->removed = true;
  s.predicates.clear();
  // Slots are emptied before the asset is retired, so that getters already give inert actions by
  // then.
  for (int p = 0; p < kPurposeCount; ++p) Set(p, nullptr);
  Retire(std::move(s.asset));
  s.asset.reset();
  s.config = InputConfig{};
  s.configSet = false;
  s.initialized = false;
}

InputActionAsset& InputReceiver::Asset() {
  State& s = St();
  if (s.asset) return *s.asset;
  static InputActionAsset empty;
  return empty;
}

void InputReceiver::SetAsset(std::shared_ptr<InputActionAsset> asset) {
  State& s = St();
  if (s.asset == asset) return;
  std::shared_ptr<InputActionAsset> old = std::move(s.asset);
  s.asset = std::move(asset);
  // Slots move to the new asset before the old one is disabled and let go.
  ResolveAll();
  Retire(std::move(old));
  // Once running, a new asset comes on as the old one was: every map not locked.
  if (s.initialized && s.asset)
    for (size_t i = 0; i < s.asset->actionMaps().size(); ++i) EnableMap(s.asset->actionMaps()[i]->name());
}

const InputConfig& InputReceiver::Config() { return St().config; }

void InputReceiver::SetConfig(const InputConfig& config) {
  State& s = St();
  s.config = config;
  s.configSet = true;
  if (s.initialized) ResolveAll();
}

#define OUTPOST_RECEIVER_DEFINE(Name)                                         \
  InputAction& InputReceiver::Name##Action() { return Get(k##Name); }        \
  void InputReceiver::Set##Name##Action(InputAction* action) { Set(k##Name, action); }
OUTPOST_RECEIVER_ACTIONS(OUTPOST_RECEIVER_DEFINE)
#undef OUTPOST_RECEIVER_DEFINE

engine::CallbackToken InputReceiver::AddEnableMapPredicate(MapPredicate predicate, engine::Object* owner) {
  // Tokens start at 1, so 0 means that nothing was added. Adding a predicate doesn't turn off a
  // map that is already on; that takes DisableMap.
  if (!predicate) return 0;
  auto e = std::make_shared<PredicateEntry>();
  e->token = St().nextToken++;
  e->fn = std::move(predicate);
  e->hasOwner = owner != nullptr;
  e->owner = owner;
  St().predicates.push_back(e);
  return e->token;
}

// Only stops the predicate from counting. The maps it refused stay off until the caller uses
// EnableMap.
bool InputReceiver::RemoveEnableMapPredicate(engine::CallbackToken token) {
  auto& list = St().predicates;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->token != token) continue;
    (*it)->removed = true;
    list.erase(it);
    return true;
  }
  return false;
}

// Counts LockMaps entries too, one per owner, and leaves out destroyed owners even before they are
// pruned.
size_t InputReceiver::EnableMapPredicateCount() { return LivePredicates().size(); }

void InputReceiver::EnableMap(std::string_view name) {
  InputActionMap* map = Asset().FindActionMap(name);
  if (!map) return;
  Prune();
  const std::string asked(name);
  bool agreed = true;
  // Every subscriber is asked, in the order they subscribed; any refusal keeps the map off.
  for (auto& p : LivePredicates()) {
    if (!p->live()) continue;  // removed by an earlier subscriber
    if (!p->fn(asked)) {
      agreed = false;
      Hold(*p, map->name());
    }
  }
  if (agreed) map->Enable();
}

void InputReceiver::DisableMap(std::string_view name) {
  InputActionMap* map = Asset().FindActionMap(name);
  if (!map) return;
  // Note which owned predicates stand behind this, so their owner's end brings it back.
  const std::string asked(name);
  // Predicates without an owner are not asked, since there is no owner whose end could bring the
  // map back.
  for (auto& p : LivePredicates())
    if (p->hasOwner && p->live() && !p->fn(asked)) Hold(*p, map->name());
  map->Disable();
}

// Acts on the action directly and asks no predicate, unlike EnableMap.
void InputReceiver::EnableAction(std::string_view path) {
  if (InputAction* a = Asset().FindAction(path)) a->Enable();
}

void InputReceiver::DisableAction(std::string_view path) {
  if (InputAction* a = Asset().FindAction(path)) a->Disable();
}

void InputReceiver::LockMaps(engine::Object* owner, const std::vector<std::string>& names) {
  if (!owner) {
    engine::log::Warning("input: LockMaps needs an owner; nothing locked");
    return;
  }
  std::shared_ptr<PredicateEntry> entry;
  for (auto& p : St().predicates)
    if (p->live() && !p->locked.empty() && p->owner.get() == owner) entry = p;
  if (!entry) {
    entry = std::make_shared<PredicateEntry>();
    entry->token = St().nextToken++;
    entry->hasOwner = true;
    entry->owner = owner;
    // A bare pointer, because a shared one stored inside the entry's own function would keep the
    // entry alive forever. The function can't outlive the entry that holds it.
    PredicateEntry* raw = entry.get();
    entry->fn = [raw](const std::string& map) {
      for (const auto& n : raw->locked)
        if (IEquals(n, map)) return false;
      return true;
    };
    St().predicates.push_back(entry);
  }
  for (const auto& n : names) {
    if (n.empty()) continue;
    bool known = false;
    for (const auto& l : entry->locked) known = known || IEquals(l, n);
    if (!known) entry->locked.push_back(n);
    // Must follow the addition to locked: DisableMap asks this entry's predicate, and its refusal
    // records the map as held, which lets Prune bring it back if the owner is destroyed.
    DisableMap(n);
  }
}

void InputReceiver::UnlockMaps(engine::Object* owner) {
  if (!owner) return;
  std::vector<std::string> release;
  auto& list = St().predicates;
  for (auto it = list.begin(); it != list.end();) {
    PredicateEntry& p = **it;
    if (!p.locked.empty() && p.hasOwner && p.owner.get() == owner) {
      p.removed = true;
      release.insert(release.end(), p.locked.begin(), p.locked.end());
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // Done after the loop, since EnableMap may replace the list being walked. With two owners
  // locking one map, the first unlock still meets the other's refusal and the map stays off.
  for (const auto& n : release) EnableMap(n);
}

// Asks the predicates only; it doesn't tell whether the map exists or is enabled. Predicates
// without an owner count as locks as well.
bool InputReceiver::IsMapLocked(std::string_view name) {
  Prune();
  const std::string asked(name);
  for (auto& p : LivePredicates())
    if (!p->fn(asked)) return true;
  return false;
}

void InputReceiver::HardwareCursor(bool value) {
  engine::Cursor::SetLockState(value ? engine::CursorLockMode::Confined : engine::CursorLockMode::Locked);
  engine::Cursor::SetVisible(value);
}

}  // namespace VarnelFPSRuntime::CoreModules::InputSystem
