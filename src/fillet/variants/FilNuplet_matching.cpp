#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/variants/FilNuplet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnSurface.h"
#include "math/ZIMMathLine.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The planar ribbon starts on its support side 1 and runs forwards; its exit is recorded with that contact type.
constexpr int kPlanarSupportSide = kFirstSupport;
constexpr int kPlanarPropagation = kForward;
constexpr int kPlanarOrientation = 1;
constexpr int kPlanarExitType = kContactNotComputed;

/// Whether the edge point lies on the side of the chord that the two directions point away from.
bool IsOnOuterSideOfChord(const ZIMMathPoint& iOnEdge, const ZIMMathPoint& iMiddle, const ZIMMathVector& iFirst,
                          const ZIMMathVector& iSecond) {
  return Dot(iMiddle - iOnEdge, iFirst + iSecond) > 0;
}

/// Two temporary vertices, referenced while the test runs, then removed from the factory.
class TemporaryVertices {
 public:
  TemporaryVertices(ZIMGeoFactory* iFactory, ZIMVertex* iFirst, ZIMVertex* iSecond)
      : _Factory(iFactory), _Vertices{iFirst, iSecond} {
    for (ZIMVertex* vertex : _Vertices)
      if (vertex) vertex->AddRef();
  }
  TemporaryVertices(const TemporaryVertices&) = delete;
  TemporaryVertices& operator=(const TemporaryVertices&) = delete;
  ~TemporaryVertices() {
    for (ZIMVertex* vertex : _Vertices) {
      if (!vertex) continue;
      vertex->Release();
      if (_Factory) _Factory->Remove(vertex, ZIMRemoveMode::kWithDependencies);
    }
  }

 private:
  ZIMGeoFactory* _Factory;
  std::array<ZIMVertex*, 2> _Vertices;
};

/// Whether the planar ribbon crosses the edge on one of its supports; from the newer rule on, a ribbon that there
/// also runs over a sharp edge is not laid along the fillet, and that support does not count.
bool CrossesOnlyTheEdge(ZIMRlmRib& iRibbon, ZIMEdge* iEdge, bool iIsNewer) {
  const ZIMListPtrZIMGeometry ignored = {iEdge};
  const int nbSupports = iRibbon.GetMacroTool()->GetNbSupports();
  bool isCrossing = false;
  for (int support = 1; support <= nbSupports && !isCrossing; ++support) {
    isCrossing = iRibbon.IsCrossingEdge(support, iEdge);
    if (isCrossing && iIsNewer && iRibbon.IsCrossingSharpEdgeOnSupport(support, &ignored)) isCrossing = false;
  }
  return isCrossing;
}

}  // namespace

FilNuplet::FilNuplet(int iNbSupports) : ZIMBlendNuplet(iNbSupports) {}

FilNuplet::~FilNuplet() = default;

// ---- The fillet's word on the edge met

bool FilNuplet::CheckEdgeMatching(ZIMEdge* iEdge, ZIMMathPoint& ioOnEdge, int iNbRolling, const ZIMMathPoint* iPoints,
                                  const ZIMSurParam* iParams, const ZIMMathDirection* iNormals) {
  bool isMatching = ZIMBlendNuplet::CheckEdgeMatching(iEdge, ioOnEdge, iNbRolling, iPoints, iParams, iNormals);
  if (!isMatching || iNbRolling != 2) return isMatching;
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "FilNuplet::CheckEdgeMatching");

  const ZIMMathPoint& onEdge = ioOnEdge;
  const ZIMMathPoint& first = iPoints[0];
  const ZIMMathPoint& second = iPoints[1];
  const ZIMMathVector& firstNormal = iNormals[0];
  const ZIMMathVector& secondNormal = iNormals[1];
  const ZIMMathPoint middle = first + (second - first) * 0.5;

  if (!IsOnOuterSideOfChord(onEdge, middle, firstNormal, secondNormal)) return false;
  if (level < ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks) return true;

  // The edge point and the middle of the chord must lie strictly on one side of each face's tangent line in the plane
  // of the section.
  const ZIMMathVector sectionNormal = Cross(firstNormal, secondNormal);
  const std::array<ZIMMathVector, 2> tangents = {Cross(sectionNormal, firstNormal), Cross(sectionNormal, secondNormal)};
  for (int i = 0; i < 2 && isMatching; ++i)
    isMatching = Dot(onEdge - iPoints[i], tangents[i]) * Dot(middle - iPoints[i], tangents[i]) > 0;
  if (!isMatching || level < ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_2) return isMatching;

  // The two tangent lines meet at the corner K of the section; an edge point farther from K than the first contact
  // lies beyond the fillet, unless the planar ribbon between the contacts still crosses the edge.
  const ZIMMathVector firstTangent = tangents[0].Normalized();
  const ZIMMathLineDistance nearest = Distance(ZIMMathLine(first, firstTangent), ZIMMathLine(second, tangents[1]));
  if (!nearest.isUnique) return true;
  const ZIMMathPoint corner = first + nearest.parameter1 * firstTangent;
  if (std::abs(nearest.parameter1) >= onEdge.DistanceTo(corner)) return true;
  if (level >= ZIMQRXVersionLevel_Fillet_R16SP4 && IsTestWithPlanarRibAdapted())
    return TestWithPlanarRib(iEdge, -firstTangent, second - first, iParams[0], iParams[1]);
  return false;
}

bool FilNuplet::CheckEdgeMatchingForShiftedTracks(ZIMEdge* iEdge, ZIMMathPoint& ioOnEdge, int iNbRolling,
                                                  const ZIMMathPoint* iPoints, const ZIMSurParam* iParams,
                                                  const ZIMMathDirection* iNormals) {
  if (iNbRolling != 2 || !IsTestWithPlanarRibAdapted()) return false;
  const ZIMMathPoint& onEdge = ioOnEdge;
  const ZIMMathPoint middle = iPoints[0] + (iPoints[1] - iPoints[0]) * 0.5;
  if (!IsOnOuterSideOfChord(onEdge, middle, iNormals[0], iNormals[1])) return false;

  // The planar ribbon runs in the plane of the edge point and the two contacts.
  const ZIMMathVector planeNormal = Cross(onEdge - iPoints[1], onEdge - iPoints[0]);
  return TestWithPlanarRib(iEdge, Cross(iNormals[0], planeNormal), iPoints[1] - iPoints[0], iParams[0], iParams[1]);
}

// ---- Steps of the checks

bool FilNuplet::IsTestWithPlanarRibAdapted() {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const bool isNewer = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_3,
                                             GetSoftwareConfiguration(), "FilNuplet::IsTestWithPlanarRibAdapted");
  const int nbSupports = isNewer ? macroTool->GetNbRollingSupp() : macroTool->GetNbSupports();
  for (int rank = 1; rank <= nbSupports; ++rank) {
    const int position = isNewer ? macroTool->GetPosRolling(rank) : rank;
    const ZIMTopRibSupport* support = GetSupp(position);
    if (GetSolTypeOnSupport(position) != kSolIn || !ZIMCast<ZIMFace>(support->GetSuppCell())) return false;
  }
  return true;
}

bool FilNuplet::TestWithPlanarRib(ZIMEdge* iEdge, const ZIMMathVector& iFirstDirection,
                                  const ZIMMathVector& iSecondDirection, const ZIMSurParam& iFirstParam,
                                  const ZIMSurParam& iSecondParam) {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  if (macroTool->GetNbRollingSupp() > 2) return false;

  const int firstSupport = macroTool->GetPosRolling(1);
  const int secondSupport = macroTool->GetPosRolling(2);
  auto* firstFace = ZIMCast<ZIMFace>(GetSupp(firstSupport)->GetSuppCell());
  auto* secondFace = ZIMCast<ZIMFace>(GetSupp(secondSupport)->GetSuppCell());
  if (!firstFace || !secondFace) return false;

  ZIMVertex* firstVertex = CreateVertexOnSupport(firstSupport, iFirstParam);
  ZIMVertex* secondVertex = CreateVertexOnSupport(secondSupport, iSecondParam);
  const TemporaryVertices guard(GetFactory(), firstVertex, secondVertex);
  if (!firstVertex || !secondVertex) return false;

  DebugStop(kEdgeMatchingChannel, "Inits du PlanarRibMaker", iEdge, firstFace, firstVertex, secondVertex);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool isNewer = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_3, config,
                                             "FilNuplet::TestWithPlanarRib");

  bool isCrossing = false;
  try {
    ZIMBody* creationBody = GetCreationBody();
    ZIMPlanarRibMaker maker(config, macroTool->ReadRibTopOp(), creationBody, macroTool->GetSupportDomain(firstSupport),
                            kPlanarSupportSide, creationBody, iFirstDirection, kPlanarPropagation, false);
    maker.SetSecondDirection(iSecondDirection);
    maker.SetInit(firstVertex, firstFace, nullptr, nullptr, kPlanarOrientation);
    maker.SetExit(secondVertex, secondFace, nullptr, nullptr, kPlanarExitType);
    maker.Run(true);
    if (maker.WasExitReached(nullptr)) {
      if (const std::unique_ptr<ZIMRlmRib> ribbon = maker.GetRib())
        isCrossing = CrossesOnlyTheEdge(*ribbon, iEdge, isNewer);
    }
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    isCrossing = false;
  }
  return isCrossing;
}

ZIMVertex* FilNuplet::CreateVertexOnSupport(int iSupport, const ZIMSurParam& iParam) {
  const ZIMTopRibSupport* support = GetSupp(iSupport);
  auto* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  ZIM_RETURN_IF_NULL(face, nullptr);
  ZIMGeoFactory* factory = GetFactory();
  ZIMPointOnSurface* point = factory->CreatePointOnSurface(face->GetSurface(), iParam);
  ZIM_RETURN_IF_NULL(point, nullptr);
  ZIMMacroPoint* macroPoint = factory->CreateMacroPoint();
  macroPoint->AddPoint(point);
  return GetCreationBody()->CreateVertex(macroPoint);
}
