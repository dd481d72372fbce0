/*
 * Turns pointer, text and key input into handler calls on UI objects. ProcessPointer finds the
 * topmost graphic under the pointer, and UpdateHover, Press, Move and Release then carry out the
 * phase. What must last between events lives in one PointerEventData per pointer id, while text
 * and keys go to the single selected object. Handlers may destroy or disable objects, so targets
 * are held as Refs and read again when needed. PostLateUpdate repeats the hover test each frame,
 * as the UI can change under a resting pointer.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// Calls `f` on every enabled component of `go` implementing T. Collected first: a
// handler may add components to the object it is called on.
template <class T, class F>
void Execute(GameObject* go, F&& f) {
  if (!go || !go->activeInHierarchy()) return;
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (c->enabled() && dynamic_cast<T*>(c.get())) targets.emplace_back(c.get());
  // An earlier handler may have destroyed or disabled a later target, so each is tested again just
  // before its call.
  for (auto& r : targets)
    if (Component* c = r.get(); c && c->enabled())
      if (auto* h = dynamic_cast<T*>(c)) f(*h);
}

std::vector<GameObject*> Chain(GameObject* hit) {
  std::vector<GameObject*> out;
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
  return out;
}

// Pointers with ids below kMousePointerId press, drag and click but get no enter or exit calls.
bool IsHoverPointer(int id) { return id >= kMousePointerId; }

// Unscaled, so a changed time scale does not stretch or shrink the double-click window.
double Now() { return Time::unscaledTime(); }

}  // namespace

EventSystem* EventSystem::Current() {
  World* w = World::Current();
  // Adds the system on first use, so the static functions work without setup; with no current
  // world they do nothing or return false.
  return w ? w->GetOrAddSystem<EventSystem>() : nullptr;
}

void EventSystem::InjectPointer(int pointerId, Vec2 screenPos, PointerPhase phase, PointerButton button) {
  if (EventSystem* es = Current()) es->ProcessPointer(pointerId, screenPos, phase, button);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  EventSystem* es = Current();
  return es && es->PointerOverUI(pointerId);
}

void EventSystem::InjectText(std::string_view utf8) {
  if (EventSystem* es = Current()) es->ProcessText(utf8);
}

void EventSystem::InjectKey(UIKey key) {
  if (EventSystem* es = Current()) es->ProcessKey(key);
}

// ---------------------------------------------------------------------------- raycast

std::vector<RaycastHit> EventSystem::RaycastAll(Vec2 p) const {
  std::vector<RaycastHit> hits;
  World* w = World::Current();
  UISystem* ui = w ? w->GetSystem<UISystem>() : nullptr;
  if (!ui || !std::isfinite(p.x) || !std::isfinite(p.y)) return hits;
  // Safe-area anchors follow the current screen, so they are brought up to date before any
  // rectangle is tested.
  ui->ApplySafeAreas();
  int depth = 0;
  ui->ForEachGraphicInDrawOrder([&](Graphic* g, Canvas* root) {
    ++depth;
    if (!g->raycastTarget) return;
    GameObject* go = g->gameObject();
    const RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt || !RectTransform::RectangleContainsScreenPoint(rt, p)) return;
    if (!g->IsRaycastLocationValid(p)) return;
    if (!GroupsBlockRaycasts(go)) return;
    hits.push_back(RaycastHit{g, go, root->sortingOrder, depth});
  });
  std::reverse(hits.begin(), hits.end());  // drawn last = on top
  // Backgrounds go behind every other hit whatever their draw order: A, background B and C, drawn
  // in that order, reverse to C, B, A and end as C, A, B.
  std::stable_partition(hits.begin(), hits.end(), [](const RaycastHit& h) { return !h.graphic->raycastBackground; });
  return hits;
}

GameObject* EventSystem::RaycastTop(Vec2 p) const {
  auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

GameObject* EventSystem::PressTarget(Vec2 p) const {
  const auto hits = RaycastAll(p);
  if (hits.empty() || hits.front().graphic->raycastBackground) return nullptr;
  GameObject* hit = hits.front().gameObject;
  // Down handlers are looked up before click handlers, in the same order as Press; a drag handler
  // is taken only when neither exists.
  if (GameObject* t = FindEventHandlerObject<IPointerDownHandler>(hit)) return t;
  if (GameObject* t = FindEventHandlerObject<IPointerClickHandler>(hit)) return t;
  return FindEventHandlerObject<IDragHandler>(hit);
}

// ---------------------------------------------------------------------------- pointers

PointerEventData& EventSystem::Track(int id, PointerButton button) {
  auto [it, fresh] = pointers_.try_emplace(id);
  if (fresh) {
    it->second.pointerId = id;
    it->second.button = button;
  }
  return it->second;
}

const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

std::vector<int> EventSystem::activePointers() const {
  std::vector<int> out;
  for (auto& [id, e] : pointers_) out.push_back(id);
  return out;
}

// Tests the last known position afresh instead of relying on pointerEnter; a pointer that is not
// tracked, such as a lifted touch, gives false.
bool EventSystem::PointerOverUI(int id) const {
  const PointerEventData* e = pointer(id);
  return e && RaycastTop(e->position) != nullptr;
}

void EventSystem::UpdateHover(PointerEventData& e, GameObject* hit) {
  e.pointerEnter = hit;
  const std::vector<GameObject*> now = Chain(hit);
  // Leave what the pointer is no longer inside, deepest first; then enter the new ones.
  std::vector<Ref<GameObject>> old = std::move(e.hovered);
  // hovered is replaced before any handler runs, so handlers see the new state. Going from a label
  // in a button in a panel to the panel itself exits the label, then the button; the panel gets no
  // call.
  e.hovered.clear();
  for (GameObject* g : now) e.hovered.emplace_back(g);
  for (auto& r : old) {
    GameObject* g = r.get();
    if (!g || std::find(now.begin(), now.end(), g) != now.end()) continue;
    Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  }
  for (GameObject* g : now) {
    const bool was = std::any_of(old.begin(), old.end(), [g](const Ref<GameObject>& r) { return r.get() == g; });
    if (!was) Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
  }
}

void EventSystem::Press(PointerEventData& e, GameObject* hit) {
  e.pressed = true;
  e.eligibleForClick = true;
  e.dragging = false;
  e.used = false;
  e.delta = {0, 0};
  e.pressPosition = e.position;
  e.rawPointerPress = hit;

  // Pressing something that cannot be selected (or nothing) ends the selection.
  GameObject* sel = FindEventHandlerObject<ISelectHandler>(hit);
  if (sel != selected_.get()) SetSelectedGameObject(sel);

  // The click handler is a fallback, so an object that handles only clicks can still be pressed
  // and then clicked in Release.
  GameObject* press = FindEventHandlerObject<IPointerDownHandler>(hit);
  if (press) Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  else press = FindEventHandlerObject<IPointerClickHandler>(hit);

  // Kept apart from pointers_, so a double tap is counted though the touch's entry is erased on
  // Up. Each press is compared with the one before: with a doubleClickTime of 0.3, presses at 0,
  // 0.2 and 0.4 count 1, 2, 3.
  ClickMemory& m = clicks_[e.pointerId];
  const double t = Now();
  if (press && m.target.get() == press && t - m.time < doubleClickTime) ++m.count;
  else m.count = 1;
  m.target = press;
  m.time = t;
  e.clickCount = m.count;
  e.clickTime = static_cast<float>(t);
  e.pointerPress = press;

  GameObject* drag = FindEventHandlerObject<IDragHandler>(hit);
  e.pointerDrag = drag;
  // Set before the handler below, which may turn it off to have the drag begin at the first
  // movement.
  e.useDragThreshold = true;
  if (drag)
    Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::Move(PointerEventData& e) {
  if (!e.pressed) return;
  GameObject* drag = e.pointerDrag.get();
  if (!drag) {
    e.dragging = false;
    return;
  }
  if (e.dragging && e.delta.x == 0.f && e.delta.y == 0.f) return;  // drags report movement only
  if (!e.dragging) {
    const Vec2 d = e.position - e.pressPosition;
    const float th = e.useDragThreshold ? dragThreshold : 0.f;
    // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100 and starts
    // the drag. A threshold of 0 still needs some movement.
    if (d.x * d.x + d.y * d.y < th * th || (th == 0.f && d.x == 0.f && d.y == 0.f)) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    // Set after OnBeginDrag, so those handlers still see dragging false; the first OnDrag follows
    // in this same call.
    e.dragging = true;
  }
  // A drag taken by something other than the pressed object cancels the press.
  if (GameObject* press = e.pointerPress.get(); press && press != drag) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
  }
  if (GameObject* d = e.pointerDrag.get())
    Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(PointerEventData& e, GameObject* hit, bool cancelled) {
  if (!e.pressed) return;
  GameObject* press = e.pointerPress.get();
  if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  GameObject* clickTarget = FindEventHandlerObject<IPointerClickHandler>(hit);
  // A click needs the release over the same object as the press, no cancel and no drag taken by
  // another object. It comes after OnPointerUp and before OnEndDrag.
  if (!cancelled && press && press == clickTarget && e.eligibleForClick)
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  if (GameObject* d = e.pointerDrag.get(); d && e.dragging)
    Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.pressed = false;
  e.eligibleForClick = false;
  e.dragging = false;
  e.pointerPress = nullptr;
  e.rawPointerPress = nullptr;
  e.pointerDrag = nullptr;
}

void EventSystem::ProcessPointer(int id, Vec2 pos, PointerPhase phase, PointerButton button) {
  if (!enabled) return;
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) {
    log::Once(LogLevel::Warning, "ui-pointer-nan", "ui: pointer event with a non-finite position ignored");
    return;
  }
  const bool known = pointers_.count(id) != 0;
  // A touch only exists between its Down and its Up.
  if (!known && id >= 0 && phase != PointerPhase::Down) return;
  if (!known && (phase == PointerPhase::Up || phase == PointerPhase::Cancel) ) return;

  PointerEventData& e = Track(id, button);
  e.delta = known ? pos - e.position : Vec2{0, 0};
  e.position = pos;
  e.used = false;
  GameObject* hit = RaycastTop(pos);
  const int idCopy = id;  // `e` may not outlive an erase below

  switch (phase) {
    case PointerPhase::Down:
      if (e.pressed) Release(e, hit, true);  // a lost Up: finish the old press first
      if (IsHoverPointer(id)) UpdateHover(e, hit);
      Press(e, hit);
      break;
    case PointerPhase::Move:
      if (IsHoverPointer(id)) UpdateHover(e, hit);
      Move(e);
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      Move(e);  // the last bit of movement before the finger lifted
      Release(e, hit, phase == PointerPhase::Cancel);
      // Touches and ids below kMousePointerId end here and lose their entry, so the next Down
      // starts afresh. The mouse pointer stays tracked and keeps hovering.
      if (idCopy >= 0 || idCopy < kMousePointerId) {
        if (IsHoverPointer(idCopy)) UpdateHover(e, nullptr);
        pointers_.erase(idCopy);
      } else {
        UpdateHover(e, hit);
      }
      break;
  }
}

void EventSystem::PostLateUpdate() {
  if (!enabled || pointers_.empty()) return;
  // Ids are copied and each entry is looked up again, as handlers run by UpdateHover may inject
  // events that add or erase pointers.
  std::vector<int> ids = activePointers();
  for (int id : ids) {
    if (!IsHoverPointer(id)) continue;
    auto it = pointers_.find(id);
    if (it == pointers_.end()) continue;
    GameObject* hit = RaycastTop(it->second.position);
    it = pointers_.find(id);
    if (it == pointers_.end()) continue;
    // A destroyed pointerEnter reads as null and so equals a null hit; the second test still sends
    // the exits due to its surviving parents.
    if (it->second.pointerEnter.get() != hit || (!hit && !it->second.hovered.empty())) UpdateHover(it->second, hit);
  }
}

// ---------------------------------------------------------------------------- selection, keys

void EventSystem::SetSelectedGameObject(GameObject* go) {
  // Changes from inside OnSelect or OnDeselect are refused, so one change finishes before the next
  // can begin.
  if (selecting_) {
    log::Once(LogLevel::Warning, "ui-select-reentry", "ui: selection changed from a select handler; ignored");
    return;
  }
  if (selected_.get() == go) return;
  selecting_ = true;
  GameObject* old = selected_.get();
  selected_ = go;
  if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (GameObject* now = selected_.get()) Execute<ISelectHandler>(now, [](ISelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

void EventSystem::ProcessText(std::string_view utf8) {
  if (!enabled || utf8.empty()) return;
  // With nothing selected Execute receives null and returns, so the text is dropped.
  Execute<ITextInputHandler>(selected_.get(), [&](ITextInputHandler& h) { h.OnTextInput(utf8); });
}

void EventSystem::ProcessKey(UIKey key) {
  if (!enabled) return;
  Execute<ITextInputHandler>(selected_.get(), [&](ITextInputHandler& h) { h.OnKey(key); });
}

}  // namespace engine::ui
