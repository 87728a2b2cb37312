// The comparison of two closed loops of relimitation ribbons by a planar test ribbon: shot from a point of the first
// loop into the fillet, it meets the second loop either on the side that the first loop bounds or beyond it.

#include <limits>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// Where along the track, from its start to its end, the test ribbon leaves.
constexpr double kTestRatio = 0.4;

using LoopChoice = Self::LoopChoice;

/// The test objects of one comparison, released in the right order whatever happens.
struct TestShot {
  std::unique_ptr<ZIMPlanarRibMaker> maker;
  std::unique_ptr<ZIMRlmRib> ribbon;
  ZIMVertex* vertex = nullptr;
  ZIMContactPairs crossings;
  ZIMRawCollint owners, sections, indicesOnTest;

  ~TestShot() {
    for (ZIMContactPair* pair : crossings) delete pair;
    ribbon.reset();
    maker.reset();
    if (vertex) {
      // The factory removes it once nothing uses it any more; a vertex already removed is left alone.
      if (ZIMGeoFactory* factory = vertex->GetFactory()) factory->Remove(vertex);
      vertex->Release();
    }
  }
};

/// The test ribbon, run by a planar ribbon maker of the creation body iBody from the shot's vertex on the face, along
/// its track, in the direction given; a run that gives no ribbon throws kCodeImpossibleState.
void ShootTestRibbon(TestShot& ioShot, ZIMRlmMacroTool& iMacroTool, ZIMBody* iBody, ZIMBlendTopOp* iBlendTopOp,
                     int iRelimiting, const ZIMMathVector& iDirection, ZIMFace* iFace, ZIMEdge* iTrack) {
  ioShot.maker = std::make_unique<ZIMPlanarRibMaker>(iMacroTool.GetSoftwareConfiguration(), iBlendTopOp, iBody,
                                                     iMacroTool.GetSupportDomain(iRelimiting, nullptr, 0), 1, iBody,
                                                     iDirection, 1, false);
  ioShot.maker->SetInit(ioShot.vertex, iFace, iTrack, nullptr, 1);
  ioShot.maker->Run(true);
  ioShot.ribbon = ioShot.maker->GetRib();
  if (!ioShot.ribbon) ThrowInternalError(kCodeImpossibleState);
}

/// Crosses the test ribbon with the exported part of each ribbon of the loop, on the relimiting support, and keeps
/// each crossing with the ribbon that it meets, its section there and its section on the test ribbon.
void CrossWithLoop(TestShot& ioShot, const ZIMListPtrZIMRlmRib& iLoop, int iRelimiting) {
  ZIMRlmRib* test = ioShot.ribbon.get();
  for (int owner = 1; owner <= iLoop.Size(); ++owner) {
    ZIMRlmRib* ribbon = iLoop[owner];
    if (!ribbon) continue;
    ZIMIntersectRib intersector(test, kForward, test->GetStartOfRib(), test->GetEndOfRib(), 1,
                                ZIMIntersectRib::kNoSelection);
    intersector.SetVsRib(ribbon, ZIMIntersectRib::kAllCrossings, ribbon->LastExported(kAtStart),
                         ribbon->LastExported(kAtEnd), iRelimiting, ZIMIntersectRib::kNoSelection);
    ZIMContactPairs pairs;
    ZIMRawCollint onTest, onRibbon;
    intersector.Run(pairs, onTest, onRibbon);
    for (int rank = 1; rank <= pairs.Size(); ++rank) {
      ioShot.crossings.Append(pairs[rank]);
      ioShot.owners.Append(owner);
      ioShot.indicesOnTest.Append(onTest[rank]);
      ioShot.sections.Append(onRibbon[rank]);
    }
  }
}

/// The rank of the first crossing along the test ribbon, away from its start: on the earliest section, the first
/// along that section's track.
int FirstCrossingAlongTest(const TestShot& iShot, ZIMSoftwareConfiguration* iConfig) {
  ZIMRlmRib* test = iShot.ribbon.get();
  int firstIndex = std::numeric_limits<int>::max();
  for (int rank = 1; rank <= iShot.crossings.Size(); ++rank)
    if ((*iShot.crossings[rank])[0].GetEndVertex() != iShot.vertex)
      firstIndex = std::min(firstIndex, iShot.indicesOnTest[rank]);
  ZIMRawCollint group;
  for (int rank = 1; rank <= iShot.crossings.Size(); ++rank)
    if ((*iShot.crossings[rank])[0].GetEndVertex() != iShot.vertex && iShot.indicesOnTest[rank] == firstIndex)
      group.Append(rank);
  if (group.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  int chosen = group[1];
  if (group.Size() > 1) {
    ZIMTopRibNuplet* testSection = test->GetNuplet(firstIndex);
    ZIMFace* testFace = ZIMCast<ZIMFace>(testSection->GetSupp(1)->GetSuppCell());
    int testTrackOrientation = 0;
    ZIMEdge* testTrack = ZIMCast<ZIMEdge>(testSection->GetTrack(1, &testTrackOrientation));
    if (!testFace || !testTrack) ThrowInternalError(kCodeImpossibleState);
    short onFace = 0;
    TopologicalBasic::GetGeometryOn(iConfig, testTrack, testFace, &onFace);
    if (!IsADirection(onFace)) ThrowInternalError(kCodeImpossibleState);
    const int way = onFace * testTrackOrientation;
    double best = 0;
    for (int rank = 1; rank <= group.Size(); ++rank) {
      ZIMCrvParam param;
      if (!TopologicalBasic::GetGeometryOn(iConfig, (*iShot.crossings[group[rank]])[0].GetEndVertex(), testTrack,
                                           testFace, param))
        ThrowInternalError(kCodeImpossibleState);
      const double value = param.GetValue();
      if (rank == 1 || (way == 1 ? value < best : value > best)) {
        best = value;
        chosen = group[rank];
      }
    }
  }
  return chosen;
}

/// Which side of the loop the chosen crossing lies on, seen along the test direction: kKeepFirst when the test ribbon
/// meets it on the side into the fillet, kTakeSecond beyond; kUndecided when that cannot be told.
LoopChoice SideOfCrossing(const TestShot& iShot, int iChosen, const ZIMListPtrZIMRlmRib& iLoop, int iRelimiting,
                          short iConvexity, const ZIMMathVector& iDirection, ZIMGeoFactory* iFactory,
                          ZIMSoftwareConfiguration* iConfig) {
  const ZIMContactPair& pair = *iShot.crossings[iChosen];
  const ZIMSupContact& met = pair[1];
  ZIMRlmRib* owner = iLoop[iShot.owners[iChosen]];
  const int index = iShot.sections[iChosen];
  if (!owner || index > owner->GetSize()) ThrowInternalError(kCodeImpossibleState);
  ZIMTopRibNuplet* ownerSection = owner->GetNuplet(index);
  ZIMTopRibSupport* ownerSupport = ownerSection->GetSupp(iRelimiting);
  ZIMCell* ownerCell = ownerSupport->HasSuppCell() ? ownerSupport->GetSuppCell() : nullptr;
  ZIMFace* metFace = ZIMCast<ZIMFace>(ownerCell);
  if (!metFace && ZIMCast<ZIMEdge>(ownerCell)) {
    for (int bumper = 1; bumper <= 2 && !metFace; ++bumper)
      if (ownerSupport->GetBumper(bumper) && ownerSupport->GetBumper(bumper) == met.GetBaseCell())
        metFace = ZIMCast<ZIMFace>(met.GetBaseCell());
  }
  LoopChoice answer = LoopChoice::kUndecided;
  if (metFace) {
    ZIMSurParam surfaceParam;
    met.GetSurParam(iConfig, metFace, surfaceParam);
    ZIMMathVector normal, tangent;
    ZIMEdge* metTrack = ZIMCast<ZIMEdge>(met.GetTrackCell());
    if (EvalOnFace(metFace, surfaceParam, kAskNormal, nullptr, &normal) && metTrack &&
        EvalOnEdge(metTrack, met.GetEndVertex(), kAskNormal, nullptr, &tangent)) {
      ZIMMathVector across = Cross(tangent * ownerSection->GetOrientation(), normal * ownerSupport->GetOrientation());
      if (across.SquareNorm() >= ZIMGetTolerance(iFactory).GetSquaredLengthEpsilon()) {
        if (iConvexity == kConcaveEdge) across = -across;
        const double dot = Dot(across, iDirection);
        answer = dot > 0 ? LoopChoice::kKeepFirst : dot < 0 ? LoopChoice::kTakeSecond : LoopChoice::kUndecided;
      }
    }
  }
  return answer;
}

}  // namespace

bool Self::CreateTestVertexOnTrack(short iConvexity, ZIMTopRibNuplet* iSection, int iSupport, ZIMMathVector& oDirection,
                                   ZIMVertex*& oVertex) {
  oVertex = nullptr;
  ZIM_RETURN_IF_NULL(iSection, false);
  ZIMTopRibSupport* support = iSection->GetSupp(iSupport);
  ZIMCell* cell = support->HasSuppCell() ? support->GetSuppCell() : nullptr;
  if (!cell) ZIMQRXnull();
  int trackOrientation = 0;
  ZIMCell* trackCell = iSection->GetTrack(iSupport, &trackOrientation);
  ZIM_RETURN_IF_NULL(trackCell, false);
  ZIMEdge* track = ZIMCast<ZIMEdge>(trackCell);
  ZIMFace* face = ZIMCast<ZIMFace>(cell);
  if (!track || !face) return false;

  std::array<ZIMCrvParam, 2> ends;
  for (std::size_t rank = 0; rank < 2; ++rank) {
    ZIMVertex* end = iSection->GetEndVertex(rank == 0 ? kAtStart : kAtEnd, iSupport);
    if (!end || !TopologicalBasic::GetGeometryOn(end, track, ends[rank])) return false;
  }
  ZIMCrvParam param;
  param.SetParam(kTestRatio, ends[0], ends[1]);

  ZIMMathPoint point;
  ZIMMathVector tangent;
  if (!EvalOnEdge(track, param, kAskPointAndNormal, &point, &tangent)) return false;
  tangent = tangent * trackOrientation;
  ZIMSoftwareConfiguration* config = iSection->GetSoftwareConfiguration();
  ZIM_RETURN_IF_NULL(TopologicalBasic::GetGeometryOn(config, track, face), false);

  // The vertex is made first, so that its surface parameters come through the track's p-curve.
  ZIMBody* body = iSection->GetCreationBody();
  ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(body, track, param);
  if (!vertex) return false;
  ZIMSurParam surfaceParam;
  ZIMMathVector normal;
  const bool isEvaluated = TopologicalBasic::GetGeometryOn(config, face, track, vertex, surfaceParam) &&
                           EvalOnFace(face, surfaceParam, kAskNormal, nullptr, &normal);
  ZIMMathVector direction = isEvaluated ? Cross(tangent, normal * support->GetOrientation()) : ZIMMathVector();
  const double threshold = ZIMGetTolerance(iSection->GetFactory()).GetSquaredLengthEpsilon();
  if (!isEvaluated || direction.SquareNorm() < threshold) {
    iSection->GetFactory()->Remove(vertex);
    return false;
  }
  if (iConvexity == kConcaveEdge) direction = -direction;
  oDirection = direction;
  oVertex = vertex;
  return true;
}

LoopChoice Self::CompareClosedLoops(const ClosedLoop& iFirst, const ClosedLoop& iSecond) {
  ZIM_RETURN_IF_NULL(_BlendTopOp && _BlendTopOp->GetNbRibInits() >= 1, LoopChoice::kUndecided);
  ZIMRibInit* init = _BlendTopOp->GetRibInit(1);
  ZIM_RETURN_IF_NULL(init && init->GetRibbon(), LoopChoice::kUndecided);
  ZIMTopSharpness sharpness;
  if (!init->GetRibbon()->GetSharpness(sharpness)) ThrowInternalError(kCodeImpossibleState);
  const short convexity = sharpness.convexity;

  ZIMRlmRib* reference = iFirst.ribbons.IsEmpty() ? nullptr : iFirst.ribbons[1];
  ZIM_RETURN_IF_NULL(reference, LoopChoice::kUndecided);
  ZIMRlmMacroTool* macroTool = Required(reference->GetRlmMacroTool());
  const int relimiting = macroTool->GetRelimitingSupport();

  // A point of the first loop's first ribbon, with the direction into the fillet there.
  TestShot shot;
  ZIMMathVector direction;
  ZIMTopRibNuplet* section = nullptr;
  for (int index = reference->GetStartOfRib(); index >= 1 && index <= reference->GetEndOfRib() && !shot.vertex;
       ++index) {
    section = reference->GetNuplet(index);
    if (!CreateTestVertexOnTrack(convexity, section, relimiting, direction, shot.vertex)) section = nullptr;
  }
  if (!shot.vertex) ThrowInternalError(kCodeImpossibleState);
  shot.vertex->AddRef();
  ZIMFace* face = ZIMCast<ZIMFace>(section->GetSupp(relimiting)->GetSuppCell());
  ZIMEdge* track = ZIMCast<ZIMEdge>(section->GetTrack(relimiting));
  if (!face || !track) ThrowInternalError(kCodeImpossibleState);

  ZIMBody* body = macroTool->GetCreationBody();
  ShootTestRibbon(shot, *macroTool, body, _BlendTopOp, relimiting, direction, face, track);

  ZIMGeoFactory* factory = Required(body->GetFactory());
  ZIMTopologicalOperator topOperator(factory, ZIMTopData(_BlendTopOp->GetSoftwareConfiguration()), body);
  // Whatever the outcome, the crossings of the test leave nothing in the body.
  struct Cleaner {
    Self& self;
    TestShot& shot;
    const ZIMListPtrZIMRlmRib& ribbons;
    ZIMTopologicalOperator& topOperator;
    ~Cleaner() { self.CleanTestContacts(shot.crossings, ribbons, shot.owners, shot.sections, &topOperator); }
  } const cleaner{*this, shot, iSecond.ribbons, topOperator};

  CrossWithLoop(shot, iSecond.ribbons, relimiting);
  if (shot.crossings.IsEmpty()) return LoopChoice::kTakeSecond;

  ZIMSoftwareConfiguration* config = _BlendTopOp->GetSoftwareConfiguration();
  const int chosen = FirstCrossingAlongTest(shot, config);
  const LoopChoice answer =
      SideOfCrossing(shot, chosen, iSecond.ribbons, relimiting, convexity, direction, factory, config);
  if (answer == LoopChoice::kUndecided) ThrowInternalError(kCodeImpossibleState);
  return answer;
}

void Self::CleanTestContacts(ZIMContactPairs& ioCrossings, const ZIMListPtrZIMRlmRib& iRibbons,
                             const ZIMRawCollint& iOwners, const ZIMRawCollint& iSections,
                             ZIMTopologicalOperator* iOperator) {
  if (iOwners.Size() != ioCrossings.Size() || iSections.Size() != ioCrossings.Size()) return;
  ZIMListPtrZIMVertex destroyed;
  for (int rank = 1; rank <= ioCrossings.Size(); ++rank) {
    ZIMContactPair* pair = ioCrossings[rank];
    if (!pair) continue;
    const int owner = iOwners[rank];
    ZIMRlmRib* ribbon = owner >= 1 && owner <= iRibbons.Size() ? iRibbons[owner] : nullptr;
    if (!ribbon) continue;
    ZIMTopRibNuplet* section = ribbon->HasIndex(iSections[rank]) ? ribbon->GetNuplet(iSections[rank]) : nullptr;
    ZIMVertex* first = pair->size() > 0 ? (*pair)[0].GetEndVertex() : nullptr;
    ZIMVertex* second = pair->size() > 1 ? (*pair)[1].GetEndVertex() : nullptr;
    // A crossing at an end of the section is a vertex of the ribbon, which stays.
    bool isSectionEnd = false;
    for (int support = 1; section && support <= section->GetDimension() && !isSectionEnd; ++support) {
      for (const int end : {kAtStart, kAtEnd}) {
        ZIMVertex* vertex = section->GetEndVertex(end, support);
        if (vertex && (vertex == first || vertex == second)) isSectionEnd = true;
      }
    }
    if (!isSectionEnd && iOperator) {
      for (ZIMVertex* vertex : {first, second}) {
        if (!vertex || destroyed.Contains(vertex)) continue;
        iOperator->DestroyVertex(vertex);
        destroyed.Append(vertex);
      }
    }
    delete pair;
    ioCrossings[rank] = nullptr;
  }
  ioCrossings.RemoveNulls();
}
