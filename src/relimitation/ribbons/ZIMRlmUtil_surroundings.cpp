#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/surrounding_faces.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

/// Where the faces round the vertex come from.
enum class SurroundingMode {
  /// The relimiting shell alone.
  kShellOnly = 0,
  /// The relimiting shell is a parting shell: the initial shell's faces at the cut edge.
  kOnPartingShell = 1,
  /// The parting's faces at the vertex, then the relimiting shell's.
  kPartingAndShell = 2
};

/// The records of the faces that one source brings, with the flag that each gets.
struct SourceRecords {
  ZIMRlmFacesData records;
  ZIMRawCollint flags;

  void Add(const ZIMRlmFaceData& iRecord, int iFlag) {
    records.push_back(iRecord);
    flags.Append(iFlag);
  }
};

constexpr int kFromParting = 0;
constexpr int kFromShell = 1;

/// The face's other edge at the vertex when it has exactly two there and one of them is the given edge.
ZIMEdge* OtherEdgeOfCorner(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iFace, edges);
  if (edges.Size() != 2 || !edges.Contains(iEdge)) return nullptr;
  return edges[1] == iEdge ? edges[2] : edges[1];
}

/// The faces of the initial shell on both sides of the edge that the parting cut at the vertex, when the relimiting
/// shell is a parting shell. A cut that is not found, or a face without side in the initial shell, throws
/// kCodeImpossibleState.
void AddInitialShellFaces(ZIMParting& iParting, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iF1,
                          ZIMFace* iF2, ZIMEdge* iE2, int iPartingType, SourceRecords& ioRecords) {
  ZIMEdge* cut = nullptr;
  ZIMFace* faceA = nullptr;
  ZIMFace* faceB = nullptr;
  if (!iParting.GetSurroundingCandidatesOfInitialShell(iE2, iVertex, kPartingIn, cut, faceA, faceB,
                                                       ZIMParting::kAlongConfusedParting) ||
      !cut || !faceA || !faceB)
    ThrowInternalError(kCodeImpossibleState);
  const short relative = iParting.GetRelativeOrientation(iPartingType, iF2 ? iF2 : iF1);
  const bool hasUTurnCheck = HasLevel(ZIMQRXVersionLevel_Relim_UTurnCheck_TangentCaseEnhancement, iConfig,
                                      "ZIMRlmUtil::GetSurroundingCandidates");
  for (ZIMFace* face : {faceB, faceA}) {
    const short side = GetSideFaceVsShell(iParting.GetInitialShell(), face);
    if (!IsADirection(side)) ThrowInternalError(kCodeImpossibleState);
    ZIMRlmFaceData record(face, static_cast<short>(side * relative));
    record.firstEdge = cut;
    if (ZIMEdge* other = hasUTurnCheck ? OtherEdgeOfCorner(iVertex, face, cut) : nullptr) {
      record.firstEdge = face == faceB ? other : cut;
      record.secondEdge = face == faceB ? cut : other;
    }
    ioRecords.Add(record, kFromParting);
  }
}

/// The orientation of the face in its own parting shell.
short OrientationInPartingShell(ZIMParting& iParting, ZIMFace* iFace) {
  ZIMShell* own = iParting.GetPartingShell(iFace);
  return static_cast<short>(GetSideFaceVsShell(own, iFace) *
                            iParting.GetRelativeOrientation(iParting.GetPartingShellType(own), iFace));
}

/// From the first parting face round the vertex, in its parting shell, to the second.
void AddPartingTurn(ZIMParting& iParting, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMShell* iShell,
                    ZIMFace* iFace1, ZIMEdge* iEdge1, ZIMFace* iFace2, ZIMEdge* iEdge2, SourceRecords& ioRecords) {
  ZIMEdge* adjacent1 = GetAdjEdge(iEdge1, iVertex, iFace1);
  ZIMEdge* adjacent2 = GetAdjEdge(iEdge2, iVertex, iFace2);
  ZIMRlmFaceData first(iFace1, OrientationInPartingShell(iParting, iFace1));
  first.firstEdge = iEdge1;
  first.secondEdge = adjacent1;
  ioRecords.Add(first, kFromParting);
  if (adjacent2 != adjacent1) {
    ZIMRlmFacesData between;
    if (GetSurroundingFaces(iConfig, iParting.GetBodyOfInitialShell(), iShell, iVertex, iFace1, adjacent1, iFace2,
                            adjacent2, between))
      for (const ZIMRlmFaceData& record : between) ioRecords.Add(record, kFromParting);
  }
  ZIMRlmFaceData last(iFace2, OrientationInPartingShell(iParting, iFace2));
  last.firstEdge = adjacent2;
  last.secondEdge = iEdge2;
  ioRecords.Add(last, kFromParting);
}

/// The parting's faces at the vertex; false at a first parting face without parting shell. More than one edge or
/// face on a side throws kCodeImpossibleState.
bool AddPartingFaces(ZIMParting& iParting, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iF1,
                     ZIMFace* iF2, ZIMEdge* iE2, SourceRecords& ioRecords) {
  ZIMListPtrZIMEdge edges1;
  ZIMListPtrZIMEdge edges2;
  ZIMListPtrZIMFace faces1;
  ZIMListPtrZIMFace faces2;
  iParting.GetDataForExtrSupport(iVertex, iE2, iF2, iF1, edges1, edges2, &faces1, &faces2);
  if (edges1.Size() > 1 || edges2.Size() > 1 || faces1.Size() > 1 || faces2.Size() > 1)
    ThrowInternalError(kCodeImpossibleState);
  ZIMEdge* edge1 = edges1.IsEmpty() ? nullptr : edges1.First();
  ZIMEdge* edge2 = edges2.IsEmpty() ? nullptr : edges2.First();
  ZIMFace* face1 = faces1.IsEmpty() ? nullptr : faces1.First();
  ZIMFace* face2 = faces2.IsEmpty() ? nullptr : faces2.First();
  if (!face1) return true;
  ZIMShell* partingShell = iParting.GetPartingShell(face1);
  if (face2 && face2 != face1) {
    AddPartingTurn(iParting, iConfig, iVertex, partingShell, face1, edge1, face2, edge2, ioRecords);
    return true;
  }
  ZIM_RETURN_IF_NULL(partingShell, false);
  ZIMRlmFaceData record(face1, OrientationInPartingShell(iParting, face1));
  record.firstEdge = edge1;
  record.secondEdge = edge2;
  ioRecords.Add(record, kFromParting);
  return true;
}

/// The faces of the relimiting shell round the vertex, and those that end the turn across smooth edges, from the
/// last but one backwards; false at a record without face or second edge.
bool AddShellFaces(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMVertex* iVertex,
                   ZIMFace* iF1, ZIMEdge* iE1, ZIMFace* iF2, ZIMEdge* iE2, SourceRecords& ioRecords,
                   ZIMListPtrZIMFace& ioSmoothFaces) {
  ZIMRlmFacesData records;
  if (GetSurroundingFaces(iConfig, iBody, iShell, iVertex, iF1, iE1, iF2, iE2, records))
    for (const ZIMRlmFaceData& record : records) ioRecords.Add(record, kFromShell);
  for (int position = static_cast<int>(ioRecords.records.size()) - 2; position >= 0; --position) {
    const ZIMRlmFaceData& record = ioRecords.records[static_cast<std::size_t>(position)];
    const ZIMRlmFaceData& next = ioRecords.records[static_cast<std::size_t>(position) + 1];
    ZIM_RETURN_IF_NULL(record.face && record.secondEdge, false);
    ZIMTopSharpness sharpness;
    if (GetGlobalSharpness(iConfig, record.secondEdge, next.face, record.face, sharpness) != kSmooth) break;
    ioSmoothFaces.Append(record.face);
  }
  return true;
}

}  // namespace

void ZIMRlmUtil::GetSurroundingCandidates(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iF1,
                                          ZIMEdge* iE1, ZIMFace* iF2, ZIMEdge* iE2, ZIMRlmFacesData& oRecords,
                                          ZIMListPtrZIMFace& oSmoothFaces, ZIMRawCollint& oOnShell) {
  oRecords.clear();
  oSmoothFaces.RemoveAll();
  oOnShell.RemoveAll();
  auto* shell = ZIMCast<ZIMShell>(_RelimitingDomain);
  int partingType = kPartingUnknown;
  SurroundingMode mode = SurroundingMode::kShellOnly;
  if (_Parting)
    mode = _Parting->IsPartingShell(shell, &partingType) ? SurroundingMode::kOnPartingShell
                                                         : SurroundingMode::kPartingAndShell;

  SourceRecords parting;
  SourceRecords onShell;
  if (mode == SurroundingMode::kOnPartingShell)
    AddInitialShellFaces(*_Parting, iConfig, iVertex, iF1, iF2, iE2, partingType, parting);
  else if (mode == SurroundingMode::kPartingAndShell &&
           !AddPartingFaces(*_Parting, iConfig, iVertex, iF1, iF2, iE2, parting))
    return;
  if (mode != SurroundingMode::kOnPartingShell &&
      !AddShellFaces(iConfig, _RelimitingBody, shell, iVertex, iF1, iE1, iF2, iE2, onShell, oSmoothFaces))
    return;

  for (SourceRecords* source : {&parting, &onShell}) {
    oRecords.insert(oRecords.end(), source->records.begin(), source->records.end());
    oOnShell.Append(source->flags);
  }
}
