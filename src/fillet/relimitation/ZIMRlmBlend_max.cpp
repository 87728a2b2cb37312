// The max relimitation: at a free skin end, the two contacts of the skin with its supports are joined on the body, by
// an edge on a face that they share or by a closing ribbon on a hybrid fillet shell.

#include <cmath>
#include <numbers>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// Two link edges whose cross product leaves the chord by less than this are coplanar.
constexpr double kCoplanarTolerance = 0.001;

/// Whether the angle between the two lies at least iTolerance away from 0 and from pi.
bool IsTransverse(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond, double iTolerance) {
  // Both ends of the range are tested because opposite directions are as parallel as equal ones.
  // With a tolerance of 0.01, an angle of 3.14 is refused, since pi minus 3.14 is about 0.0016.
  const double angle = iFirst.GetAngleTo(iSecond);
  return angle >= iTolerance && std::numbers::pi - angle >= iTolerance;
}

/// Removes the plane from its factory when it goes out of scope.
struct PlaneRemover {
  // A reference to the caller's pointer, not a copy: the remover is built while the pointer is
  // still null and acts on whatever it holds at scope exit.
  ZIMPlane*& plane;
  ~PlaneRemover() {
    if (plane) plane->GetFactory()->Remove(plane);
    plane = nullptr;
  }
};

/// The point and tangent of the contact's link edge at its end vertex, and with iChecksFaces the normal of its base
/// face at the contact. False when the link is not an edge or the base not a face; a missing link, vertex or base, or
/// an evaluation that fails, throws.
bool ReadContactFrame(const ZIMRlmBlend& iBlend, const ZIMSupContact& iContact, bool iChecksFaces, ZIMMathPoint& oPoint,
                      ZIMMathVector& oTangent, ZIMMathVector& oNormal) {
  ZIMCell* link = iContact.GetLinkCell();
  ZIMVertex* vertex = iContact.GetEndVertex();
  if (!link || !vertex) ThrowRibbonInternalError();
  auto* edge = ZIMCast<ZIMEdge>(link);
  // A link that is a vertex has no tangent to offer, so the pair counts as not coplanar instead of
  // raising an error.
  if (!edge) return false;
  if (!EvalOnEdge(edge, vertex, kCellPointAndDirection, &oPoint, &oTangent)) ThrowInternalError(kCodeBadArgument);
  // oNormal is left unset here, so a caller may read it only when it asked for the face check.
  if (!iChecksFaces) return true;
  ZIMCell* base = iContact.GetBaseCell();
  if (!base) ThrowRibbonInternalError();
  auto* face = ZIMCast<ZIMFace>(base);
  if (!face) return false;
  ZIMSurParam param;
  iContact.GetSurParam(iBlend.GetSoftwareConfiguration(), face, param);
  if (!EvalOnFace(face, param, kCellDirection, nullptr, &oNormal)) ThrowInternalError(kCodeBadArgument);
  return true;
}

/// The normal of the plane through both link edges' points that holds their tangents: off the plane by less than the
/// resolution, or, with the newer tolerance, by less than kCoplanarTolerance with transverse tangents, the normal then
/// made square to the chord. Nothing when the edges are not coplanar.
std::optional<ZIMMathVector> NormalOfCommonPlane(const ZIMMathPoint (&iPoints)[2], const ZIMMathVector (&iTangents)[2],
                                                 bool iNewTolerance, double iResolution, double iAngularResolution) {
  // The chord is normalized so that the off-plane measure below does not grow with the distance
  // between the contacts.
  const ZIMMathVector chord = (iPoints[1] - iPoints[0]).Normalized();
  ZIMMathVector normal = Cross(iTangents[0], iTangents[1]);
  const double offPlane = Dot(normal, chord);
  if (!iNewTolerance) {
    // The norm test is needed besides the first one: parallel tangents give a null cross product,
    // whose dot product with the chord is 0 and would pass as coplanar.
    if (std::abs(offPlane) >= iResolution || normal.Norm() < iResolution) return std::nullopt;
  } else {
    if (std::abs(offPlane) >= kCoplanarTolerance || !IsTransverse(iTangents[0], iTangents[1], iAngularResolution))
      return std::nullopt;
    normal.Normalize();
    // This double cross product takes out of the normal its part along the chord. With chord
    // (1,0,0) and normal (0.0005,0,1), the inner product is (0,1,0) and the result (0,0,1), so a
    // plane with this normal through one contact point also holds the other.
    normal = Cross(chord, Cross(normal, chord));
  }
  return normal;
}

}  // namespace

// ---- Driver
// -----------------------------------------------------------------------------------------------------------

bool ZIMRlmBlend::CompleteSkinRelimitation(ZIMBody* iBody, const ZIMSupContactList& iContacts,
                                           const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMRlmRib& ioRibs,
                                           ZIMRawCollint& ioDirs, const ZIMRawCollint& iSides,
                                           const ZIMBlendParams* iParams, bool, double iTolerance) {
  if (!iBody || !iParams || !_BlendTopOp) return false;
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::CompleteSkinRelimitation");

  const int count = iContacts.Size();
  int step = 0;
  bool isValid = true;
  // Contacts are paired as first and first + step, counted from 1. Four contacts give step 2 and
  // the pairs 1-3 and 2-4; two contacts give step 1 and the single pair 1-2.
  if (level < ZIMQRXVersionLevel_Fillet_MaxRelimitationImprovement) {
    isValid = count == 4 || count == 2;
    step = count == 4 ? 2 : 1;
  } else {
    isValid = count >= 2 && count <= 4;
    // With three contacts one stays unpaired. If contacts 1 and 2 have the same side, step 1 joins
    // 1-2 and leaves 3; otherwise step 2 joins 1-3 and leaves 2.
    step = (count == 2 || (count == 3 && iSides[1] == iSides[2])) ? 1 : 2;
  }
  if (!isValid) return false;

  int maxOption = 0;
  const ZIMListPtrZIMEdge& maxEdges = iParams->GetEdgesForMax(maxOption);
  const bool hasEdges = !maxEdges.IsEmpty();
  bool result = true;
  for (int first = 1; first <= step; ++first) {
    const int second = first + step;
    // Reached with three contacts and step 2: the second pass would pair contact 2 with a contact
    // 4 that does not exist.
    if (level >= ZIMQRXVersionLevel_Fillet_MaxRelimitationImprovement && second > count) break;
    const int side = iSides[first];
    // The side of the pair's first contact decides for both. A non-empty list of max edges also
    // triggers the closing, whatever the side's mode, and its option then takes precedence over
    // the side's own.
    const bool isMax = iParams->GetRelimitationMode(side) == ZIMBlendParams::kRelimitationMax &&
                       iParams->GetMaxOption(side) != ZIMBlendParams::kMaxNone;
    bool isDone = false;
    if (isMax || hasEdges)
      isDone =
          CloseSkinEndOnBody(iBody, iContacts, iFaces, first, second, ioRibs, ioDirs, iParams,
                             hasEdges ? maxOption : iParams->GetMaxOption(side), maxEdges, iTolerance, level, result);
    // A pair that was not closed loses its ribbons and directions, so both entries must be read as
    // empty after this call. The overall result is not lowered by it.
    if (!isDone) {
      ioRibs[first] = nullptr;
      ioRibs[second] = nullptr;
      ioDirs[first] = 0;
      ioDirs[second] = 0;
    }
  }
  return result;
}

// Returns false only before any joining is tried: shared end vertex, contact that fails
// validation, or no max edge at the contacts. Once joining starts it returns true or throws, and a
// coplanar end that cannot be joined is reported through ioResult instead.
bool ZIMRlmBlend::CloseSkinEndOnBody(ZIMBody* iBody, const ZIMSupContactList& iContacts,
                                     const ZIMListPtrZIMFace& iFaces, int iFirst, int iSecond,
                                     ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs, const ZIMBlendParams*,
                                     int iMaxOption, const ZIMListPtrZIMEdge& iMaxEdges, double iTolerance,
                                     short iLevel, bool& ioResult) {
  const ZIMSupContact* firstContact = iContacts[iFirst].get();
  const ZIMSupContact* secondContact = iContacts[iSecond].get();
  if (!firstContact || !secondContact) ThrowRibbonInternalError();
  // Contacts that end at the same vertex already meet, so there is no gap to close. This also
  // keeps a pair with a null chord for that reason away from the coplanarity test.
  if (firstContact->GetEndVertex() == secondContact->GetEndVertex()) return false;

  // The pair holds its own contacts, so FindBetterContact can replace an entry without altering
  // iContacts.
  std::array<MaxContact, 2> pair;
  const int indices[2] = {iFirst, iSecond};
  for (int entry = 0; entry < 2; ++entry) {
    MaxContact& contact = pair[entry];
    contact.contact = *iContacts[indices[entry]];
    contact.face = iFaces[indices[entry]];
    if (!ValidateContactOnSupport(iBody, ioRibs[indices[entry]], ioDirs[indices[entry]], contact.contact, contact.face,
                                  contact.param, contact.surface, contact.point, contact.vertex))
      return false;
  }
  // One contact on the max edges is enough; the pair is dropped only when both fail.
  if (!iMaxEdges.IsEmpty() &&
      !ValidateCellForMax(iMaxEdges, pair[0].contact.GetLinkCell(), pair[0].contact, iTolerance) &&
      !ValidateCellForMax(iMaxEdges, pair[1].contact.GetLinkCell(), pair[1].contact, iTolerance)) {
    Trace("ZIMRlmBlend::CompleteSkinRelimitation - Echec Mode Max en extremite ", iFirst, " (pas d'edges for max ici)");
    return false;
  }

  // The plane only serves to build the closing ribbon. The remover is set up before IsCoplanar
  // fills the pointer, so the plane leaves the factory on every return and on a rethrown error.
  ZIMPlane* plane = nullptr;
  const PlaneRemover remover{plane};
  const bool isCoplanar = iLevel >= ZIMQRXVersionLevel_Fillet_CoplanarSmoothRelimitation &&
                          IsCoplanar(iBody, &pair[0].contact, &pair[1].contact, plane);
  if (!isCoplanar) {
    // The return value is not needed: the pair changes only on success, and the surface comparison
    // that follows reads the updated pair.
    if (pair[0].surface != pair[1].surface && iLevel >= ZIMQRXVersionLevel_Fillet_R17SP6)
      FindBetterContact(ioRibs[iFirst], ioRibs[iSecond], pair);
    // Off a common plane the edge is tried first, and only on a shared surface; the ribbon is the
    // fallback.
    if (pair[0].surface == pair[1].surface &&
        CompleteRelimitationWithEdge(iBody, iContacts, iFaces, iFirst, iSecond, ioRibs, ioDirs, iMaxOption, pair))
      return true;
    CompleteRelimitationWithRib(iBody, iContacts, iFaces, iFirst, iSecond, ioRibs, ioDirs, iMaxOption, pair, nullptr);
    return true;
  }

  // On a common plane the order is reversed: ribbon first, edge second. An error that
  // FilteredFlush accepts counts as a ribbon that did not join, so the edge still gets its turn;
  // any other error goes on to the caller.
  bool isJoined = false;
  try {
    isJoined =
        CompleteRelimitationWithRib(iBody, iContacts, iFaces, iFirst, iSecond, ioRibs, ioDirs, iMaxOption, pair, plane);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
  }
  if (isJoined) return true;
  // Below the R17SP6 level the edge is tried even across two surfaces. From that level on,
  // differing surfaces leave no fallback and the end is reported as failed.
  if (pair[0].surface == pair[1].surface || iLevel < ZIMQRXVersionLevel_Fillet_R17SP6)
    CompleteRelimitationWithEdge(iBody, iContacts, iFaces, iFirst, iSecond, ioRibs, ioDirs, iMaxOption, pair);
  else
    ioResult = false;
  return true;
}

// ---- Cells for max, coplanar link edges
// ---------------------------------------------------------------------------------

bool ZIMRlmBlend::ValidateCellForMax(const ZIMListPtrZIMEdge& iMaxEdges, ZIMCell* iCell, const ZIMSupContact& iContact,
                                     double iTolerance) {
  ZIM_RETURN_IF_NULL(iCell && _BlendTopOp, false);
  if (iCell != iContact.GetLinkCell()) ThrowInternalError(kCodeImpossibleState);
  auto* edge = ZIMCast<ZIMEdge>(iCell);
  // Below this level only an edge that is itself in the list is valid; a vertex link gives false.
  if (!HasLevel(ZIMQRXVersionLevel_FilletSkinSkinNewEdgesForMax, GetSoftwareConfiguration(),
                "ZIMRlmBlend::ValidateCellForMax"))
    return edge && iMaxEdges.Contains(edge);

  if (edge) {
    if (iMaxEdges.Contains(edge)) return true;
    // An edge next to the chain of max edges is valid where it meets it at the contact.
    for (ZIMEdge* maxEdge : iMaxEdges) {
      ZIMVertex* start = maxEdge->GetStartVertex();
      ZIMVertex* end = maxEdge->GetEndVertex();
      const bool startsOnCell = start == edge->GetStartVertex() || start == edge->GetEndVertex();
      const bool endsOnCell = end == edge->GetStartVertex() || end == edge->GetEndVertex();
      if (startsOnCell || !endsOnCell) continue;
      const ZIMVertex* contactVertex = iContact.GetEndVertex();
      // Positions are compared rather than vertex pointers, so two distinct vertices closer than
      // iTolerance count as the same place.
      return contactVertex && (end->GetMathPoint() - contactVertex->GetMathPoint()).Norm() < iTolerance;
    }
    return false;
  }
  // When the link is a vertex, it is enough that one max edge is bounded by it.
  if (auto* vertex = ZIMCast<ZIMVertex>(iCell)) {
    for (ZIMEdge* maxEdge : iMaxEdges)
      if (maxEdge->HasVertex(vertex)) return true;
    return false;
  }
  ThrowInternalError(kCodeImpossibleState);
}

bool ZIMRlmBlend::IsCoplanar(ZIMBody* iBody, const ZIMSupContact* iFirst, const ZIMSupContact* iSecond,
                             ZIMPlane*& oPlane) {
  // Cleared first so that each false return leaves null, which the caller's PlaneRemover takes as
  // nothing to remove.
  oPlane = nullptr;
  ZIM_RETURN_IF_NULL(iBody && iFirst && iSecond && _BlendTopOp, false);
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::IsCoplanar");
  ZIMGeoFactory* factory = iBody->GetFactory();
  const double resolution = factory->GetResolution(ZIMResolutionKind::kLength);
  const double angularResolution = factory->GetResolution(ZIMResolutionKind::kAngle);
  const bool checksFaces = level >= ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate;

  ZIMMathPoint points[2];
  ZIMMathVector tangents[2], normals[2];
  const ZIMSupContact* contacts[2] = {iFirst, iSecond};
  for (int entry = 0; entry < 2; ++entry) {
    if (!ReadContactFrame(*this, *contacts[entry], checksFaces, points[entry], tangents[entry], normals[entry]))
      return false;
  }

  const std::optional<ZIMMathVector> planeNormal = NormalOfCommonPlane(
      points, tangents, level >= ZIMQRXVersionLevel_Fillet_NewCoplanarTolerance, resolution, angularResolution);
  if (!planeNormal) return false;
  const ZIMMathVector& normal = *planeNormal;
  // The plane must cut both base faces at a real angle. If its normal were parallel to a face
  // normal, the plane would be tangent to that face at the contact and define no clear section
  // there. The face normals are filled only when checksFaces is set, hence the guard.
  if (checksFaces &&
      (!IsTransverse(normal, normals[0], angularResolution) || !IsTransverse(normal, normals[1], angularResolution)))
    return false;

  // Taking the midpoint as origin shares any remaining deviation equally between the two contacts.
  const ZIMMathPoint middle = points[0] + (points[1] - points[0]) * 0.5;
  // The plane is created in the body's factory and passes to the caller, who must remove it.
  oPlane = factory->CreatePlane(middle, normal);
  if (!oPlane) ThrowRibbonInternalError();
  ZIMQRXDebug::PutColor(oPlane, 15, 15, 15);
  DebugStop(kSkinRelimitationChannel, "Test Coplanar", oPlane);
  return true;
}
