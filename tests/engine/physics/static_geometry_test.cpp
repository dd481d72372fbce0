#include "engine/physics/static_geometry.h"

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

Vec3 Normal(const std::vector<Vec3>& v, const std::vector<int>& idx, size_t t) {
  const Vec3 a = v[static_cast<size_t>(idx[t])], b = v[static_cast<size_t>(idx[t + 1])], c = v[static_cast<size_t>(idx[t + 2])];
  return math::Cross(b - a, c - a);
}

// Every triangle's normal points away from the given interior point.
void ExpectOutward(const std::vector<Vec3>& v, const std::vector<int>& idx, size_t from, size_t to, Vec3 inside) {
  for (size_t t = from; t < to; t += 3) {
    const Vec3 centroid = (v[static_cast<size_t>(idx[t])] + v[static_cast<size_t>(idx[t + 1])] + v[static_cast<size_t>(idx[t + 2])]) / 3.f;
    EXPECT_GT(math::Dot(Normal(v, idx, t), centroid - inside), 0) << "triangle " << t / 3;
  }
}

TEST_F(PhysicsTest, StaticGeometryTakesStaticSolidsOnly) {
  GameObject* box = Box(w, {1, 2, 3}, {2, 2, 2}, math::Euler(0, 30, 0));
  GameObject* mirrored = Box(w, {10, 0, 0}, {1, 1, 1});
  mirrored->transform()->SetLocalScale({-1, 1, 1});
  GameObject* trig = Box(w, {0, 10, 0}, {1, 1, 1});
  trig->GetComponent<Collider>()->SetIsTrigger(true);
  DynamicBox(w, {0, 20, 0}, {1, 1, 1});
  GameObject* kin = Box(w, {20, 0, 0}, {1, 1, 1});
  kin->AddComponent<Rigidbody>()->SetIsKinematic(true);
  GameObject* off = Box(w, {30, 0, 0}, {1, 1, 1});
  off->GetComponent<Collider>()->SetEnabled(false);
  GameObject* layered = Box(w, {40, 0, 0}, {1, 1, 1}, QuatIdentity(), 7);
  GameObject* p = w.CreateGameObject("player");
  p->AddComponent<CharacterController>();

  std::vector<Vec3> v{{9, 9, 9}};  // existing content is kept and indexed past
  std::vector<int> idx;
  CollectStaticGeometry(w, v, idx, ~Layers::Bit(7));
  ASSERT_EQ(idx.size(), 3u * 12u * 3u);  // box, mirrored box, kinematic box
  for (int i : idx) EXPECT_GE(i, 1);
  ExpectOutward(v, idx, 0, 36, box->transform()->position());
  ExpectOutward(v, idx, 36, 72, mirrored->transform()->position());
  // The rotated box's corners are where the transform puts them.
  const Bounds b = box->GetComponent<Collider>()->bounds();
  for (size_t i = 1; i < 9; ++i) EXPECT_TRUE(b.Contains(v[i] * 0.9999f + b.center * 0.0001f));

  idx.clear();
  v.clear();
  CollectStaticGeometry(w, v, idx);
  EXPECT_EQ(idx.size(), 4u * 36u);  // the layer-7 box too
  (void)layered;
}

TEST_F(PhysicsTest, StaticGeometryRoundShapesAndTerrain) {
  GameObject* s = w.CreateGameObject("s");
  s->transform()->SetPosition({0, 5, 0});
  s->AddComponent<SphereCollider>(1.f);
  GameObject* c = w.CreateGameObject("c");
  c->transform()->SetPosition({5, 5, 0});
  c->AddComponent<CapsuleCollider>(0.5f, 3.f)->SetDirection(CapsuleCollider::kAxisZ);
  GameObject* t = w.CreateGameObject("t");
  t->AddComponent<TerrainCollider>(3, 2, std::vector<float>{0, 1, 0, 0, 1, 0}, Vec2(4, 2));
  std::vector<Vec3> v;
  std::vector<int> idx;
  CollectStaticGeometry(w, v, idx);
  // Sphere and capsule come first in creation order; their triangles face outwards
  // and stay within their shapes.
  size_t sphereTris = 0;
  {
    std::vector<Vec3> lv;
    std::vector<int> li;
    s->GetComponent<Collider>()->AppendLocalTriangles(lv, li);
    sphereTris = li.size();
  }
  ExpectOutward(v, idx, 0, sphereTris, {0, 5, 0});
  for (size_t i = 0; i < sphereTris; ++i) EXPECT_LE(math::Distance(v[static_cast<size_t>(idx[i])], {0, 5, 0}), 1.0001f);
  // Terrain: 2 x 1 cells, 4 triangles, all facing up, last in the list.
  const size_t n = idx.size();
  for (size_t tri = n - 12; tri < n; tri += 3) EXPECT_GT(Normal(v, idx, tri).y, 0);
  float top = 0;
  for (size_t i = n - 12; i < n; ++i) top = std::max(top, v[static_cast<size_t>(idx[i])].y);
  EXPECT_FLOAT_EQ(top, 1.f);
}

}  // namespace
}  // namespace physics_test
