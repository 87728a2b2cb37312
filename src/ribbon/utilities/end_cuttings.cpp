#include "ribbon/utilities/end_cuttings.h"

#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/link_cells.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// What a support's faces can take: four faces to cut, two plain support faces. Beyond that the data make no sense.
constexpr int kMaxFacesToCut = 4;
constexpr int kMaxSupportFaces = 2;

enum class Outcome {
  kDone,
  /// A null was reported: nothing more is recorded, on this support or any later one.
  kStop
};

/// One section end of the update, with a local copy of its contact.
struct End {
  ZIMTopRibNuplet* section = nullptr;
  int side = 0;
  ZIMSupContact contact;
  bool isBorderLink = false;
};

/// The update on one support.
class SupportCutting {
 public:
  SupportCutting(End& ioFirst, End& ioSecond, ZIMTopRibNuplet* iReference, int iSupport)
      : _First(ioFirst), _Second(ioSecond), _Reference(iReference), _Support(iSupport) {}

  Outcome Run() {
    if (!FindBorderLinks()) return Outcome::kDone;
    LeaveThroughEndVertices();
    if (BothLeaveThroughTheirEndVertex()) return Outcome::kDone;

    ZIMTopRibTool* tool = _Reference->GetTool();
    _Body = tool->GetSupportBody(_Support);
    _Domain = tool->GetSupportDomain(_Support);
    ZIM_RETURN_IF_NULL(_Body, Outcome::kStop);
    _Config = _Reference->GetSoftwareConfiguration();
    _MacroTool = tool->GetMacroTool();
    ZIM_RETURN_IF_NULL(_MacroTool, Outcome::kStop);
    _Operator = _MacroTool->GetTopologicalOperator(_Body, nullptr);
    ZIM_RETURN_IF_NULL(_Operator, Outcome::kStop);

    const Outcome outcome = CutAtLink();
    if (outcome == Outcome::kStop || _SkipBorderFaces) return outcome;
    CutBorderFacesOfJunction();
    return Outcome::kDone;
  }

 private:
  bool HasBoth() const { return _First.section && _Second.section; }

  /// Whether a section leaves its support here; two sections on different cells may share the cell between them.
  bool FindBorderLinks() {
    if (_First.isBorderLink || _Second.isBorderLink) return true;
    if (!HasBoth() || _First.contact.GetBaseCell() == _Second.contact.GetBaseCell()) return false;
    ZIMCell* link = GetBestLinkCell(_First.section, _First.side, _Second.section, _Second.side, _Support);
    if (!link) return false;
    for (End* end : {&_First, &_Second}) {
      end->contact.SetLinkCell(link);
      end->contact.SetContactType(kContactOnBorder);
      end->isBorderLink = true;
    }
    return true;
  }

  /// An end on a link edge at one of the edge's vertices leaves through that vertex.
  void LeaveThroughEndVertices() {
    for (End* end : {&_First, &_Second}) {
      const ZIMEdge* edge = ZIMCast<ZIMEdge>(end->contact.GetLinkCell());
      ZIMVertex* vertex = end->contact.GetEndVertex();
      if (edge && vertex && edge->HasVertex(vertex)) {
        end->contact.SetLinkCell(vertex);
      }
    }
  }

  /// True when both leave through their end vertices, which then need no cutting. When one of them only does, the
  /// other's link cell is the cutting cell.
  bool BothLeaveThroughTheirEndVertex() {
    if (!_First.isBorderLink || !_Second.isBorderLink) return false;
    const auto leavesByVertex = [](const End& iEnd) {
      return iEnd.contact.GetLinkCell() && iEnd.contact.GetLinkCell() == iEnd.contact.GetEndVertex();
    };
    const bool first = leavesByVertex(_First);
    const bool second = leavesByVertex(_Second);
    if (first && second) return true;
    if (first) _First.contact.SetLinkCell(nullptr);
    if (second) _Second.contact.SetLinkCell(nullptr);
    return false;
  }

  Outcome CutAtLink() {
    ZIMCell* firstLink = _First.contact.GetLinkCell();
    ZIMCell* secondLink = _Second.contact.GetLinkCell();
    ZIMCell* mixedVertex = nullptr;
    if (HasLevel(ZIMQRXVersionLevel_Ribbon_UpdateCutting_MixedVertexEdgeCase, _Config, "UpdateCutting") && firstLink &&
        secondLink) {
      const int firstDimension = firstLink->GetDimension();
      const int secondDimension = secondLink->GetDimension();
      if (firstDimension == kVertexDimension && secondDimension == kEdgeDimension) mixedVertex = firstLink;
      if (firstDimension == kEdgeDimension && secondDimension == kVertexDimension) mixedVertex = secondLink;
    }
    if (firstLink && secondLink && firstLink != secondLink && !mixedVertex) {
      // Two ends that leave by different cells make no cut at the link.
      if (!HasLevel(ZIMQRXVersionLevel_Rib_FlatDegenNuplet, _Config, "UpdateCutting") &&
          _First.section->GetMacroTool()->GetSupportDomain(_Support, nullptr, 0) ==
              _Second.section->GetMacroTool()->GetSupportDomain(_Support, nullptr, 0)) {
        ThrowInternalError(kCodeImpossibleState);
      }
      return Outcome::kDone;
    }

    _Cut = mixedVertex ? mixedVertex : firstLink ? firstLink : secondLink;
    ZIM_RETURN_IF_NULL(_Cut, Outcome::kStop);
    if (!ListSupportFaces()) return Outcome::kStop;
    if (_Cut->GetDimension() == kVertexDimension) {
      CutAroundVertex(static_cast<ZIMVertex*>(_Cut));
      return Outcome::kDone;
    }
    if (_Cut->GetDimension() == kEdgeDimension) return CutAlongEdge(static_cast<ZIMEdge*>(_Cut));
    return Outcome::kDone;
  }

  bool AddFace(ZIMListPtrZIMFace& ioFaces, ZIMFace* iFace, int iCapacity) {
    if (ioFaces.Contains(iFace)) return true;
    ZIM_RETURN_IF_NULL(ioFaces.Size() < iCapacity, false);
    ioFaces.Append(iFace);
    return true;
  }
  bool AddFaceToCut(ZIMFace* iFace) { return AddFace(_FacesToCut, iFace, kMaxFacesToCut); }

  /// The faces of the ends that leave by the cutting cell: the face that a loop extension replaced is cut, the support
  /// face itself is only noted.
  bool ListSupportFaces() {
    for (End* end : {&_First, &_Second}) {
      if (!end->section || end->contact.GetLinkCell() != _Cut) continue;
      const ZIMTopRibSupport* support = end->section->GetSupp(_Support);
      ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
      if (!face) continue;
      if (ZIMFace* old = support->GetOldSuppCell()) {
        if (_Cut->IsOnBoundaryOf(old) && !AddFaceToCut(old)) return false;
      } else if (!AddFace(_SupportFaces, face, kMaxSupportFaces)) {
        return false;
      }
    }
    return true;
  }

  /// Every face round the vertex but those that the ends stand on is cut there.
  void CutAroundVertex(ZIMVertex* iVertex) {
    if (!_Domain || !HasLevel(ZIMQRXVersionLevel_Rib_RelimUpdateCuttingVertexOnVertex, _Config, "UpdateCutting")) {
      return;
    }
    ZIMFace* firstFace = ZIMCast<ZIMFace>(_First.contact.GetBaseCell());
    ZIMFace* secondFace = ZIMCast<ZIMFace>(_Second.contact.GetBaseCell());
    ZIMVertex* endVertex = secondFace  ? _Second.contact.GetEndVertex()
                           : firstFace ? _First.contact.GetEndVertex()
                                       : nullptr;
    if (!endVertex) return;

    const auto canStartFrom = [&](ZIMFace* iFace) {
      return iFace && iVertex->IsOnBoundaryOf(iFace) && _Domain->Contains(iFace);
    };
    ZIMFace* start = canStartFrom(firstFace) ? firstFace : canStartFrom(secondFace) ? secondFace : nullptr;
    ZIMListPtrZIMFace faces;
    if (start) {
      ZIMListPtrZIMEdge edges;
      _Reference->GetTool()->GetAdjacentCells(_Body, iVertex, true, nullptr, start, false, _Support, edges, faces,
                                              nullptr);
    }
    faces.RemoveNulls();
    faces.RemoveDuplicates();
    for (ZIMFace* face : faces) {
      if (!_Domain->Contains(face)) continue;
      if ((face == firstFace && _First.contact.GetLinkCell()) ||
          (face == secondFace && _Second.contact.GetLinkCell())) {
        continue;
      }
      _Operator->SetCutting(face, iVertex, endVertex, nullptr);
    }
  }

  /// The faces across the link edge, and those beyond the parting there, are cut at the end vertex.
  Outcome CutAlongEdge(ZIMEdge* iLink) {
    if (_FacesToCut.IsEmpty() && _SupportFaces.IsEmpty()) {
      _SkipBorderFaces = true;
      return Outcome::kDone;
    }
    ZIMFace* reference = _SupportFaces.IsEmpty() ? _FacesToCut.First() : _SupportFaces.First();
    ZIMEdge* host = nullptr;
    if (iLink->IsOnBoundaryOf(reference)) {
      host = iLink;
    } else {
      ZIMListPtrZIMCell supports;
      _Operator->GetAllCellSupports(iLink, supports);
      for (ZIMCell* cell : supports) {
        ZIM_RETURN_IF_NULL(cell, Outcome::kStop);
        if (auto* edge = ZIMCast<ZIMEdge>(cell); edge && edge->IsOnBoundaryOf(reference)) host = edge;
      }
      if (!host) {
        _SkipBorderFaces = true;
        return Outcome::kDone;
      }
    }

    if (_FacesToCut.Size() == 1 && _SupportFaces.Size() == 1 && _FacesToCut.First() == _SupportFaces.First()) {
      _FacesToCut.RemoveAll();
    }
    if (_FacesToCut.Size() + _SupportFaces.Size() < 2) {
      std::array<ZIMFace*, 2> across{};
      ZIMTopTools::GetBnddFacesOnShell(host, _Domain, _Body, across.data(), 2);
      for (ZIMFace* face : across) {
        if (face && face != reference && !AddFaceToCut(face)) return Outcome::kStop;
      }
    }
    ZIMListPtrZIMFace sources = _FacesToCut;
    sources.Reverse();
    sources.Append(_SupportFaces);
    for (ZIMFace* face : sources) {
      if (ZIMFace* beyond = _MacroTool->GetOutFace(face, host, nullptr, false); beyond && !AddFaceToCut(beyond)) {
        return Outcome::kStop;
      }
    }
    if (_FacesToCut.IsEmpty()) return Outcome::kDone;

    ZIMVertex* endVertex =
        _First.contact.GetEndVertex() ? _First.contact.GetEndVertex() : _Second.contact.GetEndVertex();
    ZIM_RETURN_IF_NULL(endVertex, Outcome::kStop);
    ZIMPointOnEdgeCurve* point = FindPointOnHost(endVertex, host, iLink);
    if ((HasBoth() && endVertex != _Second.contact.GetEndVertex()) || !point) ThrowInternalError(kCodeImpossibleState);
    for (ZIMFace* face : _FacesToCut) _Operator->SetCutting(face, host, kSideUnknown, endVertex, point, nullptr);
    return Outcome::kDone;
  }

  /// The vertex's point on the host's curve; when it has none but one on the link's, a new one at the same place.
  ZIMPointOnEdgeCurve* FindPointOnHost(ZIMVertex* iVertex, ZIMEdge* iHost, ZIMEdge* iLink) const {
    ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
    ZIMEdgeCurve* hostCurve = iHost->GetCurve();
    if (!macroPoint || !hostCurve) return nullptr;
    if (ZIMPointOnEdgeCurve* point = macroPoint->GetPointOnCurve(hostCurve)) return point;
    if (iHost == iLink) return nullptr;
    const ZIMPointOnEdgeCurve* onLink = macroPoint->GetPointOnCurve(iLink->GetCurve());
    if (!onLink) return nullptr;
    const ZIMCrvParam param = onLink->GetEdgeCurve()->IsRelatedTo(hostCurve)
                                  ? onLink->GetParam(hostCurve)
                                  : hostCurve->FindNearestParam(onLink->GetMathPoint(), hostCurve->GetMaxLimits());
    ZIMPointOnEdgeCurve* point = _Body->GetFactory()->CreatePointOnEdgeCurve(hostCurve, param);
    macroPoint->AddPoint(point);
    return point;
  }

  /// At a joint between two faces, the faces beyond the border edges at the end vertex are cut there too.
  void CutBorderFacesOfJunction() {
    if (!HasBoth()) return;
    ZIMFace* firstFace = ZIMCast<ZIMFace>(_First.contact.GetBaseCell());
    ZIMFace* secondFace = ZIMCast<ZIMFace>(_Second.contact.GetBaseCell());
    ZIMVertex* endVertex = _First.contact.GetEndVertex();
    if (!firstFace || !secondFace || !endVertex) return;
    const struct {
      ZIMTopRibNuplet* section;
      ZIMFace* face;
      ZIMFace* other;
    } passes[] = {{_First.section, firstFace, secondFace}, {_Second.section, secondFace, firstFace}};
    for (const auto& [section, face, other] : passes) {
      ZIMListPtrZIMCell cells;
      section->GetAllLinkCellsOnBorder(endVertex, face, cells);
      for (ZIMCell* cell : cells) {
        ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
        if (!edge || edge->IsOnBoundaryOf(other)) continue;
        std::array<ZIMFace*, 2> faces{};
        ZIMTopTools::GetBnddFacesOnShell(edge, _Domain, _Body, faces.data(), 2);
        ZIMFace* beyond = faces[0] == face ? faces[1] : faces[1] == face ? faces[0] : nullptr;
        if (!beyond || beyond == firstFace || beyond == secondFace) continue;
        _Operator->SetCutting(beyond, edge, kSideUnknown, endVertex, TopologicalBasic::GetGeometryOn(endVertex, edge),
                              nullptr);
      }
    }
  }

  End& _First;
  End& _Second;
  ZIMTopRibNuplet* _Reference;
  int _Support;
  ZIMBody* _Body = nullptr;
  ZIMDomain* _Domain = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  ZIMTopRibMacroTool* _MacroTool = nullptr;
  ZIMTopologicalOperator* _Operator = nullptr;
  ZIMCell* _Cut = nullptr;
  ZIMListPtrZIMFace _FacesToCut;
  ZIMListPtrZIMFace _SupportFaces;
  bool _SkipBorderFaces = false;
};

End ReadEnd(ZIMTopRibNuplet* iSection, int iSide, int iSupport) {
  End end{iSection, iSide, {}, false};
  if (iSection) iSection->GetSupContact(iSide, ZIMTopRibPropagation::kNormal, iSupport, &end.contact);
  end.isBorderLink = end.contact.IsOnBorder();
  return end;
}

}  // namespace

void UpdateCutting(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide, int iSupport) {
  ZIMTopRibNuplet* reference = iFirst ? iFirst : iSecond;
  ZIM_RETURN_IF_NULL(reference);
  if (iFirst && iSecond && iFirst->GetDimension() != iSecond->GetDimension()) ThrowInternalError(kCodeImpossibleState);
  const int firstSupport = iSupport ? iSupport : 1;
  const int lastSupport = iSupport ? iSupport : reference->GetDimension();
  for (int support = firstSupport; support <= lastSupport; ++support) {
    End first = ReadEnd(iFirst, iFirstSide, support);
    End second = ReadEnd(iSecond, iSecondSide, support);
    if (SupportCutting(first, second, reference, support).Run() == Outcome::kStop) return;
  }
}
