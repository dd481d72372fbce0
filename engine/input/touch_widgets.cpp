/*
 * Builds the on-screen touch kit as a UI canvas and turns the pointer events it receives into
 * named axis and button values. The widgets write to the TouchControls registry, and game code
 * reads the committed values there, never needing the widgets themselves. Each control remembers
 * the pointers it accepted and ignores others, which is what lets several fingers work at once.
 * One shared Kit refers to the built canvas and keeps the choices that outlast it, such as added
 * buttons. Showing depends on two separate switches: the root's active flag and the Canvas
 * component's enabled flag.
 */
#include "engine/input/touch_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/input/touch_controls.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::input::touch {

namespace detail {
void SetRegistryVisible(bool visible);  // touch_controls.cpp
void ResetKit();
}

// ---------------------------------------------------------------- circle

void TouchCircle::PopulateMesh(ui::UIMesh& mesh) const {
  const ui::Rect r = rectTransform()->rect();
  const float radius = std::min(r.width, r.height) * 0.5f;
  if (!(radius > 0)) return;
  const Vec2 c = r.center();
  const Color col = EffectiveColor();
  const int n = std::clamp(segments, 8, 128);
  // A ring is built from quads between two radii: radius 52 with ringWidth 3 leaves an inner
  // radius of 49. A ringWidth of 0, or one as large as the radius, gives 0 here and the loop draws
  // a filled disc of triangles.
  const float inner = ringWidth > 0 ? std::max(0.f, radius - ringWidth) : 0.f;
  auto vertex = [&](Vec2 p) { return ui::UIVertex{p, {0, 0}, col, ui::VertexKind::Solid}; };
  for (int i = 0; i < n; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    // The end angle of one segment is computed just like the start angle of the next, so
    // neighbouring segments meet without a gap.
    const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(n);
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    if (inner <= 0) {
      mesh.AddTriangle(vertex(c), vertex(c + d0 * radius), vertex(c + d1 * radius));
    } else {
      mesh.AddQuad(vertex(c + d0 * inner), vertex(c + d0 * radius), vertex(c + d1 * radius), vertex(c + d1 * inner));
    }
  }
}

bool TouchCircle::IsRaycastLocationValid(Vec2 screenPoint) const {
  // Tests the circle and not its rectangle, so a touch in one of the corners is not taken.
  // `ringWidth` plays no part: the hole of a ring counts as hit.
  Vec2 local;
  if (!rectTransform()->ScreenToLocal(screenPoint, local)) return false;
  const ui::Rect r = rectTransform()->rect();
  const float radius = std::min(r.width, r.height) * 0.5f;
  const Vec2 d = local - r.center();
  return d.x * d.x + d.y * d.y <= radius * radius;
}

// ---------------------------------------------------------------- joystick

bool TouchJoystick::Local(Vec2 screen, Vec2& out) const {
  auto* rt = gameObject()->GetComponent<ui::RectTransform>();
  // On failure the callers return without changing their own state.
  if (!rt || !rt->ScreenToLocal(screen, out)) return false;
  out -= rt->rect().min();  // from the zone's lower-left corner
  return true;
}

// Moves and tints the two circles; one that no longer exists is skipped. The knob is a child of
// the base, so its offset is relative to the touch-down point and not to the zone.
void TouchJoystick::Place(Vec2 baseLocal, Vec2 knobOffset, bool touched) {
  if (GameObject* b = base.get()) {
    if (auto* rt = b->GetComponent<ui::RectTransform>()) rt->anchoredPosition = baseLocal;
    if (auto* g = b->GetComponent<ui::Graphic>()) g->color.a = touched ? 0.3f : 0.14f;
  }
  if (GameObject* k = knob.get()) {
    if (auto* rt = k->GetComponent<ui::RectTransform>()) rt->anchoredPosition = knobOffset;
    if (auto* g = k->GetComponent<ui::Graphic>()) g->color.a = touched ? 0.6f : 0.25f;
  }
}

// Ends steering and also sets the joystick up: Create and PlaceZones call it with no finger down.
// The axes are continuous and would keep their last value, so the zeros have to be written here.
void TouchJoystick::Release() {
  pointer_ = kNoPointer;
  value_ = {0, 0};
  TouchControls::SetAxis(horizontalAxis, 0);
  TouchControls::SetAxis(verticalAxis, 0);
  Vec2 rest = restPosition;
  // Measures the rest position from the zone's right edge instead: a rest x of 200 in a zone 640
  // wide lands at 440.
  if (restFromRight)
    if (auto* rt = gameObject()->GetComponent<ui::RectTransform>()) rest.x = rt->rect().width - restPosition.x;
  Place(rest, {0, 0}, false);
}

void TouchJoystick::OnPointerDown(ui::PointerEventData& e) {
  if (!IsKitPointer(e.pointerId) || pointer_ != kNoPointer) return;  // one thumb steers
  Vec2 local;
  if (!Local(e.position, local)) return;
  // Claimed only after the position could be converted, so a failed conversion does not leave the
  // stick owned by a pointer without an origin.
  pointer_ = e.pointerId;
  origin_ = local;
  value_ = {0, 0};
  Place(origin_, {0, 0}, true);
}

void TouchJoystick::OnDrag(ui::PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  Vec2 local;
  if (!Local(e.position, local)) return;
  // The axis value has the dead zone applied, while the knob below follows the thumb exactly up to
  // the rim. With radius 110, a thumb 220 to the right reads 1 and draws the knob at 110.
  value_ = JoystickValue(origin_, local, radius, deadZone);
  Vec2 off = local - origin_;
  const float len = std::sqrt(off.x * off.x + off.y * off.y);
  if (radius > 0 && len > radius) off *= radius / len;
  TouchControls::SetAxis(horizontalAxis, value_.x);
  TouchControls::SetAxis(verticalAxis, value_.y);
  Place(origin_, off, true);
}

void TouchJoystick::OnPointerUp(ui::PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  Release();
}

// ---------------------------------------------------------------- look area

void TouchLookArea::OnPointerDown(ui::PointerEventData& e) {
  // The first finger owns the view until it lifts, so a second one cannot add its movement to the
  // same axes.
  if (!IsKitPointer(e.pointerId) || pointer_ != kNoPointer) return;
  pointer_ = e.pointerId;
}

void TouchLookArea::OnDrag(ui::PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  // Canvas units, so the same thumb movement turns the view alike on every screen.
  auto* rt = gameObject()->GetComponent<ui::RectTransform>();
  Vec2 a, b;
  Vec2 d = e.delta;
  // Converts both ends of the movement and subtracts, which cancels the zone's origin and leaves
  // the scale. On a canvas scaled by 1.5, a 30 pixel drag is 20 units and adds 2 at sensitivity
  // 0.1. If either conversion fails, the raw screen delta is used.
  if (rt && rt->ScreenToLocal(e.position, a) && rt->ScreenToLocal(e.position - e.delta, b)) d = a - b;
  TouchControls::AddAxisDelta(xAxis, d.x * sensitivity);
  TouchControls::AddAxisDelta(yAxis, d.y * sensitivity);
}

void TouchLookArea::OnPointerUp(ui::PointerEventData& e) {
  // No axis is written here: a delta axis falls back to zero by itself at the next commit without
  // drags.
  if (e.pointerId == pointer_) pointer_ = kNoPointer;
}

// ---------------------------------------------------------------- button

void TouchButton::Tint() {
  if (auto* g = gameObject()->GetComponent<ui::Graphic>()) g->color = held() ? pressedColor : normalColor;
}

// Unlike the joystick, a button accepts several fingers. The widget keeps its own list beside the
// registry's so that OnDisable can release exactly the presses made here.
void TouchButton::OnPointerDown(ui::PointerEventData& e) {
  if (!IsKitPointer(e.pointerId)) return;
  if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end()) pointers_.push_back(e.pointerId);
  TouchControls::PressButton(buttonName, e.pointerId);
  Tint();
}

void TouchButton::OnPointerUp(ui::PointerEventData& e) {
  // A lift from a pointer not on the list is ignored, for example one that OnDisable has already
  // released.
  if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end()) return;
  std::erase(pointers_, e.pointerId);
  TouchControls::ReleaseButton(buttonName, e.pointerId);
  Tint();
}

// Releases by name what this widget still holds, because the registry outlives it and would go on
// reporting the button as held.
void TouchButton::OnDisable() {
  for (int p : pointers_) TouchControls::ReleaseButton(buttonName, p);
  pointers_.clear();
  Tint();
}

// ---------------------------------------------------------------- the canvas

namespace {
// The objects are held through Ref, so each user asks `get()` and copes with null. Create replaces
// the references but leaves `added` and the two touch flags as they are; ResetKit clears
// everything.
struct Kit {
  Ref<GameObject> root;
  Ref<GameObject> buttonParent;
  Ref<GameObject> joystickZone, lookArea;
  std::vector<ButtonSpec> added;  // AddButton's, kept for later Creates
  bool leftHanded = false;
  bool onlyAfterTouch = false, touchSeen = false;
};
Kit& K() {
  static Kit k;
  return k;
}
void ApplyTouchWait();  // below: the canvas on or off for a kit that waits for a finger

// Adds the RectTransform at once, which is why the callers use GetComponent<ui::RectTransform>()
// without a null check.
GameObject* Child(World& w, const std::string& name, GameObject* parent) {
  GameObject* go = w.CreateGameObject(name, parent ? parent->transform() : nullptr);
  ui::EnsureRectTransform(go);
  return go;
}

TouchCircle* Circle(GameObject* go, float radius, Color color) {
  auto* rt = ui::EnsureRectTransform(go);
  rt->sizeDelta = {radius * 2, radius * 2};
  auto* c = go->AddComponent<TouchCircle>();
  c->color = color;
  return c;
}

// Where a button sits: measured from the bottom-right corner, or mirrored from the
// bottom-left one for a left hand.
void PlaceButton(GameObject* go, const ButtonSpec& desc, bool leftHanded) {
  // Radii of 4 or less are raised to 4, the same rule BuildButton applies, so a button keeps a
  // size that can be touched.
  const float r = desc.radius > 4 ? desc.radius : 4.f;
  auto* rt = go->GetComponent<ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = leftHanded ? Vec2{0, 0} : Vec2{1, 0};
  // A position of (−170, 190) lies 170 units in from the right edge; for a left hand it becomes
  // (170, 190) from the left edge.
  rt->anchoredPosition = leftHanded ? Vec2{-desc.position.x, desc.position.y} : desc.position;
  rt->sizeDelta = {r * 2, r * 2};
  // The label follows the button's size: radius 78 gives a font size of about 28 and radius 34
  // about 12, with 12 and 30 as limits.
  for (Transform* t : go->transform()->children())
    if (auto* label = t->gameObject()->GetComponent<ui::Text>()) label->fontSize = std::clamp(r * 0.36f, 12.f, 30.f);
}

// Gives each zone its half of the safe area: the anchors split it at 0.5 and zero offsets make the
// zone fill its share. The hand is stored because BuildButton reads it for buttons added later.
void PlaceZones(Kit& k, bool leftHanded) {
  k.leftHanded = leftHanded;
  if (GameObject* zone = k.joystickZone.get()) {
    auto* rt = zone->GetComponent<ui::RectTransform>();
    if (leftHanded) rt->SetAnchors({0.5f, 0}, {1, 1});
    else rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->SetOffsets({0, 0}, {0, 0});
    if (auto* joy = zone->GetComponent<TouchJoystick>()) {
      // Set before Release, which reads it to find the resting place. Release also lets go of a
      // thumb that was steering in the old half.
      joy->restFromRight = leftHanded;
      joy->Release();
    }
  }
  if (GameObject* look = k.lookArea.get()) {
    auto* rt = look->GetComponent<ui::RectTransform>();
    if (leftHanded) rt->SetAnchors({0, 0}, {0.5f, 1});
    else rt->SetAnchors({0.5f, 0}, {1, 1});
    rt->SetOffsets({0, 0}, {0, 0});
  }
}

void BuildButton(World& w, GameObject* parent, const ButtonSpec& desc) {
  if (desc.name.empty()) {
    log::Warning("touch: a button without a name was left out");
    return;
  }
  // Registers the name before any press, so HasButton answers true as soon as the button is built.
  TouchControls::DeclareButton(desc.name);
  const float r = desc.radius > 4 ? desc.radius : 4.f;
  GameObject* go = Child(w, "Button " + desc.name, parent);
  auto* circle = Circle(go, r, Color{1, 1, 1, 0.28f});
  (void)circle;
  auto* button = go->AddComponent<TouchButton>();
  button->buttonName = desc.name;

  GameObject* ring = Child(w, "Ring", go);
  ring->GetComponent<ui::RectTransform>()->Stretch();
  auto* rc = ring->AddComponent<TouchCircle>();
  rc->ringWidth = 3;
  rc->color = Color{1, 1, 1, 0.55f};
  // The ring and the label are drawn over the button but take no pointers, so touches land on the
  // circle that shares its object with TouchButton.
  rc->raycastTarget = false;

  GameObject* labelGo = Child(w, "Label", go);
  labelGo->GetComponent<ui::RectTransform>()->Stretch();
  auto* label = labelGo->AddComponent<ui::Text>(desc.label.empty() ? desc.name : desc.label);
  label->alignment = ui::TextAnchor::MiddleCenter;
  label->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
  label->fontSize = std::clamp(r * 0.36f, 12.f, 30.f);
  label->color = Color{1, 1, 1, 0.9f};
  label->raycastTarget = false;
  PlaceButton(go, desc, K().leftHanded);
}
}  // namespace

GameObject* TouchControls::Create(const Layout& layout) {
  World* w = World::Current();
  if (!w) {
    log::Warning("touch: no world to build the touch controls in");
    return nullptr;
  }
  Kit& k = K();
  if (GameObject* old = k.root.get()) {
    old->SetActive(false);  // releases what it held now; gone at the end of the frame
    w->Destroy(old);
  }

  GameObject* root = w->CreateGameObject("Touch Controls");
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = layout.sortingOrder;
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  scaler->matchWidthOrHeight = 1;  // landscape: thumbs reach by height, wide phones get more room

  GameObject* safe = Child(*w, "Safe Area", root);
  safe->GetComponent<ui::RectTransform>()->Stretch();
  safe->AddComponent<ui::SafeArea>();

  // The axes are declared up front so that HasAxis is true before the first touch.
  TouchControls::DeclareAxis(layout.horizontalAxis);
  TouchControls::DeclareAxis(layout.verticalAxis);
  TouchControls::DeclareAxis(layout.lookXAxis);
  TouchControls::DeclareAxis(layout.lookYAxis);

  // Left half: the joystick zone.
  GameObject* zone = Child(*w, "Joystick Zone", safe);
  {
    auto* rt = zone->GetComponent<ui::RectTransform>();
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->pivot = {0, 0};
    rt->SetOffsets({0, 0}, {0, 0});
    auto* img = zone->AddComponent<ui::Image>();
    // The image is invisible; it is there to catch the pointers of this zone.
    img->color = Color::Clear();
    img->raycastBackground = true;  // the bare screen: the game's own buttons come first
  }
  GameObject* base = Child(*w, "Joystick Base", zone);
  // Anchored to the zone's lower-left corner, the same origin Local() measures from. With other
  // anchors the base would appear away from the thumb.
  base->GetComponent<ui::RectTransform>()->anchorMin = base->GetComponent<ui::RectTransform>()->anchorMax = {0, 0};
  Circle(base, layout.joystickRadius, Color{1, 1, 1, 0.14f})->raycastTarget = false;
  GameObject* knob = Child(*w, "Joystick Knob", base);
  Circle(knob, layout.knobRadius, Color{1, 1, 1, 0.25f})->raycastTarget = false;
  auto* joy = zone->AddComponent<TouchJoystick>();
  joy->horizontalAxis = layout.horizontalAxis;
  joy->verticalAxis = layout.verticalAxis;
  joy->radius = layout.joystickRadius;
  joy->deadZone = layout.deadZone;
  // Leaves 90 units between the resting circle and the zone's left edge and 70 below it: radius
  // 110 rests at (200, 180).
  joy->restPosition = {layout.joystickRadius + 90, layout.joystickRadius + 70};
  joy->base = base;
  joy->knob = knob;
  // Needs `base`, `knob` and `restPosition` from the lines above, because it draws the stick at
  // rest.
  joy->Release();

  // Right half: look drags.
  GameObject* look = Child(*w, "Look Area", safe);
  {
    auto* rt = look->GetComponent<ui::RectTransform>();
    rt->SetAnchors({0.5f, 0}, {1, 1});
    rt->SetOffsets({0, 0}, {0, 0});
    auto* img = look->AddComponent<ui::Image>();
    img->color = Color::Clear();
    img->raycastBackground = true;
    auto* area = look->AddComponent<TouchLookArea>();
    area->xAxis = layout.lookXAxis;
    area->yAxis = layout.lookYAxis;
    area->sensitivity = layout.lookSensitivity;
  }

  // Buttons over the look area (later siblings are hit first).
  GameObject* buttons = Child(*w, "Buttons", safe);
  buttons->GetComponent<ui::RectTransform>()->Stretch();
  std::vector<std::string> built;
  // The first spec with a given name wins. Layout buttons are built before the added ones, so an
  // added button whose name the layout already uses is skipped.
  auto build = [&](const ButtonSpec& desc) {
    if (std::find(built.begin(), built.end(), desc.name) != built.end()) return;
    built.push_back(desc.name);
    BuildButton(*w, buttons, desc);
  };
  k.joystickZone = zone;
  k.lookArea = look;
  // Has to be set before the buttons are built, since BuildButton takes the corner from it.
  k.leftHanded = layout.leftHanded;
  for (const auto& desc : layout.buttons) build(desc);
  for (const auto& desc : k.added) build(desc);
  PlaceZones(k, layout.leftHanded);

  k.root = root;
  k.buttonParent = buttons;
  // Controls hidden before the build stay hidden: the new canvas starts inactive until SetVisible
  // turns it on.
  root->SetActive(TouchControls::IsVisible());
  ApplyTouchWait();
  return root;
}

GameObject* TouchControls::Root() { return K().root.get(); }

namespace {
// Switches the Canvas component and not the root's active flag, which belongs to SetVisible. Kept
// apart, neither condition can overwrite the other.
void ApplyTouchWait() {
  Kit& k = K();
  if (GameObject* root = k.root.get())
    if (auto* canvas = root->GetComponent<ui::Canvas>()) canvas->SetEnabled(!k.onlyAfterTouch || k.touchSeen);
}
}  // namespace

void TouchControls::SetShownOnlyAfterTouch(bool on) {
  K().onlyAfterTouch = on;
  ApplyTouchWait();
}
bool TouchControls::ShownOnlyAfterTouch() { return K().onlyAfterTouch; }
void TouchControls::NoteRealTouch() {
  // Called for every finger that goes down, but only the first has anything to change.
  if (K().touchSeen) return;
  K().touchSeen = true;
  ApplyTouchWait();
}
bool TouchControls::RealTouchSeen() { return K().touchSeen; }

bool TouchControls::IsLeftHanded() { return K().leftHanded; }

void TouchControls::ApplyLayout(const Layout& layout) {
  Kit& k = K();
  // Clears the registry's presses and axes before anything moves, so a value from the old
  // arrangement does not carry over.
  ReleaseAll();
  PlaceZones(k, layout.leftHanded);
  GameObject* parent = k.buttonParent.get();
  if (!parent) return;
  for (Transform* t : parent->transform()->children()) {
    auto* b = t->gameObject()->GetComponent<TouchButton>();
    if (!b) continue;
    auto it = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                           [&](const ButtonSpec& d) { return d.name == b->buttonName; });
    if (it != layout.buttons.end()) PlaceButton(t->gameObject(), *it, layout.leftHanded);
    else if (auto* rt = t->gameObject()->GetComponent<ui::RectTransform>()) {
      // Not named: mirrored in place when the hand changes.
      const bool wasLeft = rt->anchorMin.x == 0.f;
      // The anchor shows which side the button is on now. One at x −220 from the right goes to 220
      // from the left, and a call with the same hand leaves it alone instead of flipping it back.
      if (wasLeft != layout.leftHanded) {
        rt->anchorMin = rt->anchorMax = layout.leftHanded ? Vec2{0, 0} : Vec2{1, 0};
        rt->anchoredPosition.x = -rt->anchoredPosition.x;
      }
    }
  }
}

void TouchControls::AddButton(const ButtonSpec& desc) {
  Kit& k = K();
  if (desc.name.empty()) return;
  auto& list = k.added;
  auto it = std::find_if(list.begin(), list.end(), [&](const ButtonSpec& b) { return b.name == desc.name; });
  if (it != list.end()) {
    log::Info("touch: button '" + desc.name + "' already exists; kept as it was");
    return;
  }
  // Recorded before the canvas is looked up, so a button added while nothing is built appears at
  // the next Create.
  list.push_back(desc);
  TouchControls::DeclareButton(desc.name);
  GameObject* parent = k.buttonParent.get();
  if (!parent || !World::Current()) return;
  // Not twice on the canvas when the layout already had it.
  for (Transform* t : parent->transform()->children())
    if (auto* b = t->gameObject()->GetComponent<TouchButton>(); b && b->buttonName == desc.name) return;
  BuildButton(*World::Current(), parent, desc);
}

namespace detail {
void ResetKit() {
  if (GameObject* root = K().root.get()) {
    root->SetActive(false);
    engine::Destroy(root);
  }
  // A fresh Kit also forgets the added buttons, the handedness and whether a touch was seen.
  K() = Kit{};
}
}  // namespace detail

void TouchControls::SetVisible(bool visible) {
  // This half works without a canvas too: the registry keeps the flag, and Create reads it back
  // for a canvas built later.
  detail::SetRegistryVisible(visible);
  if (GameObject* root = K().root.get()) root->SetActive(visible);
}

}  // namespace engine::input::touch
