// The track smoother of a blend ribbon: a planar ribbon rolls on one support between the two contacts of a range of
// sections, against an ending shell made between them, and its track replaces the range's tracks on that support.

#include "ribbon/utilities/ZIMRibTrackSmoother.h"
#include "ribbon/model/ribbon_types.h"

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

bool IsEdge(const ZIMCell* iCell) { return ZIMCast<ZIMEdge>(iCell) != nullptr; }
bool IsVertex(const ZIMCell* iCell) { return ZIMCast<ZIMVertex>(iCell) != nullptr; }

/// Forgets where the tracks on the support must meet at the joint before the section.
void ResetConnexion(ZIMTopRib* iRib, int iIndex, int iSupport) {
  // Joint k lies before section k, so a range of sections touches one joint more than it has
  // sections. The callers therefore also reset the joint after the range's last section.
  iRib->SetConnexionData(iIndex, iSupport, ZIMCrvParam(), ZIMCrvParam(), kRecordNothing, false);
}

/// Gives the section a copy of its geometric section of its own. False, with nothing changed, when it has no tool or
/// no geometric section to copy.
bool TakeOwnGeometricSection(ZIMTopRibNuplet& ioSection) {
  if (!ioSection.HasTool() || !ioSection.ReadGeoNuplet()) return false;
  ioSection.SetGeoNuplet(ioSection.GetTool()->CloneGeoNuplet(ioSection.GetGeoNuplet()));
  return true;
}

/// Copies the track and the support that each section of the smooth ribbon has on its side iSide onto support
/// iSupport of the ribbon's sections, from section ioIndex on, leaving ioIndex past the last one filled. False when
/// the smooth ribbon has more sections than there are up to section iLast.
bool CopySmoothSections(ZIMTopRib& iSmooth, int iSide, ZIMTopRib& ioRib, int iSupport, int iLast, int& ioIndex) {
  for (int source = iSmooth.GetStartOfRib(); source <= iSmooth.GetEndOfRib(); ++source) {
    // With the smooth bounds 2 and 4, ioIndex 5 and iLast 6, smooth sections 2 and 3 fill sections
    // 5 and 6, and section 4 then makes the answer false. The sections filled by then keep their
    // new tracks.
    if (ioIndex > iLast) return false;
    ZIMTopRibNuplet* from = iSmooth.GetNuplet(source);
    ZIMTopRibNuplet* to = ioRib.GetNuplet(ioIndex);
    // The two ribbons number their supports differently: the smooth one is read on iSide, the
    // blend ribbon is written on iSupport.
    to->AddTrack(from->GetTrack(iSide), iSupport, true);
    const ZIMTopRibSupport* support = from->GetSupp(iSide);
    // The support moves over together with the track, so that the section names the cell on which
    // its new track was made.
    to->GetSupp(iSupport)->Update(support->GetSuppCell(), support->GetOrientation(), support->GetSolType());
    ++ioIndex;
  }
  return true;
}

}  // namespace

/// What ComputeSmoothRib finds at the two extremities of the range.
struct ZIMRibTrackSmoother::Computation {
  std::array<ZIMSupContact, 2> contacts;
  std::array<ZIMMathPoint, 2> points;
  std::array<ZIMFace*, 2> faces{};
  // Null unless ReadExtremityFace finds a face across the link edge. RunPlanarRib then puts it in
  // place of the face above, but only after the ending shell has been made with the first one.
  std::array<ZIMFace*, 2> adjacentFaces{};
  // 1 leaves the orientation handed to the maker unchanged, which is right as long as no adjacent
  // face takes over.
  std::array<short, 2> relativeOrientations{1, 1};
  std::array<short, 2> orientations{2, 2};
  // A zero vector stands for no tangent: it passes the chord tests, and CreateEndingShell does not
  // normalize it.
  std::array<ZIMMathVector, 2> tangents{ZIMMathVector(0, 0, 0), ZIMMathVector(0, 0, 0)};
};

/// The shell between the two end vertices, on which the planar ribbon ends, with the end vertices' places on it and the
/// direction of the ribbon's plane.
struct ZIMRibTrackSmoother::EndingShell {
  ZIMShell* shell = nullptr;
  ZIMSurParam paramA;
  ZIMSurParam paramB;
  ZIMMathVector planeDirection{1, 0, 0};
};

ZIMRibTrackSmoother::ZIMRibTrackSmoother(ZIMBlendRib* iRib, int iSupport)
    : _Rib(iRib), _Support(iSupport), _Side(iSupport == kFirstSupport ? kFirstSupport : kSecondSupport) {}

// Written out because the unique pointer to the maker cannot be copied. A new member must be added
// here and in the assignment, or copies lose it. The ribbon and the _RibTopOp object are shared
// with the source, not duplicated.
ZIMRibTrackSmoother::ZIMRibTrackSmoother(const ZIMRibTrackSmoother& iOther)
    : ZIMTopRibObject(iOther),
      _Rib(iOther._Rib),
      _Support(iOther._Support),
      _Side(iOther._Side),
      _Extremities(iOther._Extremities),
      _ForbiddenCells(iOther._ForbiddenCells),
      _RibTopOp(iOther._RibTopOp) {}

ZIMRibTrackSmoother& ZIMRibTrackSmoother::operator=(const ZIMRibTrackSmoother& iOther) {
  // Without this test, assigning a smoother to itself would drop its maker below.
  if (this == &iOther) return *this;
  ZIMTopRibObject::operator=(iOther);
  _Rib = iOther._Rib;
  _Support = iOther._Support;
  _Side = iOther._Side;
  _Extremities = iOther._Extremities;
  _ForbiddenCells = iOther._ForbiddenCells;
  _RibTopOp = iOther._RibTopOp;
  // The old maker was run for the ribbon and support held before, so it must not answer for the
  // new ones.
  _Maker.reset();
  return *this;
}

// Defined here because the header only declares ZIMPlanarRibMaker, and the unique pointer needs
// the complete type to delete it.
ZIMRibTrackSmoother::~ZIMRibTrackSmoother() = default;

void ZIMRibTrackSmoother::SetExtremity(int iExtremity, ZIMVertex* iVertex, ZIMCell* iCell, ZIMFace* iFace,
                                       short iOrientation, const std::optional<ZIMMathDirection>& iDirection) {
  if (iExtremity != 0 && iExtremity != 1) ThrowInternalError(kCodeBadArgument);
  // The whole target is replaced, nothing is merged with an earlier call. A null vertex, a null
  // face or an empty direction lets the reading steps take that part from the ribbon. The cell
  // goes onto the contact only together with a vertex, but FindCollapseVertex looks at it in
  // either case.
  _Extremities[iExtremity] = Extremity{iVertex, iCell, iFace, iOrientation, iDirection};
}

// ---- Smooth ribbon --------------------------------------------------------------------------------------------------

int ZIMRibTrackSmoother::ComputeSmoothRib(const Range& iRange, std::unique_ptr<ZIMTopRib>& oSmoothRib,
                                          bool iGeometricCheck) {
  // Emptied first, so that a refusal never leaves the caller with an earlier ribbon.
  oSmoothRib.reset();
  ZIM_RETURN_IF_NULL(_Rib, 0);
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  Computation work;
  try {
    // Both extremities are read before anything is judged, because the checks and the collapse
    // compare one with the other.
    for (int extremity = 0; extremity < 2; ++extremity)
      if (const int refusal = ReadExtremity(iRange, extremity, macroTool, work); refusal != 0) return refusal;
  } catch (...) {
    work.contacts[0].Clear();
    work.contacts[1].Clear();
    throw;
  }

  // Tested only now because reading the extremities can do without the macro tool: it then just
  // looks for no adjacent face. A missing end vertex is thus reported first.
  ZIM_RETURN_IF_NULL(macroTool, 0);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  // This comes before the search for a collapse, so with the check on, two contacts at one vertex,
  // at distance 0, are refused as too close instead of being collapsed.
  if (iGeometricCheck)
    if (const int refusal = CheckExtremities(work, config); refusal != 0) return refusal;
  if (ZIMVertex* collapse = FindCollapseVertex(work, config)) {
    // The ribbon is changed at once here, while the other outcome only hands out a smooth ribbon
    // for a later replacement. The caller tells the two apart by the null ribbon, since both
    // answer 0.
    CollapseTracks(iRange, collapse);
    return kSmoothed;
  }

  EndingShell ending;
  if (!CreateEndingShell(work, *macroTool, ending)) return kNoEndingShell;
  if (!RunPlanarRib(work, *macroTool, ending, oSmoothRib)) return kNoMaker;
  if (oSmoothRib && macroTool->GetPartingElement() && !_Maker->WasExitReached(nullptr) &&
      HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP3, config, "ZIMRibTrackSmoother::ComputeSmoothRib"))
    RunOnOverParting(*oSmoothRib);

  // Asked after the run over the parting, so that the sections gained there are tested too.
  const bool usesForbiddenCell = oSmoothRib && UsesForbiddenCell(*oSmoothRib);
  if (oSmoothRib && _Maker->WasExitReached(nullptr) && !usesForbiddenCell) return kSmoothed;
  // A ribbon that missed the exit or used a forbidden cell is deleted, so a non-zero code always
  // comes with a null ribbon.
  oSmoothRib.reset();
  return kNoSmoothRibbon;
}

int ZIMRibTrackSmoother::ReadExtremity(const Range& iRange, int iExtremity, ZIMBlendMacroTool* iMacroTool,
                                       Computation& ioWork) const {
  // Each extremity looks away from the range: the first one backward, the last one forward.
  int direction = iExtremity == 0 ? kBackward : kForward;
  int index = iRange[iExtremity];
  bool atListEnd = false;
  // An index off the list means the section at the list's other end, seen from its outer side.
  // With 8 sections, index 0 for extremity 0 reads section 8 at its forward end, and index 9 for
  // extremity 1 reads section 1 at its backward end.
  if (index < 1 || index > _Rib->GetSize()) {
    index = iExtremity == 0 ? _Rib->GetSize() : 1;
    direction = -direction;
    atListEnd = true;
  }
  ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
  ZIMSupContact& contact = ioWork.contacts[iExtremity];
  section->GetSupContact(direction, ZIMTopRibPropagation::kNormal, _Support, &contact);
  const Extremity& target = _Extremities[iExtremity];
  // A target vertex replaces the end found on the section, so the link cell is replaced with it,
  // even by null, and the section's track cell is dropped.
  if (target.vertex) {
    contact.SetEndVertex(target.vertex);
    contact.SetLinkCell(target.cell);
    contact.SetTrackCell(nullptr);
  }
  if (!contact.GetEndVertex()) return kNoEndVertex;
  ioWork.points[iExtremity] = contact.GetEndVertex()->GetMathPoint();

  // Must follow the target's changes to the contact, because the search for the adjacent face
  // starts from the contact's link cell.
  ReadExtremityFace(iExtremity, *section, atListEnd, iMacroTool, ioWork);
  ReadExtremityTangent(iRange, iExtremity, direction, *section, ioWork);
  return 0;
}

void ZIMRibTrackSmoother::ReadExtremityFace(int iExtremity, ZIMTopRibNuplet& iSection, bool iAtListEnd,
                                            ZIMBlendMacroTool* iMacroTool, Computation& ioWork) const {
  const Extremity& target = _Extremities[iExtremity];
  ioWork.orientations[iExtremity] = target.orientation;
  if (target.face) {
    ioWork.faces[iExtremity] = target.face;
    // A given face is final: no adjacent face is sought and the relative orientation stays 1.
    return;
  }
  ZIMTopRibSupport* support = iSection.GetSupp(_Support);
  ioWork.faces[iExtremity] = ZIMCast<ZIMFace>(support->GetSuppCell());
  ioWork.orientations[iExtremity] = static_cast<short>(support->GetOrientation());
  auto* linkEdge = ZIMCast<ZIMEdge>(ioWork.contacts[iExtremity].GetLinkCell());
  // The step across needs a face to leave and an edge to cross, and is taken only if the section
  // is out on this support or was read at the list's other end. Otherwise the support's own face
  // stands.
  if (!ioWork.faces[iExtremity] || !linkEdge || !((iSection.GetSolTypeOnSupport(_Support) & kSolOut) || iAtListEnd))
    return;
  ZIMFace* adjacent = iMacroTool ? GetAdjFace(linkEdge, ioWork.faces[iExtremity], iMacroTool->GetSupportBody(_Support),
                                              iMacroTool->GetSupportDomain(_Support))
                                 : nullptr;
  if (adjacent) {
    ioWork.adjacentFaces[iExtremity] = adjacent;
    // Kept apart from the orientation and multiplied in by RunPlanarRib: a support orientation of
    // 1 and a relative one of -1 give -1 on the adjacent face.
    ioWork.relativeOrientations[iExtremity] = TopologicalBasic::GetGoodOrientation(ioWork.faces[iExtremity], adjacent);
  }
}

void ZIMRibTrackSmoother::ReadExtremityTangent(const Range& iRange, int iExtremity, int iDirection,
                                               ZIMTopRibNuplet& iSection, Computation& ioWork) const {
  const Extremity& target = _Extremities[iExtremity];
  if (target.direction) {
    ioWork.tangents[iExtremity] = target.direction->AsVector();
    return;
  }
  // The tangent of the first section beyond the range whose track is not a vertex, at its end facing the range.
  for (int beyond = _Rib->GetAdjacentNupletIndex(iDirection, iRange[iExtremity], true);
       beyond != 0 && beyond != iRange[iExtremity]; beyond = _Rib->GetAdjacentNupletIndex(iDirection, beyond, true)) {
    // The walk leaves the range and ends at 0, when there is no further section, or on coming back
    // to where it started.
    ZIMTopRibNuplet* next = _Rib->GetNuplet(beyond);
    ZIMCell* track = next->GetTrack(_Support);
    // A vertex track has no direction to give, so the walk goes on past it. A missing track is not
    // skipped: it goes on to the evaluation.
    if (track && !IsEdge(track)) continue;
    if (next->EvalTangentOnNuplet(iExtremity == 0 ? kForward : kBackward, _Support, ioWork.tangents[iExtremity]))
      return;
    // Only one section is tried. If its tangent cannot be evaluated, the range's own section has
    // to serve.
    break;
  }
  // This end faces out of the range, whereas the neighbour's end above faces into it. The sign is
  // turned so that both sources give the tangent in the same sense.
  iSection.EvalTangentOnNuplet(iDirection, _Support, ioWork.tangents[iExtremity]);
  ioWork.tangents[iExtremity] = -ioWork.tangents[iExtremity];
}

int ZIMRibTrackSmoother::CheckExtremities(const Computation& iWork, ZIMSoftwareConfiguration* iConfig) const {
  const double resolution = _Rib->GetFactory()->GetResolution();
  // With a resolution of 0.001, points less than 0.01 apart are refused, and points exactly that
  // far apart pass.
  if (iWork.points[0].DistanceTo(iWork.points[1]) < kNearestExtremities * resolution) return kExtremitiesTooClose;
  // For points at x = 0 and x = 10, a start tangent (1, 0, 0) gives 10 and passes, while (-1, 0,
  // 0) gives -10 and is refused. A tangent square to the chord gives 0 and passes.
  if (Dot(iWork.tangents[0], iWork.points[1] - iWork.points[0]) < 0) return kTangentAgainstChord;
  // The level decides which way the end tangent must point. With it, for points at x = 0 and x =
  // 10, (-1, 0, 0) passes, pointing back into the range. Without it the sign flips and (1, 0, 0)
  // passes.
  const double sign =
      HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, iConfig, "ZIMRibTrackSmoother::ComputeSmoothRib") ? 1 : -1;
  if (sign * Dot(iWork.points[0] - iWork.points[1], iWork.tangents[1]) < 0) return kTangentAgainstChord;
  return 0;
}

ZIMVertex* ZIMRibTrackSmoother::FindCollapseVertex(const Computation& iWork, ZIMSoftwareConfiguration* iConfig) const {
  if (iWork.contacts[0].GetEndVertex() == iWork.contacts[1].GetEndVertex()) return iWork.contacts[0].GetEndVertex();
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping_2, iConfig, "ZIMRibTrackSmoother::ComputeSmoothRib"))
    return nullptr;
  ZIMCell* endCell = _Extremities[1].cell;
  ZIMCell* startCell = _Extremities[0].cell;
  // The range also collapses when the cell on which one extremity must end is a vertex and is the
  // other contact's link cell. The vertex kept is then that other contact's end vertex. A shared
  // edge does not count.
  if (IsVertex(endCell) && endCell == iWork.contacts[0].GetLinkCell()) return iWork.contacts[0].GetEndVertex();
  if (IsVertex(startCell) && startCell == iWork.contacts[1].GetLinkCell()) return iWork.contacts[1].GetEndVertex();
  return nullptr;
}

bool ZIMRibTrackSmoother::CreateEndingShell(Computation& ioWork, ZIMBlendMacroTool& iMacroTool,
                                            EndingShell& oEnding) const {
  ZIMSoftwareConfiguration* config = iMacroTool.GetSoftwareConfiguration();
  ZIMBody* creationBody = iMacroTool.GetCreationBody();
  ZIMBody* supportBody = iMacroTool.GetSupportBody(_Support);
  ZIMDomain* supportDomain = iMacroTool.GetSupportDomain(_Support);
  try {
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, config, "ZIMRibTrackSmoother::ComputeSmoothRib")) {
      ZIMMathVector direction1, direction2, direction3(1, 0, 0);
      oEnding.shell =
          CreateHybFilletShell(ioWork.contacts[0], ioWork.contacts[1], ioWork.tangents[0], ioWork.tangents[1],
                               ioWork.faces[0], ioWork.faces[1], creationBody, supportBody, config, kHybridSpine, true,
                               oEnding.paramA, oEnding.paramB, direction1, direction2, direction3, nullptr, false);
      // The plane direction on this path is the first direction that the shell's creation gives
      // back.
      oEnding.planeDirection = direction1;
    } else {
      // CreateHybShell gets the end tangent reversed. The change stays in the working data, so the
      // chord check has to come before this step, and the step must run only once.
      ioWork.tangents[1] = -ioWork.tangents[1];
      // Read before the loop below. Zero tangents are left as they are, since normalizing would
      // divide by a zero length, and a zero start tangent makes the plane direction fall back to
      // the x axis.
      const bool hasStartTangent = ioWork.tangents[0].SquareNorm() > 0;
      for (ZIMMathVector& tangent : ioWork.tangents)
        if (tangent.SquareNorm() > 0) tangent = tangent.Normalized();
      oEnding.shell =
          CreateHybShell(ioWork.contacts[0].GetEndVertex(), ioWork.contacts[1].GetEndVertex(), &ioWork.tangents[0],
                         nullptr, &ioWork.tangents[1], nullptr, ZIMCast<ZIMShell>(supportDomain), ioWork.faces[0],
                         ioWork.faces[1], nullptr, nullptr, creationBody, config, oEnding.paramA, oEnding.paramB, 0.0);
      oEnding.planeDirection = hasStartTangent ? ioWork.tangents[0] : ZIMMathVector(1, 0, 0);
    }
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    // An error that the filter takes counts as a shell that could not be made, which the caller
    // reports as kNoEndingShell. Other errors go on to the caller.
    oEnding.shell = nullptr;
  }
  return oEnding.shell != nullptr;
}

bool ZIMRibTrackSmoother::RunPlanarRib(Computation& ioWork, ZIMBlendMacroTool& iMacroTool, const EndingShell& iEnding,
                                       std::unique_ptr<ZIMTopRib>& oSmoothRib) {
  // The planar ribbon on the support, from the first contact to the last.
  _Maker = std::make_unique<ZIMPlanarRibMaker>(
      iMacroTool.GetSoftwareConfiguration(), _RibTopOp, iMacroTool.GetSupportBody(_Support),
      iMacroTool.GetSupportDomain(_Support), _Side, iMacroTool.GetCreationBody(), iEnding.planeDirection, 1, true);
  ZIM_RETURN_IF_NULL(_Maker, false);
  _Maker->SetParting(iMacroTool.GetPartingElement());
  _Maker->SetEndingShell(iEnding.shell, iEnding.shell->GetFace(1), iEnding.paramA, nullptr, iEnding.planeDirection,
                         nullptr, true);
  // The maker starts and ends on the faces beyond the link edges, where there are any. The ending
  // shell has already been built on the faces before them.
  for (int extremity = 0; extremity < 2; ++extremity)
    if (ioWork.adjacentFaces[extremity]) ioWork.faces[extremity] = ioWork.adjacentFaces[extremity];
  const ZIMSupContact& first = ioWork.contacts[0];
  const ZIMSupContact& last = ioWork.contacts[1];
  _Maker->SetInit(first.GetEndVertex(), ioWork.faces[0], first.GetLinkCell(), first.GetTrackCell(),
                  ioWork.orientations[0] * ioWork.relativeOrientations[0]);
  // Unlike the start, the exit gets no orientation but the contact's type.
  _Maker->SetExit(last.GetEndVertex(), ioWork.faces[1], last.GetLinkCell(), last.GetTrackCell(), last.GetContactType());
  try {
    _Maker->Run(true);
    oSmoothRib = _Maker->GetRib();
  } catch (const ZIMError& error) {
    // After a filtered error the ribbon stays null and the answer is still true, so
    // ComputeSmoothRib reports kNoSmoothRibbon and not kNoMaker.
    if (!FilteredFlush(error)) throw;
  }
  return true;
}

void ZIMRibTrackSmoother::RunOnOverParting(ZIMTopRib& ioSmooth) const {
  // The bound is tested before the section is read, so the walk stays on the list. With 7
  // sections, the end at 4 and only section 7 out, the end moves to 6. The start then moves back
  // by the same rule.
  int end = ioSmooth.GetEndOfRib();
  while (end + 1 <= ioSmooth.GetSize() && !(ioSmooth.GetNuplet(end + 1)->GetSolTypeOnSupport(_Side) & kSolOut)) ++end;
  ioSmooth.SetEndOfRib(end, kForward);
  int start = ioSmooth.GetStartOfRib();
  while (start - 1 >= 1 && !(ioSmooth.GetNuplet(start - 1)->GetSolTypeOnSupport(_Side) & kSolOut)) --start;
  ioSmooth.SetStartOfRib(start);
}

bool ZIMRibTrackSmoother::UsesForbiddenCell(ZIMTopRib& iSmooth) const {
  if (_ForbiddenCells.IsEmpty()) return false;
  const auto isForbidden = [&](ZIMCell* iCell) { return iCell && _ForbiddenCells.Contains(iCell); };
  for (int index = iSmooth.GetStartOfRib(); index <= iSmooth.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* section = iSmooth.GetNuplet(index);
    bool uses = isForbidden(section->GetSupp(_Side)->GetSuppCell());
    // A link counts only between two sections of the track. With bounds 2 and 4, the links from 2
    // to 3 and from 3 to 4 are tested, but not the one leading out of section 4.
    if (index < iSmooth.GetEndOfRib() && isForbidden(section->GetContactLinkCell(kForward, _Side))) uses = true;
    if (uses) return true;
  }
  return false;
}

void ZIMRibTrackSmoother::CollapseTracks(const Range& iRange, ZIMVertex* iVertex) {
  ResetConnexion(_Rib, iRange[0], _Support);
  for (int index = iRange[0]; index != 0;) {
    ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
    // The old end vertices are let go on both sides before the vertex becomes the track, so that
    // none from the former track remains.
    section->SwapEndVertex(nullptr, _Support, kBackward);
    section->SwapEndVertex(nullptr, _Support, kForward);
    section->AddTrack(iVertex, _Support);
    const int next = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    // Done before the test for the last section, so the joint behind the range is reset too: for
    // sections 3 to 5, joints 3, 4, 5 and 6.
    if (next != 0) ResetConnexion(_Rib, next, _Support);
    if (index == iRange[1]) break;
    index = next;
  }
}

// ---- Replacement ----------------------------------------------------------------------------------------------------

int ZIMRibTrackSmoother::AddNupletsForReplace(int, const Range& iRange, const ZIMTopRib* iSmoothRib) {
  // After a collapse there is no smooth ribbon, and the range needs no more sections.
  if (!iSmoothRib || !_Rib) return 0;
  // Counts the smooth sections still to be placed, the current one included.
  int remaining = iSmoothRib->GetEndOfRib() - iSmoothRib->GetStartOfRib() + 1;
  int added = 0;
  for (int index = iRange[0];;) {
    // The last index moves with each split. For range 3 to 5 and 5 smooth sections, 3 remain at
    // section 5, which is split. Section 6 is then last with 2 remaining and is split again.
    // Section 7 is last with 1 remaining, so the answer is 2. A range that is already long enough
    // reaches its last section with fewer than 2 remaining and is not split.
    const bool atLast = index == iRange[1] + added;
    if (atLast && remaining >= 2) {
      // The last section's second half is split again, until the range holds the smooth ribbon's count.
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      ZIMCrvParam low, high;
      int support = 0;
      section->GetEndParam(kBackward, low, &support);
      section->GetEndParam(kForward, high, &support);
      // Halfway between the section's two ends: values 2 and 6 give 4.
      const ZIMCrvParam middle = low.WithValue(0.5 * (low.GetValue() + high.GetValue()));
      int first = 0, second = 0;
      if (_Rib->Split(index, middle, support, first, second, true, nullptr, true)) ++added;
    }
    --remaining;
    // A failed split leaves the count unchanged, so this section is still the last one and the
    // loop ends with fewer sections than wanted.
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
    // The indices are simply counted up here, so the range must not run over the end of the list.
    for (int index = iRange[0]; index <= iRange[1]; ++index) {
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      section->SwapEndVertex(nullptr, _Support, kBackward);
      section->SwapEndVertex(nullptr, _Support, kForward);
      section->AddTrack(nullptr, _Support);
      // The last section of the list has no joint after it to reset.
      if (index + 1 <= _Rib->GetSize()) ResetConnexion(_Rib, index + 1, _Support);
      if (ownGeometry && !TakeOwnGeometricSection(*section)) ThrowRibbonInternalError();
    }

    // The smooth sections' tracks and supports, one by one.
    ZIMTopRib& smooth = *ioSmoothRib;
    // Shared by both filling steps: the copy leaves it at the first section without a smooth
    // track, and the loop further down goes on from there.
    int index = iRange[0];
    // When the smooth ribbon is too long, the whole range is filled, the surplus is dropped and
    // the loop for the sections left over has nothing to do.
    if (!CopySmoothSections(smooth, _Side, *_Rib, _Support, iRange[1], index)) code = kSmoothRibbonTooLong;

    // The sections left over end at the smooth track's end vertex.
    ZIMTopRibNuplet* lastSmooth = smooth.GetNuplet(smooth.GetEndOfRib());
    ZIMVertex* endVertex = lastSmooth->GetEndVertex(kForward, _Side);
    const ZIMTopRibSupport* lastSupport = lastSmooth->GetSupp(_Side);
    for (; index <= iRange[1]; ++index) {
      ZIMTopRibNuplet* to = _Rib->GetNuplet(index);
      // For range 3 to 7 and 3 smooth sections, sections 6 and 7 get this vertex. They also take
      // the last smooth section's support, the one on which the track stopped.
      to->AddTrack(endVertex, _Support);
      to->GetSupp(_Support)->Update(lastSupport->GetSuppCell(), lastSupport->GetOrientation(),
                                    lastSupport->GetSolType());
    }
    // Comes last, once the sections of the range have their new supports.
    if (macroTool) macroTool->UpdatePartingTypesOfNuplets(_Rib, nullptr);
  } catch (const ZIMError& error) {
    // Deleted before the filter is asked, so the ribbon is gone even if the error goes on to the
    // caller. The sections changed so far are not restored, so after kReplaceFlushed the range may
    // be only partly replaced.
    ioSmoothRib.reset();
    if (!FilteredFlush(error)) throw;
    code = kReplaceFlushed;
  }
  ioSmoothRib.reset();
  return code;
}

int ZIMRibTrackSmoother::Smooth(Range& ioRange, bool iGeometricCheck) {
  std::unique_ptr<ZIMTopRib> smoothRib;
  // A refusal ends the work before any section is split or loses its track.
  if (const int code = ComputeSmoothRib(ioRange, smoothRib, iGeometricCheck); code != 0) return code;
  // The range must grow before the replacement, or the smooth ribbon would be too long for it: {3,
  // 5} with 2 sections added becomes {3, 7}.
  ioRange[1] += AddNupletsForReplace(kForward, ioRange, smoothRib.get());
  // After a collapse the ribbon is null, so the answer is kNothingToReplace although the tracks
  // have already been changed.
  return ReplaceWithSmoothRibTracks(ioRange, smoothRib);
}
