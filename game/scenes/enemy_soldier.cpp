#include "game/scenes/enemy_soldier.h"

#include "game/guns/weapon_inventory.h"
#include "game/progress/db.h"
#include "inventory/loot/loot_weapon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ai/awareness/ai_hearing.h"
#include "ai/awareness/ai_search_behaviour.h"
#include "ai/awareness/ai_take_cover_behaviour.h"
#include "ai/awareness/awareness_conditions.h"
#include "ai/behaviours/ai_follow_behaviour.h"
#include "ai/behaviours/ai_patrol_behaviour.h"
#include "ai/behaviours/ai_ray_shooting_behaviour.h"
#include "ai/behaviours/ai_run_away_vision_behaviour.h"
#include "ai/behaviours/way_point_map.h"
#include "ai/controller/conditions.h"
#include "ai/controller/nav_mesh_ai_controller.h"
#include "ai/controller/transition.h"
#include "ai/vision/procedural_field_of_view.h"
#include "core/input/name_catalogues.h"
#include "engine/anim/animator.h"
#include "engine/base/mathx.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "game/figures/soldier.h"
#include "game/guns/enemy_gun_effects.h"
#include "game/guns/gun_effects.h"
#include "game/guns/surfaces.h"
#include "game/level/death_counter.h"
#include "game/level/enemy_ai_switch.h"
#include "game/level/enemy_sight_condition.h"
#include "game/level/flow_helpers.h"
#include "game/level/game_manager.h"
#include "game/level/soldier_locomotion.h"
#include "game/player_rig/player_rig.h"
#include "game/scenes/level_map.h"
#include "game/scenes/level_nav_mesh.h"
#include "game/scenes/enemy_soldier_ik.h"
#include "game/scenes/supply_crate.h"
#include "health/character/ai_character_health.h"
#include "health/hitbox/hitbox.h"
#include "health/hitbox/soldier_hitboxes.h"
#include "game/sniper/hit_boxes_container.h"
#include "ik/hands_ik.h"
#include "weapons/projectiles/bullet_item.h"

namespace outpost {

namespace {

namespace ai = VarnelFPSRuntime::AIModules;
namespace beh = VarnelFPSRuntime::AIModules::Behaviour;
namespace cond = VarnelFPSRuntime::AIModules::Conditions;
using ai::Transitions::Transition;
using engine::Vec3;

void SetLayerDeep(engine::Transform* t, int layer) {
  t->gameObject()->SetLayer(layer);
  for (engine::Transform* c : t->children()) SetLayerDeep(c, layer);
}

// The rifle in the soldier's chest mount becomes an object of its own inside the mount,
// so that on death it can leave with everything on it (muzzle and flash included).
engine::GameObject* CarriedRifle(engine::GameObject* soldier) {
  engine::Transform* mount = soldier->transform()->Find(figures::soldier_paths::kRifle);
  if (!mount) return nullptr;
  engine::GameObject* rifle = engine::CreateGameObject("Rifle Loot", mount);
  rifle->SetLayer(mount->gameObject()->layer());
  const std::vector<engine::Transform*> parts = mount->children();
  for (engine::Transform* c : parts) {
    const std::string& n = c->gameObject()->name();
    if (c == rifle->transform() || n == "Grip" || n == "Support") continue;
    c->SetParent(rifle->transform(), false);
  }
  return rifle;
}

std::shared_ptr<Transition> To(const char* target, std::vector<std::shared_ptr<cond::Condition>> conditions) {
  return std::make_shared<Transition>(target, std::move(conditions));
}

// How fast the agent goes and how near it stops, for each kind of move.
struct Gait {
  float speed, stoppingDistance;
};
void OnEntry(beh::AIBehaviour& b, engine::NavMeshAgent* agent, Gait gait, engine::Animator* anim, bool aiming) {
  b.onEnableEvent.Add([a = engine::Ref<engine::NavMeshAgent>(agent), an = engine::Ref<engine::Animator>(anim), gait,
                       aiming] {
    if (auto* ag = a.get()) {
      ag->SetSpeed(gait.speed);
      ag->SetStoppingDistance(gait.stoppingDistance);
    }
    if (auto* x = an.get()) x->SetBool("Aiming", aiming);
  });
}

// The patrol's way points live outside the soldier (children would walk along with it).
// This keeps them tied to it: the beat is taken up at the way point nearest to where
// the soldier was placed, and the route goes when the soldier does.
class PatrolRouteKeeper : public engine::Component {
 public:
  engine::Ref<engine::GameObject> route;
  void Start() override {
    auto* map = route ? route->GetComponent<beh::WayPointMap>() : nullptr;
    const int n = map ? map->GetPointCount() : 0;
    if (n < 2) return;
    const Vec3 at = transform()->position();
    int first = 0;
    for (int i = 1; i < n; ++i)
      if (engine::math::Distance(map->GetPointPosition(i), at) < engine::math::Distance(map->GetPointPosition(first), at))
        first = i;
    std::rotate(map->points.begin(), map->points.begin() + first, map->points.end());
  }
  void OnDestroy() override {
    if (engine::GameObject* r = route.get()) world().Destroy(r);
  }
};

}  // namespace

engine::GameObject* BuildEnemyTemplate(const EnemySetup& s) {
  engine::World* w = engine::World::Current();
  if (!w) return nullptr;
  using VarnelFPSRuntime::CoreModules::InputSystem::LNC;
  LNC::RegisterLayers();
  const int playerLayer = engine::Layers::NameToLayer(LNC::Player);
  const uint32_t playerBit = playerLayer >= 0 ? engine::Layers::Bit(playerLayer) : 0u;

  // Built inactive: every component wakes with its scene values set.
  engine::GameObject* root = w->CreateGameObject("Enemy");
  root->SetActive(false);
  root->SetTag("Enemy");
  root->transform()->SetPosition(s.position);
  root->transform()->SetEulerAngles({0, s.yawDegrees, 0});

  // Each mode sends its own kind of soldier; where it is posted picks its uniform, so a
  // squad is not all one colouring and a replayed level looks the same.
  const int variant = static_cast<int>(std::abs(std::floor(s.position.x * 0.37f) * 7.f + std::floor(s.position.z * 0.37f) * 3.f));
  const figures::SoldierLook look = figures::EnemyLook(DB::Mode_ID(), variant);
  engine::GameObject* body = figures::BuildSoldier(*w, "Soldier", look, root->transform());
  auto* anim = body->GetComponent<engine::Animator>();
  engine::GameObject* rifle = CarriedRifle(body);

  // Health first: the hitboxes and the conditions look for it.
  auto* health = root->AddComponent<ai::AICharacterHealth>();
  health->health = s.health;
  health->SetMaxHealth(s.health);
  {
    auto death = std::make_unique<VarnelFPSRuntime::SystemModules::HealthModules::SwitcherEvent>();
    VarnelFPSRuntime::CoreModules::ValueTypes::CustomEvent countDeath;
    countDeath.type = "DeathCounter";
    countDeath.function = "CountDeath";
    death->eventCallback.push_back(std::move(countDeath));
    health->characterDeathEvent = std::move(death);
  }
  // Body parts take the shots (head bonus, chest armour) and pass them to the health;
  // the standing capsule only keeps the player out and is not shot at.
  AddSoldierHitboxes(body);
  for (auto* hb : body->GetComponentsInChildren<VarnelFPSRuntime::SystemModules::HealthModules::Hitbox>(true)) {
    hb->Initialize(health);
    ApplySurface(hb->gameObject(), Surface::Flesh, /*setTag=*/false);  // the head keeps its tag
  }
  // A blast reaches all the body parts; the soldier takes it once.
  root->AddComponent<HitBoxesContainer>();
  SetLayerDeep(root->transform(), flow::kEnemyLayer);
  engine::GameObject* blocker = engine::CreateGameObject("Body Capsule", root->transform());
  blocker->SetLayer(engine::kIgnoreRaycastLayer);
  auto* capsule = blocker->AddComponent<engine::CapsuleCollider>(0.32f, 1.8f);
  capsule->SetCenter({0, 0.9f, 0});

  auto* deathCounter = root->AddComponent<DeathCounter>();
  deathCounter->LootableWeapon = rifle;
  if (rifle) {
    // Taken from the ground once its carrier has fallen (the drop arms it).
    auto* loot = rifle->AddComponent<VarnelFPSRuntime::SystemModules::InventoryModules::LootWeapon>();
    loot->item = EnemyRifleItem();
    loot->invokeType = VarnelFPSRuntime::SystemModules::InteractiveObject::InvokeType::Viewer;
    loot->inputPath = "Player/Interact";
    loot->interactable = false;
  }
  deathCounter->AirDrop = kAirDropPrefab;
  health->OnDeadCallback.Add([a = engine::Ref<engine::Animator>(anim)] {
    if (auto* x = a.get()) x->SetBool("Dead", true);
  });
  health->OnTakeDamageCallback.Add([a = engine::Ref<engine::Animator>(anim), h = engine::Ref<ai::AICharacterHealth>(health)](float) {
    if (auto* x = a.get())
      if (auto* hp = h.get(); hp && hp->IsAlive()) x->SetTrigger("Hit");
  });

  auto* agent = root->AddComponent<engine::NavMeshAgent>();
  agent->SetRadius(0.35f);
  agent->SetHeight(1.8f);
  agent->SetAcceleration(10.f);
  agent->SetAngularSpeed(360.f);

  // Feet on the ground under them and the stance lowered over a step; the off hand on
  // the rifle's fore-grip (the grip hand and the elbows stay with the figure's hold).
  auto* stance = root->AddComponent<EnemySoldierIK>();
  stance->animator = anim;
  stance->agent = agent;
  stance->capsule = capsule;
  stance->figure = body->transform();
  stance->leftFoot = anim->GetBoneTransform(engine::HumanBodyBones::LeftFoot);
  stance->rightFoot = anim->GetBoneTransform(engine::HumanBodyBones::RightFoot);
  stance->groundLayer = engine::Layers::Bit(0);
  stance->footOffset = 0.08f;  // the ankle joint above the boot's sole
  if (engine::Transform* support = body->transform()->Find(figures::soldier_paths::kRifleSupport)) {
    auto* offHand = body->AddComponent<VarnelFPSRuntime::SystemModules::HandsIK>();
    offHand->leftHandTarget = support;
    offHand->leftHandSmooth = 20.f;
    offHand->startOnTarget = true;  // holding on from the first frame, briefing included
    if (auto* hold = body->GetComponent<figures::RifleHold>()) hold->offHand = offHand;
  }

  auto* vision = root->AddComponent<ai::Vision::ProceduralFieldOfView>();
  vision->cullingLayer = playerBit;
  vision->obstacleLayer = SoldierSightBlockers();
  vision->viewRadius = s.tuning.sightRange;
  vision->viewAngle = 140.f;
  vision->heightOffset = 1.6f;
  vision->searchRate = 0.2f;

  // ---- the rifle: a muzzle with its flash and a 3-D voice ----
  engine::GameObject* muzzle = engine::CreateGameObject("Muzzle", rifle ? rifle->transform() : body->transform());
  muzzle->transform()->SetLocalPosition(rifle ? Vec3(0, 0.045f, 0.6f) : Vec3(0, 1.35f, 0.6f));
  auto* voice = muzzle->AddComponent<engine::AudioSource>();
  voice->SetSpatialBlend(1.f);
  voice->SetMinDistance(3.f);
  voice->SetMaxDistance(60.f);
  voice->SetVolume(0.8f);

  auto shoot = std::make_shared<beh::AIRayShooingBehaviour>();
  shoot->fieldOfView = engine::Ref<ai::Vision::FieldOfView>(vision);
  shoot->targetSelection = ai::Vision::TargetSelection::Nearest;
  shoot->firePoint = engine::Ref<engine::Transform>(muzzle->transform());
  shoot->bullet = std::make_shared<VarnelFPSRuntime::WeaponModules::BulletItem>();
  shoot->bullet->damage = s.tuning.damage;
  shoot->bullet->impactImpulse = 1.f;
  shoot->bullet->decalMapping = GunFxKit::Ensure().decals;
  // The map and the player's body stop shots; other soldiers do not take them.
  shoot->cullingLayer = SoldierShotLayers();
  shoot->spreadMultiplier = s.tuning.aimSpread;
  shoot->rpm = 600;
  shoot->queue = s.tuning.burstLength;
  shoot->queueDelay = s.tuning.burstPause;
  shoot->bulletCount = 30;
  shoot->reloadTime = 2.2f;
  shoot->fireSound = engine::Synth::Make("shot_rifle");
  shoot->reloadSound = engine::Synth::Make("reload");
  shoot->audioSource = engine::Ref<engine::AudioSource>(voice);
  shoot->delayTime = 3.f;
  shoot->searchSteps = 2;
  shoot->searchStepRadius = 4.f;
  shoot->targetBehaviour = enemy_states::kPatrol;
  shoot->OnFireCallback.Add([a = engine::Ref<engine::Animator>(anim)] {
    if (auto* x = a.get()) x->SetTrigger("Fire");
  });
  EnemyGunEffects::Build(muzzle->transform(), shoot);

  // ---- the patrol route ----
  engine::GameObject* routeGo = w->CreateGameObject("Patrol Route");
  auto* route = routeGo->AddComponent<beh::WayPointMap>();
  for (size_t i = 0; i < s.route.size(); ++i) {
    engine::GameObject* p = engine::CreateGameObject("Way Point " + std::to_string(i), routeGo->transform());
    p->transform()->SetPosition(s.route[i]);
    route->AddPoint(p->transform());
  }
  root->AddComponent<PatrolRouteKeeper>()->route = routeGo;

  auto idle = std::make_shared<beh::AIIdleBehaviour>();
  auto patrol = std::make_shared<beh::AIPatrolBehaviour>();
  patrol->map = engine::Ref<beh::WayPointMap>(route);
  patrol->patrolType = beh::AIPatrolBehaviour::PatrolType::Sequential;
  patrol->tolerance = 0.6f;
  patrol->targetBehaviour = enemy_states::kIdle;
  auto follow = std::make_shared<beh::AIFollowBehaviour>();
  follow->fieldOfView = engine::Ref<ai::Vision::FieldOfView>(vision);
  follow->targetBehaviour = enemy_states::kPatrol;
  auto run = std::make_shared<beh::AIRunAwayVisionBehaviour>();
  run->fieldOfView = engine::Ref<ai::Vision::FieldOfView>(vision);
  run->minDistance = 14.f;
  run->targetBehaviour = enemy_states::kPatrol;

  // Sent by its ears: turns to the noise, walks over at a brisk pace, looks round and
  // goes back to its beat.
  auto search = std::make_shared<beh::AISearchBehaviour>();
  search->fieldOfView = engine::Ref<ai::Vision::FieldOfView>(vision);
  search->returnBehaviour = enemy_states::kPatrol;
  // Out of the player's sight while the rifle is reloaded or it is badly hurt, then
  // back to the fight. Only the map hides it: what the vision sees through, the cover
  // does not count on.
  auto cover = std::make_shared<beh::AITakeCoverBehaviour>();
  cover->fieldOfView = engine::Ref<ai::Vision::FieldOfView>(vision);
  cover->targetSelection = ai::Vision::TargetSelection::Nearest;
  cover->returnBehaviour = enemy_states::kShoot;
  cover->finder.obstacleLayer = vision->obstacleLayer;
  // The figure has no crouch: only cover that hides it standing will do, all of its
  // body, where the agent may stop short of the point.
  cover->finder.allowCrouching = false;
  cover->finder.clearance = 0.9f;
  cover->threatEyeHeight = PlayerRigOptions{}.eyeHeight;

  OnEntry(*patrol, agent, {1.4f, 0.2f}, anim, false);
  OnEntry(*search, agent, {2.4f, 0.3f}, anim, false);
  OnEntry(*cover, agent, {3.6f, 0.2f}, anim, false);
  OnEntry(*follow, agent, {3.4f, kEnemyShootRange * 0.5f}, anim, false);
  OnEntry(*shoot, agent, {2.2f, 0.5f}, anim, true);
  OnEntry(*run, agent, {3.6f, 0.3f}, anim, false);

  using DC = cond::DistanceComparison;
  auto hurt = [] {
    return std::vector<std::shared_ptr<cond::Condition>>{
        std::make_shared<cond::OnTakeDamageCondition>(),
        std::make_shared<cond::HealthCompareCondition>(cond::HealthComparison::Less, kEnemyLowHealth)};
  };
  // A short look round before setting off, so a squad does not march in step.
  idle->AddTransition(To(enemy_states::kPatrol, {std::make_shared<cond::DelayCondition>(0.5f)}));
  patrol->AddTransition(To(enemy_states::kFollow, {std::make_shared<TargetInSightCondition>()}));
  follow->AddTransition(To(enemy_states::kShoot, {std::make_shared<cond::DistanceTargetCondition>(DC::LessOrEqual, kEnemyShootRange),
                                                  std::make_shared<cond::DelayCondition>(s.tuning.reactionTime)}));
  follow->AddTransition(To(enemy_states::kRunAway, hurt()));
  // Shot while it closes in, it has seen where the fire comes from: it answers now
  // rather than waiting out its reaction time under fire. (Badly hurt, it runs first.)
  follow->AddTransition(To(enemy_states::kShoot, {std::make_shared<cond::DistanceTargetCondition>(DC::LessOrEqual, kEnemyShootRange),
                                                  std::make_shared<cond::OnTakeDamageCondition>()}));
  search->AddTransition(To(enemy_states::kFollow, {std::make_shared<TargetInSightCondition>()}));
  // First in the list: when a chase or a run is due as well, that one is taken.
  shoot->AddTransition(To(enemy_states::kTakeCover, {std::make_shared<cond::TakeCoverCondition>()}));
  shoot->AddTransition(To(enemy_states::kFollow, {std::make_shared<cond::DistanceTargetCondition>(DC::Greater, kEnemyShootRange + 4.f)}));
  shoot->AddTransition(To(enemy_states::kRunAway, hurt()));
  run->AddTransition(To(enemy_states::kShoot, {std::make_shared<cond::DelayCondition>(2.5f)}));

  auto* controller = root->AddComponent<ai::NavMeshAIController>();
  controller->behaviours.Clear();
  controller->behaviours.Add(enemy_states::kIdle, idle);
  controller->behaviours.Add(enemy_states::kPatrol, patrol);
  controller->behaviours.Add(enemy_states::kFollow, follow);
  controller->behaviours.Add(enemy_states::kShoot, shoot);
  controller->behaviours.Add(enemy_states::kRunAway, run);
  controller->behaviours.Add(enemy_states::kSearch, search);
  controller->behaviours.Add(enemy_states::kTakeCover, cover);
  controller->startBehaviour = enemy_states::kIdle;

  // Ears: shots and a friend's death nearby, and hits from someone it cannot see, send
  // an idle or patrolling soldier to "Search". Dead or asleep, it hears nothing.
  auto* ears = root->AddComponent<ai::Awareness::AIHearing>();
  ears->controller = engine::Ref<ai::AIController>(controller);
  ears->health = engine::Ref<VarnelFPSRuntime::SystemModules::HealthModules::ObjectHealth>(health);
  ears->vision = engine::Ref<ai::Vision::FieldOfView>(vision);
  ears->searchBehaviour = enemy_states::kSearch;
  ears->alertableBehaviours = {enemy_states::kIdle, enemy_states::kPatrol, enemy_states::kSearch};

  auto* legs = root->AddComponent<SoldierLocomotion>();
  auto* mind = root->AddComponent<EnemyAISwitch>();
  mind->locomotion = engine::Ref<engine::Component>(legs);

  root->SetActive(true);
  return root;
}

void RegisterEnemyPrefab() {
  engine::World::RegisterPrefab(kEnemyPrefab, [] {
    EnemySetup s;
    s.tuning = CurrentEnemyTuning();
    if (const GameManager* gm = GameManager::ins(); gm && gm->PlayedLevelNumber() > 0)
      if (const LevelMap* map = LevelMapInfo::Of(gm->world()))
        s.route = PatrolRoute(*map, static_cast<size_t>(gm->PlayedLevelNumber() - 1));
    return BuildEnemyTemplate(s);
  });
}

uint32_t SoldierSightBlockers() {
  return engine::Layers::Bit(0) | engine::Layers::Bit(kMovingGeometryLayer);
}

uint32_t SoldierShotLayers() {
  using VarnelFPSRuntime::CoreModules::InputSystem::LNC;
  LNC::RegisterLayers();
  const int playerLayer = engine::Layers::NameToLayer(LNC::Player);
  return SoldierSightBlockers() | (playerLayer >= 0 ? engine::Layers::Bit(playerLayer) : 0u);
}

}  // namespace outpost
