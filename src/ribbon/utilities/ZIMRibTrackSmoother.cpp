// The track smoother of a blend ribbon: a planar ribbon rolls on one support between the two contacts of a range of
// sections, against an ending shell made between them, and its track replaces the range's tracks on that support.

#include "ribbon/utilities/ZIMRibTrackSmoother.h"

#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/operator/hybrid_fillet_shells.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/propagation_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// The geometric check refuses extremities nearer than this many resolutions.
constexpr double kNearestExtremities = 10;

bool IsEdge(const ZIMCell* iCell) { return dynamic_cast<const ZIMEdge*>(iCell) != nullptr; }
bool IsVertex(const ZIMCell* iCell) { return dynamic_cast<const ZIMVertex*>(iCell) != nullptr; }

/// Forgets where the tracks on the support must meet at the joint before the section.
void ResetConnexion(ZIMTopRib* iRib, int iIndex, int iSupport) {
  iRib->SetConnexionData(iIndex, iSupport, ZIMCrvParam(), ZIMCrvParam(), kRecordNothing, false);
}

}  // namespace

/// What ComputeSmoothRib finds at the two extremities of the range.
struct ZIMRibTrackSmoother::Computation {
  std::array<ZIMSupContact, 2> contacts;
  std::array<ZIMMathPoint, 2> points;
  std::array<ZIMFace*, 2> faces{};
  std::array<ZIMFace*, 2> adjacentFaces{};
  std::array<short, 2> relativeOrientations{1, 1};
  std::array<short, 2> orientations{2, 2};
  std::array<ZIMMathVector, 2> tangents{ZIMMathVector(0, 0, 0), ZIMMathVector(0, 0, 0)};
};

ZIMRibTrackSmoother::ZIMRibTrackSmoother(ZIMBlendRib* iRib, int iSupport)
    : _Rib(iRib), _Support(iSupport), _Side(iSupport == 1 ? 1 : 2) {}

ZIMRibTrackSmoother::ZIMRibTrackSmoother(const ZIMRibTrackSmoother& iOther)
    : ZIMTopRibObject(iOther),
      _Rib(iOther._Rib),
      _Support(iOther._Support),
      _Side(iOther._Side),
      _Extremities(iOther._Extremities),
      _ForbiddenCells(iOther._ForbiddenCells),
      _RibTopOp(iOther._RibTopOp) {}

ZIMRibTrackSmoother& ZIMRibTrackSmoother::operator=(const ZIMRibTrackSmoother& iOther) {
  if (this == &iOther) return *this;
  ZIMTopRibObject::operator=(iOther);
  _Rib = iOther._Rib;
  _Support = iOther._Support;
  _Side = iOther._Side;
  _Extremities = iOther._Extremities;
  _ForbiddenCells = iOther._ForbiddenCells;
  _RibTopOp = iOther._RibTopOp;
  _Maker.reset();
  return *this;
}

ZIMRibTrackSmoother::~ZIMRibTrackSmoother() = default;

void ZIMRibTrackSmoother::SetExtremity(int iExtremity, ZIMVertex* iVertex, ZIMCell* iCell, ZIMFace* iFace,
                                       short iOrientation, const std::optional<ZIMMathDirection>& iDirection) {
  if (iExtremity != 0 && iExtremity != 1) throw VovodadezudOdizuduveInternalError(0x20006);
  _Extremities[iExtremity] = Extremity{iVertex, iCell, iFace, iOrientation, iDirection};
}

// ---- Smooth ribbon --------------------------------------------------------------------------------------------------

int ZIMRibTrackSmoother::ComputeSmoothRib(const Range& iRange, std::unique_ptr<ZIMTopRib>& oSmoothRib,
                                          bool iGeometricCheck) {
  oSmoothRib.reset();
  ZIM_RETURN_IF_NULL(_Rib, 0);
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  Computation work;

  // The contact, point, face and tangent at each extremity.
  try {
    for (int extremity = 0; extremity < 2; ++extremity) {
      int direction = extremity == 0 ? kBackward : kForward;
      int index = iRange[extremity];
      bool atListEnd = false;
      if (index < 1 || index > _Rib->GetSize()) {
        index = extremity == 0 ? _Rib->GetSize() : 1;
        direction = -direction;
        atListEnd = true;
      }
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      ZIMSupContact& contact = work.contacts[extremity];
      section->GetSupContact(direction, ZIMTopRibPropagation::kNormal, _Support, &contact);
      const Extremity& target = _Extremities[extremity];
      if (target.vertex) {
        contact.SetEndVertex(target.vertex);
        contact.SetLinkCell(target.cell);
        contact.SetTrackCell(nullptr);
      }
      if (!contact.GetEndVertex()) return kNoEndVertex;
      work.points[extremity] = contact.GetEndVertex()->GetMathPoint();

      work.orientations[extremity] = target.orientation;
      if (target.face) {
        work.faces[extremity] = target.face;
      } else {
        ZIMTopRibSupport* support = section->GetSupp(_Support);
        work.faces[extremity] = dynamic_cast<ZIMFace*>(support->GetSuppCell());
        work.orientations[extremity] = static_cast<short>(support->GetOrientation());
        auto* linkEdge = dynamic_cast<ZIMEdge*>(contact.GetLinkCell());
        if (work.faces[extremity] && linkEdge && ((section->GetSolTypeOnSupport(_Support) & kSolOut) || atListEnd)) {
          ZIMFace* adjacent = macroTool
                                  ? GetAdjFace(linkEdge, work.faces[extremity], macroTool->GetSupportBody(_Support),
                                               macroTool->GetSupportDomain(_Support))
                                  : nullptr;
          if (adjacent) {
            work.adjacentFaces[extremity] = adjacent;
            work.relativeOrientations[extremity] =
                TopologicalBasic::GetGoodOrientation(work.faces[extremity], adjacent);
          }
        }
      }

      if (target.direction) {
        work.tangents[extremity] = target.direction->AsVector();
      } else {
        // The tangent of the first section beyond the range whose track is not a vertex, at its end facing the range.
        bool found = false;
        for (int beyond = _Rib->GetAdjacentNupletIndex(direction, iRange[extremity], true);
             beyond != 0 && beyond != iRange[extremity];
             beyond = _Rib->GetAdjacentNupletIndex(direction, beyond, true)) {
          ZIMTopRibNuplet* next = _Rib->GetNuplet(beyond);
          ZIMCell* track = next->GetTrack(_Support);
          if (track && !IsEdge(track)) continue;
          found = next->EvalTangentOnNuplet(extremity == 0 ? kForward : kBackward, _Support, work.tangents[extremity]);
          break;
        }
        if (!found) {
          section->EvalTangentOnNuplet(direction, _Support, work.tangents[extremity]);
          work.tangents[extremity] = -work.tangents[extremity];
        }
      }
    }
  } catch (...) {
    work.contacts[0].Clear();
    work.contacts[1].Clear();
    throw;
  }

  ZIM_RETURN_IF_NULL(macroTool, 0);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  if (iGeometricCheck) {
    const double resolution = _Rib->GetFactory()->GetResolution();
    if (work.points[0].DistanceTo(work.points[1]) < kNearestExtremities * resolution) return kExtremitiesTooClose;
    if (Dot(work.tangents[0], work.points[1] - work.points[0]) < 0) return kTangentAgainstChord;
    const double sign =
        HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, config, "ZIMRibTrackSmoother::ComputeSmoothRib") ? 1 : -1;
    if (sign * Dot(work.points[0] - work.points[1], work.tangents[1]) < 0) return kTangentAgainstChord;
  }

  // Both contacts at one vertex: the range collapses onto it.
  ZIMVertex* collapse = nullptr;
  if (work.contacts[0].GetEndVertex() == work.contacts[1].GetEndVertex()) {
    collapse = work.contacts[0].GetEndVertex();
  } else if (HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping_2, config, "ZIMRibTrackSmoother::ComputeSmoothRib")) {
    ZIMCell* endCell = _Extremities[1].cell;
    ZIMCell* startCell = _Extremities[0].cell;
    if (IsVertex(endCell) && endCell == work.contacts[0].GetLinkCell())
      collapse = work.contacts[0].GetEndVertex();
    else if (IsVertex(startCell) && startCell == work.contacts[1].GetLinkCell())
      collapse = work.contacts[1].GetEndVertex();
  }
  if (collapse) {
    CollapseTracks(iRange, collapse);
    return kSmoothed;
  }

  // The ending shell between the two end vertices.
  ZIMBody* creationBody = macroTool->GetCreationBody();
  ZIMBody* supportBody = macroTool->GetSupportBody(_Support);
  ZIMDomain* supportDomain = macroTool->GetSupportDomain(_Support);
  ZIMShell* shell = nullptr;
  ZIMSurParam paramA, paramB;
  ZIMMathVector planeDirection(1, 0, 0);
  try {
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, config, "ZIMRibTrackSmoother::ComputeSmoothRib")) {
      ZIMMathVector direction1, direction2, direction3(1, 0, 0);
      shell = CreateHybFilletShell(work.contacts[0], work.contacts[1], work.tangents[0], work.tangents[1],
                                   work.faces[0], work.faces[1], creationBody, supportBody, config, kHybridSpine, true,
                                   paramA, paramB, direction1, direction2, direction3, nullptr, false);
      planeDirection = direction1;
    } else {
      work.tangents[1] = -work.tangents[1];
      const bool hasStartTangent = work.tangents[0].SquareNorm() > 0;
      for (ZIMMathVector& tangent : work.tangents)
        if (tangent.SquareNorm() > 0) tangent = tangent.Normalized();
      shell = CreateHybShell(work.contacts[0].GetEndVertex(), work.contacts[1].GetEndVertex(), &work.tangents[0],
                             nullptr, &work.tangents[1], nullptr, dynamic_cast<ZIMShell*>(supportDomain), work.faces[0],
                             work.faces[1], nullptr, nullptr, creationBody, config, paramA, paramB, 0.0);
      planeDirection = hasStartTangent ? work.tangents[0] : ZIMMathVector(1, 0, 0);
    }
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    shell = nullptr;
  }
  if (!shell) return kNoEndingShell;

  // The planar ribbon on the support, from the first contact to the last.
  _Maker = std::make_unique<ZIMPlanarRibMaker>(config, _RibTopOp, supportBody, supportDomain, _Side, creationBody,
                                               planeDirection, 1, true);
  ZIM_RETURN_IF_NULL(_Maker, kNoMaker);
  _Maker->SetParting(macroTool->GetPartingElement());
  _Maker->SetEndingShell(shell, shell->GetFace(1), paramA, nullptr, planeDirection, nullptr, true);
  for (int extremity = 0; extremity < 2; ++extremity)
    if (work.adjacentFaces[extremity]) work.faces[extremity] = work.adjacentFaces[extremity];
  const ZIMSupContact& first = work.contacts[0];
  const ZIMSupContact& last = work.contacts[1];
  _Maker->SetInit(first.GetEndVertex(), work.faces[0], first.GetLinkCell(), first.GetTrackCell(),
                  work.orientations[0] * work.relativeOrientations[0]);
  _Maker->SetExit(last.GetEndVertex(), work.faces[1], last.GetLinkCell(), last.GetTrackCell(), last.GetContactType());
  try {
    _Maker->Run(true);
    oSmoothRib = _Maker->GetRib();
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
  }

  // A ribbon that stopped short on a parting runs on over the sections it still holds while they are in.
  if (oSmoothRib && macroTool->GetPartingElement() && !_Maker->WasExitReached(nullptr) &&
      HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP3, config, "ZIMRibTrackSmoother::ComputeSmoothRib")) {
    ZIMTopRib& smooth = *oSmoothRib;
    int end = smooth.GetEndOfRib();
    while (end + 1 <= smooth.GetSize() && !(smooth.GetNuplet(end + 1)->GetSolTypeOnSupport(_Side) & kSolOut)) ++end;
    smooth.SetEndOfRib(end, kForward);
    int start = smooth.GetStartOfRib();
    while (start - 1 >= 1 && !(smooth.GetNuplet(start - 1)->GetSolTypeOnSupport(_Side) & kSolOut)) --start;
    smooth.SetStartOfRib(start);
  }

  // A smooth track may not use a forbidden support cell.
  bool usesForbiddenCell = false;
  if (oSmoothRib && !_ForbiddenCells.IsEmpty()) {
    ZIMTopRib& smooth = *oSmoothRib;
    for (int index = smooth.GetStartOfRib(); index <= smooth.GetEndOfRib() && !usesForbiddenCell; ++index) {
      ZIMTopRibNuplet* section = smooth.GetNuplet(index);
      auto isForbidden = [&](ZIMCell* iCell) { return iCell && _ForbiddenCells.Contains(iCell); };
      if (isForbidden(section->GetSupp(_Side)->GetSuppCell())) usesForbiddenCell = true;
      if (index < smooth.GetEndOfRib() && isForbidden(section->GetContactLinkCell(kForward, _Side)))
        usesForbiddenCell = true;
    }
  }

  if (oSmoothRib && _Maker->WasExitReached(nullptr) && !usesForbiddenCell) return kSmoothed;
  oSmoothRib.reset();
  return kNoSmoothRibbon;
}

void ZIMRibTrackSmoother::CollapseTracks(const Range& iRange, ZIMVertex* iVertex) {
  ResetConnexion(_Rib, iRange[0], _Support);
  for (int index = iRange[0]; index != 0;) {
    ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
    section->SwapEndVertex(nullptr, _Support, kBackward);
    section->SwapEndVertex(nullptr, _Support, kForward);
    section->AddTrack(iVertex, _Support);
    const int next = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    if (next != 0) ResetConnexion(_Rib, next, _Support);
    if (index == iRange[1]) break;
    index = next;
  }
}

// ---- Replacement ----------------------------------------------------------------------------------------------------

int ZIMRibTrackSmoother::AddNupletsForReplace(int, const Range& iRange, const ZIMTopRib* iSmoothRib) {
  if (!iSmoothRib || !_Rib) return 0;
  int remaining = iSmoothRib->GetEndOfRib() - iSmoothRib->GetStartOfRib() + 1;
  int added = 0;
  for (int index = iRange[0];;) {
    const bool atLast = index == iRange[1] + added;
    if (atLast && remaining >= 2) {
      // The last section's second half is split again, until the range holds the smooth ribbon's count.
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      ZIMCrvParam low, high;
      int support = 0;
      section->GetEndParam(kBackward, low, &support);
      section->GetEndParam(kForward, high, &support);
      const ZIMCrvParam middle = low.WithValue(0.5 * (low.GetValue() + high.GetValue()));
      int first = 0, second = 0;
      if (_Rib->Split(index, middle, support, first, second, true, nullptr, true)) ++added;
    }
    --remaining;
    if (index == iRange[1] + added) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    if (index == 0) break;
  }
  return added;
}

int ZIMRibTrackSmoother::ReplaceWithSmoothRibTracks(const Range& iRange, std::unique_ptr<ZIMTopRib>& ioSmoothRib) {
  if (!ioSmoothRib) return kNothingToReplace;
  if (!_Rib) {
    ZIMQRXnull();
    ioSmoothRib.reset();
    return kNothingToReplace;
  }
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();
  int code = kReplaced;
  try {
    // The range lets go of its tracks on the support, each section keeping a geometric section of its own.
    ResetConnexion(_Rib, iRange[0], _Support);
    const bool ownGeometry =
        HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, config, "ZIMRibTrackSmoother::Replace");
    for (int index = iRange[0]; index <= iRange[1]; ++index) {
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      section->SwapEndVertex(nullptr, _Support, kBackward);
      section->SwapEndVertex(nullptr, _Support, kForward);
      section->AddTrack(nullptr, _Support);
      if (index + 1 <= _Rib->GetSize()) ResetConnexion(_Rib, index + 1, _Support);
      if (ownGeometry) {
        if (!section->HasTool() || !section->ReadGeoNuplet()) throw ZIMTopOpIntError(23, "TopOpIntRibbonInternalError");
        section->SetGeoNuplet(section->GetTool()->CloneGeoNuplet(section->GetGeoNuplet()));
      }
    }

    // The smooth sections' tracks and supports, one by one.
    ZIMTopRib& smooth = *ioSmoothRib;
    int index = iRange[0];
    for (int source = smooth.GetStartOfRib(); source <= smooth.GetEndOfRib(); ++source) {
      if (index > iRange[1]) {
        code = kSmoothRibbonTooLong;
        break;
      }
      ZIMTopRibNuplet* from = smooth.GetNuplet(source);
      ZIMTopRibNuplet* to = _Rib->GetNuplet(index);
      to->AddTrack(from->GetTrack(_Side), _Support, true);
      const ZIMTopRibSupport* support = from->GetSupp(_Side);
      to->GetSupp(_Support)->Update(support->GetSuppCell(), support->GetOrientation(), support->GetSolType());
      ++index;
    }

    // The sections left over end at the smooth track's end vertex.
    ZIMTopRibNuplet* lastSmooth = smooth.GetNuplet(smooth.GetEndOfRib());
    ZIMVertex* endVertex = lastSmooth->GetEndVertex(kForward, _Side);
    const ZIMTopRibSupport* lastSupport = lastSmooth->GetSupp(_Side);
    for (; index <= iRange[1]; ++index) {
      ZIMTopRibNuplet* to = _Rib->GetNuplet(index);
      to->AddTrack(endVertex, _Support);
      to->GetSupp(_Support)->Update(lastSupport->GetSuppCell(), lastSupport->GetOrientation(),
                                    lastSupport->GetSolType());
    }
    if (macroTool) macroTool->UpdatePartingTypesOfNuplets(_Rib, nullptr);
  } catch (const ZIMError& error) {
    ioSmoothRib.reset();
    if (!FilteredFlush(error)) throw;
    code = kReplaceFlushed;
  }
  ioSmoothRib.reset();
  return code;
}

int ZIMRibTrackSmoother::Smooth(Range& ioRange, bool iGeometricCheck) {
  std::unique_ptr<ZIMTopRib> smoothRib;
  if (const int code = ComputeSmoothRib(ioRange, smoothRib, iGeometricCheck); code != 0) return code;
  ioRange[1] += AddNupletsForReplace(kForward, ioRange, smoothRib.get());
  return ReplaceWithSmoothRibTracks(ioRange, smoothRib);
}
