/*
 * Turns the scene tree into culled, sorted batches in three stages. A recursive walk gathers one
 * item per mesh and picks the camera and sun on its way. The build then works out the camera, fog
 * and shadow-map matrices and puts each item into a group by mesh and handedness, for the camera,
 * the shadow map, both or neither. Last, the groups are laid end to end in the one instance array
 * and the ground markings are copied. The order matters: culling needs the matrices, and a batch's
 * offset is known only when the groups before it are laid down.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ground_markings.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/models.h"
#include "engine/render/sun.h"
#include "engine/render/texture_data.h"

namespace engine {
namespace {

constexpr int kPlane = 1;  // primitiveIndex("plane"): flat ground casts no shadow
// Unit primitives fit in a sphere of this radius.
constexpr float kUnitRadius = 0.8660254f;

// What the window shows behind the UI when no camera is shown.
constexpr Color kNoCameraSky{0.73f, 0.85f, 0.95f, 1};

// The normal points into the view, so dot(n, p) + d is how far p lies inside, negative when
// outside.
struct Plane {
  Vec3 n;
  float d;
};

// Clip space keeps -w <= x, y, z <= w, so each plane is the matrix's last row plus or minus one of
// the other three: left, right, bottom, top, near, far.
std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
  auto row = [&](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<Plane, 6> planes;
  const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 2; ++s) {
      const auto& r = *rows[i];
      float sign = s == 0 ? 1.0f : -1.0f;
      Vec3 n{r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]};
      float d = r3[3] + sign * r[3];
      float len = length(n);
      // Unit normals make the plane's value a distance in metres, which can then be compared with
      // a bounding radius. A zero normal is left alone rather than divided by.
      if (len > 0) n = n / len, d /= len;
      planes[static_cast<size_t>(i * 2 + s)] = {n, d};
    }
  return planes;
}

// Matrices are stored column by column: columns 0 to 2 are the scaled axes and column 3 the
// position.
Vec3 column(const Mat4& m, int c) {
  return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
}

// The longest axis scales the sphere. An object scaled 2, 1, 4 gets 4 * 0.866 = 3.46 m.
float boundingRadius(const Mat4& m) {
  float s = std::max(
      {lengthSquared(column(m, 0)), lengthSquared(column(m, 1)), lengthSquared(column(m, 2))});
  return kUnitRadius * std::sqrt(s);
}

// The triple product is the determinant's sign: negative when an odd number of axes is flipped.
// Scale (-1, 1, 1) is mirrored, (-1, -1, 1) is only a turn.
bool mirrored(const Mat4& m) {
  return dot(cross(column(m, 0), column(m, 1)), column(m, 2)) < 0;
}

// Subtracting the floor keeps negative values in range too: -0.25 becomes 0.75, the same place in
// a repeating texture.
float wrap01(float v) {
  return v - std::floor(v);
}

DrawInstance instanceOf(const Mat4& model, const Material& m) {
  DrawInstance in{};
  std::copy(std::begin(model.m), std::end(model.m), in.model);
  in.color[0] = m.baseColor.r;
  in.color[1] = m.baseColor.g;
  in.color[2] = m.baseColor.b;
  in.color[3] = m.baseColor.a;
  in.uv[0] = m.mainTextureScale.x;
  in.uv[1] = m.mainTextureScale.y;
  // The texture repeats; wrapping keeps an ever-growing scroll offset precise.
  in.uv[2] = wrap01(m.mainTextureOffset.x);
  in.uv[3] = wrap01(m.mainTextureOffset.y);
  in.params[0] = m.specular;
  in.params[1] = m.emission;
  in.params[2] = m.worldSpaceUV ? 1.0f : 0.0f;
  // A negative layer tells the surface shader to use the plain colour, so an unknown texture name
  // draws untextured.
  in.params[3] = static_cast<float>(m.texture.empty() ? -1 : proceduralTextureIndex(m.texture));
  return in;
}

// The sun's settings, or a high sun's when the scene has none.
struct Lighting {
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.85f;
  Color ambientSky{0.58f, 0.64f, 0.74f, 1};
  Color ambientGround{0.40f, 0.38f, 0.34f, 1};
  bool shadows = true;
  float shadowDistance = 70;
  float shadowStrength = 0.7f;
  static Lighting of(const Sun& s) {
    // Filled by position, so this order must follow the order in which the fields are declared.
    return {s.color,   s.intensity,      s.ambientSky,    s.ambientGround,
            s.shadows, s.shadowDistance, s.shadowStrength};
  }
};

Color scaled(const Color& c, float k) {
  return {c.r * k, c.g * k, c.b * k, 1};
}

// Appends the non-empty groups to `out` as batches, their instances to `instances`.
void appendBatches(const std::vector<std::vector<DrawInstance>>& groups,
                   std::vector<DrawInstance>& instances, std::vector<DrawBatch>& out) {
  // The group number packs mesh and handedness: group 7 is primitive 3, mirrored.
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].empty()) continue;
    // The batch must be pushed before its instances are inserted, because the array's size at this
    // point is its first index.
    out.push_back({static_cast<int>(g / 2), g % 2 == 1, instances.size(), groups[g].size()});
    instances.insert(instances.end(), groups[g].begin(), groups[g].end());
  }
}

}  // namespace

// The whole text is the key, so two objects naming the same missing mesh get a warning each.
void DrawListBuilder::warnOnce(const std::string& text) {
  if (warned_.insert(text).second) log_.warning(text);
}

// A primitive's name wins over a model's of the same name. Items hold bare pointers to materials,
// which have to stay valid until build has read them.
void DrawListBuilder::addRenderer(World& world, MeshRenderer& r, const Mat4& model) {
  int prim = primitiveIndex(r.mesh);
  if (prim >= 0) {
    items_.push_back({model, &r.drawnMaterial(), prim, r.castShadows && prim != kPlane});
    return;
  }
  const Model* m = findModel(r.mesh);
  if (!m) {
    warnOnce("MeshRenderer on '" + r.gameObject().path() + "': no mesh or model named '" + r.mesh +
             "'");
    return;
  }
  MaterialLibrary& lib = MaterialLibrary::of(world);
  for (const ModelPart& p : m->parts) {
    // A part that names no material takes the renderer's, so one model can be coloured per object.
    const Material* mat = p.material.empty() ? &r.drawnMaterial() : &lib.get(p.material);
    items_.push_back({model * Mat4::trs(p.position, p.rotation, p.scale), mat, p.primitive,
                      r.castShadows && p.primitive != kPlane});
  }
}

// Parents come before their children because a child's pose is multiplied onto its parent's
// matrix. An inactive or dying object ends the walk there, hiding its whole subtree.
void DrawListBuilder::collect(World& world, GameObject& o, const Mat4& parent, Camera*& camera,
                              Sun*& sun) {
  if (!o.activeSelf() || o.destroying()) return;
  // What physics moves is drawn between its last two steps, so it glides at any frame rate.
  Vec3 position;
  Quat rotation;
  world.motion().drawnLocalPose(o, position, rotation);
  Mat4 model = parent * Mat4::trs(position, rotation, o.localScale());
  for (const auto& c : o.components()) {
    if (!c->enabled() || c->destroying()) continue;
    if (auto* r = c->as<MeshRenderer>()) {
      if (r->visible) addRenderer(world, *r, model);
    } else if (auto* cam = c->as<Camera>()) {
      if (!camera || cam->depth > camera->depth) camera = cam;
    } else if (auto* s = c->as<Sun>()) {
      if (!sun) sun = s;
    }
  }
  for (GameObject* child : o.children()) collect(world, *child, model, camera, sun);
}

void DrawListBuilder::build(World& world, const DrawTarget& target, DrawList& out) {
  // The caller's list is reused, so whatever must hold after the early return below is reset here.
  // Clearing the vectors keeps their memory for the next frame.
  out.instances.clear();
  out.shadowPass.clear();
  out.opaquePass.clear();
  out.transparentPass.clear();
  out.groundMarkings.clear();
  out.groundMarkingVertices = 0;
  out.hasCamera = false;
  out.skyColor = kNoCameraSky;
  out.shadowStrength = 0;

  items_.clear();
  Camera* cam = nullptr;
  Sun* sun = nullptr;
  for (GameObject* root : world.roots()) collect(world, *root, Mat4::identity(), cam, sun);
  // The matrices, light and fog keep their former values in this case, so hasCamera has to be
  // checked before they are read.
  if (!cam) return;
  out.hasCamera = true;

  Vec3 eye;
  Quat camRot;
  world.motion().drawnPose(cam->gameObject(), eye, camRot);
  const Vec3 camForward = camRot * Vec3::forward();
  const float aspect =
      static_cast<float>(std::max(target.width, 1)) / static_cast<float>(std::max(target.height, 1));
  cam->aspect = aspect;  // the UI places marks over the 3D view with the camera's projection
  // The near plane stays above zero and the far one at least a metre beyond it, since a
  // perspective matrix divides by their difference.
  const float nearClip = std::max(cam->nearClip, 0.01f);
  const float farClip = std::max(cam->farClip, nearClip + 1);
  // A lens of 0 or 180 degrees has no perspective to speak of; keep it drawable.
  const float fov =
      std::isfinite(cam->fieldOfView) ? std::clamp(cam->fieldOfView, 1.0f, 170.0f) : 55.0f;
  const Mat4 viewProj = Mat4::perspective(fov, aspect, nearClip, farClip) * Mat4::view(eye, camRot);
  const auto frustum = frustumPlanes(viewProj);
  out.viewProj = viewProj;
  out.eye = eye;
  out.skyColor = cam->skyColor;
  out.skyTopColor = cam->skyTopColor;
  // An end at or before the start means no fog, which also avoids a division by zero. From 50 to
  // 250 m the scale is 0.005, so a point at 150 m is half fogged.
  const bool fog = cam->fogEnd > cam->fogStart;
  out.fogStart = cam->fogStart;
  out.fogScale = fog ? 1.0f / (cam->fogEnd - cam->fogStart) : 0.0f;

  const Lighting light = sun ? Lighting::of(*sun) : Lighting{};
  Vec3 sunDir = sun ? sun->gameObject().forward() : normalized(Vec3{0.35f, -0.8f, 0.5f});
  if (sunDir == Vec3::zero()) sunDir = -Vec3::up();
  out.sunDirection = sunDir;
  out.sunColor = scaled(light.color, light.intensity);
  out.ambientSky = light.ambientSky;
  out.ambientGround = light.ambientGround;
  const bool shadows = light.shadows && light.shadowStrength > 0 && target.shadowMap;

  // The shadow map covers a square around the part of the view near the camera, snapped to
  // whole texels in the sun's frame so its edges do not crawl as the camera moves.
  const float radius = std::max(light.shadowDistance, 5.0f) * 0.6f;
  // A nearly vertical sun runs parallel to the up vector, which would leave the rotation
  // undefined, so forward is used instead.
  const Quat lightRot =
      Quat::lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  // The light's view is taken from the world origin, not the camera: the texel grid then stays put
  // in the world, which the snapping below relies on.
  const Mat4 lightView = Mat4::view(Vec3::zero(), lightRot);
  // A shadow distance of 70 gives a half-width of 42 m and a centre 31.5 m ahead of the eye,
  // leaving some cover behind the camera. With 2048 texels a side, one texel is about 4 cm.
  Vec3 centre = lightView.transformPoint(eye + camForward * (radius * 0.75f));
  const float texel = 2 * radius / static_cast<float>(std::max(target.shadowMapSize, 1));
  centre.x = std::floor(centre.x / texel) * texel;
  centre.y = std::floor(centre.y / texel) * texel;
  const Mat4 lightProj =
      Mat4::orthographic(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
                         centre.z - radius - 150, centre.z + radius + 50);
  out.lightViewProj = lightProj * lightView;
  // Maps clip coordinates from -1..1 to the 0..1 a texture lookup uses, depth included.
  const Mat4 toTexture =
      Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
  out.shadowMatrix = toTexture * out.lightViewProj;
  out.shadowTexelMetres = texel;

  const size_t groups = primitiveNames().size() * 2;
  opaqueGroups_.resize(groups);
  shadowGroups_.resize(groups);
  for (auto& g : opaqueGroups_) g.clear();
  for (auto& g : shadowGroups_) g.clear();
  transparent_.clear();
  for (const Item& item : items_) {
    if (item.material->texture.size() && proceduralTextureIndex(item.material->texture) < 0)
      warnOnce("Material '" + item.material->name + "': no texture named '" +
               item.material->texture + "'");
    const Vec3 c = column(item.model, 3);
    const float r = boundingRadius(item.model);
    // The same packing as appendBatches undoes: twice the primitive, plus one when mirrored.
    const int group = item.primitive * 2 + (mirrored(item.model) ? 1 : 0);
    const bool see = item.material->baseColor.a < 0.999f;
    DrawInstance inst = instanceOf(item.model, *item.material);
    bool inView = true;
    // An item is dropped only when its sphere lies wholly outside one plane. A big one near a
    // corner may be kept without being visible, which costs a little drawing but loses nothing.
    for (const Plane& p : frustum)
      if (dot(p.n, c) + p.d < -r) {
        inView = false;
        break;
      }
    if (inView) {
      if (see)
        transparent_.push_back({lengthSquared(c - eye), group, inst});
      else
        opaqueGroups_[static_cast<size_t>(group)].push_back(inst);
    }
    // Tested apart from the camera's frustum, since something behind the camera can throw its
    // shadow into view. An item seen by both passes is stored twice in the instance array.
    if (shadows && item.castsShadow && !see) {
      Vec3 l = lightView.transformPoint(c);
      if (std::fabs(l.x - centre.x) <= radius + r && std::fabs(l.y - centre.y) <= radius + r)
        shadowGroups_[static_cast<size_t>(group)].push_back(inst);
    }
  }
  // Near things first, so the depth test spares the pixels they hide.
  for (auto& g : opaqueGroups_)
    std::sort(g.begin(), g.end(), [&](const DrawInstance& a, const DrawInstance& b) {
      auto d = [&](const DrawInstance& i) {
        return lengthSquared(Vec3{i.model[12], i.model[13], i.model[14]} - eye);
      };
      return d(a) < d(b);
    });
  // Blending needs what lies behind to be drawn already. Distances are squared and measured to the
  // objects' centres.
  std::sort(transparent_.begin(), transparent_.end(),
            [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });

  appendBatches(opaqueGroups_, out.instances, out.opaquePass);
  appendBatches(shadowGroups_, out.instances, out.shadowPass);
  // One batch per instance: merging them by mesh would lose the far to near order.
  for (const Transparent& t : transparent_) {
    out.transparentPass.push_back({t.group / 2, t.group % 2 == 1, out.instances.size(), 1});
    out.instances.push_back(t.instance);
  }
  // With no caster the strength stays 0, and the surface shader then skips its shadow lookup.
  if (!out.shadowPass.empty()) out.shadowStrength = clamp01(light.shadowStrength);
  addGroundMarkings(world, out);
}

void DrawListBuilder::addGroundMarkings(World& world, DrawList& out) {
  const GroundMarkings* markings = world.findSystem<GroundMarkings>();
  if (!markings || markings->vertexCount() == 0) return;
  const size_t count = markings->vertexCount();
  const float hidden = clamp01(markings->hiddenOpacity);
  std::vector<float>& floats = out.groundMarkings;
  // Seven floats a vertex, doubled when the hidden copy is wanted: 6 vertices take 42 floats or
  // 84.
  floats.resize(count * (hidden > 0 ? 14 : 7));
  float* f = floats.data();
  // Placed in the world as they are copied, which is all a marking laid out in a frame costs.
  markings->forEachVertex([&](Vec3 p, Color c) {
    *f++ = p.x, *f++ = p.y, *f++ = p.z, *f++ = c.r, *f++ = c.g, *f++ = c.b, *f++ = c.a;
  });
  if (hidden > 0) {
    // The loop above has left f just past the first copy, provided it visited exactly
    // vertexCount() vertices. The second copy starts there, and only its alpha, the seventh float,
    // is scaled.
    std::copy_n(floats.data(), count * 7, f);
    for (size_t i = 0; i < count; ++i) f[i * 7 + 6] *= hidden;
  }
  out.groundMarkingVertices = count;
}

}  // namespace engine
