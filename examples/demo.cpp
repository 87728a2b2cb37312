// Builds a bracket with a boss and a hole, rounds its convex and its concave edges, follows a face through the
// journal, writes the result as a mesh, and shows how a refused fillet is caught and read.
//
//     demo [FILE.obj]

#include <iomanip>
#include <iostream>
#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMMesh.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

/// The edge of the body whose box holds the point: the way a user's pick would find it.
ZIMEdge* EdgeAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMEdge* edge : iBody->GetEdges())
    if (edge->GetBoundingBox().IsContaining(iPoint, 1e-3)) return edge;
  throw ZIMError("The demo found no edge there.");
}

/// The face of the body whose box holds the point.
ZIMFace* FaceAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMFace* face : iBody->GetFaces())
    if (face->GetBoundingBox().IsContaining(iPoint, 1e-3)) return face;
  throw ZIMError("The demo found no face there.");
}

void Report(const char* iWhat, ZIMBody* iBody) {
  std::cout << std::fixed << std::setprecision(4) << iWhat << ": " << CheckBody(iBody).GetText() << ", "
            << iBody->GetFaces().Size() << " faces, volume " << ComputeVolume(iBody) << '\n';
}

/// One fillet run: each edge becomes a ribbon of its radius, with its tangent chain. The input body stays as it was;
/// the result is a new body of the factory.
ZIMBody* Fillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                const std::vector<std::pair<ZIMEdge*, double>>& iEdges) {
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(iFactory, iData, iBody);
  for (const auto& [edge, radius] : iEdges) {
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{edge}, {ZIMDynFilletRadius(radius)});
    fillet->Append(&ribbon);  // the operator keeps a copy
  }
  fillet->Run();  // throws a ZIMError when the fillet cannot be made
  return fillet->GetResult();
}

/// Tries a fillet that cannot be made on the edge at the point, and reads the error that refuses it.
void ShowRefusal(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, const ZIMMathPoint& iOnEdge,
                 double iRadius) {
  try {
    Fillet(iFactory, iData, iBody, {{EdgeAt(iBody, iOnEdge), iRadius}});
  } catch (const ZIMError& refusal) {
    std::cout << "A radius of " << std::defaultfloat << iRadius << std::fixed << " is refused (" << refusal.GetMsgId()
              << "): " << refusal.GetMessage() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) try {
  const char* objPath = argc > 1 ? argv[1] : "demo.obj";

  // The factory owns all that is made in it; the configuration says at which release level the operators work (the
  // newest by default); the journal records what becomes of each face and edge.
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMQRXJournalList journal(&config);
  const ZIMTopData data(&config, &journal);

  // An L-shaped bracket 20 high, a boss on its long arm and a hole through its short arm.
  const ZIMProfile outline{{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 80}, {0, 80}};
  ZIMBody* bracket = ZIMCreatePrism(&factory, outline, 20);
  bracket = ZIMCreateBoss(bracket, ZIMProfile::Circle(85, 20, 10), /*level*/ 20, /*height*/ 15);
  bracket = ZIMCreateBoss(bracket, ZIMProfile::Circle(20, 60, 8), /*level*/ 20, /*height*/ -20);
  Report("The bracket", bracket);

  // Convex edges: the outer upright edge, radius 8, and the rim of the hole, radius 2.
  ZIMFace* top = FaceAt(bracket, {60, 30, 20});
  ZIMBody* rounded =
      Fillet(&factory, data, bracket, {{EdgeAt(bracket, {120, 0, 10}), 8}, {EdgeAt(bracket, {28, 60, 20}), 2}});
  Report("Convex edges rounded", rounded);

  // Concave edges: the inner corner of the L, radius 6, and the root of the boss, radius 3.
  ZIMBody* filleted =
      Fillet(&factory, data, rounded, {{EdgeAt(rounded, {40, 40, 10}), 6}, {EdgeAt(rounded, {95, 20, 20}), 3}});
  Report("Concave edges filleted", filleted);

  // The top face of the bracket, followed through both runs: the fillets trimmed it, and the journal gives its image.
  ZIMListPtrZIMGeometry images;
  journal.FindLasts(top, images);
  for (ZIMGeometry* image : images)
    if (auto* face = ZIMCast<ZIMFace>(image); face && filleted->GetFaces().Contains(face))
      std::cout << "The top face became a face of area " << ComputeArea(face) << " (it was " << ComputeArea(top)
                << ")\n";

  ZIMMesh(filleted).WriteObj(objPath);
  std::cout << "Wrote " << objPath << '\n';

  // A fillet that cannot exist is refused with an error that says why; the input body is unchanged, and the factory
  // holds nothing of the failed run.
  for (const double radius : {2000.0, -1.0}) ShowRefusal(&factory, data, filleted, {0, 40, 20}, radius);
  return CheckBody(filleted).IsValid() ? 0 : 1;
} catch (const ZIMError& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
