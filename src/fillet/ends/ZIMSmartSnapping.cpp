// The snapping end of a fillet ribbon: where the fillet runs into an existing blend of the same radius, its two tracks
// are brought onto the two vertices of the border edge of that blend on which the new fillet ends.

#include "fillet/ends/ZIMSmartSnapping.h"
#include "fillet/blend/blend_section.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/small_bodies.h"

namespace {

/// The warning mode under which a snapping on a fillet support is reported.
constexpr int kStopOnSnappingWarningMode = 701;
/// The solution bits under which a side's last index walks back towards the start.
constexpr int kLastIndexWalkBits = kSolOut | kSolAny;

// Null when there is no face or when its surface is not a fillet surface. The steps of the
// analysis use the result unchecked, so they pass faces that GetAdjacentSupportFaces has accepted
// first.
ZIMFilletSurface* FilletSurfaceOf(ZIMFace* iFace) {
  return iFace ? ZIMCast<ZIMFilletSurface>(iFace->GetSurface()) : nullptr;
}
// A null on either side answers false, which lets callers pass contact links and cast results
// without testing them.
bool Bounds(ZIMCell* iVertex, ZIMCell* iCell) {
  return iVertex && iCell && TopologicalBasic::IsOnBorder(iVertex, iCell);
}
// A missing section, or one that is not a blend section, gives radius 0, which then fails to match
// a fillet radius larger than the resolution.
double LocalRadius(ZIMBlendRib* iRib, int iIndex, int iDirection) {
  auto* section = iRib->HasIndex(iIndex) ? ToBlendNuplet(iRib->GetNuplet(iIndex)) : nullptr;
  return section ? section->GetLocalRadius(iDirection) : 0;
}

}  // namespace

/// The state that the steps of the analysis share.
struct ZIMSmartSnapping::Analysis {
  // The steps write their findings straight into the strategy through this reference, even from
  // const methods. _Kind is the sign of success: as long as it is kNoKind, ComputeTargetDef goes
  // on to the next step.
  ZIMSmartSnapping& self;
  ZIMBlendRib* rib;
  ZIMBlendMacroTool* macroTool;
  ZIMSoftwareConfiguration* config;
  ZIMBody* body;
  int direction;
  // The rolling positions by side. Sides count from 0 in this struct and index positions, faces,
  // contacts and _LastIndices alike.
  std::array<int, 2> positions;
  // The section from which the steps start. It is not always the ribbon's last one: SetUp and
  // WalkAlongTargetEdge may move it one section inwards.
  int endIndex = 0;
  ZIMBlendNuplet* end = nullptr;
  // The support face of each side at the end section. SupportCandidateStep overwrites an entry
  // with the candidate it is trying.
  std::array<ZIMFace*, 2> faces{};
  std::array<ZIMSupContact, 2> contacts;
  // The face that SnappedFaceStep tries to snap onto; while it is null that step is skipped.
  ZIMFace* candidate = nullptr;
  ZIMListPtrZIMFace reportedFaces;

  // Reads through _MacroTool at once, so the caller must have tested it, as ComputeTargetDef does.
  explicit Analysis(ZIMSmartSnapping& ioSelf)
      : self(ioSelf),
        rib(ioSelf._Rib),
        macroTool(ioSelf._MacroTool),
        config(ioSelf._MacroTool->GetSoftwareConfiguration()),
        body(ioSelf._MacroTool->GetCreationBody()),
        direction(ioSelf._Direction),
        positions{ioSelf._MacroTool->GetPosRolling(1), ioSelf._MacroTool->GetPosRolling(2)} {}

  bool Level(int iLevel) const { return HasLevel(iLevel, config, "ZIMSmartSnapping::ComputeTargetDef"); }
  ZIMBlendNuplet* Section(int iIndex) const { return BlendSectionAt(*rib, iIndex); }
  // A missing section gives a default contact, not an error. The steps cast its link cell to a
  // vertex or an edge before relying on it.
  ZIMSupContact ContactAt(int iIndex, int iEnd, int iSide) const {
    ZIMSupContact contact;
    if (ZIMBlendNuplet* section = Section(iIndex))
      section->GetSupContact(iEnd, ZIMTopRibPropagation::kNormal, positions[iSide], &contact);
    return contact;
  }
  // Inwards is against the direction, away from the end. The result 0 means that there is no
  // neighbour, and callers test for it before using the index.
  int Inward(int iIndex) const { return rib->GetAdjacentNupletIndex(-direction, iIndex, true); }
  int Outward(int iIndex) const { return rib->GetAdjacentNupletIndex(direction, iIndex, true); }

  void SetUp();
  int SnappedFaceStep();
  /// Whether the end's contact on side iSide reaches the face at a vertex, at the end section or, where the end is
  /// confused with a cell of the face, at the section before it; the last index of that side and ioNear follow it.
  bool ReachesFaceAtVertex(int iSide, ZIMFace* iFace, ZIMCell*& ioNear);
  /// The snapping onto the face from the side opposite to iSide, towards the border edge of the face that joins the
  /// link to the near vertex: kNoTargetEdge without such an edge, kRejectedLine (from a level on) for an isoparametric
  /// line in the face, else 0 with the targets built.
  int SnapOntoFace(int iSide, ZIMFace* iFace, ZIMCell* iLink, ZIMCell* iNear);
  int BlendBorderStep();
  int BlendBorderOnFilletSupport(int iSide, ZIMFace* iFillet);
  /// The tracks end apart: the start walks inwards while the sections run along the target edge, and a walk that
  /// reaches a vertex snaps side k on the fillet's support.
  void WalkAlongTargetEdge(int iSide, ZIMEdge* iTarget);
  /// The tracks end at one vertex of the three faces: side k snaps there on the fillet's support.
  void SnapAtCommonVertex(int iSide);
  /// Whether side iSide's end snaps onto a fillet face that stands on the other side's face: the ribbon's radius
  /// matches the fillet's at iSide's contact, and the other side's link is an edge of the chain or, from a level on,
  /// the ends part where that link is not a vertex.
  bool TakesFilletAcross(int iSide, ZIMFace* iFillet, ZIMEdgeRibbon* iChain) const;
  bool BlendBorderAroundVertex(int iSide, const std::array<ZIMFace*, 2>& iSupports, int& oCode);
  void WalkBackLastIndices(bool iRereadFaces);
  int SupportCandidateStep();
  /// Snaps side iSide, on its candidate face, onto the other side's face through a fillet across a border of the
  /// candidate that stands on both: the code of the first snapping that gives one, else 0.
  int SnapOnCandidateFace(int iSide, ZIMFace* iFace);
  /// Whether every section from iLow to iHigh is twisted.
  bool AllTwistedBetween(int iLow, int iHigh) const;
  /// Whether the cells round both vertices share exactly one edge, given in oEdge, and two faces, in oFaces.
  bool FindEdgeAndFacesRound(ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMEdge*& oEdge, ZIMListPtrZIMFace& oFaces) const;
  /// The one face of the list that stands on two support faces; null when none or several do.
  ZIMFace* OnlyFilletFace(const ZIMListPtrZIMFace& iFaces) const;
  /// Whether the ribbon's radius at each side's last section matches the fillet surface's radius at its contact.
  bool RadiiMatchOn(ZIMFace* iFillet) const;
  /// The two ends' contacts link to the two vertices of one edge beside a single fillet face of matching radius,
  /// with every section between them twisted: the end snaps on that face towards the edge.
  int TwistedEndStep();
};

ZIMSmartSnapping::ZIMSmartSnapping(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {}

ZIMSmartSnapping::~ZIMSmartSnapping() = default;

int ZIMSmartSnapping::GetType() const { return kSnapping; }

bool ZIMSmartSnapping::GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                                          std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell& ioForbidden) {
  // The face snapped onto is forbidden as a support, so the smoothed track may not run over it on
  // its way to the target.
  if (_SnappedFace) ioForbidden.Append(_SnappedFace);
  return ZIMSmartTargetRibEnd::GetSmoothingTarget(iSide, oVertex, oCell, oFace, oDirection, ioForbidden);
}

// ---- Small queries --------------------------------------------------------------------------------------------------

bool ZIMSmartSnapping::RadiusMatches(double iSectionRadius, double iFaceRadius, bool iAtLeast) const {
  // Without a factory the resolution is 0 and only equal radii match.
  const double resolution = _Factory ? _Factory->GetResolution() : 0;
  if (std::fabs(iFaceRadius - iSectionRadius) <= resolution) return true;
  // With iAtLeast a larger section radius is accepted too, but not a smaller one: a section of 5
  // on a face of 3 passes, a section of 3 on a face of 5 does not.
  return iAtLeast && iSectionRadius >= iFaceRadius - resolution;
}

// Gives an edge only when the two faces share exactly one. With two shared edges the choice would
// be ambiguous, so the answer is null, as it is for none; shared vertices are not counted.
// _BlendFace and _SnappedFace must be set beforehand.
ZIMEdge* ZIMSmartSnapping::FindCommonEdge() const {
  if (!_BlendFace || !_SnappedFace) return nullptr;
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(_BlendFace, _SnappedFace, common);
  ZIMEdge* found = nullptr;
  int count = 0;
  for (int i = 1; i <= common.Size(); ++i)
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(common[i])) {
      found = edge;
      ++count;
    }
  return count == 1 ? found : nullptr;
}

void ZIMSmartSnapping::GetTangentAtVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace,
                                          ZIMMathDirection& oDirection) {
  // The direction is left untouched when an argument is null, when the vertex is not an end of the
  // edge, or when it has no parameter on it. BuildSnapTargets relies on this for a missing second
  // vertex.
  ZIM_RETURN_IF_NULL(iVertex && iEdge && iFace);
  short side = 0;
  // The start is tested first, so on a closed edge, whose ends are the same vertex, the tangent at
  // the start is taken.
  if (iVertex == iEdge->GetStartVertex())
    side = -1;
  else if (iVertex == iEdge->GetEndVertex())
    side = 1;
  else
    return;
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(iVertex, iEdge, param)) return;
  const ZIMMathVector derivative = iEdge->EvalDerivative(param);
  // A zero derivative has no direction, so a fixed axis stands in for it.
  if (derivative.SquareNorm() <= 0) {
    oDirection = ZIMMathDirection(1, 0, 0);
    return;
  }
  // Oriented into the edge from the vertex.
  oDirection = side == -1 ? ZIMMathDirection(derivative) : ZIMMathDirection(-derivative);
}

std::unique_ptr<ZIMQRXDiagnosis> ZIMSmartSnapping::CreateStopOnSnappingDiagnosis(ZIMBlendRib* iRib, int iIndex,
                                                                                 int iDirection,
                                                                                 const ZIMListPtrZIMFace& iFaces) {
  ZIM_RETURN_IF_NULL(iRib, nullptr);
  ZIMListPtrZIMBody sectionBodies;
  // The last section and its inner neighbour are both shown. A neighbour index of 0 is filtered
  // out by HasIndex, leaving one section.
  for (int index : {iIndex, iRib->GetAdjacentNupletIndex(-iDirection, iIndex, true)}) {
    auto* section = iRib->HasIndex(index) ? ToBlendNuplet(iRib->GetNuplet(index)) : nullptr;
    if (section) section->CreateBodies(iDirection, sectionBodies);
  }
  // Tested before bodies are made for the faces, so none are created for a diagnosis that cannot
  // be located.
  if (sectionBodies.IsEmpty()) return nullptr;
  ZIMListPtrZIMBody faceBodies;
  for (int i = 1; i <= iFaces.Size(); ++i)
    if (iFaces[i]) faceBodies.Append(CreateBodyMonoShellMonoFace(iFaces[i], iRib->GetFactory()));
  auto diagnosis = std::make_unique<ZIMQRXDiagnosis>("TopOpInStopOnSnapping_6112", "ZIMVovodadezudOdizuduve");
  diagnosis->SetLocation(sectionBodies, faceBodies);
  return diagnosis;
}

// ---- Targets --------------------------------------------------------------------------------------------------------

void ZIMSmartSnapping::BuildSnapTargets(int iSide, ZIMVertex* iVertexA, ZIMVertex* iImageA, ZIMVertex* iVertexB,
                                        ZIMVertex* iImageB, int iEdgeOrder) {
  // Turns the recognised edge and its two vertices into targets: vertex A for side iSide, vertex B
  // for the other. _TargetEdge, _SnappedFace and the faces given as targets below must be set
  // before the call.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory && _TargetEdge);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  // The curve and the tangents are taken from the original edge. After the cloning _TargetEdge is
  // the image, and vertices A and B need no longer be its ends.
  ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(config, _TargetEdge, _SnappedFace);

  ZIMMathDirection tangentA, tangentB;
  GetTangentAtVertex(iVertexA, _TargetEdge, _SnappedFace, tangentA);
  GetTangentAtVertex(iVertexB, _TargetEdge, _SnappedFace, tangentB);
  SetTargetDirection(iSide, tangentA);
  SetTargetDirection(1 - iSide, tangentB);

  // The target edge and the entries are cloned, with the two vertices given their images.
  ZIMCloneManager clones(_Factory, ZIMCloneType::kShallow);
  clones.Add(_TargetEdge);
  for (int position = 1; position <= GetNbEdges(); ++position) {
    ZIMEdge* edge = GetEdge(position);
    if (!edge) continue;
    clones.Add(edge);
    // The cells that an entry shares with the target edge go into the same cloning, so that the
    // copied edges still meet in common vertices.
    ZIMListPtrZIMCell shared;
    TopologicalBasic::GetCommonBorderCells(edge, _TargetEdge, shared);
    for (int i = 1; i <= shared.Size(); ++i) clones.Add(shared[i]);
  }
  if (iVertexA) clones.Add(iVertexA, iImageA);
  if (iVertexB) clones.Add(iVertexB, iImageB);
  clones.Run();
  // From here on the strategy holds the copies; the entries follow in the loop below.
  if (ZIMEdge* image = clones.ReadImage(_TargetEdge)) _TargetEdge = image;
  for (int position = 1; position <= GetNbEdges(); ++position)
    if (ZIMEdge* edge = GetEdge(position))
      if (ZIMEdge* image = clones.ReadImage(edge)) SetEdge(position, image);

  // When the cloning has no image for a vertex, the original serves as the target.
  ZIMVertex* imageA = iVertexA ? clones.ReadImage(iVertexA) : nullptr;
  ZIMVertex* imageB = iVertexB ? clones.ReadImage(iVertexB) : nullptr;
  SetTargetVertex(iSide, imageA ? imageA : iVertexA, false);
  // The target cell keeps the original vertex, while the target vertex above is its image: one
  // belongs to the existing topology, the other to the edge being built.
  SetTargetCell(iSide, iVertexA);
  SetTargetVertex(1 - iSide, imageB ? imageB : iVertexB, false);
  SetTargetCell(1 - iSide, iVertexB);
  // The snapped side aims at the opposite face and the other side at the blend face, whichever
  // side vertex A was given to.
  SetTargetFace(_SnappedSide, _OppositeFace);
  SetTargetFace(1 - _SnappedSide, _BlendFace);

  // Inserted after the loops over the entries, as the target edge has been cloned on its own and
  // would otherwise be treated twice.
  InsertEdgeEntry(_TargetEdge, _SnappedFace, curve, 0);
  SetEdgeOrder(iEdgeOrder);
}

void ZIMSmartSnapping::BuildSnapTargetsFromContact(int iSide) {
  // Finds the two vertices from the ribbon itself: the other side's contact must link to one end
  // of the target edge, and side iSide is then sent to the opposite end. With start vertex S and
  // end vertex E, a link to S makes E the far vertex.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _TargetEdge);
  SetTargetFlag(iSide, true);
  const int other = 1 - iSide;
  const int otherLast = _LastIndices[other];
  ZIMTopRibNuplet* section = _Rib->GetNuplet(otherLast);
  const int otherPosition = _MacroTool->GetPosRolling(other + 1);
  const int position = _MacroTool->GetPosRolling(iSide + 1);
  ZIMSupContact contact;
  section->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, otherPosition, &contact);
  ZIMCell* link = contact.GetLinkCell();
  ZIMVertex* far = nullptr;
  if (link == _TargetEdge->GetStartVertex())
    far = _TargetEdge->GetEndVertex();
  else if (link == _TargetEdge->GetEndVertex())
    far = _TargetEdge->GetStartVertex();
  // A link that is neither end of the edge stops the method before a target is built.
  ZIM_RETURN_IF_NULL(far);

  ZIMSupContact inner;
  section->GetSupContact(-_Direction, ZIMTopRibPropagation::kNormal, position, &inner);
  // Where this side's track already touches the far vertex at the section's inner end, the
  // ribbon's own vertex there becomes the image, so that track and edge meet in one vertex and not
  // in two coincident ones.
  ZIMVertex* image = inner.GetLinkCell() == far ? section->GetEndVertex(-_Direction, position) : nullptr;
  BuildSnapTargets(iSide, far, image, ZIMCast<ZIMVertex>(link), contact.GetEndVertex(), 1);
}

// Tries to snap onto a given face and builds the targets when the edge, the opposite face and the
// radius all fit. The kind and the faces are stored before the tests, so a caller has to stop on a
// non-zero code and not read _Kind as success.
int ZIMSmartSnapping::SnapOnFaces(int iKind, int iIndex, bool iAtLeast, int iSide, ZIMFace* iBlendFace,
                                  ZIMFace* iSnappedFace, ZIMCell* iOppositeFace) {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  _BlendFace = iBlendFace;
  _Kind = iKind;
  _SnappedFace = iSnappedFace;
  _OppositeFace = ZIMCast<ZIMFace>(iOppositeFace);
  _SnappedSide = 1 - iSide;
  // Reads _BlendFace and _SnappedFace, which is why they are assigned first.
  _TargetEdge = FindCommonEdge();
  if (!_TargetEdge) return kNoTargetEdge;

  // Q, the vertex of the target edge on the opposite face; P the other.
  ZIMVertex* near = _TargetEdge->GetEndVertex();
  ZIMVertex* far = _TargetEdge->GetStartVertex();
  // Both ends are tried: if the end vertex is not on the opposite face, the two are swapped and
  // tested once more. When both lie on it, the end vertex is kept as near.
  if (!Bounds(near, iOppositeFace)) std::swap(near, far);
  if (!Bounds(near, iOppositeFace)) return kNotOnOppositeFace;
  ZIMSurParam param;
  if (!TopologicalBasic::GetGeometryOn(config, _SnappedFace, _TargetEdge, near, param)) return kNotOnOppositeFace;

  ZIMFilletSurface* fillet = FilletSurfaceOf(_SnappedFace);
  // The fillet's radius is taken at the near vertex, since it may vary along the face. A face
  // whose surface is not a fillet gives the same code as a different radius.
  if (!fillet || !RadiusMatches(LocalRadius(_Rib, iIndex, _Direction), fillet->GetRadius(param), iAtLeast))
    return kRadiiDiffer;

  // With matching radii both sides go to the ends of the target edge. A closed edge has a single
  // vertex, so the far one is passed as null and the other side gets no vertex of its own.
  if (!iAtLeast || !far || far == near) {
    SetTargetFlag(0, true);
    SetTargetFlag(1, true);
    BuildSnapTargets(_SnappedSide, near, nullptr, far == near ? nullptr : far, nullptr, 1);
  } else {
    ZIMTopRibNuplet* last = _Rib->GetNuplet(_LastIndices[iSide]);
    ZIMSupContact contact;
    last->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, _MacroTool->GetPosRolling(iSide + 1), &contact);
    // A larger section does not end at the far vertex, so the other side is sent to the vertex its
    // own contact links to.
    if (ZIMVertex* link = ZIMCast<ZIMVertex>(contact.GetLinkCell())) {
      // The blend face's border between the contact's vertex and the far vertex joins the entries.
      const ZIMListPtrZIMEdge borders = _BlendFace->GetEdges();
      for (int i = 1; i <= borders.Size(); ++i) {
        ZIMEdge* border = borders[i];
        // The border must touch both vertices; the first such border is taken and the search ends.
        if (!Bounds(link, border) || !Bounds(far, border)) continue;
        InsertEdgeEntry(border, _BlendFace, TopologicalBasic::GetGeometryOn(config, border, _BlendFace), 0);
        break;
      }
      SetTargetFlag(_SnappedSide, true);
      BuildSnapTargets(_SnappedSide, near, nullptr, link, contact.GetEndVertex(), iSide == 1 ? -1 : 1);
    }
  }

  ZIMTopRibNuplet* section = _Rib->GetNuplet(iIndex);
  // Kept so that PrepareRibbon can check, for an end of kind kOnStop, that the ribbon still ends
  // in the same vertices.
  for (int k = 0; k < 2; ++k) _SnapVertices[k] = section->GetEndVertex(_Direction, _MacroTool->GetPosRolling(k + 1));
  return 0;
}

// ---- The analysis ---------------------------------------------------------------------------------------------------

void ZIMSmartSnapping::Analysis::SetUp() {
  // Settles the end section, its support faces and contacts, and the candidate face if the
  // ribbon's end already reports one. A null end afterwards makes the whole analysis give up.
  endIndex = rib->GetEndNupletIndex(direction);
  end = Section(endIndex);
  if (!end) return;
  const bool snapped = end->IsSnapped(direction, &reportedFaces);
  ZIMListPtrZIMFace borders;
  // When the end section merely coincides with the border of a single existing blend, it carries
  // no analysis of its own. The section before it takes its place, and that border's face becomes
  // the candidate.
  if (snapped && end->IsConfusedWithExistingBlendBorders(direction, &borders) && borders.Size() == 1) {
    if (const int inner = Inward(endIndex); inner != 0) {
      endIndex = inner;
      end = Section(endIndex);
      candidate = borders[1];
    }
  }
  // The test on end is needed inside the loop condition, as the step inwards above may have found
  // no blend section.
  for (int side = 0; side < 2 && end; ++side) {
    faces[side] = ZIMCast<ZIMFace>(end->GetSupp(positions[side])->GetSuppCell());
    contacts[side] = ContactAt(endIndex, direction, side);
  }
  // Among several reported faces, one is kept when it alone stands on two support faces; two such
  // faces leave no candidate. A single reported face is not taken as the candidate here.
  if (!candidate && reportedFaces.Size() > 1) {
    ZIMListPtrZIMFace kept;
    for (int i = 1; i <= reportedFaces.Size(); ++i) {
      std::array<ZIMFace*, 2> supports{};
      if (GetAdjacentSupportFaces(reportedFaces[i], body, supports) && supports[0] && supports[1])
        kept.Append(reportedFaces[i]);
    }
    if (kept.Size() == 1) candidate = kept[1];
  }
}

// Recognises an end that already reaches the candidate face: one side must link to a vertex of the
// face that is an end of the chain of edges, the other must reach the face at a vertex. Returning
// 0 without a kind lets the next step try.
int ZIMSmartSnapping::Analysis::SnappedFaceStep() {
  ZIMFace* face = candidate;
  ZIMEdgeRibbon* chain = macroTool->GetSA();
  for (int k = 0; k < 2; ++k) {
    ZIMCell* link = contacts[1 - k].GetLinkCell();
    ZIMCell* near = contacts[k].GetLinkCell();
    if (!ZIMCast<ZIMVertex>(link) || !Bounds(link, face)) continue;
    if (!chain || (link != chain->GetStartVertex() && link != chain->GetEndVertex())) continue;
    // Tested last because it writes the side's last index, and may replace its contact and near.
    if (!ReachesFaceAtVertex(k, face, near)) continue;
    return SnapOntoFace(k, face, link, near);
  }
  return 0;
}

bool ZIMSmartSnapping::Analysis::ReachesFaceAtVertex(int iSide, ZIMFace* iFace, ZIMCell*& ioNear) {
  if (ZIMCast<ZIMVertex>(ioNear) && Bounds(ioNear, iFace)) {
    self._LastIndices[iSide] = endIndex;
    return true;
  }
  // The end section may coincide with a cell of the face; the vertex is then looked for at the
  // section's inner end.
  ZIMCell* confusedWith = nullptr;
  if (!end->IsConfused(positions[iSide], &confusedWith) || !Bounds(confusedWith, iFace)) return false;
  contacts[iSide] = ContactAt(endIndex, -direction, iSide);
  ioNear = contacts[iSide].GetLinkCell();
  if (!ZIMCast<ZIMVertex>(ioNear) || !Bounds(ioNear, iFace)) return false;
  // The track effectively stops one section earlier, so with a forward end at 6 the last index
  // becomes 5.
  self._LastIndices[iSide] = endIndex - direction;
  return true;
}

// The near side's last index has been set by ReachesFaceAtVertex; this method sets the start and
// the other side's last index.
int ZIMSmartSnapping::Analysis::SnapOntoFace(int iSide, ZIMFace* iFace, ZIMCell* iLink, ZIMCell* iNear) {
  self._SnappedFace = iFace;
  self._SnappedSide = 1 - iSide;
  self._OppositeFace = faces[1 - iSide];
  const bool third = Level(ZIMQRXVersionLevel_Fillet_SmartSnapping_3);
  ZIMListPtrZIMEdge edges;
  // Looks at edges of the face's first loop that meet at the near vertex; below the level one edge
  // is asked for, from it on two. The first that also touches the link vertex is the target.
  GetBnddEdgesOnFaceAndLoop(ZIMCast<ZIMVertex>(iNear), iFace, iFace->GetLoop(1), third ? 2 : 1, edges);
  ZIMEdge* target = nullptr;
  for (int i = 1; i <= edges.Size() && !target; ++i)
    if (Bounds(iLink, edges[i])) target = edges[i];
  if (!target) return kNoTargetEdge;
  if (third) {
    // A target edge that follows a parameter line of the face is refused from the level on. The
    // code is non-zero, so the later steps are not tried either.
    auto* line = ZIMCast<ZIMPLine>(TopologicalBasic::GetGeometryOn(config, target, iFace));
    if (line && line->IsIsoParametric()) return kRejectedLine;
  }
  self._TargetEdge = target;
  self._Kind = kOnSnappedFace;
  // The blend face is the neighbour of the snapped face across the target edge.
  self._BlendFace = GetAdjFace(target, iFace, body);
  self._LastIndices[self._SnappedSide] = endIndex;
  self._StartIndex = endIndex;
  self.BuildSnapTargets(self._SnappedSide, ZIMCast<ZIMVertex>(iLink), contacts[self._SnappedSide].GetEndVertex(),
                        ZIMCast<ZIMVertex>(iNear), contacts[iSide].GetEndVertex(), 1);
  return 0;
}

// Takes each side's face as an existing blend and looks at the two faces it stands on. Each of
// these is tried as the fillet to snap onto, then the faces round the contact vertex, until a kind
// is found or a code ends the analysis.
int ZIMSmartSnapping::Analysis::BlendBorderStep() {
  for (int k = 0; k < 2 && self._Kind == kNoKind; ++k) {
    std::array<ZIMFace*, 2> supports{};
    if (!GetAdjacentSupportFaces(faces[k], body, supports)) continue;
    for (ZIMFace* fillet : supports) {
      if (!fillet || self._Kind != kNoKind) continue;
      if (const int code = BlendBorderOnFilletSupport(k, fillet); code != 0) return code;
    }
    int code = 0;
    // True means that the method has decided, with success or with a code; false lets the other
    // side be tried.
    if (self._Kind == kNoKind && BlendBorderAroundVertex(k, supports, code)) return code;
  }
  return 0;
}

// Snaps when iFillet itself stands on the other side's face, shares one edge with this side's face
// and has the ribbon's radius. The way the tracks end then chooses between walking along the edge
// and snapping at a common vertex.
int ZIMSmartSnapping::Analysis::BlendBorderOnFilletSupport(int iSide, ZIMFace* iFillet) {
  const int k = iSide;
  std::array<ZIMFace*, 2> across{};
  if (!GetAdjacentSupportFaces(iFillet, body, across)) return 0;
  for (ZIMFace* support : across) {
    if (!support || support != faces[1 - k] || self._Kind != kNoKind) continue;
    self._OppositeFace = faces[1 - k];
    self._BlendFace = faces[k];
    self._SnappedFace = iFillet;
    ZIMEdge* target = self.FindCommonEdge();
    // The code ends the whole analysis; it does not merely rule out this fillet.
    if (!target) return kNoTargetEdge;
    self._TargetEdge = target;
    ZIMSurParam param;
    try {
      contacts[k].GetSurParam(config, iFillet, param);
    } catch (const ZIMError& error) {
      // Computing the contact's parameter on the fillet can throw. A filtered error becomes an
      // ordinary code, and others are passed on.
      if (!FilteredFlush(error)) throw;
      return kNoTargetEdge;
    }
    // Another radius only rules out this support, so the loop goes on.
    if (!self.RadiusMatches(end->GetLocalRadius(direction), FilletSurfaceOf(iFillet)->GetRadius(param), false))
      continue;

    ZIMCell* linkA = contacts[0].GetLinkCell();
    ZIMCell* linkB = contacts[1].GetLinkCell();
    // Both contacts must link to the same cell, and that cell must be a vertex. A common vertex
    // that does not lie on all three faces leaves the kind unset, so the later steps still run.
    ZIMVertex* common = ZIMCast<ZIMVertex>(linkA) && linkA == linkB ? ZIMCast<ZIMVertex>(linkA) : nullptr;
    if (!common)
      WalkAlongTargetEdge(k, target);
    else if (Bounds(common, self._OppositeFace) && Bounds(common, self._BlendFace) && Bounds(common, self._SnappedFace))
      SnapAtCommonVertex(k);
  }
  return 0;
}

void ZIMSmartSnapping::Analysis::WalkAlongTargetEdge(int iSide, ZIMEdge* iTarget) {
  const int k = iSide;
  const int position = positions[k];
  // The walk starts from a known state, as an earlier attempt on another fillet may have moved
  // these indices.
  self._StartIndex = self._LastIndices[0] = self._LastIndices[1] = endIndex;
  bool moved = false;
  for (;;) {
    ZIMBlendNuplet* section = Section(self._StartIndex);
    if (!section) break;
    ZIMCell* confusedWith = nullptr;
    // The walk goes on while the side's track coincides with the target edge.
    bool goesOn = section->IsConfused(position, &confusedWith) && confusedWith == iTarget;
    // Or the section begins at a vertex of the target edge: the one before it ends there.
    if (!goesOn && Level(ZIMQRXVersionLevel_Fillet_R17SP3))
      if (ZIMBlendNuplet* previous = Section(Inward(self._StartIndex))) {
        ZIMCell* link = previous->GetContactLinkCell(direction, position);
        goesOn = ZIMCast<ZIMVertex>(link) && Bounds(link, iTarget);
      }
    const int inner = goesOn ? Inward(self._StartIndex) : 0;
    if (inner == 0) break;
    self._StartIndex = inner;
    moved = true;
  }
  // Without a move no kind is set. From the level on, a contact lying on the target edge itself
  // still shifts the end one section inwards, and the later steps then start from there.
  if (!moved) {
    if (Level(ZIMQRXVersionLevel_Fillet_R17SP3) && contacts[k].GetLinkCell() == iTarget)
      if (const int inner = Inward(endIndex); inner != 0) endIndex = inner;
  } else if (ZIMBlendNuplet* reached = Section(self._StartIndex);
             reached && ZIMCast<ZIMVertex>(reached->GetContactLinkCell(direction, position))) {
    self._Kind = kOnFilletSupport;
    // Side k ends at the reached section, while the start and the other side lie one section
    // outwards. If the walk stops at 6 going forward, side k has last index 6 and both others are
    // 7.
    self._LastIndices[k] = self._StartIndex;
    if (const int outer = Outward(self._StartIndex); outer != 0) self._StartIndex = outer;
    self._LastIndices[1 - k] = self._StartIndex;
    self._SnappedSide = 1 - k;
    self.BuildSnapTargetsFromContact(1 - k);
  }
}

// Both sides end at the end section, and no walk along the edge is needed since the tracks already
// meet in the vertex.
void ZIMSmartSnapping::Analysis::SnapAtCommonVertex(int iSide) {
  const int k = iSide;
  self._Kind = kOnFilletSupport;
  self._StartIndex = self._LastIndices[0] = self._LastIndices[1] = endIndex;
  self._SnappedSide = 1 - k;
  // From the level on, the start is handed to SameSupport, which is asked inwards from the end
  // section for side k.
  if (Level(ZIMQRXVersionLevel_Fillet_SmartSnapping_2))
    rib->SameSupport(-direction, endIndex, positions[k], self._StartIndex, true);
  self.BuildSnapTargetsFromContact(1 - k);
}

// Resets the start and both last indices from the end section, and rereads the contacts there. The
// start comes from SameGeometry, asked inwards.
void ZIMSmartSnapping::Analysis::WalkBackLastIndices(bool iRereadFaces) {
  int same = endIndex;
  rib->SameGeometry(endIndex, same, -direction);
  self._StartIndex = same;
  for (int side = 0; side < 2; ++side) {
    int index = endIndex;
    // Stops at the start at the latest, or at the first section that has none of the bits. With
    // end 8 and start 5 going forward, bits on 8 and 7 give last index 6.
    while (index != self._StartIndex) {
      ZIMBlendNuplet* section = Section(index);
      if (!section || !(section->GetSolTypeOnSupport(positions[side]) & kLastIndexWalkBits)) break;
      const int inner = Inward(index);
      if (inner == 0) break;
      index = inner;
    }
    self._LastIndices[side] = index;
    contacts[side] = ContactAt(index, direction, side);
    // The faces are reread on request only. BlendBorderAroundVertex declines, because the supports
    // it was given were derived from the faces as they stand.
    if (ZIMBlendNuplet* section = Section(index); section && iRereadFaces)
      faces[side] = ZIMCast<ZIMFace>(section->GetSupp(positions[side])->GetSuppCell());
  }
}

bool ZIMSmartSnapping::Analysis::TakesFilletAcross(int iSide, ZIMFace* iFillet, ZIMEdgeRibbon* iChain) const {
  ZIMSurParam param;
  contacts[iSide].GetSurParam(config, iFillet, param);
  if (!self.RadiusMatches(LocalRadius(rib, self._LastIndices[1], direction), FilletSurfaceOf(iFillet)->GetRadius(param),
                          false))
    return false;
  ZIMCell* otherLink = contacts[1 - iSide].GetLinkCell();
  auto* otherEdge = ZIMCast<ZIMEdge>(otherLink);
  const bool onChain = otherEdge && iChain && iChain->IsLyingOn(otherEdge);
  bool takes = onChain;
  // From the level on, a link that is not an edge of the chain is accepted too, provided the two
  // tracks end in different vertices and the other link is not a vertex.
  if (Level(ZIMQRXVersionLevel_Fillet_R16SP5))
    takes = takes || (contacts[0].GetEndVertex() != contacts[1].GetEndVertex() && !ZIMCast<ZIMVertex>(otherLink));
  return takes;
}

// Searches the faces round side k's contact vertex for a blend face next to this side's face and a
// fillet beyond it to snap onto. Returns false when the set is incomplete, so that other ways can
// be tried.
bool ZIMSmartSnapping::Analysis::BlendBorderAroundVertex(int iSide, const std::array<ZIMFace*, 2>& iSupports,
                                                         int& oCode) {
  const int k = iSide;
  // An earlier attempt may have left faces here, and the completeness test below must see those of
  // this search alone.
  self._OppositeFace = self._BlendFace = self._SnappedFace = nullptr;
  WalkBackLastIndices(false);
  ZIMVertex* corner = ZIMCast<ZIMVertex>(contacts[k].GetLinkCell());
  if (!corner) return false;

  ZIMListPtrZIMCell around;
  TopologicalBasic::GetAllBnddCell(corner, body, around);
  ZIMEdgeRibbon* chain = macroTool->GetSA();
  for (int i = 1; i <= around.Size(); ++i) {
    ZIMFace* face = ZIMCast<ZIMFace>(around[i]);
    if (!face || face == faces[k]) continue;
    ZIMListPtrZIMCell shared;
    TopologicalBasic::GetCommonBorderCells(face, faces[k], shared);
    std::array<ZIMFace*, 2> supports{};
    const bool isFillet = GetAdjacentSupportFaces(face, body, supports);
    // A face that shares no border cell with this side's face can be the one to snap onto; a face
    // that shares one can be the blend face.
    if (shared.IsEmpty()) {
      if (!isFillet) continue;
      for (ZIMFace* support : supports) {
        // The first fillet accepted is kept, as _OppositeFace is then set and the rest are
        // skipped.
        if (!support || support != faces[1 - k] || self._OppositeFace) continue;
        if (!TakesFilletAcross(k, face, chain)) continue;
        self._OppositeFace = faces[1 - k];
        self._SnappedFace = face;
      }
    } else if (isFillet) {
      // Supports are compared rank by rank: a face with the same two supports in swapped order
      // does not count as a match.
      for (int rank = 0; rank < 2; ++rank)
        if (supports[rank] && supports[rank] == iSupports[rank]) self._BlendFace = face;
    }
  }
  if (!self._OppositeFace || !self._BlendFace || !self._SnappedFace) return false;
  self._TargetEdge = self.FindCommonEdge();
  if (!self._TargetEdge) {
    oCode = kNoTargetEdge;
    return true;
  }
  self._Kind = kAroundContactVertex;
  // The start is the innermost of the two last indices: going forward, 7 and 5 give 5; going
  // backward, they give 7.
  self._StartIndex = direction == kForward ? std::min(self._LastIndices[0], self._LastIndices[1])
                                           : std::max(self._LastIndices[0], self._LastIndices[1]);
  self._SnappedSide = 1 - k;
  self.BuildSnapTargetsFromContact(1 - k);
  oCode = 0;
  return true;
}

// For a side whose contact lies on an edge, tries the other faces offered as its support. Each is
// put in the place of the side's face and tested for a fillet that leads to the other side's face.
int ZIMSmartSnapping::Analysis::SupportCandidateStep() {
  WalkBackLastIndices(true);
  ZIMEdgeRibbon* chain = macroTool->GetSA();
  for (int k = 0; k < 2 && self._Kind == kNoKind; ++k) {
    if (!ZIMCast<ZIMEdge>(contacts[k].GetLinkCell())) continue;
    ZIMBlendNuplet* section = Section(self._LastIndices[k]);
    ZIMTopRibSupCand* candidates = section ? section->GetSupCand(direction, positions[k]) : nullptr;
    for (int c = 1; candidates && c <= candidates->GetNbSupportCandidates() && self._Kind == kNoKind; ++c) {
      ZIMTopRibSupport* support = candidates->ReadSupportCandidate(c);
      ZIMFace* face = support ? ZIMCast<ZIMFace>(support->GetSuppCell()) : nullptr;
      if (!face) continue;
      // The entry keeps the last candidate tried. When side 0 finds nothing, side 1 is compared
      // with that face as the opposite one.
      faces[k] = face;
      if (const int code = SnapOnCandidateFace(k, face); code != 0) return code;
    }
    if (self._Kind == kNoKind) continue;
    // The start normally goes one section beyond the last one, where PrepareRibbon finds or
    // creates a section. From the level on, it stays on the last section when the other side
    // already runs on an edge of the chain.
    int step = 1;
    if (Level(ZIMQRXVersionLevel_Fillet_R16SP5)) {
      auto* otherEdge = ZIMCast<ZIMEdge>(contacts[1 - k].GetLinkCell());
      if (otherEdge && chain && chain->IsLyingOn(otherEdge)) step = 0;
    }
    // With last index 6 and a step of 1 this gives 7 forward and 5 backward; the index need not
    // exist yet.
    const int index = self._LastIndices[k] + step * direction;
    self._StartIndex = self._LastIndices[0] = self._LastIndices[1] = index;
  }
  return 0;
}

int ZIMSmartSnapping::Analysis::SnapOnCandidateFace(int iSide, ZIMFace* iFace) {
  const ZIMListPtrZIMEdge borders = iFace->GetEdges();
  for (int b = 1; b <= borders.Size() && self._Kind == kNoKind; ++b) {
    ZIMFace* fillet = GetAdjFace(borders[b], iFace, body);
    std::array<ZIMFace*, 2> across{};
    if (!fillet || !GetAdjacentSupportFaces(fillet, body, across)) continue;
    // The fillet must stand on the candidate and, in the loop below, on the other side's face as
    // well, otherwise it does not join the two.
    if (across[0] != iFace && across[1] != iFace) continue;
    for (ZIMFace* opposite : across) {
      if (!opposite || opposite != faces[1 - iSide] || self._Kind != kNoKind) continue;
      // Radii must match within the resolution here, as iAtLeast is false. A code stops the search
      // over the remaining borders.
      if (const int code = self.SnapOnFaces(kOnSupportCandidate, self._LastIndices[iSide], false, iSide, iFace, fillet,
                                            faces[1 - iSide]);
          code != 0)
        return code;
    }
  }
  return 0;
}

bool ZIMSmartSnapping::Analysis::AllTwistedBetween(int iLow, int iHigh) const {
  for (int index = iLow; index <= iHigh; ++index) {
    ZIMBlendNuplet* section = Section(index);
    // An index without a blend section counts as not twisted, so a gap in the range makes the
    // answer false.
    if (!section || !section->IsTwisted()) return false;
  }
  return true;
}

bool ZIMSmartSnapping::Analysis::FindEdgeAndFacesRound(ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMEdge*& oEdge,
                                                       ZIMListPtrZIMFace& oFaces) const {
  ZIMListPtrZIMCell aroundFirst, aroundSecond;
  TopologicalBasic::GetAllBnddCell(iFirst, body, aroundFirst);
  TopologicalBasic::GetAllBnddCell(iSecond, body, aroundSecond);
  int nbEdges = 0;
  for (int i = 1; i <= aroundFirst.Size(); ++i) {
    // Only cells found round both vertices are looked at; of these, edges and faces are counted
    // apart.
    if (!aroundSecond.Contains(aroundFirst[i])) continue;
    if (ZIMEdge* shared = ZIMCast<ZIMEdge>(aroundFirst[i])) {
      oEdge = shared;
      ++nbEdges;
    } else if (ZIMFace* face = ZIMCast<ZIMFace>(aroundFirst[i])) {
      oFaces.Append(face);
    }
  }
  // The outputs are filled even when the answer is false, so a caller must not use them then.
  return nbEdges == 1 && oFaces.Size() == 2;
}

// Two fillet faces would leave the choice open, so the answer is null as it is for none.
ZIMFace* ZIMSmartSnapping::Analysis::OnlyFilletFace(const ZIMListPtrZIMFace& iFaces) const {
  ZIMFace* fillet = nullptr;
  int nbFillets = 0;
  for (int i = 1; i <= iFaces.Size(); ++i) {
    std::array<ZIMFace*, 2> supports{};
    if (GetAdjacentSupportFaces(iFaces[i], body, supports) && supports[0] && supports[1]) {
      fillet = iFaces[i];
      ++nbFillets;
    }
  }
  return nbFillets == 1 ? fillet : nullptr;
}

bool ZIMSmartSnapping::Analysis::RadiiMatchOn(ZIMFace* iFillet) const {
  for (int side = 0; side < 2; ++side) {
    ZIMSurParam param;
    contacts[side].GetSurParam(config, iFillet, param);
    // Each side is judged at its own last section and contact, so both must have been set before
    // the call.
    if (!self.RadiusMatches(LocalRadius(rib, self._LastIndices[side], direction),
                            FilletSurfaceOf(iFillet)->GetRadius(param), false))
      return false;
  }
  return true;
}

// The last resort, for ends the other steps do not know. Each condition that fails returns 0 with
// the kind unset, which ComputeTargetDef turns into kNotRecognised.
int ZIMSmartSnapping::Analysis::TwistedEndStep() {
  for (int side = 0; side < 2; ++side) {
    self._LastIndices[side] = rib->GetLastIn(direction, &positions[side]);
    contacts[side] = ContactAt(self._LastIndices[side], direction, side);
  }
  ZIMVertex* first = ZIMCast<ZIMVertex>(contacts[0].GetLinkCell());
  ZIMVertex* second = ZIMCast<ZIMVertex>(contacts[1].GetLinkCell());
  if (!first || !second) return 0;
  const int low = std::min(self._LastIndices[0], self._LastIndices[1]);
  const int high = std::max(self._LastIndices[0], self._LastIndices[1]);
  if (!AllTwistedBetween(low, high)) return 0;

  ZIMEdge* edge = nullptr;
  ZIMListPtrZIMFace bothFaces;
  if (!FindEdgeAndFacesRound(first, second, edge, bothFaces)) return 0;
  ZIMFace* fillet = OnlyFilletFace(bothFaces);
  if (!fillet) return 0;
  self._SnappedFace = fillet;
  self._TargetEdge = edge;
  if (!RadiiMatchOn(fillet)) return 0;
  // The start goes one section inside the innermost last index, before the twisted part: forward
  // with last indices 5 and 7 it is the neighbour inside 5, backward the neighbour inside 7.
  const int start = Inward(direction == kForward ? low : high);
  if (start == 0) return 0;
  self._StartIndex = start;
  self._Kind = kTwistedEnd;
  self._SnappedSide = 0;
  // The ribbon's own end vertices are given as images, so the cloned edge ends exactly where the
  // tracks do.
  self.BuildSnapTargets(0, first, contacts[0].GetEndVertex(), second, contacts[1].GetEndVertex(), 1);
  return 0;
}

int ZIMSmartSnapping::ComputeTargetDef() {
  // Must come before the Analysis is built, since its constructor reads through the macro tool.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, kNotRecognised);
  Analysis analysis(*this);
  analysis.SetUp();
  if (!analysis.end) return kNotRecognised;

  // The steps run from the most specific evidence to the least. Each later one is entered only
  // while no kind is set, and a non-zero code from any step ends the analysis.
  if (analysis.candidate)
    if (const int code = analysis.SnappedFaceStep(); code != 0) return code;
  if (_Kind == kNoKind)
    if (const int code = analysis.BlendBorderStep(); code != 0) return code;
  if (_Kind == kNoKind)
    if (const int code = analysis.SupportCandidateStep(); code != 0) return code;
  if (_Kind == kNoKind && analysis.Level(ZIMQRXVersionLevel_Fillet_R16SP3))
    if (const int code = analysis.TwistedEndStep(); code != 0) return code;
  if (_Kind == kNoKind) return kNotRecognised;

  if (GetWarningMode() == kStopOnSnappingWarningMode && _Kind == kOnFilletSupport) {
    // The warning is placed at the side that reaches farther towards the end: forward with last
    // indices 5 and 7 it is shown at 7.
    const int farther = _Direction == kForward ? std::max(_LastIndices[0], _LastIndices[1])
                                               : std::min(_LastIndices[0], _LastIndices[1]);
    ZIMListPtrZIMFace faces;
    faces.Append(_SnappedFace);
    // No warning is added when no section body could be made, and the analysis still succeeds.
    if (std::unique_ptr<ZIMQRXDiagnosis> warning = CreateStopOnSnappingDiagnosis(_Rib, farther, _Direction, faces))
      AppendWarning(*warning);
  }
  return 0;
}

// ---- Preparation ----------------------------------------------------------------------------------------------------

int ZIMSmartSnapping::PrepareRibbon() {
  // Brings the start and the last indices to sections that exist when the deformation runs, adding
  // one beyond the end if needed. Run calls it before it cuts the ribbon.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  const std::array<int, 2> positions = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};

  if (_Kind == kOnStop) {
    // Gives the position of the side that is not snapped: snapped side 0 reads rolling support 2,
    // snapped side 1 reads rolling support 1.
    const int otherPosition = _MacroTool->GetPosRolling(2 - _SnappedSide);
    _StartIndex = _Rib->GetLastIn(_Direction, &otherPosition);
    if (!_Rib->HasIndex(_StartIndex)) return kCannotPrepare;
    ZIMTopRibNuplet* section = _Rib->GetNuplet(_StartIndex);
    // The ribbon may have changed since the analysis. If it no longer ends in the vertices
    // recorded by SnapOnFaces, the targets do not fit it and the preparation fails.
    for (int k = 0; k < 2; ++k)
      if (section->GetEndVertex(_Direction, positions[k]) != _SnapVertices[k]) return kCannotPrepare;
    _StartIndex += _Direction;
  }

  if (_Kind == kTwistedEnd) {
    // A radius of 5 gives a length of 1 and a tolerance of 0.2. LocateStartAtLength splits the
    // ribbon there and moves _StartIndex itself, so its result is not needed.
    const double length = 0.2 * LocalRadius(_Rib, _StartIndex, _Direction);
    LocateStartAtLength(length, 0.2 * length, true);
    return 0;
  }

  if (_Kind == kOnSupportCandidate || _Kind == kOnStop) {
    // The start was set one section beyond the last used one, so stepping back must reach a
    // section that exists.
    int before = _StartIndex - _Direction;
    if (!_Rib->HasIndex(before)) return kCannotPrepare;
    ZIMTopRibNuplet* last = _Rib->GetNuplet(before);
    int next = _Rib->GetAdjacentNupletIndex(_Direction, before, true);
    // Going backward the new section comes in before the first one and pushes it up, so the shift
    // uses before - 1 and includes the index before itself: with before at 1, every stored index
    // above 0 moves by one.
    if (next == 0) {
      // The ribbon gains one extrapolated section beyond its end; an insertion at the start moves every index.
      if (_Rib->ExtrapolWithExtraNuplets(_Direction, true) != 0)
        ShiftIndices(1, _Direction == kForward ? before : before - 1);
      // The section is found again through its pointer, as its index may have changed with the
      // insertion.
      before = _Rib->GetNupletIndex(last);
      next = before != 0 ? _Rib->GetAdjacentNupletIndex(_Direction, before, true) : 0;
      if (next == 0) return kCannotPrepare;
    }
    _StartIndex = _LastIndices[0] = _LastIndices[1] = next;
    // For an end on a stop, a side without a target has nothing to reach in the added section and
    // ends one earlier: with next at 8 going forward, its last index is 7.
    if (_Kind == kOnStop)
      for (int side = 0; side < 2; ++side)
        if (!IsTargetSet(side)) _LastIndices[side] -= _Direction;
  }
  return 0;
}
