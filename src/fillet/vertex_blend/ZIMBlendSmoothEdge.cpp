// The blend edge: its fillet ribbon and sides, the walk along the ribbon from the corner, its contacts and transversal
// link, and what it tells of the edges at the blended vertex.

#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"

#include <algorithm>
#include <numbers>
#include <optional>

#include "base/ZIMError.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/vertex_blend/ZIMBlendSmoothContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothFreeLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectionContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothTransversalLink.h"
#include "fillet/vertex_blend/vertex_blend_checks.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathVector.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/sharpness.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The angle in degrees between the tangents of two blend edges at the corner; none when either has no tangent.
std::optional<double> TangentAngleInDegrees(const ZIMBlendSmoothEdge& iEdge, const ZIMBlendSmoothEdge& iOther) {
  // GetTangent returns nothing and leaves its argument alone when it fails, so the length test
  // below is the only sign of a missing tangent.
  ZIMMathVector mine, theirs;
  iEdge.GetTangent(mine);
  iOther.GetTangent(theirs);
  if (!(mine.SquareNorm() > 0.0 && theirs.SquareNorm() > 0.0)) return std::nullopt;
  // Both tangents point away from the corner, so 0 means that the edges leave it the same way and
  // 180 that one continues the other.
  return mine.GetAngleTo(theirs) * 180.0 / std::numbers::pi;
}

// Guards signs before they are multiplied or used as a choice: a stray 0 would turn a whole
// product into 0 and pass for "not forwards".
int CheckedUnit(int iValue) {
  if (!IsADirection(iValue)) ThrowInconsistent();
  return iValue;
}

/// The edge chain of a fillet ribbon, through its edge ribbon; null, reported, when either is missing.
ZIMTopPropagationEdge* ChainOf(const ZIMBlendRib* iRib) {
  ZIM_RETURN_IF_NULL(iRib, nullptr);
  ZIMEdgeRibbon* edgeRibbon = iRib->GetSA();
  ZIM_RETURN_IF_NULL(edgeRibbon, nullptr);
  ZIMTopPropagationEdge* chain = edgeRibbon->GetSA();
  ZIM_RETURN_IF_NULL(chain, nullptr);
  return chain;
}

/// A fillet ribbon's macro tool with the two rolling supports and at most one surface that a blend edge needs.
ZIMBlendMacroTool* CheckedMacroTool(const ZIMBlendRib* iRib) {
  ZIMBlendMacroTool* macroTool = iRib ? iRib->GetBlendMacroTool() : nullptr;
  // A null ribbon ends in the same throw as a missing tool, so callers can use the result
  // untested.
  if (!macroTool || macroTool->GetNbRollingSupp() != 2 || macroTool->GetNbSurface() >= 2) ThrowInconsistent();
  return macroTool;
}

/// The faces that the edge bounds in the body, each with the domain that makes the link.
std::vector<ZIMCellIterator::Entry> FacesBoundedBy(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  std::vector<ZIMCellIterator::Entry> users = iEdge->GetUsers(iBody);
  // Entries without a cell go too, which lets GetConvexityWith dereference the cell and cast it to
  // a face without a test.
  std::erase_if(users, [](const ZIMCellIterator::Entry& iUse) {
    return !iUse.cell || iUse.cell->GetDimension() != kFaceDimension;
  });
  return users;
}

/// The angular resolution of the creation body's factory, which it gives in radians, in degrees.
double AngularResolutionInDegrees(const ZIMBlendSmoothIntersect* iDriver) {
  return iDriver->GetCreationBody()->GetFactory()->GetResolution(ZIMResolutionKind::kAngle) * ZIMRadianToDegree;
}

}  // namespace

ZIMBlendSmoothEdge::ZIMBlendSmoothEdge(ZIMBlendSmoothIntersect* iDriver, ZIMBlendSmoothCorner* iCorner)
    : _Driver(iDriver), _Corner(iCorner) {}

ZIMBlendSmoothEdge::~ZIMBlendSmoothEdge() {
  // These pointers are only dropped. A transversal link that was never released is still deleted,
  // through _OwnedTransversalLink.
  _TransversalLink = nullptr;
  _BlendRib = nullptr;
  _Edge = nullptr;
}

int ZIMBlendSmoothEdge::SideIndex(int iSide) {
  // Sides count from 1 and the arrays from 0: side 2 is kept at index 1.
  if (!IsASide(iSide)) ThrowInconsistent();
  return iSide - 1;
}

// ---- Setting

void ZIMBlendSmoothEdge::Set(ZIMEdge* iEdge, int iDirection, int /*iUnused*/) {
  // Finds the one fillet ribbon whose edge chain holds the edge, derives from it which end of the
  // ribbon lies at the corner, then collects the ribbons of both sides. Call it once per object: a
  // second call that finds a ribbon throws, since _BlendRib is already set.
  if (!iEdge) ThrowInconsistent();
  _Edge = iEdge;
  _Direction = iDirection;
  ZIMBlendTopOp* blendOperator = _Driver ? _Driver->GetBlendTopOp() : nullptr;
  if (!blendOperator) ThrowInconsistent();

  // The search goes on after a match, so that an edge held by the chains of two ribbons is noticed
  // and refused.
  for (int rank = 1; rank <= blendOperator->GetNbRib(); ++rank) {
    ZIMBlendRib* rib = blendOperator->GetBlendRib(rank);
    if (!rib) ThrowInconsistent();
    ZIMBlendMacroTool* macroTool = rib->GetBlendMacroTool();
    ZIMEdgeRibbon* edgeRibbon = macroTool ? macroTool->GetSA() : nullptr;
    if (!edgeRibbon) continue;
    ZIMTopPropagationEdge* chain = edgeRibbon->GetSA();
    ZIM_RETURN_IF_NULL(chain);
    // Positions count from 1; 0 means that the edge is not in this chain.
    const int position = chain->GetEdges().Locate(iEdge);
    if (position == 0) continue;
    if (_BlendRib) ThrowInconsistent();
    _BlendRib = rib;
    _Convexity = CheckedUnit(chain->GetSharpness().convexity);
    const ZIMRawCollint& orientations = chain->GetOrientations();
    // The orientations run parallel to the edges, so the position found among the edges must exist
    // here as well.
    if (position > orientations.Size()) ThrowInconsistent();
    const int inChain = CheckedUnit(orientations[position]);
    const int alongChain = CheckedUnit(rib->GetOriVsSA());
    // +1 when the ribbon's first section lies at the corner, -1 when its last one does. Example:
    // the vertex starts the edge (+1), the ribbon runs along its chain (+1), but the chain runs
    // the edge backwards (-1). The product is -1: the chain, and the ribbon with it, arrives at
    // the corner.
    _BlendOrientation = iDirection * alongChain * inChain;
  }

  // A direction of 0, which comes from a vertex at neither end of the edge, makes the product 0
  // and is stopped here. An edge found in no chain gets no further than the macro tool check.
  CheckedUnit(_BlendOrientation);
  ZIMBlendMacroTool* macroTool = CheckedMacroTool(_BlendRib);
  // Each side lies on the rolling support of its own rank where the ribbon's first section lies at the corner, else on
  // the other.
  const bool firstAtCorner = _BlendOrientation == 1;
  _Supports[0] = macroTool->GetPosRolling(firstAtCorner ? kFirstSide : kSecondSide);
  _Supports[1] = macroTool->GetPosRolling(firstAtCorner ? kSecondSide : kFirstSide);

  // The walk reads _Supports and _BlendOrientation, so both must be set by now. It has a single
  // cursor, so one side is finished before the other starts. The ribbons are stored in walk order,
  // the one nearest the corner first.
  for (const int side : {kFirstSide, kSecondSide}) {
    RibWalkStart(side);
    while (ZIMBlendSmoothIntersectedRib* smoothRib = RibWalkRetrieveNext())
      _SmoothRibs[SideIndex(side)].Append(smoothRib);
    if (_SmoothRibs[SideIndex(side)].IsEmpty()) ThrowInconsistent();
  }
}

// ---- Ribbon walk

void ZIMBlendSmoothEdge::RibWalkStart(int iSide) {
  // Cursor 0 means "not begun", which sets a fresh walk apart from one that has come back to its
  // start. Without a ribbon the start is -1, which RibWalkRetrieveNext refuses.
  _WalkSide = iSide;
  _WalkCursor = 0;
  _WalkStart = _BlendOrientation == 1 ? 1 : (_BlendRib ? _BlendRib->GetSize() : -1);
}

// Each call returns the next relimitation ribbon on the walked side, going away from the corner,
// and null at the end. Example: four sections carrying A, A, B, B, walked from 1. The first call
// reads sections 1 to 3, returns A and leaves the cursor at 4; the second reads 4, comes round to
// 1 and returns B; the third returns null.
ZIMBlendSmoothIntersectedRib* ZIMBlendSmoothEdge::RibWalkRetrieveNext() {
  if (!IsASide(_WalkSide) || _WalkCursor < 0 || _WalkStart < 1 || !IsADirection(_Direction) || !_BlendRib)
    ThrowInconsistent();
  // Back at the start section means that the whole ribbon has been walked. This test must precede
  // the next line, which puts a fresh cursor on that same section.
  if (_WalkCursor == _WalkStart) return nullptr;
  if (_WalkCursor == 0) _WalkCursor = _WalkStart;

  CheckedMacroTool(_BlendRib);
  const int support = GetSupportOfSide(_WalkSide);
  const int step = _BlendOrientation == 1 ? 1 : -1;
  const int size = _BlendRib->GetSize();

  // One run of sections that share a relimitation ribbon; the section that ends the run is passed over.
  ZIMRlmRib* found = nullptr;
  // The condition is tested last because a fresh walk begins with the cursor on the start section;
  // tested first, it would end the walk before any section was read.
  do {
    auto* section = ToBlendNuplet(_BlendRib->GetNuplet(_WalkCursor));
    if (!section) ThrowInconsistent();
    ZIMRlmRib* rlmRib = section->GetRlmRib(support, 1);
    // The cursor moves before the section is judged, so whichever way the loop is left, the next
    // call starts one section further on.
    _WalkCursor += step;
    // Stepping off one end leads to the other, which brings the cursor back to the start once all
    // sections are read. With 5 sections walked backwards from 5, the step after section 1 gives
    // 0, which becomes 5, the start.
    if (_WalkCursor > size) _WalkCursor = 1;
    if (_WalkCursor < 1) _WalkCursor = size;
    if (!rlmRib) {
      if (found) break;
      // In a do-while loop this jumps to the condition, so leading sections without a relimitation
      // ribbon are skipped and the walk still stops after a full round.
      continue;
    }
    if (found && rlmRib != found) break;
    found = rlmRib;
  } while (_WalkCursor != _WalkStart);

  // A break needs a ribbon in hand, so without one the loop ended by coming full circle: the
  // sections left have nothing on this support, and the walk is over.
  if (!found) {
    if (_WalkCursor == _WalkStart) return nullptr;
    ThrowInconsistent();
  }
  return _Driver->GetSmoothRib(found, _BlendRib, support);
}

// ---- Queries

ZIMBlendRib* ZIMBlendSmoothEdge::GetBlendRib() const {
  ZIM_RETURN_IF_NULL(_BlendRib, nullptr);
  return _BlendRib;
}

// The inverse of GetSupportOfSide. A support that belongs to neither side throws.
int ZIMBlendSmoothEdge::GetTrackIDFromBlendSupportIndex(int iSupport) const {
  if (iSupport == _Supports[0]) return kFirstSide;
  if (iSupport == _Supports[1]) return kSecondSide;
  ThrowInconsistent();
}

int ZIMBlendSmoothEdge::GetSupportOfSide(int iSide) const { return _Supports[SideIndex(iSide)]; }

int ZIMBlendSmoothEdge::GetSmoothRibNum(int iSide) const { return _SmoothRibs[SideIndex(iSide)].Size(); }

ZIMBlendSmoothIntersectedRib* ZIMBlendSmoothEdge::GetSmoothRib(int iSide, int i) const {
  const ZIMListPtrZIMBlendSmoothIntersectedRib& ribs = _SmoothRibs[SideIndex(iSide)];
  // Ranks count from 1, and rank 1 is the ribbon nearest the corner, as Set stored them.
  if (i < 1 || i > ribs.Size()) ThrowInconsistent();
  return ribs[i];
}

int ZIMBlendSmoothEdge::GetSideOfSmoothRib(const ZIMBlendSmoothIntersectedRib* iRib) const {
  // The second side is searched first, so a ribbon found on both sides answers with the second. 0
  // means neither.
  for (const int side : {kSecondSide, kFirstSide})
    if (std::ranges::find(_SmoothRibs[SideIndex(side)], iRib) != _SmoothRibs[SideIndex(side)].end()) return side;
  return 0;
}

// ---- Contacts of the sides

void ZIMBlendSmoothEdge::AddContact(int iSide, ZIMBlendSmoothContact* iContact) {
  _Contacts[SideIndex(iSide)].Append(iContact);
}

ZIMBlendSmoothContact* ZIMBlendSmoothEdge::SelectContact(int iSide) const {
  const ZIMListPtrZIMBlendSmoothContact& contacts = _Contacts[SideIndex(iSide)];
  // The transversal link needs one clear end on each side, so two candidates are refused just like
  // none.
  if (contacts.Size() != 1) ThrowInconsistent();
  return contacts[1];
}

// Gathers the contacts that the ribbons' intersections left for this edge, so it must run after
// those intersections and before BuildTransversalLink. It adds to what IntersectWith has already
// registered. Run twice, it would list the same contacts again and SelectContact would throw.
void ZIMBlendSmoothEdge::UpdateIntersectionContacts() {
  for (const int side : {kFirstSide, kSecondSide}) {
    for (ZIMBlendSmoothIntersectedRib* smoothRib : _SmoothRibs[SideIndex(side)]) {
      ZIMListPtrZIMBlendSmoothIntersectionContact owned;
      smoothRib->GetContactsOwnedByEdge(this, owned);
      for (ZIMBlendSmoothIntersectionContact* contact : owned) {
        if (!contact) ThrowInconsistent();
        AddContact(side, contact);
      }
    }
  }
}

// ---- Transversal link

void ZIMBlendSmoothEdge::BuildTransversalLink() {
  if (_Contacts[0].IsEmpty() || _Contacts[1].IsEmpty()) ThrowInconsistent();
  ZIMBlendSmoothContact* first = SelectContact(kFirstSide);
  ZIMBlendSmoothContact* second = SelectContact(kSecondSide);
  _OwnedTransversalLink = std::make_unique<ZIMBlendSmoothTransversalLink>(_Corner, first, second, this);
  // This plain pointer goes on serving the queries after ReleaseTransversalLink has given the
  // ownership away.
  _TransversalLink = _OwnedTransversalLink.get();
}

std::unique_ptr<ZIMBlendSmoothTransversalLink> ZIMBlendSmoothEdge::ReleaseTransversalLink() {
  // A second call returns null. The new owner must keep the link alive as long as this blend edge
  // is used, because _TransversalLink still points to it.
  return std::move(_OwnedTransversalLink);
}

ZIMBlendSmoothTransversalLink* ZIMBlendSmoothEdge::GetTransversalLink() const {
  ZIM_RETURN_IF_NULL(_TransversalLink, nullptr);
  return _TransversalLink;
}

ZIMFace* ZIMBlendSmoothEdge::BuildEmergencyFace() {
  ZIMBlendSmoothTransversalLink* link = GetTransversalLink();
  // Null without a transversal link; the corner then passes over this blend edge when it closes
  // itself with emergency faces.
  return link ? link->BuildEmergencyFace() : nullptr;
}

void ZIMBlendSmoothEdge::UnsetRlmRibDirection() {
  if (ZIMBlendSmoothTransversalLink* link = GetTransversalLink()) link->UnsetRlmRibDirection();
}

// ---- Geometry at the blended vertex

ZIMEdge* ZIMBlendSmoothEdge::RetrieveStartEdge(int& oOrientation) const {
  ZIMTopPropagationEdge* chain = ChainOf(GetBlendRib());
  // A closed chain has no end that could lie at the corner. On every null return oOrientation
  // keeps the caller's value.
  if (!chain || chain->IsClosed()) return nullptr;
  const ZIMListPtrZIMEdge& edges = chain->GetEdges();
  const ZIMRawCollint& orientations = chain->GetOrientations();
  ZIM_RETURN_IF_NULL(!edges.IsEmpty() && orientations.Size() == edges.Size(), nullptr);
  // +1 when the chain starts at the corner, -1 when it ends there.
  const int sense = CheckedUnit(_BlendRib->GetOriVsSA() * _BlendOrientation);
  const int position = sense < 1 ? edges.Size() : 1;
  // The result is +1 when the corner lies at the edge's start vertex, -1 at its end vertex.
  // Example: sense -1 in a chain of 3 edges picks edge 3; if the chain runs it forwards (+1), the
  // result is -1, as the chain arrives at the corner by that edge's end.
  oOrientation = orientations[position] * sense;
  return edges[position];
}

ZIMVertex* ZIMBlendSmoothEdge::RetrieveStartVertex() const {
  int orientation = 0;
  ZIMEdge* startEdge = RetrieveStartEdge(orientation);
  ZIM_RETURN_IF_NULL(startEdge, nullptr);
  // The orientation doubles as the code of the edge's end at which the corner lies.
  return startEdge->GetVertex(static_cast<short>(CheckedUnit(orientation)));
}

// Gives a unit vector at the corner, pointing along the start edge away from it. oTangent is
// written only on success, so callers must pass a vector whose length they can test afterwards.
void ZIMBlendSmoothEdge::GetTangent(ZIMMathVector& oTangent) const {
  int orientation = 0;
  ZIMEdge* startEdge = RetrieveStartEdge(orientation);
  ZIM_RETURN_IF_NULL(startEdge && startEdge->GetVertex(static_cast<short>(orientation)));
  short inEdge = 0;
  ZIMEdgeCurve* curve = startEdge->GetCurve(&inEdge);
  ZIM_RETURN_IF_NULL(curve);
  const std::optional<ZIMCrvParam> param = startEdge->GetParam(static_cast<short>(orientation));
  ZIM_RETURN_IF_NULL(param);
  // Only a check: the curve's orientation is not multiplied in below, because the edge's own
  // derivative already accounts for it.
  CheckedUnit(orientation * inEdge);
  // The edge's derivative, which runs with the edge, turned away from the vertex: the curve's derivative times the
  // orientation of the start edge and that of its curve in it.
  const ZIMMathVector tangent = startEdge->EvalDerivative(*param) * static_cast<double>(orientation);
  // A zero derivative has no direction and could not be normalized.
  ZIM_RETURN_IF_NULL(tangent.SquareNorm() > 0.0);
  oTangent = tangent.Normalized();
}

bool ZIMBlendSmoothEdge::IsTangent(const ZIMBlendSmoothEdge* iOther, double* oAngle) const {
  ZIM_RETURN_IF_NULL(iOther && _Driver, false);
  const std::optional<double> angle = TangentAngleInDegrees(*this, *iOther);
  ZIM_RETURN_IF_NULL(angle, false);
  const double resolution = AngularResolutionInDegrees(_Driver);
  // Folded into 0 to 90 degrees, so 170 is given as 10. It is written whenever both tangents
  // exist, even if the answer is false, and left alone when one is missing.
  if (oAngle) *oAngle = *angle < 90.0 ? *angle : 180.0 - *angle;
  // Edges that leave the corner the same way and edges that continue each other both count as
  // tangent.
  return *angle < resolution || *angle > 180.0 - resolution;
}

bool ZIMBlendSmoothEdge::IsPointed(const ZIMBlendSmoothEdge* iOther) const {
  ZIM_RETURN_IF_NULL(iOther && _Driver, false);
  const std::optional<double> angle = TangentAngleInDegrees(*this, *iOther);
  ZIM_RETURN_IF_NULL(angle, false);
  // Stricter than IsTangent: only edges leaving the corner in the same direction pass, while an
  // angle near 180 does not.
  return *angle < AngularResolutionInDegrees(_Driver);
}

// Answers true only when both start edges meet at one vertex and bound a common face; in the other
// cases oConvexity is not written.
bool ZIMBlendSmoothEdge::GetConvexityWith(const ZIMBlendSmoothEdge* iOther, short& oConvexity) const {
  ZIM_RETURN_IF_NULL(iOther && _Driver && _BlendRib, false);
  int orientation = 0, otherOrientation = 0;
  ZIMEdge* startEdge = RetrieveStartEdge(orientation);
  ZIMEdge* otherStartEdge = iOther->RetrieveStartEdge(otherOrientation);
  ZIM_RETURN_IF_NULL(startEdge && otherStartEdge, false);
  ZIMVertex* vertex = startEdge->GetVertex(orientation == 1 ? kSideStart : kSideEnd);
  if (!vertex || vertex != otherStartEdge->GetVertex(otherOrientation == 1 ? kSideStart : kSideEnd)) return false;

  ZIMBody* body = _Driver->GetCreationBody();
  const std::vector<ZIMCellIterator::Entry> faces = FacesBoundedBy(startEdge, body);
  const std::vector<ZIMCellIterator::Entry> otherFaces = FacesBoundedBy(otherStartEdge, body);
  for (const ZIMCellIterator::Entry& use : faces) {
    // The first common face, in the order of this edge's users, decides; later ones are not looked
    // at.
    const bool common =
        std::ranges::any_of(otherFaces, [&](const auto& iOtherUse) { return iOtherUse.cell == use.cell; });
    if (!common) continue;
    // The loop by which this blend edge's own start edge bounds the face, not the one found for
    // the other edge.
    auto* loop = ZIMCast<ZIMLoop>(use.domain);
    ZIM_RETURN_IF_NULL(loop, false);
    oConvexity = ComputeVertexConvexityInFace(_BlendRib->GetSoftwareConfiguration(), vertex, startEdge, otherStartEdge,
                                              loop, static_cast<ZIMFace*>(use.cell));
    return true;
  }
  // The edges meet at the vertex but have no face between them in which a convexity could be
  // measured.
  return false;
}

double ZIMBlendSmoothEdge::GetMinRadius() const {
  if (!_BlendRib || !_BlendRib->GetSA()) ThrowInconsistent();
  ZIMListPtrZIMFilletRadius radii;
  _BlendRib->GetSA()->GetRadii(radii);
  // There is no smallest of nothing, so an empty list throws, whereas GetMaxRadius answers 0 for
  // it.
  if (radii.IsEmpty()) ThrowInconsistent();
  double smallest = 0.0;
  for (int rank = 1; rank <= radii.Size(); ++rank) {
    if (!radii[rank]) ThrowInconsistent();
    // The first radius replaces the initial 0, which would otherwise win every comparison. Radii 5
    // and 3 give 5, then 3.
    smallest = rank == 1 ? radii[rank]->GetRadius() : std::min(smallest, radii[rank]->GetRadius());
  }
  return smallest;
}

double ZIMBlendSmoothEdge::GetMaxRadius() const {
  if (!_BlendRib || !_BlendRib->GetSA()) ThrowInconsistent();
  ZIMListPtrZIMFilletRadius radii;
  _BlendRib->GetSA()->GetRadii(radii);
  double largest = 0.0;
  for (const ZIMFilletRadius* radius : radii) {
    if (!radius) ThrowInconsistent();
    largest = std::max(largest, radius->GetRadius());
  }
  return largest;
}

// ---- Neighbours

void ZIMBlendSmoothEdge::IntersectWith(ZIMBlendSmoothEdge* iOther, int iSide, int iOtherSide) {
  ZIM_RETURN_IF_NULL(_Driver && _Corner && iOther);
  // Decided once for the pair of blend edges, since it depends on their tangents at the corner and
  // not on the single ribbons.
  const bool tangent = IsTangent(iOther);
  const ZIMListPtrZIMBlendSmoothIntersectedRib mine = _SmoothRibs[SideIndex(iSide)];
  const ZIMListPtrZIMBlendSmoothIntersectedRib theirs = iOther->_SmoothRibs[SideIndex(iOtherSide)];
  for (ZIMBlendSmoothIntersectedRib* ribA : mine) {
    for (ZIMBlendSmoothIntersectedRib* ribB : theirs) {
      if (!tangent) {
        // No contact is registered on a side here; UpdateIntersectionContacts collects them from
        // the ribbons later.
        ribA->IntersectWithRib(ribB, this, iOther);
        continue;
      }
      // Tangent ribbons do not cross: a free link joins them on the support they share.
      if (!ribA->HasCommonSupport(ribB)) continue;
      // The driver takes over both contacts and the corner the link, so only plain pointers are
      // kept here.
      ZIMBlendSmoothContact* onA = _Driver->AddSmoothContact(std::make_unique<ZIMBlendSmoothContact>(ribA));
      ZIMBlendSmoothContact* onB = _Driver->AddSmoothContact(std::make_unique<ZIMBlendSmoothContact>(ribB));
      _Corner->AddSmoothLink(std::make_unique<ZIMBlendSmoothFreeLink>(_Corner, onA, onB));
      // Registered at once, because UpdateIntersectionContacts gathers only the intersection
      // contacts held by the ribbons. A second pair with a common support would put two contacts
      // on this side, which SelectContact refuses.
      AddContact(iSide, onA);
      iOther->AddContact(iOtherSide, onB);
    }
  }
}

void ZIMBlendSmoothEdge::TryMagicLink(ZIMBlendSmoothEdge* iOther) { ZIM_RETURN_IF_NULL(iOther); }
