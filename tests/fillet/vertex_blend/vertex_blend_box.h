#pragma once

// The box [0, 100] x [0, 60] x [0, 40] whose three edges at the corner (0, 0, 40) are filleted with radius 10 in one
// run, with a vertex blend at that corner, and the fill functions that the tests of vertex blends give the run. The
// corner is closed by a face that the application's fill function makes on a boundary of tracks at a setback from the
// vertex along each fillet, or by the fillets' emergency faces.
//
// A setback s on the edge along an axis puts the boundary's corners where the plane normal to that edge at distance s
// from the vertex cuts the fillet's two tracks, at distance r from the two other faces. Without setbacks the tracks of
// neighbouring fillets cross at the corners of the cube of side r at the vertex, and the boundary is made of three
// quarter circles on the ball of radius r tangent to the three faces: the ball's octant closes the corner, and the box
// loses (1 - pi/4) r^2 per unit length of the edges outside that cube and (1 - pi/6) r^3 inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSphere.h"
#include "geoops/distance/lay_down.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/ZIMTopFillingTool.h"
#include "topops/body_builders.h"
namespace vertex_blend_box {

using CornerMode = ZIMDynFilletBlendVertex::CornerMode;
using SpecMode = ZIMDynFilletBlendVertex::SpecMode;
using Type = ZIMBody::ZIMPropagationTypePr3;

inline constexpr double kRadius = 10;
inline constexpr double kTolerance = 1e-6;
inline const ZIMMathPoint kCorner(0, 0, 40);
/// The centre of the ball of radius r tangent to the three faces at the corner.
inline const ZIMMathPoint kBallCentre(kRadius, kRadius, 40 - kRadius);
/// A specification mode that places no setback.
inline constexpr auto kNoSetbackMode = static_cast<SpecMode>(2);

inline const std::string kSurfaceError = "TopOpInVertexBlendSurfaceCreation_ERR_6131";
inline const std::string kTrackError = "TopOpInVertexBlendTrackCreation_ERR_6130";

/// One boundary edge handed to a fill function, as points along it in the boundary's direction.
struct HandedEdge {
  std::vector<ZIMMathPoint> points;
  bool hasFace = false;
};

/// What the fill functions were handed over one run, and what the face-making one is to report.
struct FillRecord {
  int calls = 0;
  std::vector<int> fillTypes;
  std::vector<HandedEdge> edges;
  double g0 = 0;
  double g1Degrees = 0;
  bool twisted = false;
};
inline FillRecord gFill;

inline void Record(ZIMTopFillingTool* iTool, ZIMTopFillingInput* iInput) {
  constexpr int kSamples = 8;
  ++gFill.calls;
  gFill.fillTypes.push_back(iTool->GetFillType());
  gFill.edges.clear();
  for (const ZIMTopFillingInput::Boundary& boundary : iInput->GetBoundaries()) {
    HandedEdge handed;
    handed.hasFace = boundary.tangentTo != nullptr;
    ZIMCrvParam start, end;
    if (boundary.edge->GetParams(start, end))
      for (int sample = 0; sample <= kSamples; ++sample) {
        const int step = boundary.orientation == 1 ? sample : kSamples - sample;
        handed.points.push_back(
            boundary.edge->EvalPoint(ZIMCrvParam(static_cast<double>(step) / kSamples, start, end)));
      }
    gFill.edges.push_back(handed);
  }
}

/// Records what it is handed and makes nothing.
inline int RecordAndRefuse(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool* iTool, ZIMBody*, ZIMShell*,
                           ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>&) {
  Record(iTool, iInput);
  return 1;
}

/// Throws as a failing fill of the platform would.
inline int RecordAndThrow(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool* iTool, ZIMBody*, ZIMShell*,
                          ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>&) {
  Record(iTool, iInput);
  throw ZIMGeometricObjectsInternalError("no filling surface");
}

/// Closes the hole with a face on the ball at the corner when the whole boundary lies on it, else makes nothing. The
/// face's normal points away from the centre; the boundary runs round it anticlockwise or clockwise seen from there,
/// which sets the side of the face on its edges. The report carries the deviations that the test asks for.
inline int FillOnTheBall(ZIMGeoFactory* iFactory, const ZIMTopData&, ZIMTopFillingTool* iTool, ZIMBody* iBody,
                         ZIMShell* iShell, ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>& oReport) {
  Record(iTool, iInput);
  ZIMMathVector area(0, 0, 0);
  for (const HandedEdge& edge : gFill.edges)
    for (std::size_t index = 0; index < edge.points.size(); ++index) {
      if (std::abs(edge.points[index].DistanceTo(kBallCentre) - kRadius) > kTolerance) return 1;
      if (index > 0) area += Cross(edge.points[index - 1] - kBallCentre, edge.points[index] - kBallCentre);
    }
  const ZIMMathVector outwards = kCorner - kBallCentre;
  const short sense = Dot(area, outwards) > 0 ? kSideLeft : kSideRight;

  ZIMFace* face = iBody->CreateFace();
  face->SetSurface(iFactory->CreateSphere(ZIMMathAxis(kBallCentre), kRadius), 1);
  ZIMLoop* loop = iBody->CreateLoop(ZIMLocation::kOuter);
  face->AddLoop(loop);
  for (const ZIMTopFillingInput::Boundary& boundary : iInput->GetBoundaries()) {
    const auto side = static_cast<short>(sense * boundary.orientation);
    face->AddEdge(boundary.edge, side, loop);
    // As a fill does, each edge of the border is laid on the face it bounds.
    ZIMPCurve* onBall =
        CreatePCurveOnSurface(boundary.edge->GetCurve(), boundary.edge->GetLimits(), face->GetSurface());
    boundary.edge->AddPCurve(onBall, 0);
    boundary.edge->SetPCurve(face, side, onBall);
  }
  iShell->AddCell(face);
  oReport = std::make_unique<ZIMTopFillingReport>();
  oReport->AddFace(face, gFill.twisted);
  oReport->SetG0MaxDeviation(gFill.g0);
  oReport->SetG1MaxDeviation(gFill.g1Degrees * std::numbers::pi / 180);
  return 0;
}

/// The edge of the body that holds the point.
inline ZIMEdge* EdgeAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMEdge* edge : iBody->GetEdges())
    if (edge->GetBoundingBox().IsContaining(iPoint, 1e-3)) return edge;
  return nullptr;
}

/// The error raised by a run: its key, the keys of its diagnoses and their first locations.
struct Raised {
  std::string key;
  std::vector<std::string> diagnoses;
  std::vector<const ZIMBody*> locations;
  /// The body that the run worked in, as the error left it.
  const ZIMBody* workingBody = nullptr;
};

/// How many of the points lie within the tolerance of the point.
inline int CountNear(const std::vector<ZIMMathPoint>& iPoints, const ZIMMathPoint& iPoint) {
  return static_cast<int>(
      std::ranges::count_if(iPoints, [&](const ZIMMathPoint& iOther) { return iOther.DistanceTo(iPoint) < 1e-6; }));
}

/// The edges of the body's wires, counted over all of them.
inline int CountWireEdges(const ZIMBody* iBody, int* oWires = nullptr) {
  int edges = 0, wires = 0;
  for (int index = 1; index <= iBody->GetNbDomains(); ++index)
    if (const auto* wire = ZIMCast<ZIMWire>(iBody->GetDomain(index))) {
      ++wires;
      edges += wire->GetNbCells();
    }
  if (oWires) *oWires = wires;
  return edges;
}

class VertexBlendAtABoxCorner : public testing::Test {
 protected:
  VertexBlendAtABoxCorner() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box), _Journal(&_Config) {
    gFill = {};
    // Round the corner, in the order in which each fillet's first side faces the next one.
    for (const ZIMMathPoint& point : {ZIMMathPoint(50, 0, 40), ZIMMathPoint(0, 0, 20), ZIMMathPoint(0, 30, 40)})
      _Edges.push_back(EdgeAt(_Box, point));
  }
  ~VertexBlendAtABoxCorner() override { EXPECT_TRUE(_Snapshot.IsUnchanged()); }

  /// The side of the edge at which the corner lies: +1 at its start vertex.
  static int DirectionAtCorner(const ZIMEdge* iEdge) {
    return iEdge->GetStartVertex()->GetMathPoint().DistanceTo(kCorner) < kTolerance ? 1 : -1;
  }

  /// A vertex blend on the three edges whose setback points lie at iSetback from the corner along each edge, each
  /// given as the ratio of the edge's length at which that point lies from the edge's start.
  std::unique_ptr<ZIMBlendVertex> BlendAtCorner(SpecMode iSpecMode, CornerMode iCornerMode, double iSetback) const {
    std::vector<std::unique_ptr<ZIMBlendVertexSpec>> owned;
    ZIMListPtrZIMDynFilletBlendVertexSpec specs;
    for (ZIMEdge* edge : _Edges) {
      const int direction = DirectionAtCorner(edge);
      const double length = edge->GetLength();
      const double ratio = direction == 1 ? iSetback / length : 1 - iSetback / length;
      owned.push_back(std::make_unique<ZIMBlendVertexSpec>(edge, ratio, direction, 0.0));
      specs.Append(owned.back().get());
    }
    auto blend = std::make_unique<ZIMBlendVertex>(iSpecMode, specs);
    blend->SetCornerMode(iCornerMode);
    return blend;
  }

  /// Fillets the three edges in one run with the vertex blend: the result body, or null with the error raised.
  ZIMBody* Run(ZIMBlendVertex* iBlend, ZIMFillFunction iFill, Raised& oRaised) {
    ZIMBlendParams params;
    params.SetVertexBlending(true);
    params.SetReconfigFillFunction(iFill);
    params.AddBlendVertex(iBlend);
    std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
    ZIMMultiRibbonFillet fillet(_Box, _Factory.CreateBody(), &_Config, &_Journal, true);
    for (ZIMEdge* edge : _Edges) {
      ribbons.push_back(std::make_unique<ZIMEdgeFilletRibbon>(kRadius, edge, _Box, _Box, &_Config, Type::kTangency,
                                                              &params, nullptr));
      fillet.AppendEdgeFillet(ribbons.back().get(), &params);
    }
    try {
      fillet.Run(ZIMTopOpPrevisualization::kOff);
    } catch (const ZIMError& error) {
      oRaised.key = error.GetMsgId();
      oRaised.workingBody = fillet.GetResultBody();
      for (const ZIMQRXDiagnosis& diagnosis : error.GetDiagnosisList()) {
        oRaised.diagnoses.emplace_back(diagnosis.GetMsgId());
        for (const ZIMBody* body : diagnosis.GetFirstLocation()) oRaised.locations.push_back(body);
      }
      return nullptr;
    }
    return fillet.GetResultBody();
  }

  /// The boundary's corners that a setback s along each edge gives, or, for none, the corners of the cube of side r.
  static std::vector<ZIMMathPoint> ExpectedCorners(std::optional<double> iSetback) {
    const double r = kRadius, top = kCorner.GetZ();
    if (!iSetback) return {{r, r, top}, {r, 0, top - r}, {0, r, top - r}};
    const double s = *iSetback;
    return {{s, r, top}, {s, 0, top - r}, {r, s, top}, {0, s, top - r}, {r, 0, top - s}, {0, r, top - s}};
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  ZIMQRXJournalList _Journal;
  std::vector<ZIMEdge*> _Edges;
};

}  // namespace vertex_blend_box
