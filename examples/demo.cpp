// Builds a plate with a boss and a hole, checks and measures it, and writes it as a mesh.
//
//     demo [FILE.obj]

#include <iomanip>
#include <iostream>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMMesh.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

int main(int argc, char** argv) try {
  const char* objPath = argc > 1 ? argv[1] : "demo.obj";

  // The factory owns all that is made in it. Each operation gives a new body and leaves its input as it was.
  ZIMGeoFactory factory;
  ZIMBody* plate = ZIMCreateBox(&factory, 100, 60, 10);
  ZIMBody* bossed = ZIMCreateBoss(plate, ZIMProfile::Circle(30, 30, 15), /*level*/ 10, /*height*/ 20);
  ZIMBody* part = ZIMCreateBoss(bossed, ZIMProfile::Circle(75, 30, 10), /*level*/ 10, /*height*/ -10);

  const ZIMBodyCheckReport report = CheckBody(part);
  std::cout << std::fixed << std::setprecision(4) << "A plate with a boss and a hole: " << report.GetText() << ", "
            << part->GetFaces().Size() << " faces, volume " << ComputeVolume(part) << ", area " << ComputeArea(part)
            << '\n';

  ZIMMesh(part).WriteObj(objPath);
  std::cout << "Wrote " << objPath << '\n';

  // What cannot be done is an exception, with a sentence for the user.
  try {
    ZIMCreateBoss(part, ZIMProfile::Circle(95, 30, 10), 10, 5);
  } catch (const ZIMError& refusal) {
    std::cout << "A boss over the edge is refused: " << refusal.GetMessage() << '\n';
  }
  return report.IsValid() ? 0 : 1;
} catch (const ZIMError& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
