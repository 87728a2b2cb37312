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
  if (mode == SurroundingMode::kOnPartingShell) {
    // The faces of the initial shell on both sides of the edge that the parting cut there.
    ZIMEdge* cut = nullptr;
    ZIMFace* faceA = nullptr;
    ZIMFace* faceB = nullptr;
    if (!_Parting->GetSurroundingCandidatesOfInitialShell(iE2, iVertex, kPartingIn, cut, faceA, faceB, 1) || !cut ||
        !faceA || !faceB)
      ThrowInternalError(kCodeImpossibleState);
    const short relative = _Parting->GetRelativeOrientation(partingType, iF2 ? iF2 : iF1);
    const bool hasUTurnCheck = HasLevel(ZIMQRXVersionLevel_Relim_UTurnCheck_TangentCaseEnhancement, iConfig,
                                        "ZIMRlmUtil::GetSurroundingCandidates");
    for (ZIMFace* face : {faceB, faceA}) {
      const short side = GetSideFaceVsShell(_Parting->GetInitialShell(), face);
      if (!IsADirection(side)) ThrowInternalError(kCodeImpossibleState);
      ZIMRlmFaceData record(face, static_cast<short>(side * relative));
      record.firstEdge = cut;
      if (ZIMEdge* other = hasUTurnCheck ? OtherEdgeOfCorner(iVertex, face, cut) : nullptr) {
        record.firstEdge = face == faceB ? other : cut;
        record.secondEdge = face == faceB ? cut : other;
      }
      parting.Add(record, kFromParting);
    }
  } else if (mode == SurroundingMode::kPartingAndShell) {
    ZIMListPtrZIMEdge edges1;
    ZIMListPtrZIMEdge edges2;
    ZIMListPtrZIMFace faces1;
    ZIMListPtrZIMFace faces2;
    _Parting->GetDataForExtrSupport(iVertex, iE2, iF2, iF1, edges1, edges2, &faces1, &faces2);
    if (edges1.Size() > 1 || edges2.Size() > 1 || faces1.Size() > 1 || faces2.Size() > 1)
      ThrowInternalError(kCodeImpossibleState);
    ZIMEdge* edge1 = edges1.IsEmpty() ? nullptr : edges1.First();
    ZIMEdge* edge2 = edges2.IsEmpty() ? nullptr : edges2.First();
    ZIMFace* face1 = faces1.IsEmpty() ? nullptr : faces1.First();
    ZIMFace* face2 = faces2.IsEmpty() ? nullptr : faces2.First();
    if (face1) {
      ZIMShell* partingShell = _Parting->GetPartingShell(face1);
      const auto orientationOf = [&](ZIMFace* iFace) {
        ZIMShell* own = _Parting->GetPartingShell(iFace);
        return static_cast<short>(GetSideFaceVsShell(own, iFace) *
                                  _Parting->GetRelativeOrientation(_Parting->GetPartingShellType(own), iFace));
      };
      if (!face2 || face2 == face1) {
        ZIM_RETURN_IF_NULL(partingShell);
        ZIMRlmFaceData record(face1, orientationOf(face1));
        record.firstEdge = edge1;
        record.secondEdge = edge2;
        parting.Add(record, kFromParting);
      } else {
        // From the first parting face round the vertex, in its parting shell, to the second.
        ZIMEdge* adjacent1 = GetAdjEdge(edge1, iVertex, face1);
        ZIMEdge* adjacent2 = GetAdjEdge(edge2, iVertex, face2);
        ZIMRlmFaceData first(face1, orientationOf(face1));
        first.firstEdge = edge1;
        first.secondEdge = adjacent1;
        parting.Add(first, kFromParting);
        if (adjacent2 != adjacent1) {
          ZIMRlmFacesData between;
          if (GetSurroundingFaces(iConfig, _Parting->GetBodyOfInitialShell(), partingShell, iVertex, face1, adjacent1,
                                  face2, adjacent2, between))
            for (const ZIMRlmFaceData& record : between) parting.Add(record, kFromParting);
        }
        ZIMRlmFaceData last(face2, orientationOf(face2));
        last.firstEdge = adjacent2;
        last.secondEdge = edge2;
        parting.Add(last, kFromParting);
      }
    }
  }

  if (mode != SurroundingMode::kOnPartingShell) {
    ZIMRlmFacesData records;
    if (GetSurroundingFaces(iConfig, _RelimitingBody, shell, iVertex, iF1, iE1, iF2, iE2, records))
      for (const ZIMRlmFaceData& record : records) onShell.Add(record, kFromShell);

    // The faces that end the turn across smooth edges, from the last but one backwards.
    for (int position = static_cast<int>(onShell.records.size()) - 2; position >= 0; --position) {
      const ZIMRlmFaceData& record = onShell.records[static_cast<std::size_t>(position)];
      const ZIMRlmFaceData& next = onShell.records[static_cast<std::size_t>(position) + 1];
      ZIM_RETURN_IF_NULL(record.face && record.secondEdge);
      ZIMTopSharpness sharpness;
      if (GetGlobalSharpness(iConfig, record.secondEdge, next.face, record.face, sharpness) != kSmooth) break;
      oSmoothFaces.Append(record.face);
    }
  }

  for (SourceRecords* source : {&parting, &onShell}) {
    oRecords.insert(oRecords.end(), source->records.begin(), source->records.end());
    oOnShell.Append(source->flags);
  }
}
