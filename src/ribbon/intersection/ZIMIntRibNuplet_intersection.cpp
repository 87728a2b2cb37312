// Computing intersection sections: the two support surfaces are intersected from the ribbon's start and exits, and
// each curve that runs as the contacts ask becomes a section.

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "geoops/extrapolation/surface_limits.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/topology_clock.h"

namespace {

/// The channels of the intersection's displays.
constexpr int kStartPointsChannel = 6;
constexpr int kCurvesChannel = 9;

/// At most one retry, on extrapolated boxes.
constexpr int kMaxPasses = 2;

constexpr ZIMSurSides kUSides = kLowU | kHighU;
constexpr ZIMSurSides kVSides = kLowV | kHighV;

bool IsFillet(const ZIMSurface* iSurface) { return iSurface && iSurface->IsATypeOf(kFilletSurfaceType); }

/// The relimitation macro tool behind the section's tool, or null for another family.
ZIMRlmMacroTool* GetRlmMacroTool(const ZIMTopRibNuplet& iSection) {
  // The tool is dereferenced without a test, so the section must already belong to one. For a
  // macro tool of another family the conversion gives null, and callers then skip the relimitation
  // rules.
  return ToRlmMacroTool(iSection.GetTool()->GetMacroTool());
}

/// The face of a support, or null when it has none.
ZIMFace* FaceOf(const ZIMTopRibSupport* iSupport) { return ZIMCast<ZIMFace>(iSupport->GetSuppCell()); }

/// Whether the relimitation's roles of the faces allow this pair of supports to be intersected at all.
bool PassesFaceFilter(const ZIMTopRibNuplet& iSection, ZIMRlmMacroTool& iMacroTool) {
  // When the skin to relimit is neither support 1 nor support 2, the roles say nothing about this
  // pair and it passes.
  const int skin = iMacroTool.GetSkinToRlm();
  if (!IsFirstOrSecondSupport(skin)) return true;
  // Supports count from 1, so 3 - skin names the other one: skin 1 gives support 2, skin 2 gives
  // support 1.
  const ZIMTopRibSupport* relimiting = iSection.GetSupp(3 - skin);
  // The cell that the support had before takes precedence over the present one, so the roles are
  // looked up on the old face wherever there is one.
  ZIMFace* relimitingFace = relimiting->GetOldSuppCell() ? relimiting->GetOldSuppCell() : FaceOf(relimiting);
  ZIMFace* skinFace = FaceOf(iSection.GetSupp(skin));
  // The order of the tests matters: a face marked as non-relimiting is refused even when the skin
  // face has high priority.
  if (iMacroTool.FaceIsNonRelimiting(relimitingFace)) return false;
  if (iMacroTool.FaceIsRelimiting(relimitingFace) || iMacroTool.FaceIsHighPriorityFace(skinFace)) return true;
  // A covered face is intersected only where both supports allow it.
  return iSection.GetSupp(1)->GetAllowedCovFace() == relimitingFace &&
         iSection.GetSupp(2)->GetAllowedCovFace() == relimitingFace &&
         iMacroTool.GetCoveredFaces().Contains(relimitingFace);
}

/// What one run of the intersection was given, and what it found.
struct StartData {
  // The start, when there is one, is point 0 of the intersection and the exits follow it. Without
  // a start the exits begin at point 0. ExitOfPoint and the signature check both rely on this
  // numbering.
  bool hasStart = false;
  bool hasExits = false;
  int nbExits = 0;
  /// For each exit point, the tool's exit that it came from.
  std::vector<int> exits;
  /// One for each point given.
  std::vector<ZIMIntersectionSign> signs;

  // Each pass begins with this, because SetInitDataOnIntersection throws when the exits or the
  // signatures it receives are not empty.
  void Clear() {
    hasStart = hasExits = false;
    nbExits = 0;
    exits.clear();
    signs.clear();
  }
};

/// The sections made from the curves of one intersection: this one first, then new ones.
class CurveHarvest {
 public:
  // The intersection and the start data are held by reference, so both must live until Run has
  // ended. The getters read only the harvest's own members and may still be called once the
  // intersection is gone.
  CurveHarvest(ZIMIntRibNuplet& ioSection, ZIMIntersectionSurSurWithInits& ioIntersection, const StartData& iData,
               ZIMSurface* iSurface1, int iOrientation1, ZIMSurface* iSurface2, int iOrientation2)
      : _Section(ioSection),
        _Intersection(ioIntersection),
        _Data(iData),
        _Surface1(iSurface1),
        _Surface2(iSurface2),
        _Orientation1(iOrientation1),
        _Orientation2(iOrientation2) {}

  /// The loop over the curves, with a second try of each curve of unknown signature.
  template <class Check>
  void Run(int iNbCurves, Check iCheck);

  ZIMListPtrZIMTopRibNuplet& GetSections() { return _Sections; }
  int GetUsedInit() const { return _UsedInit; }
  // Both contacts describe the geometry that the asked section ends up with, not those of the
  // further sections.
  int GetUsedExit() const { return _UsedExit; }
  bool HasRejected() const { return _HasRejected; }

 private:
  struct Curve {
    ZIMEdgeCurve* curve = nullptr;
    // -1 or +1 when the curve has a definite signature on the first surface; another value means
    // that it is unknown.
    int sign = 0;
    int unstable = 0;
  };

  /// The next curve of the intersection, none at the end. When the run has a start, a curve of unknown signature is
  /// given with +1 and left in oPending with -1.
  std::optional<Curve> ReadCurve(std::optional<Curve>& oPending);
  void Accept(const Curve& iCurve);
  ZIMIntRibGeoNuplet* MakeGeometry(const Curve& iCurve);
  void FindUsedContacts(ZIMTopRibGeoNuplet& ioGeometry, int& oUsedInit, int& oUsedExit);
  /// The exit that a point number stands for, or kNoContact.
  int ExitOfPoint(int iPoint, int iCount) const;

  ZIMIntRibNuplet& _Section;
  ZIMIntersectionSurSurWithInits& _Intersection;
  const StartData& _Data;
  ZIMSurface* _Surface1;
  ZIMSurface* _Surface2;
  int _Orientation1;
  int _Orientation2;
  ZIMListPtrZIMTopRibNuplet _Sections;
  // A curve tried with both signatures comes by twice. Remembering the last accepted one keeps a
  // refusal of the second try from removing a curve that a section already uses.
  ZIMEdgeCurve* _LastAccepted = nullptr;
  int _UsedInit = kNoContact;
  int _UsedExit = kNoContact;
  // Read by TakeSolutions, which then marks the geometries that were kept.
  bool _HasRejected = false;
};

// Each turn takes either the pending second try or the next curve of the intersection, asks iCheck
// whether the curve runs as the contacts want, and hands it to Accept or drops it. The loop
// condition looks at pending first, so the second try of the very last curve is still made.
template <class Check>
void CurveHarvest::Run(int iNbCurves, Check iCheck) {
  ZIMGeoFactory* factory = _Section.GetFactory();
  std::optional<Curve> pending;
  int nbRead = 0;
  _Intersection.BeginningCurve();
  while (pending || nbRead < iNbCurves) {
    Curve curve;
    if (pending) {
      // Emptying the slot while taking the curve is what ends the loop: the -1 try is not read
      // through ReadCurve, so it cannot put itself back.
      curve = *std::exchange(pending, std::nullopt);
    } else {
      // Only curves read from the intersection are counted; a second try does not use up one of
      // iNbCurves.
      ++nbRead;
      const std::optional<Curve> read = ReadCurve(pending);
      if (!read) break;
      curve = *read;
    }
    ZIM_RETURN_IF_NULL(curve.curve);
    DebugStop(kCurvesChannel, "Intersection curve", curve.curve);

    // The last valid index of the signatures.
    const int count = _Data.nbExits - (_Data.hasStart ? 0 : 1);
    // With a start and 2 exits the points are 0 to 2 and count is 2; with 2 exits alone it is 1;
    // with no point at all it is -1, which the check takes as nothing to compare.
    if (!iCheck(static_cast<ZIMIntersectionSign>(curve.sign), count)) {
      // A refused curve is removed from the factory unless something still needs it: the section
      // that accepted it on its first try, or the pending try with the other signature.
      if (curve.curve != _LastAccepted && (!pending || pending->curve != curve.curve)) factory->Remove(curve.curve);
      // A refusal counts except when the run had a single exit and no start, the one case where
      // count is 0 without a start.
      if (count != 0 || _Data.hasStart) _HasRejected = true;
      continue;
    }
    Accept(curve);
  }
}

std::optional<CurveHarvest::Curve> CurveHarvest::ReadCurve(std::optional<Curve>& oPending) {
  if (!_Intersection.NextCurve()) return std::nullopt;
  Curve curve;
  curve.curve = _Intersection.GetEdgeCurve();
  // This warning ends up in the geometry as its tangent design information.
  curve.unstable = _Intersection.GetUnstableWarning() ? 1 : 0;
  curve.sign = static_cast<int>(_Intersection.GetSignatureOn(_Surface1));
  if (!IsADirection(curve.sign) && _Data.hasStart) {
    // A tangent curve may leave the start either way: it is tried both ways.
    curve.sign = 1;
    // Both tries share one edge curve. If the start asks for -1 and the curve leaves from it, the
    // +1 try is refused and this one can be accepted.
    oPending = Curve{curve.curve, -1, 0};
    if (ZIMTopRibObject::GetTraceOption())
      Trace("Intersection Signature unknown => Clone solution and use both signatures.");
  }
  return curve;
}

// Builds the geometry on the whole curve, from its start limit to its end limit, with the first
// support surface on the left and the second on the right. The matter sides follow from the
// signature, the direction of the curve's trace on the first surface and the two orientations.
ZIMIntRibGeoNuplet* CurveHarvest::MakeGeometry(const Curve& iCurve) {
  ZIMIntRibGeoNuplet* geometry = _Section.CreateGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry, nullptr);

  // An unknown signature skips the block below and leaves both matter sides at 0 and the common
  // track orientation unset.
  int matter = iCurve.sign;
  if (IsADirection(matter)) {
    matter = -matter;
    const int alongTrace = iCurve.curve->GetOrientation(iCurve.curve->GetPCurve(_Surface1));
    // With signature +1 and a product of +1, matter is -1, so the left side is 1, the right side
    // -1 and the common track orientation -1. A product of -1 turns all three round.
    if (alongTrace * _Orientation1 * _Orientation2 == -1) matter = -matter;
  }
  geometry->SetGeoFactory(_Section.GetFactory());
  geometry->SetLeftSurface(_Surface1);
  geometry->SetRightSurface(_Surface2);
  geometry->SetLeftSurfaceOrientation(_Orientation1);
  geometry->SetRightSurfaceOrientation(_Orientation2);
  geometry->SetTangentDesignInfo(iCurve.unstable);
  geometry->SetEdgeCurve(iCurve.curve);
  const int left = matter == 1 ? -1 : (matter == -1 ? 1 : 0);
  geometry->SetMatterSideOnLeftSurface(left);
  geometry->SetMatterSideOnRightSurface(-left);
  // The track orientation has the same sign as the right matter side.
  if (left != 0) geometry->SetCommonTrackOrientation(static_cast<short>(-left));
  geometry->SetEndParam(kAtStart, iCurve.curve->GetStartLimit());
  geometry->SetEndParam(kAtEnd, iCurve.curve->GetEndLimit());
  return geometry;
}

// Turns a point number of the intersection into the tool's exit. With a start and exits {2, 3},
// points 1 and 2 give 2 and 3, while point 0 is the start and gives kNoContact. Without a start,
// points 0 and 1 give them.
int CurveHarvest::ExitOfPoint(int iPoint, int iCount) const {
  const int shift = _Data.hasStart ? 1 : 0;
  const int last = _Data.hasStart ? iCount : iCount - 1;
  // This also stops -1, the value that the caller's indices have before the intersection fills
  // them.
  if (iPoint < shift || iPoint > last) return kNoContact;
  const std::size_t entry = static_cast<std::size_t>(iPoint - shift);
  return entry < _Data.exits.size() ? _Data.exits[entry] : kNoContact;
}

// Asks the intersection which starting points the current curve joins, so it must run before the
// next curve is read. The answers go both to the caller and into the geometry, but a kind of
// contact that the run did not have is not written into the geometry.
void CurveHarvest::FindUsedContacts(ZIMTopRibGeoNuplet& ioGeometry, int& oUsedInit, int& oUsedExit) {
  oUsedInit = kNoContact;
  oUsedExit = kNoContact;
  if (!_Data.hasStart && !_Data.hasExits) return;
  int low = -1;
  int high = -1;
  _Intersection.GetStartingPointsIndex(low, high);
  if (_Data.hasStart) {
    // A curve whose two ends claim the same point is only reported, and only under the check
    // option; the computation goes on.
    if (low == high && ZIMTopRibObject::GetCheckOption())
      ZIMTopRibObject::CheckKO("ZIMIntRibNupet::wrong init matching", false);
    // The start is point 0 whenever there is one, and the curve may touch it at either end.
    oUsedInit = low == 0 || high == 0 ? kInitContact : kNoContact;
    ioGeometry.SetIndexOfUsedInit(oUsedInit);
  }
  if (_Data.hasExits) {
    // Here the count is the number of exit points.
    const int count = _Data.nbExits;
    if (const int exit = ExitOfPoint(high, count); exit != kNoContact) oUsedExit = exit;
    // The low end is looked at second, so it wins when both ends are exits: exits {1, 3} without a
    // start, low 0 and high 1, give exit 1.
    if (const int exit = ExitOfPoint(low, count); exit != kNoContact) oUsedExit = exit;
    ioGeometry.SetIndexOfUsedExit(oUsedExit);
  }
}

// The first accepted curve goes to the asked section; each later one goes to a section made by the
// tool. If a later curve turns out to be the one through the start, the two geometries change
// places, so the order of the list stays as it is and the asked section remains first.
void CurveHarvest::Accept(const Curve& iCurve) {
  ZIMIntRibGeoNuplet* geometry = MakeGeometry(iCurve);
  ZIM_RETURN_IF_NULL(geometry);
  _LastAccepted = iCurve.curve;

  ZIMIntRibNuplet* section = &_Section;
  if (!_Sections.IsEmpty()) {
    // The new section stays owned here until it is known to be an intersection section; otherwise
    // it dies on return, and the geometry, which no section has taken, is deleted by hand.
    std::unique_ptr<ZIMTopRibNuplet> made(_Section.GetTool()->CreateNuplet());
    section = ToIntRibNuplet(made.get());
    if (!section) {
      delete geometry;
      ZIM_RETURN_IF_NULL(section);
    }
    made.release();
    // The copy brings the kinds, the intersection flag and the relimitation candidate faces. It
    // comes before SetGeoNuplet, so that the new curve is the last geometry set.
    section->DuplicateContents(&_Section);
  }
  section->SetGeoNuplet(geometry);
  _Sections.Append(section);

  int usedInit = kNoContact;
  int usedExit = kNoContact;
  FindUsedContacts(*geometry, usedInit, usedExit);
  if (section == &_Section) {
    _UsedInit = usedInit;
    _UsedExit = usedExit;
    return;
  }
  // The exchange is needed only when this curve uses the start and the asked section's curve does
  // not. Once the asked section has the start, it keeps its geometry.
  if (usedInit != kInitContact || _UsedInit != kNoContact) return;

  // The solution through the ribbon's start contact always goes to the section that was asked.
  ZIMTopRibGeoNuplet* first = _Section.GetGeoNuplet();
  // Between the unset and the set calls neither section has these geometries. The extra user on
  // each holds them through that gap and is given back afterwards.
  first->AddUser();
  geometry->AddUser();
  _Section.UnsetGeoNuplet();
  section->UnsetGeoNuplet();
  _Section.SetGeoNuplet(geometry);
  section->SetGeoNuplet(first);
  first->RemoveUser();
  geometry->RemoveUser();
  // The contacts follow the geometry that has just moved into the asked section.
  _UsedInit = kInitContact;
  _UsedExit = usedExit;
}

/// Whether the tool knows which way to leave the start contact.
bool HasStartDirections(ZIMTopRibTool& iTool) {
  // Stays null if the tool gives no directions, which counts the same as an empty list.
  const std::vector<ZIMMathDirection>* directions = nullptr;
  iTool.GetInitContact(&directions);
  return directions && !directions->empty();
}

/// The contacts, from the start to the last exit, that end on the vertex of an earlier one and so give no point of
/// their own. The ends are read from the tool unless a reading of them is kept.
/// A flag for each contact, of which a section has mostly a few.
using ContactFlags = ZIMInlineVector<bool, 8>;

// Contacts are taken in order from the start, and the first to end on a vertex keeps its point.
// Ends A, B, A, null give the flags false, false, true, false, so an exit that falls on the
// start's vertex gives way to the start.
ContactFlags FindDuplicateContacts(ZIMTopRibTool& iTool, ZIMTopRibNuplet& iSection, int iDirection, int iNbExits,
                                   const ZIMInlineVector<ZIMVertex*, 8>* iKeptEnds) {
  ContactFlags isDuplicate;
  isDuplicate.resize(static_cast<std::size_t>(iNbExits + 1), false);
  ZIMInlineVector<ZIMVertex*, 8> vertices;
  for (int contact = kInitContact; contact <= iNbExits; ++contact) {
    ZIMVertex* vertex = nullptr;
    if (iKeptEnds) {
      // The kept ends are indexed by contact number, start first. TakeContactEnds has already
      // checked that there is one for every contact.
      vertex = (*iKeptEnds)[static_cast<std::size_t>(contact)];
    } else {
      ZIMSupContacts contacts(static_cast<std::size_t>(iSection.GetDimension()));
      // Only the end on the first support is compared; a contact that the tool cannot give has a
      // null end.
      vertex = iTool.GetContacts(contact, iDirection, &iSection, contacts) ? contacts[0].GetEndVertex() : nullptr;
    }
    // A null end is never a duplicate, however many contacts lack a vertex.
    if (vertex && std::ranges::find(vertices, vertex) != vertices.end())
      isDuplicate[static_cast<std::size_t>(contact)] = true;
    vertices.push_back(vertex);
  }
  return isDuplicate;
}

/// The parameters of a contact on both support surfaces, when it has them.
std::optional<std::pair<ZIMSurParam, ZIMSurParam>> ContactPoints(ZIMTopRibTool& iTool, int iContact) {
  // Both parameters must lie on a surface. A contact known on one support alone gives no point,
  // since the intersection needs a pair.
  const ZIMXParam* param1 = iTool.GetContactXParam(iContact, 1);
  if (!param1 || param1->GetDimension() != ZIMXParam::kOnSurface) return std::nullopt;
  // Copied before the tool is asked for the second parameter, so the pair does not depend on the
  // first pointer remaining valid.
  const ZIMSurParam point1 = param1->GetSurParam();
  const ZIMXParam* param2 = iTool.GetContactXParam(iContact, 2);
  if (!param2 || param2->GetDimension() != ZIMXParam::kOnSurface) return std::nullopt;
  return std::pair{point1, param2->GetSurParam()};
}

/// Where the intersection of two support surfaces starts: the points of the start contact and of the exits on both
/// surfaces, each with its expected signature.
struct StartingPoints {
  /// Mostly a few.
  ZIMInlineVector<ZIMSurParam, 8> onSurface1;
  // Runs in step with onSurface1 and signs: entry i of each describes the same point.
  ZIMInlineVector<ZIMSurParam, 8> onSurface2;
  bool hasStart = false;
  std::vector<int> exits;
  std::vector<ZIMIntersectionSign> signs;

  // The signatures are left in place. That does no harm in SetInitDataOnIntersection, which
  // returns before using them when no point remains.
  void DropAll() {
    hasStart = false;
    exits.clear();
    onSurface1.clear();
    onSurface2.clear();
  }
};

/// Gathers the points of the contacts that are good topologically and valid (the start also mathematically), each box
/// widened to hold its points.
void GatherStartingPoints(ZIMIntRibNuplet& iSection, ZIMTopRibTool& iTool, int iDirection, int iOrientation1,
                          int iOrientation2, std::span<const bool> iIsDuplicate, std::array<ZIMSurLimits, 2>& ioBoxes,
                          StartingPoints& ioPoints) {
  // There is one flag for the start and one for each exit, hence one exit fewer than flags.
  const int nbExits = static_cast<int>(iIsDuplicate.size()) - 1;
  // The start comes first, so hasStart is settled before any exit is looked at and the start, if
  // kept, becomes point 0.
  for (int contact = kInitContact; contact <= nbExits; ++contact) {
    const auto points = ContactPoints(iTool, contact);
    if (!points || iIsDuplicate[static_cast<std::size_t>(contact)]) continue;
    bool top = false, math = false, singular = false, valid = false;
    iTool.GetQuality(contact, top, math, singular, valid);
    // An exit that lacks the mathematical quality is still kept, with an inexact signature; a
    // start that lacks it is dropped.
    if (!top || !valid || (!math && contact == kInitContact)) continue;
    ioPoints.onSurface1.push_back(points->first);
    ioPoints.onSurface2.push_back(points->second);
    // These are the section's own boxes, so the widening stays even when the points are dropped
    // later, and the domain set afterwards contains it.
    ioBoxes[0].AddInside(points->first);
    ioBoxes[1].AddInside(points->second);
    if (contact == kInitContact) {
      ioPoints.signs.push_back(iSection.GetExpectedSignature(iDirection, iOrientation1, iOrientation2, math, singular));
      ioPoints.hasStart = true;
      continue;
    }
    // An exit reached from a known start need not be exact.
    if (ioPoints.hasStart && singular) math = singular = false;
    // An exit is read against the travel, hence the negated direction. Forward with two
    // orientations of +1, an exact start expects -1 and an exact exit +1.
    ioPoints.signs.push_back(iSection.GetExpectedSignature(-iDirection, iOrientation1, iOrientation2, math, singular));
    ioPoints.exits.push_back(contact);
  }
}

/// In the alignment mode of the relimitation, the curves are sought up to the surfaces' boundaries.
void ReachAlignedBoundaries(const ZIMTopRibNuplet& iSection, ZIMIntersectionSurSur& ioIntersection,
                            ZIMSurface* iSurface1, ZIMSurface* iSurface2) {
  // Does nothing for sections outside the relimitation family or outside the alignment mode.
  const ZIMRlmMacroTool* macroTool = GetRlmMacroTool(iSection);
  if (!macroTool || !macroTool->IsAlignMode()) return;
  ioIntersection.ReachBoundaryOf(iSurface1);
  ioIntersection.ReachBoundaryOf(iSurface2);
}

/// A fillet surface whose tangency runs along an iso-parameter is limited by the sides of that parameter: those sides
/// of its box may grow, and its extended box is kept. False, reported, when a support's face does not carry the
/// surface.
bool FindFilletLimitedSides(const ZIMTopRibNuplet& iSection, const std::array<ZIMSurface*, 2>& iSurfaces,
                            std::array<ZIMSurSides, 2>& oSides, std::array<bool, 2>& oIsLimited) {
  // Slots count from 0 and supports from 1. A surface that is no fillet, or a fillet with another
  // tangency, keeps the sides that the caller put in, and its flag stays false.
  for (std::size_t slot = 0; slot < 2; ++slot) {
    const auto* fillet = ZIMCast<ZIMFilletSurface>(iSurfaces[slot]);
    if (!fillet) continue;
    const ZIMFace* face = FaceOf(iSection.GetSupp(static_cast<int>(slot) + 1));
    ZIM_RETURN_IF_NULL(face && face->GetSurface() == iSurfaces[slot], false);
    const ZIMIsoDirection iso = fillet->GetFilletTangencyIsoParam();
    if (iso == ZIMIsoDirection::kConstantU) oSides[slot] = kUSides;
    if (iso == ZIMIsoDirection::kConstantV) oSides[slot] = kVSides;
    oIsLimited[slot] = iso == ZIMIsoDirection::kConstantU || iso == ZIMIsoDirection::kConstantV;
  }
  return true;
}

/// Each box widened by the section's extrapolation ratio within its surface, which the tool may let grow.
std::array<ZIMSurLimits, 2> ExtendBoxes(ZIMIntRibNuplet& iSection, ZIMSoftwareConfiguration* iConfig,
                                        const std::array<ZIMSurface*, 2>& iSurfaces,
                                        const std::array<ZIMSurLimits, 2>& iBoxes,
                                        const std::array<ZIMSurSides, 2>& iSides) {
  ZIMTopRibTool* tool = iSection.GetTool();
  std::array<ZIMSurLimits, 2> extended;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    ZIMSurface* surface = iSurfaces[slot];
    const bool mayGrow = tool->QueryExtrapolSupportSurface(static_cast<int>(slot) + 1);
    // The tool is given the surface with its present limits before the call below, which receives
    // the surface itself when it may grow.
    if (mayGrow) tool->AddExtrSurfAndLimits(surface, surface->GetLimits());
    // When no extended box can be computed, the section's box is used unchanged, so both slots
    // hold a usable domain either way.
    if (!ZIMExtandSurLimits(iConfig, iBoxes[slot], surface->GetLimits(), iSection.GetExtrapolRatio(), extended[slot],
                            mayGrow ? surface : nullptr, iSides[slot], true))
      extended[slot] = iBoxes[slot];
  }
  return extended;
}

/// On a retry, the extended boxes are extrapolated further: before the fixed extrapolation, the other surface's box
/// follows the big one's; from it, as the family extrapolates. True when they were.
bool ExtrapolateForRetry(ZIMIntRibNuplet& iSection, ZIMSoftwareConfiguration* iConfig,
                         const std::array<ZIMSurface*, 2>& iSurfaces, std::array<ZIMSurLimits, 2>& ioExtended) {
  // From this level on, the decision belongs to the family. The base ContextualExtrapol returns
  // false, and the boxes then stay as ExtendBoxes made them.
  if (HasLevel(ZIMQRXVersionLevel_Extrapolation_FixedLevel1, iConfig, "ZIMIntRibNuplet::Extrapolation_FixedLevel1") ||
      ZIMExtrapolationFixedLevel1())
    return iSection.ContextualExtrapol(iSurfaces[0], iSurfaces[1], ioExtended[0], ioExtended[1]);
  // The tool names a support, counted from 1. Any value other than 1 and 2 means no extrapolation.
  // Support 2 gives bigSlot 1 and otherSlot 0.
  const int big = iSection.GetTool()->GetIndexOfSupportWithBigBox();
  if (big != 1 && big != 2) return false;
  const std::size_t bigSlot = static_cast<std::size_t>(big - 1);
  const std::size_t otherSlot = 1 - bigSlot;
  std::unique_ptr<ZIMExtrapolSurfaces> extrapolation =
      CreateExtrapolSurfaces(iSection.GetFactory(), iSurfaces[bigSlot], ioExtended[bigSlot], iSurfaces[otherSlot],
                             ioExtended[otherSlot], ZIMSkillValue::kRunAtCreation);
  if (!extrapolation) return false;
  // The operator was asked to run at its creation, so its limits can be read at once; they replace
  // both boxes.
  extrapolation->GetLimits(ioExtended[bigSlot], ioExtended[otherSlot]);
  return true;
}

/// A draft on a cone against a plane keeps the curves within its boxes.
bool IsConicalDraftOnPlane(const ZIMSurface* iSurface1, const ZIMSurface* iSurface2) {
  const auto isConicalDraft = [](const ZIMSurface* iSurface) {
    // Only a draft surface is asked for its basic surface, and a draft without one throws the
    // ribbon internal error.
    if (!iSurface->IsATypeOf(kDraftSurfaceType)) return false;
    const ZIMSurface* basis = iSurface->GetBasicSurface();
    if (!basis) ThrowRibbonInternalError();
    return basis->IsATypeOf(kConeType);
  };
  return (isConicalDraft(iSurface1) && iSurface2->IsATypeOf(kPlaneType)) ||
         (isConicalDraft(iSurface2) && iSurface1->IsATypeOf(kPlaneType));
}

/// The sections of the harvest become the solutions when there are two at least. Those of a harvest that rejected a
/// curve, or the section left alone of one, propagate beyond the check against the extrapolation ribbons.
void TakeSolutions(ZIMTopRibNuplet& ioSection, CurveHarvest& ioHarvest, ZIMListPtrZIMTopRibNuplet& oSolutions) {
  ZIMListPtrZIMTopRibNuplet& sections = ioHarvest.GetSections();
  // A single solution is already in the asked section, so the list is left as the caller emptied
  // it. An empty list therefore means no solution or exactly one, and the section's geometry tells
  // which.
  if (sections.Size() < 2) {
    if (sections.Size() == 1 && ioHarvest.HasRejected())
      static_cast<ZIMIntRibGeoNuplet*>(ioSection.GetGeoNuplet())->SetPropagationBeyondExtrRibCheck(true);
    return;
  }
  // The asked section is itself the first entry of this list.
  oSolutions = sections;
  if (!ioHarvest.HasRejected()) return;
  for (ZIMTopRibNuplet* section : oSolutions)
    static_cast<ZIMIntRibGeoNuplet*>(section->GetGeoNuplet())->SetPropagationBeyondExtrRibCheck(true);
}

}  // namespace

void ZIMIntRibNuplet::ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags*) {
  ZIMListPtrZIMEdge edges;
  // The common edges are searched only when the family wants simple sections. If there are none,
  // the call falls through to the intersection.
  if (_HasSimpleSections && FindCommonEdges(edges) > 0) {
    SetType(NupletType::kComputed, nullptr);
    ComputeSimpleNuplets(iDirection, edges, ioLists);
    return;
  }
  ComputeIntersectionNuplets(iDirection, ioLists);
}

// The new sections go through several full rounds: kinds, cuttings along track edges, removal of
// closed pieces, then merging. Each round ends before the next begins, and merging comes last so
// that it works only on sections that stay.
void ZIMIntRibNuplet::ComputeIntersectionNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists) {
  RequireDirection(iDirection);
  // Lists count from 1. With 2 lists on entry, the new ones start at 3, and the caller's earlier
  // lists are not touched.
  const int nbListsBefore = ioLists.GetNbLists();
  // Must precede the base computation: SupportBrdrContact throws for a support still of kind
  // kNotComputed.
  SetType(NupletType::kComputed, nullptr);
  ZIMTopRibNuplet::ComputeNuplets(iDirection, ioLists, nullptr);

  // Applies an action to each new section. A null entry stops the round and gives false, and the
  // rounds after it are then skipped.
  const auto forEachNew = [&](auto iAction) {
    for (int list = nbListsBefore + 1; list <= ioLists.GetNbLists(); ++list) {
      for (ZIMTopRibNuplet* section : ioLists.GetList(list)) {
        ZIM_RETURN_IF_NULL(section, false);
        iAction(*section);
      }
    }
    return true;
  };
  const auto asIntersection = [](ZIMTopRibNuplet& iSection) { return ToIntRibNuplet(&iSection); };

  // Read after the base computation, from support 1, and given to both supports of each new
  // section.
  NupletType kind = GetType(1);
  if (!forEachNew([&](ZIMTopRibNuplet& ioSection) {
        if (ZIMIntRibNuplet* section = asIntersection(ioSection)) section->SetType(kind, nullptr);
      }))
    return;
  if (!forEachNew([&](ZIMTopRibNuplet& ioSection) {
        if (ZIMIntRibNuplet* section = asIntersection(ioSection)) section->UpdateCuttingOnTrackEdges();
      }))
    return;

  // Among several pieces, an out-section that closes on itself means nothing.
  for (int list = nbListsBefore + 1; list <= ioLists.GetNbLists(); ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list);
    // A section alone in its list is kept even when its track is closed, since it may be the whole
    // result.
    if (sections.Size() <= 1) continue;
    // Going from the back, a removal does not shift the positions still to be visited.
    for (int position = sections.Size(); position >= 1; --position) {
      ZIMTopRibNuplet* section = sections[position];
      ZIM_RETURN_IF_NULL(section);
      if (!(section->GetSolType(kAllSupports, nullptr) & kSolOut)) continue;
      bool isClosed = false;
      for (int support = 1; support <= 2; ++support) {
        const ZIMEdge* track = section->GetTrackEdge(support);
        // One closed track is enough, on either support: its edge starts and ends on the same
        // vertex.
        isClosed = isClosed || (track && track->GetStartVertex() == track->GetEndVertex());
      }
      if (!isClosed) continue;
      sections.RemovePosition(position);
      // Removing the entry does not free the section, so it is deleted here.
      delete section;
    }
  }

  forEachNew([&](ZIMTopRibNuplet& ioSection) {
    if (ZIMIntRibNuplet* section = asIntersection(ioSection)) section->MergeTrackEdges();
  });
}

// The cheap filters come first and the surfaces are intersected only for pairs that pass them. On
// an early return the solutions and both contacts are left as the caller gave them; they are reset
// only in ComputeIntRibGeoNupletSolutions.
void ZIMIntRibNuplet::ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                                         int& ioUsedExit) {
  RequireDirection(iDirection);
  ZIMFace* face1 = FaceOf(GetSupp(1));
  ZIMFace* face2 = FaceOf(GetSupp(2));
  ZIM_RETURN_IF_NULL(face1 && face2);

  if (ZIMRlmMacroTool* macroTool = GetRlmMacroTool(*this);
      macroTool && macroTool->IsFaceTypeFilterActive() && !PassesFaceFilter(*this, *macroTool))
    return;
  if (const ZIMRlmTool* tool = ToRlmTool(GetTool()); tool && tool->Is3DBoxesFilterActive()) {
    ZIMGeoFactory* factory = GetFactory();
    ZIM_RETURN_IF_NULL(factory);
    // Faces whose boxes do not meet within the factory's resolution cannot give a track, so the
    // intersection is spared.
    if (!CheckCellBoxesIntersection(face1, face2, factory->GetResolution())) return;
  }

  // The orientation of a support against its surface is the product of the support's on its face
  // and the face's on the surface: -1 and -1 give +1.
  const auto orientationOf = [this](ZIMFace* iFace, int iSupport) {
    const int onSurface = iFace->GetOrientation();
    if (!IsADirection(onSurface)) ThrowInternalError(kCodeBadOrientation);
    return GetSupp(iSupport)->GetOrientation() * onSurface;
  };
  ZIMSurface* surface1 = face1->GetSurface();
  ZIMSurface* surface2 = face2->GetSurface();
  ZIM_RETURN_IF_NULL(surface1 && surface2);
  const int orientation1 = orientationOf(face1, 1);
  const int orientation2 = orientationOf(face2, 2);
  // Two faces on one surface are an ordinary case here and give no solution, while the method
  // called next throws for them. The orientations are checked earlier, so a bad one throws even
  // then.
  if (surface1 == surface2) return;
  ComputeIntRibGeoNupletSolutions(iDirection, surface1, orientation1, surface2, orientation2, oSolutions, ioUsedInit,
                                  ioUsedExit);
}

// Sets the boxes once, then makes up to two passes, each with a fresh intersection and fresh start
// data. The curves of the last pass are harvested into sections.
void ZIMIntRibNuplet::ComputeIntRibGeoNupletSolutions(int iDirection, ZIMSurface* iSurface1, int iOrientation1,
                                                      ZIMSurface* iSurface2, int iOrientation2,
                                                      ZIMListPtrZIMTopRibNuplet& oSolutions, int& oUsedInit,
                                                      int& oUsedExit) {
  if (iSurface1 == iSurface2) ThrowInternalError(kCodeBadGeometry);
  if (!IsADirection(iOrientation1) || !IsADirection(iOrientation2)) ThrowInternalError(kCodeBadOrientation);
  oUsedInit = kNoContact;
  oUsedExit = kNoContact;
  oSolutions.RemoveAll();
  // Set before any curve is found, so that the sections Accept duplicates from this one receive
  // the flag too.
  _IsTrackIntersectionResult = true;

  ZIMGeoFactory* factory = GetFactory();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibTool* tool = GetTool();
  ZIM_RETURN_IF_NULL(factory);
  if (!SetSupportUVBoxes()) return;

  std::unique_ptr<ZIMIntersectionSurSurWithInits> intersection;
  StartData data;
  int nbCurves = 0;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    const bool isRetry = pass > 1;
    data.Clear();
    // Created without running, because the starting points, the options and the domain must be set
    // before Run.
    intersection = ZIMCreateIntersection(factory, config, iSurface1, iSurface2, ZIMSkillValue::kRunOnRequest);
    ZIM_RETURN_IF_NULL(intersection);
    // A false answer ends the whole computation, not just this pass. The contacts are then
    // kNoContact and the solution list is empty.
    if (!SetInitDataOnIntersection(*intersection, iDirection, iSurface1, iOrientation1, iSurface2, iOrientation2,
                                   data.hasStart, data.hasExits, data.nbExits, data.exits, data.signs))
      return;
    if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, config,
                 "ZIMIntRibNuplet::SetInitDataOnIntersection"))
      intersection->SetFilletSpec(true);
    if (HasLevel(ZIMQRXVersionLevel_Rib_UnstableMultipleSolutions, config,
                 "ZIMIntRibNuplet::SetInitDataOnIntersection"))
      intersection->SetTangentSol(true);
    SetUVBoxesOnIntersection(*intersection, iSurface1, iSurface2, data.hasStart, data.hasExits, isRetry);
    intersection->Run();
    nbCurves = intersection->GetNumberOfCurves();
    // The second pass is made only after a first one without curves, and its result is final
    // whatever it finds.
    if (nbCurves > 0 || isRetry) break;
    // Nothing on the faces: a second pass on extrapolated boxes, when both surfaces may grow.
    if (!tool->QueryExtrapolSupportSurface(1) || !tool->QueryExtrapolSupportSurface(2)) break;
  }

  // Made even when there are no curves, so that the contacts and the solutions go through the same
  // path; they then come out as kNoContact and an empty list.
  CurveHarvest harvest(*this, *intersection, data, iSurface1, iOrientation1, iSurface2, iOrientation2);
  if (nbCurves > 0) {
    harvest.Run(nbCurves, [&](ZIMIntersectionSign iSign, int iCount) {
      return CheckSolutionCurveAgainstSignatures(*intersection, iSign, iCount, data.signs);
    });
  }
  // The harvest still refers to the intersection, but what follows reads only its sections,
  // contacts and refusal flag.
  intersection.reset();
  oUsedInit = harvest.GetUsedInit();
  oUsedExit = harvest.GetUsedExit();
  TakeSolutions(*this, harvest, oSolutions);
}

// Called once before the passes, so the boxes start afresh for each computation and keep, from one
// pass to the next, what the starting points added.
bool ZIMIntRibNuplet::SetSupportUVBoxes() {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  for (int support = 1; support <= 2; ++support) {
    ZIMSurLimits& box = _UVBoxes[static_cast<std::size_t>(support - 1)];
    const ZIMTopRibSupport* supp = GetSupp(support);
    // A loop extension takes the place of the face's limits only where the configuration has the
    // corresponding behaviour; otherwise the face decides.
    if (ZIMLoopExtension* extension = supp->GetLoopExtension(); extension && ZIMComplementairesFixed(config)) {
      extension->Get2DBoundingBox(box);
      continue;
    }
    const ZIMFace* face = FaceOf(supp);
    const ZIMSurLimits* limits = face ? face->GetLimits() : nullptr;
    ZIM_RETURN_IF_NULL(limits, false);
    box = *limits;
  }
  return true;
}

// The dimension is tested before support 1 is asked for, so a section without supports gives no
// moment. The shape clock is read through the first support's cell, the topology clock without any
// argument.
std::optional<std::array<std::uint64_t, 2>> ZIMIntRibNuplet::GetMoment() const {
  const ZIMTopRibSupport* support = GetDimension() > 0 ? GetSupp(1) : nullptr;
  const ZIMCell* cell = support ? support->GetSuppCell() : nullptr;
  if (!cell) return std::nullopt;
  return std::array<std::uint64_t, 2>{ZIMTopologyClock(), ZIMShapeEdits::Now(cell).time};
}

// The clocks are noted before the caller reads any end, so a change made during the reading shows
// up in KeepContactEnds. Without a moment both stay at 0.
ZIMIntRibNuplet::ContactEnds ZIMIntRibNuplet::BeginContactEnds(int iDirection) {
  _ContactEnds.reset();
  ContactEnds read;
  read.tool = GetTool();
  read.direction = iDirection;
  if (const auto moment = GetMoment()) {
    read.topology = (*moment)[0];
    read.shapes = (*moment)[1];
  }
  return read;
}

void ZIMIntRibNuplet::KeepContactEnds(ContactEnds iRead) {
  const auto moment = GetMoment();
  ZIMTopRibTool* tool = GetTool();
  // One end is needed for the start and one for each exit: 3 exits ask for 4 ends. A reading that
  // fails any test is dropped, and the ends are later read from the tool.
  if (!moment || !tool || iRead.tool != tool || (*moment)[0] != iRead.topology || (*moment)[1] != iRead.shapes ||
      iRead.ends.size() != static_cast<std::size_t>(tool->GetNbExitContact() + 1))
    return;
  _ContactEnds = std::move(iRead);
}

std::optional<ZIMIntRibNuplet::ContactEnds> ZIMIntRibNuplet::TakeContactEnds(int iDirection, std::size_t iNbContacts) {
  // Taken out before the tests, so a reading serves once at most and one that no longer holds is
  // not kept. After the first pass has used it, a retry asks the tool again.
  std::optional<ContactEnds> kept = std::exchange(_ContactEnds, std::nullopt);
  const auto moment = GetMoment();
  if (!kept || !moment || kept->tool != GetTool() || kept->direction != iDirection ||
      kept->ends.size() != iNbContacts || (*moment)[0] != kept->topology || (*moment)[1] != kept->shapes)
    return std::nullopt;
  return kept;
}

ZIMIntersectionSign ZIMIntRibNuplet::GetExpectedSignature(int iDirection, int iOrientation1, int iOrientation2,
                                                          bool iIsMathematical, bool /*iIsSingular*/) {
  // The sign is -1 backward and +1 otherwise, then negated when both orientations agree. Forward
  // with orientations +1 and -1 gives +1; with +1 and +1 it gives -1, or kNegativeInexact if the
  // contact is not mathematical.
  int sign = iDirection == kBackward ? -1 : 1;
  if (iOrientation1 * iOrientation2 == 1) sign = -sign;
  if (iIsMathematical) return static_cast<ZIMIntersectionSign>(sign);
  return sign == 1 ? ZIMIntersectionSign::kPositiveInexact : ZIMIntersectionSign::kNegativeInexact;
}

// Finds the contacts that repeat a vertex, gathers the points of the others, then decides by the
// configuration whether they are precise enough to guide the run. Dropping them is no failure: it
// returns true, and the surfaces are intersected over their boxes without starting points.
bool ZIMIntRibNuplet::SetInitDataOnIntersection(ZIMIntersectionSurSur& ioIntersection, int iDirection,
                                                ZIMSurface* iSurface1, int iOrientation1, ZIMSurface* iSurface2,
                                                int iOrientation2, bool& oHasStart, bool& oHasExits, int& oNbExits,
                                                std::vector<int>& oExits, std::vector<ZIMIntersectionSign>& oSigns) {
  if (!oExits.empty() || !oSigns.empty()) ThrowInternalError(kCodeBadOrientation);
  oHasStart = oHasExits = false;
  oNbExits = 0;

  ZIMTopRibTool* tool = GetTool();
  const int nbExits = tool->GetNbExitContact();
  // A negative number of exits means that there are no contacts to read, not even a start, and the
  // run goes on without points.
  if (nbExits < 0) return true;
  // The start is directed when it is good topologically and the tool knows which way to leave it.
  bool top = false, math = false, singular = false, valid = false;
  tool->GetQuality(kInitContact, top, math, singular, valid);
  const bool isDirected = top && HasStartDirections(*tool);

  // The start data may have read the contacts' ends just before, with nothing changed since.
  const std::optional<ContactEnds> kept = TakeContactEnds(iDirection, static_cast<std::size_t>(nbExits + 1));
  // The flags copy what they need, so the kept reading matters only during this call.
  const ContactFlags isDuplicate =
      FindDuplicateContacts(*tool, *this, iDirection, nbExits, kept ? &kept->ends : nullptr);

  ZIM_RETURN_IF_NULL(iSurface1 && iSurface2, false);
  StartingPoints points;
  points.exits.reserve(static_cast<std::size_t>(nbExits));
  points.signs.reserve(static_cast<std::size_t>(nbExits + 1));
  GatherStartingPoints(*this, *tool, iDirection, iOrientation1, iOrientation2, isDuplicate, _UVBoxes, points);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (isDirected) {
    // A directed start that gave no point makes the exits useless. At this level a start with any
    // number of exits is kept; before it, only a start with exactly one. A start with 2 exits thus
    // gives 3 points at this level and none before it.
    if (HasLevel(ZIMQRXVersionLevel_Rib_UnstableMultipleSolutions, config,
                 "ZIMIntRibNuplet::SetInitDataOnIntersection")) {
      if (!points.hasStart) points.DropAll();
    } else if (!points.hasStart || points.exits.size() != 1) {
      points.DropAll();
    }
  }
  // At this level exits alone are not used, even when the start is not directed.
  if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, config,
               "ZIMIntRibNuplet::SetInitDataOnIntersection") &&
      !points.exits.empty() && !points.hasStart)
    points.DropAll();

  oHasStart = points.hasStart;
  // The flags and the count are taken before the exits are moved out below.
  oHasExits = !points.exits.empty();
  oNbExits = static_cast<int>(points.exits.size());
  // The exits and signatures stay empty here, which the signature check accepts as nothing to
  // compare.
  if (points.onSurface1.empty()) return true;
  oExits = std::move(points.exits);
  oSigns = std::move(points.signs);
  // Every point was added together with its signature, so the sizes already agree.
  oSigns.resize(points.onSurface1.size());
  ioIntersection.SetStartingPoints(points.onSurface1, points.onSurface2, oSigns, !oHasStart && !oHasExits);
  DebugStop(kStartPointsChannel, "Starting points of the intersection");
  return true;
}

void ZIMIntRibNuplet::SetUVBoxesOnIntersection(ZIMIntersectionSurSur& ioIntersection, ZIMSurface* iSurface1,
                                               ZIMSurface* iSurface2, bool iHasStart, bool iHasExits, bool iIsRetry) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // With starting points the domain is the section's boxes, which hold those points; nothing is
  // extended, and the retry flag has no effect.
  if (iHasStart || iHasExits) {
    ioIntersection.HoldDomain(_UVBoxes[0], _UVBoxes[1]);
    ReachAlignedBoundaries(*this, ioIntersection, iSurface1, iSurface2);
    return;
  }
  ZIM_RETURN_IF_NULL(iSurface1 && iSurface2);

  const std::array<ZIMSurface*, 2> surfaces = {iSurface1, iSurface2};
  std::array<ZIMSurSides, 2> sides = {kExtendAllSides, kExtendAllSides};
  std::array<bool, 2> isFilletLimited = {false, false};
  if (HasLevel(ZIMQRXVersionLevel_Rib_PropagCoarseEnhancement_OutsideNeutralDraft, config,
               "ZIMIntRibNuplet::SetUVBoxesOnIntersection") &&
      !FindFilletLimitedSides(*this, surfaces, sides, isFilletLimited))
    return;
  // A retry extrapolates from these extended boxes, not from the section's own.
  std::array<ZIMSurLimits, 2> extended = ExtendBoxes(*this, config, surfaces, _UVBoxes, sides);
  const bool isExtrapolated = iIsRetry && ExtrapolateForRetry(*this, config, surfaces, extended);

  const bool hasFillet = IsFillet(iSurface1) || IsFillet(iSurface2);
  if (!hasFillet || isExtrapolated) {
    ioIntersection.HoldDomain(extended[0], extended[1]);
  } else {
    // With a fillet and no extrapolation, a surface gets its extended box only if it is a fillet
    // with an iso-parameter tangency. The other one, even a plain surface, stays within the
    // section's box.
    ioIntersection.HoldDomain(isFilletLimited[0] ? extended[0] : _UVBoxes[0],
                              isFilletLimited[1] ? extended[1] : _UVBoxes[1]);
  }
  const bool isDraftOnPlane = IsConicalDraftOnPlane(iSurface1, iSurface2);
  // Surfaces without fillet are followed up to their boundaries, except a conical draft against a
  // plane. The alignment mode below asks for the boundaries regardless of this choice.
  if (!hasFillet && !isDraftOnPlane) {
    ioIntersection.ReachBoundaryOf(iSurface1);
    ioIntersection.ReachBoundaryOf(iSurface2);
  }
  ReachAlignedBoundaries(*this, ioIntersection, iSurface1, iSurface2);
}

// The intersection must still stand on the curve being judged, since its end points are asked for
// here. With start -1 and exit +1, a curve of sign -1 from point 0 to point 1 passes; the same
// curve with +1 fails at its low point.
bool ZIMIntRibNuplet::CheckSolutionCurveAgainstSignatures(ZIMIntersectionSurSur& iIntersection,
                                                          ZIMIntersectionSign iSign, int iCount,
                                                          const std::vector<ZIMIntersectionSign>& iSigns) {
  const int sign = static_cast<int>(iSign);
  if (!IsADirection(sign)) {
    if (iCount < 0) return true;
    ZIMTopRibTool* tool = GetTool();
    bool top = false, math = false, singular = false, valid = false;
    tool->GetQuality(kInitContact, top, math, singular, valid);
    // For an unknown signature and a topologically good start, the answer is simply whether the
    // start has directions. With a poorer start the tests below still ask that both ends have an
    // index.
    if (top) return HasStartDirections(*tool);
  }
  if (iCount < 0 || iSigns.empty()) return true;

  int low = -1;
  int high = -1;
  iIntersection.GetStartingPointsIndex(low, high);
  // With both ends on one point the signatures cannot be told apart, so this is reported and the
  // curve is accepted.
  if (low == high) {
    ZIMQRXOutput::GetOut()
        << "ERREUR ZIMIntRibNupet:CheckSolutionCurveAgainstSignatures : Intersection KO, voir la geometrie"
        << std::endl;
    return true;
  }
  // A point without a signature gives 0, which matches neither direction.
  const auto familyAt = [&](int iPoint) {
    return iPoint < static_cast<int>(iSigns.size()) ? GetSignFamily(iSigns[static_cast<std::size_t>(iPoint)]) : 0;
  };
  // The curve leaves its low point with its own signature, and reaches its high point against it.
  if (low < 0) return false;
  // A low point beyond the last starting point has no signature to compare, so it is passed over.
  if (low <= iCount && IsADirection(sign) && familyAt(low) != sign) return false;
  if (high < 0) return false;
  // Likewise, a curve that ends beyond the starting points is accepted once its low point has
  // passed.
  if (high > iCount) return true;
  return !IsADirection(sign) || familyAt(high) == -sign;
}
