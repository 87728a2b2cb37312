// Where vertices, edges, edge chains and ribbon sections stand against the partings: the lying-on tests and the parting
// types, propagated along a chain or a ribbon from where it meets a parting.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/parting/parting_errors.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The debug channel of the parting types.
constexpr int kPartingChannel = 15;

/// The other side of the partings: side 1 for a type of side 2, else side 2.
int OppositeSide(int iType) { return (iType & kPartingOut) ? kPartingIn : kPartingOut; }

/// The display colour of a type; sections of side 2 are darker than edges.
ZIMTopDbgAttribut ColourOfType(int iType, bool iIsSection) {
  if (iType == kPartingIn) return {0, 15, 0};
  if (iType == kPartingOut) return iIsSection ? ZIMTopDbgAttribut{12, 0, 0} : ZIMTopDbgAttribut{15, 0, 0};
  if (iType & kPartingCross) return {7, 3, 0};
  return {0, 0, 15};
}

/// The types from two faces at one end: side 1 and side 2 together contradict each other, and a known side wins over
/// an undetermined one.
int CombineSides(int iHeld, int iOther) {
  if (iHeld == iOther) return iHeld;
  if (iHeld == kPartingUnknown) return iOther;
  if (iOther == kPartingUnknown) return iHeld;
  ThrowPartingCannotBeUsed();
}

/// The typing of one section of a ribbon against the partings, from the side that its track runs on and the type
/// running along the sections before it; those still pending take the running type once a section settles it.
struct RunningTyping {
  ZIMParting& parting;
  ZIMTopRibNuplet& section;
  int support;
  const ZIMListPtrZIMTopRibNuplet& sections;
  int index;
  bool* hasFailed;
  ZIMListPtrZIMGeometry* shown;
  int& runningType;
  int& firstPending;
  /// The side of the partings that the track runs on, and its end that touches a parting.
  int side;
  ZIMVertex* touching;
  ZIMQRXActivateDebug* debug = ZIMMathDebug::IsActive() ? GetTopRibDebug(kPartingChannel) : nullptr;

  /// No end on a parting, or an undetermined side off the inside: the section takes the running type, if known.
  void TypeQuiet() {
    if (runningType == kPartingUnknown) return;
    SetType(section, runningType, index);
    ++firstPending;
  }

  /// The track enters across the parting: the sections still pending lie across it from this one.
  void TypeEntry() {
    if (side == runningType || side == kPartingUnknown) {
      if (!parting.IsSmartCrossParting(ZIMParting::kAnyParting)) return Fail(false);
      if (TouchesSmartCross())
        side = runningType;
      else if (side == kPartingIn)
        runningType = kPartingOut;
    }
    if (runningType == kPartingUnknown) runningType = OppositeSide(side);
    Settle(side);
    runningType = side;
  }

  /// The track leaves across the parting: the sections still pending lie on this one's side.
  void TypeExit() {
    if ((runningType != kPartingUnknown && side != runningType) || side == kPartingUnknown) {
      if (TouchesSmartCross())
        side = runningType;
      else if (parting.IsSmartCrossParting(ZIMParting::kAnyParting) && (side & kPartingOut))
        runningType = side;
      else
        return Fail(true);
    }
    if (runningType == kPartingUnknown) runningType = side;
    Settle(side);
  }

  void Show(ZIMTopRibNuplet& iSection, int iType, int iRank, const char* iLabel) {
    if (!debug) return;
    ZIMTopDbgAttribut colour = ColourOfType(iType, true);
    const std::string label = iLabel + std::to_string(iRank);
    ShowNuplet(iSection.GetFactory(), &iSection, support, kNoBreak, kKeepShown, kColourDefault, label.c_str(), shown,
               &colour);
  }

  void SetType(ZIMTopRibNuplet& iSection, int iType, int iRank) {
    iSection.SetTypeVsParting(iType, support);
    Show(iSection, iType, iRank, "Nuplet Vs Parting ");
  }

  /// The section takes the type, and the sections pending before it the running type.
  void Settle(int iType) {
    SetType(section, iType, index);
    for (int pending = firstPending; pending < index; ++pending)
      if (ZIMTopRibNuplet* earlier = sections[pending]) SetType(*earlier, runningType, pending);
    firstPending = index + 1;
  }

  /// Whether the end that touches the parting touches a smart cross parting.
  bool TouchesSmartCross() {
    ZIMListPtrZIMFace faces;
    ZIMEdge* edge = nullptr;
    ZIMVertex* vertex = nullptr;
    const int touched = parting.IsLyingOnParting(touching, faces, edge, vertex);
    return touched > 0 && parting.IsSmartCrossParting(touched);
  }

  void Fail(bool iIsExit) {
    if (hasFailed) {
      *hasFailed = true;
      return;
    }
    if (iIsExit) Show(section, side, index, "Error Nuplet Vs Parting ");
    ThrowPartingCannotBeUsed();
  }
};

}  // namespace

struct ZIMParting::EndContact {
  ZIMVertex* vertex = nullptr;
  ZIMListPtrZIMFace faces;
  ZIMEdge* edge = nullptr;
  ZIMVertex* touched = nullptr;
  bool isLying = false;
};

// ---- A vertex on the partings
// -----------------------------------------------------------------------------------------

int ZIMParting::IsLyingOnParting(ZIMVertex* iVertex, ZIMListPtrZIMFace& ioFaces, ZIMEdge*& oEdge, ZIMVertex*& oVertex) {
  oEdge = nullptr;
  if (!iVertex) return 0;
  ZIM_RETURN_IF_NULL(_WorkingBody, 0);
  const bool isMulti =
      HasLevel(ZIMQRXVersionLevel_MultiplePartingFaces_Contact, _Config, "ZIMParting::IsLyingOnParting");
  const bool seesVertices =
      HasLevel(ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1, _Config, "ZIMParting::IsLyingOnParting");
  ZIMListPtrZIMFace found;
  bool isAmbiguous = false;

  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  ZIMListPtrZIMCell supports;
  topOp.GetAllCellSupports(iVertex, supports);
  for (ZIMCell* support : supports) {
    if (!found.IsEmpty()) break;
    if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(support)) {
      if (!seesVertices || !vertex->IsInBody(_WorkingBody)) continue;
      const int before = found.Size();
      CollectPartingFacesAround(vertex, isMulti, found);
      if (found.Size() == before) continue;
      if (oVertex && oVertex != vertex && isMulti) isAmbiguous = true;
      oVertex = vertex;
    } else if (ZIMFace* face = ZIMCast<ZIMFace>(support)) {
      if (IsPartingFace(face)) found.Append(face);
    } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(support)) {
      if (!IsBorderOfPartingFace(edge)) continue;
      if (oEdge && oEdge != edge && isMulti) isAmbiguous = true;
      oEdge = edge;
      CollectPartingFacesAlongBorder(edge, isMulti, found);
      break;
    }
  }
  if (supports.IsEmpty() && iVertex->IsInBody(_WorkingBody)) {
    CollectPartingFacesAround(iVertex, isMulti, found);
    if (!found.IsEmpty()) oVertex = iVertex;
  }
  if (isMulti) found.RemoveDuplicates();
  if (isAmbiguous) ThrowPartingCannotBeUsed();
  ioFaces.Append(found);
  if (found.IsEmpty()) return 0;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP2, _Config, "ZIMParting::IsLyingOnParting")) return 1;
  return GetSinglePartingOfFaces(found);
}

void ZIMParting::CollectPartingFacesAround(ZIMVertex* iCentre, bool iAll, ZIMListPtrZIMFace& ioFound) {
  const std::unique_ptr<ZIMVertexIterator> cells = CreateRadialIterator(iCentre, _WorkingBody, ZIMTopData(_Config));
  if (!cells) return;
  while (ZIMCell* cell = cells->Next()) {
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (!face || !IsPartingFace(face)) continue;
    ioFound.Append(face);
    if (!iAll) return;
  }
}

void ZIMParting::CollectPartingFacesAlongBorder(ZIMEdge* iEdge, bool iAll, ZIMListPtrZIMFace& ioFound) {
  // Along a parting's border: the piece of side 2 first, or any piece.
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(iEdge, _WorkingBody, bounded);
  if (!iAll) {
    const auto outPiece =
        std::ranges::find_if(bounded, [this](ZIMFace* iFace) { return GetPartingFaceType(iFace) == kPartingOut; });
    if (outPiece != bounded.end()) ioFound.Append(*outPiece);
  }
  if (ioFound.IsEmpty()) {
    for (ZIMFace* face : bounded) {
      if (!IsPartingFace(face)) continue;
      ioFound.Append(face);
      if (!iAll) break;
    }
  }
  if (ioFound.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
}

int ZIMParting::GetSinglePartingOfFaces(const ZIMListPtrZIMFace& iFaces) {
  int parting = 0;
  for (ZIMFace* face : iFaces) {
    int index = 0;
    if (!GetPartingShell(face, &index) || index == 0) continue;
    if (parting && parting != index) ThrowPartingCannotBeUsed();
    parting = index;
  }
  return parting;
}

// ---- An edge against the partings
// ------------------------------------------------------------------------------------

int ZIMParting::IsLyingOnParting(ZIMEdge* iEdge, ZIMVertex* iStart, ZIMVertex* iEnd, int& oType) {
  oType = kPartingUnknown;
  ZIM_RETURN_IF_NULL(iEdge, 0);
  ZIMVertex* start = iStart ? iStart : iEdge->GetStartVertex();
  ZIMVertex* end = iEnd ? iEnd : iEdge->GetEndVertex();
  const bool isReversed = iEdge->GetStartVertex() == end && iEdge->GetEndVertex() == start;
  const bool isMulti =
      HasLevel(ZIMQRXVersionLevel_MultiplePartingFaces_Contact, _Config, "ZIMParting::IsLyingOnParting");

  EndContact ends[2];
  ends[0].vertex = start;
  ends[1].vertex = end;
  int lying = kNoEndOnParting;
  for (int rank = 0; rank < 2; ++rank) {
    EndContact& contact = ends[rank];
    contact.isLying = IsLyingOnParting(contact.vertex, contact.faces, contact.edge, contact.touched) != 0;
    if (!contact.isLying) continue;
    lying |= rank == 0 ? kStartOnParting : kEndOnParting;
    if (isMulti && contact.faces.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  }
  if (lying == kNoEndOnParting) return kNoEndOnParting;

  // Both ends on a parting: the edge may run on it.
  if (lying == kBothEndsOnParting && RunsOnParting(iEdge)) {
    oType = kPartingCross;
    return kBothEndsOnParting;
  }

  // The side to which the edge leaves each end that lies on a parting, against the pieces found there.
  const double tolerance = isMulti ? ZIMGetTolerance(_WorkingBody->GetFactory()).GetAngularResolution() : 0;
  if (lying != kBothEndsOnParting) {
    const bool fromStart = lying == kStartOnParting;
    oType = SideLeftAt(iEdge, ends[fromStart ? 0 : 1], fromStart == isReversed, kPartingUnknown, isMulti, tolerance);
    return lying;
  }
  const int atStart = SideLeftAt(iEdge, ends[0], isReversed, kPartingUnknown, isMulti, tolerance);
  oType = SideLeftAt(iEdge, ends[1], !isReversed, atStart, isMulti, tolerance);
  const bool acceptsUnknownStart =
      atStart == kPartingUnknown && HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, _Config, "ZIMParting::IsLyingOnParting");
  if (oType != atStart && !acceptsUnknownStart) ThrowPartingCannotBeUsed();
  return lying;
}

bool ZIMParting::RunsOnParting(ZIMEdge* iEdge) const {
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  ZIMListPtrZIMCell supports;
  topOp.GetAllCellSupports(iEdge, supports);
  // An edge along which a parting was cut is a border edge of its pieces itself, and is recorded on nothing.
  if (supports.IsEmpty()) return IsBorderOfPartingFace(iEdge);
  return std::ranges::any_of(supports, [this](ZIMCell* iSupport) {
    ZIMFace* face = ZIMCast<ZIMFace>(iSupport);
    ZIMEdge* edge = ZIMCast<ZIMEdge>(iSupport);
    return (face && IsPartingFace(face)) || (edge && IsBorderOfPartingFace(edge));
  });
}

int ZIMParting::SideLeftAt(ZIMEdge* iEdge, const EndContact& iEnd, bool iBackwards, int iCurrent, bool iAll,
                           double iTolerance) const {
  ZIMMathVector tangent;
  if (!EvalOnEdge(iEdge, iEnd.vertex, kCellDirection, nullptr, &tangent)) ThrowInternalError(kCodeImpossibleState);
  if (iBackwards) tangent = -tangent;
  int held = 0;
  for (ZIMFace* face : iEnd.faces) {
    ZIMVertex* at = iEnd.touched ? iEnd.touched : iEnd.vertex;
    const ZIMCell* through = iEnd.edge ? static_cast<const ZIMCell*>(iEnd.edge) : face;
    const double along = Dot(tangent, GetOrientedNormal(face, through, at));
    const int side = along > iTolerance ? kPartingIn : (along < -iTolerance ? kPartingOut : iCurrent);
    held = held ? CombineSides(held, side) : side;
    if (!iAll) break;
  }
  return held ? held : iCurrent;
}

// ---- Edge chains
// ------------------------------------------------------------------------------------------------------

void ZIMParting::GetPartingTypesForWire(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iOrientations,
                                        ZIMRawCollint& ioTypes) {
  if (!_WorkingBody) return;
  if (ioTypes.Size() < iEdges.Size()) ioTypes.Resize(iEdges.Size(), kPartingUnknown);
  int running = kPartingUnknown;
  int firstPending = 1;
  for (int rank = 1; rank <= iEdges.Size(); ++rank) {
    ZIMEdge* edge = iEdges[rank];
    ZIM_RETURN_IF_NULL(edge);
    ZIMVertex* start = edge->GetStartVertex();
    ZIMVertex* end = edge->GetEndVertex();
    if (rank <= iOrientations.Size() && iOrientations[rank] == -1) std::swap(start, end);
    int side = kPartingUnknown;
    const int lying = IsLyingOnParting(edge, start, end, side);
    if (lying != kNoEndOnParting) {
      // The edges before it lie across the parting from it when it starts there, on its side when it ends there.
      if (running == kPartingUnknown) running = lying == kEndOnParting ? side : OppositeSide(side);
      ioTypes[rank] = side;
      for (int pending = firstPending; pending < rank; ++pending) ioTypes[pending] = running;
      running = side;
      firstPending = rank + 1;
    } else if (running != kPartingUnknown) {
      ioTypes[rank] = running;
      firstPending = rank + 1;
    }
  }
  if (const ZIMQRXActivateDebug* debug = ZIMMathDebug::IsActive() ? GetTopRibDebug(kPartingChannel) : nullptr) {
    for (int rank = 1; rank <= iEdges.Size(); ++rank)
      debug->Show(iEdges[rank], ColourOfType(ioTypes[rank], false), "Edge Vs Parting " + std::to_string(rank));
  }
}

bool ZIMParting::EdgeIsInOrUnknown(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  ZIMRawCollint types{kPartingUnknown};
  GetPartingTypesForWire(ZIMListPtrZIMEdge{iEdge}, ZIMRawCollint{1}, types);
  return !(types[1] & kPartingOut);
}

void ZIMParting::UpdateSA(ZIMTopPropagationEdge* ioPropagation, ZIMListPtrZIMEdge* ioRemoved) {
  ZIM_RETURN_IF_NULL(ioPropagation);
  const ZIMListPtrZIMEdge edges = ioPropagation->GetEdges();
  const ZIMRawCollint orientations = ioPropagation->GetOrientations();
  if (edges.IsEmpty()) ThrowPartingCannotBeUsed();
  ZIMRawCollint types;
  types.Resize(edges.Size(), kPartingUnknown);
  GetPartingTypesForWire(edges, orientations, types);
  for (int rank = 1; rank <= edges.Size(); ++rank) {
    if (types[rank] != kPartingOut) continue;
    ioPropagation->RemoveEdge(edges[rank]);
    if (ioRemoved) ioRemoved->Append(edges[rank]);
  }
}

// ---- Sections of a ribbon
// ---------------------------------------------------------------------------------------------

void ZIMParting::UpdatePartingTypesOfNuplets(ZIMTopRib* iRibbon, int iSupport, bool* oHasFailed) {
  if (!iRibbon) ThrowInternalError(kCodeImpossibleState);
  if (oHasFailed) *oHasFailed = false;
  int running = kPartingUnknown;
  int firstPending = 1;
  ZIMListPtrZIMGeometry shown;
  const ZIMListPtrZIMTopRibNuplet& sections = iRibbon->GetNupletList();
  for (int index = 1; index <= iRibbon->GetSize(); ++index)
    UpdatePartingTypesOfNuplets(iRibbon->GetNuplet(index), iSupport, running, sections, firstPending, index, oHasFailed,
                                &shown);
  ClearDebugGeometry(shown);
}

void ZIMParting::UpdatePartingTypesOfNuplets(const ZIMListPtrZIMTopRibNuplet& iSections, int iSupport) {
  int running = kPartingUnknown;
  int firstPending = 1;
  ZIMListPtrZIMGeometry shown;
  for (int index = 1; index <= iSections.Size(); ++index) {
    ZIMTopRibNuplet* section = iSections[index];
    if (!section) ThrowRibbonInternalError();
    UpdatePartingTypesOfNuplets(section, iSupport, running, iSections, firstPending, index, nullptr, &shown);
  }
  ClearDebugGeometry(shown);
}

void ZIMParting::UpdatePartingTypesOfNuplets(ZIMTopRibNuplet* iNuplet, int iSupport, int& ioRunningType,
                                             const ZIMListPtrZIMTopRibNuplet& iSections, int& ioFirstPending,
                                             int iIndex, bool* oHasFailed, ZIMListPtrZIMGeometry* ioShown) {
  ZIM_RETURN_IF_NULL(iNuplet && _WorkingBody);
  int orientation = 0;
  ZIMEdge* track = ZIMCast<ZIMEdge>(iNuplet->GetTrack(iSupport, &orientation));
  if (!track) return;
  ZIMVertex* before = iNuplet->GetEndVertex(kAtStart, iSupport);
  ZIMVertex* after = iNuplet->GetEndVertex(kAtEnd, iSupport);
  int side = kPartingUnknown;
  const int lying = IsLyingOnParting(track, before, after, side);

  // The end that touches a parting, where a smart cross parting is looked for.
  ZIMVertex* touching = lying == kStartOnParting ? before : after;
  RunningTyping typing{*this,   *iNuplet,      iSupport,       iSections, iIndex,  oHasFailed,
                       ioShown, ioRunningType, ioFirstPending, side,      touching};
  if (lying == kNoEndOnParting || (side == kPartingUnknown && !(iNuplet->GetSolType() & kSolIn)))
    return typing.TypeQuiet();
  const bool isEntry = (lying == kStartOnParting && orientation == 1) ||
                       (lying == kEndOnParting && orientation == -1) ||
                       (lying == kBothEndsOnParting && orientation == 1);
  const bool isExit = (lying == kStartOnParting && orientation == -1) || (lying == kEndOnParting && orientation == 1) ||
                      (lying == kBothEndsOnParting && orientation == -1);
  if (isEntry)
    typing.TypeEntry();
  else if (isExit)
    typing.TypeExit();
}

/// The typing afresh of sections iFirst to iLast of a ribbon on support iSupport, from the positions of the edges of
/// the faces that they run on: the faces and the edge supports, the table of edge positions, what each section
/// takes from it, and the spread of the sides along the ribbon.
class ZIMParting::SectionTyping {
 public:
  SectionTyping(ZIMParting& ioParting, int iFirst, int iLast, int iSupport, ZIMTopRib& iRibbon, ZIMRawCollint& ioTypes)
      : parting(ioParting), first(iFirst), last(iLast), support(iSupport), ribbon(iRibbon), types(ioTypes) {}

  void Run() {
    GatherFaces();
    TabulateEdgePositions();
    TypeFromEdges();
    Spread();
  }

 private:
  /// The faces that the sections' supports give, an edge support the faces it bounds on the initial shell; every
  /// type becomes unknown.
  void GatherFaces();
  /// The position of each edge of those faces that the partings cut; two known positions that differ are impossible.
  void TabulateEdgePositions();
  /// The position of the section's edge support, or of the link edges at its ends; a link that is a cutting edge
  /// of no known side marks a crossing at that end. Out-sections take nothing.
  void TypeFromEdges();
  /// A section takes a position; another known one is impossible.
  void Give(int iIndex, int iPosition);
  /// The sides spread from the first known one, and change where a section crosses a cutting edge; with none known
  /// every section is in.
  void Spread();
  void SpreadAt(int iIndex, int& ioRunning, const std::vector<bool>& iCrosses);

  ZIMParting& parting;
  const int first;
  const int last;
  const int support;
  ZIMTopRib& ribbon;
  ZIMRawCollint& types;
  std::vector<ZIMEdge*> edgeSupports = std::vector<ZIMEdge*>(static_cast<std::size_t>(last + 1), nullptr);
  ZIMListPtrZIMFace faces;
  ZIMListPtrZIMEdge tableEdges;
  ZIMRawCollint tablePositions;
  std::vector<bool> crossesAfter = std::vector<bool>(static_cast<std::size_t>(last + 1), false);
  std::vector<bool> crossesBefore = std::vector<bool>(static_cast<std::size_t>(last + 1), false);
};

void ZIMParting::SectionTyping::GatherFaces() {
  for (int index = first; index <= last; ++index) {
    // A support without cell contributes no face.
    ZIMCell* cell = ribbon.GetNuplet(index)->GetSupp(support)->GetSuppCell();
    if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) {
      faces.AppendIfAbsent(face);
    } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      ZIMFace* bounded[2] = {nullptr, nullptr};
      ZIMTopTools::GetBnddFacesOnShell(edge, parting._InitialShell, parting._WorkingBody, bounded, 2);
      for (ZIMFace* face : bounded)
        if (face) faces.AppendIfAbsent(face);
      edgeSupports[static_cast<std::size_t>(index)] = edge;
    }
    types[index] = kPartingUnknown;
  }
}

void ZIMParting::SectionTyping::TabulateEdgePositions() {
  for (ZIMFace* face : faces) {
    bool isNotCut = false;
    bool isConfused = false;
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint positions;
    parting.GetEdgesPositionVsParting(face, isNotCut, isConfused, edges, positions, nullptr, nullptr);
    if (isNotCut) continue;
    for (int rank = 1; rank <= edges.Size(); ++rank) {
      const int known = tableEdges.Locate(edges[rank]);
      if (!known) {
        tableEdges.Append(edges[rank]);
        tablePositions.Append(positions[rank]);
      } else if (tablePositions[known] == kPartingUnknown) {
        tablePositions[known] = positions[rank];
      } else if (positions[rank] != kPartingUnknown && positions[rank] != tablePositions[known]) {
        ThrowInternalError(kCodeImpossibleState);
      }
    }
  }
}

void ZIMParting::SectionTyping::TypeFromEdges() {
  for (int index = first; index <= last; ++index) {
    ZIMTopRibNuplet* section = ribbon.GetNuplet(index);
    if (section->GetSolType() & kSolOut) continue;
    if (ZIMEdge* edge = edgeSupports[static_cast<std::size_t>(index)]) {
      if (const int known = tableEdges.Locate(edge)) Give(index, tablePositions[known]);
      continue;
    }
    for (const int end : kBothEnds) {
      ZIMEdge* link = ZIMCast<ZIMEdge>(section->GetSupContact(end, support).GetLinkCell());
      if (!link) continue;
      const int known = tableEdges.Locate(link);
      const int position = known ? tablePositions[known] : kPartingUnknown;
      if (position != kPartingCross && position != kPartingUnknown)
        Give(index, position);
      else if (parting.IsCuttingEdge(link))
        (end == kAtEnd ? crossesAfter : crossesBefore)[static_cast<std::size_t>(index)] = true;
    }
  }
}

void ZIMParting::SectionTyping::Give(int iIndex, int iPosition) {
  if (types[iIndex] != kPartingUnknown && types[iIndex] != iPosition) ThrowInternalError(kCodeImpossibleState);
  types[iIndex] = iPosition;
}

void ZIMParting::SectionTyping::Spread() {
  int seed = 0;
  for (int index = first; index <= last && !seed; ++index)
    if (types[index] != kPartingUnknown) seed = index;
  if (!seed) {
    for (int index = first; index <= last; ++index) types[index] = kPartingIn;
    return;
  }
  int running = types[seed];
  for (int index = seed; index <= last; ++index) SpreadAt(index, running, crossesAfter);
  running = types[seed];
  for (int index = seed; index >= first; --index) SpreadAt(index, running, crossesBefore);
}

void ZIMParting::SectionTyping::SpreadAt(int iIndex, int& ioRunning, const std::vector<bool>& iCrosses) {
  if (types[iIndex] == kPartingUnknown)
    types[iIndex] = ioRunning;
  else
    ioRunning = types[iIndex];
  if (!iCrosses[static_cast<std::size_t>(iIndex)]) return;
  if (ioRunning == kPartingIn || ioRunning == kPartingOut) ioRunning = OppositeSide(ioRunning);
  parting._CutsOneRib = true;
}

ZIMRawCollint ZIMParting::GetPartingTypesOfNuplets(int iFirst, int iLast, int iSupport, ZIMTopRib* iRibbon) {
  if (iFirst > iLast || !iRibbon || iFirst < iRibbon->GetStartOfRib() || iLast > iRibbon->GetEndOfRib())
    ThrowInternalError(kCodeImpossibleState);
  bool hasFailed = false;
  UpdatePartingTypesOfNuplets(iRibbon, iSupport, &hasFailed);

  ZIMRawCollint types;
  types.Resize(iLast, kPartingUnknown);
  bool hasUnknown = false;
  for (int index = iFirst; index <= iLast; ++index) {
    types[index] = iRibbon->GetNuplet(index)->GetTypeVsParting(iSupport);
    if (types[index] == kPartingUnknown) hasUnknown = true;
  }
  if (!hasUnknown) {
    // Sides that follow one another without a parting between them mean that one ribbon crosses it.
    for (int index = iFirst; index < iLast && !_CutsOneRib; ++index) {
      const int pair = types[index] | types[index + 1];
      if (types[index] != types[index + 1] && pair == (kPartingIn | kPartingOut)) _CutsOneRib = true;
    }
    return types;
  }
  if (hasFailed) ThrowInternalError(kCodeImpossibleState);
  SectionTyping(*this, iFirst, iLast, iSupport, *iRibbon, types).Run();
  return types;
}
