// The punch of a fillet relimitation: its end vertices, and the junction shell between two of them.

#include "relimitation/operator/ZIMFilletRlmPunch.h"

#include <cmath>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMVertex.h"

namespace {

/// The one shell function of all punches.
ZIMFilletRlmPunch::ShellFunction sShellFunction = &ZIMFilletRlmPunch::CreateShellForPunch;

// A null vector comes back unchanged, because it has no direction and its length cannot serve as a
// divisor. CreateShellForPunch relies on this: a null input reaches its cross product as null and
// is refused there.
ZIMMathVector NormalisedOrNull(const ZIMMathVector& iVector) {
  return iVector.SquareNorm() > 0 ? iVector.Normalized() : iVector;
}

}  // namespace

ZIMFilletRlmPunch::ZIMFilletRlmPunch(ZIMBody* iSupportBody, ZIMSoftwareConfiguration* iConfig) {
  // With either pointer missing, the constructor stops before it stores anything, so the direction
  // test stays off and the vertex list empty.
  ZIM_RETURN_IF_NULL(iSupportBody && iConfig);
  _SupportBody = iSupportBody;
  _Config = iConfig;
  // The function is shared by all punches, so building a punch also replaces one that a caller had
  // set through another punch. SetEndingShellFunction therefore has to come after the
  // construction.
  sShellFunction = &CreateShellForPunch;
  // Below this level the two ends must face each other to be paired; from it on the test starts
  // off, and CreateJunctionShell may still turn it on.
  _UsesDirectionTest =
      !HasLevel(ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate, iConfig, "ZIMFilletRlmPunch::ZIMFilletRlmPunch");
}

ZIMFilletRlmPunch::~ZIMFilletRlmPunch() = default;

// ---- Vertices -------------------------------------------------------------------------------------------------------

void ZIMFilletRlmPunch::Append(std::unique_ptr<ZIMFilletRlmPunchVertex> iVertex) {
  // The new vertex takes the next position, counted from 1, and the punch becomes its owner. The
  // pointer must not be null, since the searches dereference each entry without a test.
  _Vertices.push_back(std::move(iVertex));
}

void ZIMFilletRlmPunch::Append(const ZIMSupContact& iContact, const ZIMMathVector& iLocalCuttingDirection, int iTag,
                               std::unique_ptr<ZIMPlanarRibMaker> iMaker, const ZIMListPtrZIMFace& iSnappingFaces,
                               int iSupportOrientation) {
  // The vertex constructor throws when the contact's base cell is not a face; the list is then
  // unchanged, and the maker is already given away.
  Append(std::make_unique<ZIMFilletRlmPunchVertex>(_SupportBody, _Config, iContact, iLocalCuttingDirection, iTag,
                                                   std::move(iMaker), iSnappingFaces, iSupportOrientation));
}

namespace {

// The template serves both the const and the non-const methods. The elements are unique pointers,
// whose constness does not pass to the vertex, so a modifiable vertex comes back either way.
template <class Vertices>
auto& VertexAt(Vertices& iVertices, int iIndex) {
  // Positions count from 1 and slots from 0: with three vertices, position 3 reads slot 2, while 0
  // and 4 fail the assertion.
  ZIM_ASSERT(iIndex >= 1 && iIndex <= static_cast<int>(iVertices.size()));
  return *iVertices[iIndex - 1];
}

}  // namespace

ZIMRlmRib* ZIMFilletRlmPunch::GetCurrentRlmRib(int iIndex, int& oDirection) const {
  return VertexAt(_Vertices, iIndex).GetCurrentRlmRib(oDirection);
}

void ZIMFilletRlmPunch::SetCurrentRlmRib(int iIndex, ZIMRlmRib* iRib, int iDirection) {
  VertexAt(_Vertices, iIndex).SetCurrentRlmRib(iRib, iDirection);
}

const ZIMSupContact& ZIMFilletRlmPunch::GetSupContact(int iIndex) const {
  return VertexAt(_Vertices, iIndex).GetContact();
}

void ZIMFilletRlmPunch::GetPlanarRibMaker(int iIndex, ZIMPlanarRibMaker*& oMaker, ZIMListPtrZIMFace& oFaces,
                                          int& oOrientation) const {
  VertexAt(_Vertices, iIndex).GetPlanarRibMaker(oMaker, oFaces, oOrientation);
}

// The caller becomes the owner of the maker. The vertex keeps its position in the list, so the
// other positions stay valid.
std::unique_ptr<ZIMPlanarRibMaker> ZIMFilletRlmPunch::CleanPlanarRibMaker(int iIndex) {
  return VertexAt(_Vertices, iIndex).CleanPlanarRibMaker();
}

void ZIMFilletRlmPunch::DeletePlanarRibMaker(int iIndex) { VertexAt(_Vertices, iIndex).DeletePlanarRibMaker(); }

// The mark is only stored: the junction search does not consult it, so a caller that wants the
// vertex skipped has to ask ShouldIgnoreVertex.
void ZIMFilletRlmPunch::VertexShouldBeIgnored(int iIndex) { VertexAt(_Vertices, iIndex).SetShouldBeIgnored(); }

bool ZIMFilletRlmPunch::ShouldIgnoreVertex(int iIndex) const {
  return VertexAt(_Vertices, iIndex).GetShouldBeIgnored();
}

bool ZIMFilletRlmPunch::GetIsOnFreeBrdr(int iIndex) const { return VertexAt(_Vertices, iIndex).GetIsOnFreeBrdr(); }

const ZIMSupContact& ZIMFilletRlmPunch::GetLastConnectedVertex() const {
  // The index changes only when a junction has passed its exit checks, so after a refused search
  // this is still the partner of the earlier junction.
  return VertexAt(_Vertices, _LastConnectedIndex).GetContact();
}

bool ZIMFilletRlmPunch::MultipleVerticesOnSameSupport(const ZIMFilletRlmPunchVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, false);
  // The count starts with the vertex itself, and the loop skips it by address. An ordinary pair
  // gives 2 and false; a third vertex on the scar gives 3 and true. Vertices already joined count
  // too, as this form of Match does not look at their active state.
  int count = 1;
  for (const std::unique_ptr<ZIMFilletRlmPunchVertex>& other : _Vertices)
    if (other.get() != iVertex && other->Match(iVertex)) ++count;
  return count > 2;
}

void ZIMFilletRlmPunch::Display(int iRed, int iGreen, int iBlue, ZIMListPtrZIMGeometry* ioShown) {
  for (const std::unique_ptr<ZIMFilletRlmPunchVertex>& vertex : _Vertices)
    vertex->Display(iRed, iGreen, iBlue, ioShown);
}

// ---- Shells ---------------------------------------------------------------------------------------------------------

void ZIMFilletRlmPunch::SetEndingShellFunction(ShellFunction iFunction, void* iData) {
  // The function applies to every punch, but the fields set below belong to this one alone:
  // another punch would call the same function and still hand it the chord as first direction.
  sShellFunction = iFunction;
  _Data = iData;
  // This is not final: CreateJunctionShell turns the test on again when more than two vertices
  // share the initial one's scar.
  _UsesDirectionTest = false;
  _HasCallerFunction = true;
}

namespace {

/// The search for the partner of the maker's initial vertex, and its checks. Each refusal throws after its trace.
struct JunctionSearch {
  ZIMSoftwareConfiguration* config;
  // A reference to the punch's own list, so the search sees the current active states and must not
  // outlive the punch.
  const std::vector<std::unique_ptr<ZIMFilletRlmPunchVertex>>& vertices;
  double resolution;
  // Upper limit for a partner's distance. The comparison is strict, so a vertex at this distance
  // or beyond is never taken.
  double startBound;
  bool usesDirectionTest;

  /// The 0-based position of the one active vertex at the point with the tag.
  int FindInitial(const ZIMMathPoint& iPoint, int iTag) const {
    int found = -1;
    for (int index = 0; index < static_cast<int>(vertices.size()); ++index) {
      // Match refuses inactive vertices, so an end that already took part in a junction cannot be
      // found again, even at the same point.
      if (!vertices[index]->Match(iPoint, iTag, resolution)) continue;
      if (found >= 0) {
        Trace("ZIMFilletRlmPunch::CreateJunctionShell: ambiguité. 2 vertex sont confondus.");
        ThrowInternalError(kCodeBadPosition);
      }
      // The loop goes on after a hit, since only a full pass can show that no second vertex
      // matches.
      found = index;
    }
    if (found < 0) {
      Trace("ZIMFilletRlmPunch::CreateJunctionShell: vertex init non trouvé dans la liste.");
      ThrowInternalError(kCodeBadPosition);
    }
    return found;
  }

  /// The nearest vertex on the initial one's scar that may be connected to it, or -1 for none. From a level on, a
  /// partner whose ribbon relimits the same ribbon as the initial one's is taken only when there is no other. Nothing
  /// is found, and the null is reported, when a current ribbon is missing there.
  int FindExit(int iInitial, double& oBest, bool& oIsMissingRibbon) const {
    const ZIMFilletRlmPunchVertex* initial = vertices[iInitial].get();
    const bool isNewCriterion =
        HasLevel(ZIMQRXVersionLevel_Fillet_NewCriterionForPunch, config, "ZIMFilletRlmPunch::CreateJunctionShell");
    int direction = 0;
    ZIMRlmRib* initialRib = initial->GetCurrentRlmRib(direction);
    int nearest = -1, nearestKept = -1;
    // Two minima run side by side: one over all the partners allowed, the other over those whose
    // ribbon relimits a different ribbon.
    double best = startBound, bestKept = startBound;
    for (int index = 0; index < static_cast<int>(vertices.size()); ++index) {
      const ZIMFilletRlmPunchVertex* candidate = vertices[index].get();
      double distance = 0;
      if (index == iInitial || !candidate->Match(initial) ||
          !candidate->CanBeConnected(initial, distance, resolution, usesDirectionTest))
        continue;
      // At equal distances the first in the list wins here; CheckExit then refuses the tie.
      if (distance < best) {
        best = distance;
        nearest = index;
      }
      if (!isNewCriterion) continue;
      ZIMRlmRib* rib = candidate->GetCurrentRlmRib(direction);
      if (!rib || !initialRib) {
        ZIMQRXnull();
        oIsMissingRibbon = true;
        return -1;
      }
      // Suppose one candidate lies at 2 and relimits the initial one's ribbon, and another lies at
      // 5 and relimits a different one. The plain minimum is 2 and the kept one 5, and the vertex
      // at 5 is returned although it is farther.
      if (rib != initialRib && rib->GetRibToRelimit() != initialRib->GetRibToRelimit() && distance < bestKept) {
        bestKept = distance;
        nearestKept = index;
      }
    }
    if (nearestKept >= 0) {
      oBest = bestKept;
      return nearestKept;
    }
    oBest = best;
    return nearest;
  }

  /// Refuses an exit that is too near, or another vertex that could be connected at the same distance.
  void CheckExit(int iInitial, int iExit, double iBest) const {
    if (iExit < 0) {
      Trace("ZIMFilletRlmPunch::CreateJunctionShell: vertex exit non trouvé dans la liste.");
      ThrowInternalError(kCodeBadPosition);
    }
    // The chord between the ends gives the junction plane its direction by default, and a chord
    // shorter than the resolution gives none that is reliable.
    if (iBest < resolution) {
      Trace("ZIMFilletRlmPunch::CreateJunctionShell: vertex exit trop proche.");
      ThrowInternalError(kCodeBadPosition);
    }
    // Whatever its scar: two partners at one distance leave the junction undecided.
    const ZIMFilletRlmPunchVertex* initial = vertices[iInitial].get();
    for (int index = 0; index < static_cast<int>(vertices.size()); ++index) {
      double distance = 0;
      // The initial vertex needs no test of its own: it carries the same tag as itself, which
      // CanBeConnected refuses.
      if (index == iExit || !vertices[index]->CanBeConnected(initial, distance, resolution, usesDirectionTest))
        continue;
      // With a best distance of 5 and a resolution of 0.001, another partner at 5.0004 throws. One
      // at 2, passed over by FindExit for its ribbon, differs by 3 and raises no ambiguity.
      if (std::abs(distance - iBest) < resolution) {
        Trace("ZIMFilletRlmPunch::CreateJunctionShell: ambiguité : plusieurs exit à même distance.");
        ThrowInternalError(kCodeBadPosition);
      }
    }
  }
};

}  // namespace

ZIMEndingShell ZIMFilletRlmPunch::CreateJunctionShell(ZIMSoftwareConfiguration* iConfig, void* iPunch,
                                                      const ZIMMathPoint& iPoint, const ZIMMathVector&,
                                                      const ZIMMathVector&, int iTag, bool, ZIMBody* iSupportBody,
                                                      ZIMBody* iEndingBody) {
  // The cast from void* checks nothing, so the context must have been a ZIMFilletRlmPunch pointer
  // when it was handed over.
  auto* punch = static_cast<ZIMFilletRlmPunch*>(iPunch);
  ZIMGeoFactory* factory = iEndingBody ? iEndingBody->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(iSupportBody && factory && punch, ZIMEndingShell());
  // The direction test is only provisionally off here: its value depends on the initial vertex,
  // and finding that does not use it.
  JunctionSearch search{iConfig, punch->_Vertices, factory->GetResolution(),
                        ZIMGetTolerance(factory).GetInfiniteLength(), false};

  const int initial = search.FindInitial(iPoint, iTag);
  ZIMFilletRlmPunchVertex* initialVertex = punch->_Vertices[initial].get();
  // Fewer than three vertices can never exceed two on a scar, so the size test spares the count.
  // Once turned on, the flag stays on for the later junctions of this punch.
  if (punch->_Vertices.size() > 2 && punch->MultipleVerticesOnSameSupport(initialVertex))
    punch->_UsesDirectionTest = true;
  search.usesDirectionTest = punch->_UsesDirectionTest;

  double best = 0;
  bool isMissingRibbon = false;
  const int exit = search.FindExit(initial, best, isMissingRibbon);
  if (isMissingRibbon) return ZIMEndingShell();
  search.CheckExit(initial, exit, best);
  // The search works with slots from 0, whereas the stored index counts from 1 and keeps 0 for no
  // partner.
  punch->_LastConnectedIndex = exit + 1;

  ZIMFilletRlmPunchVertex* exitVertex = punch->_Vertices[exit].get();
  ZIMMathVector direction, normalSum;
  // This comes after all the checks because it makes both vertices inactive. They stay so if the
  // shell function throws, and a second call for the same point then finds no initial vertex.
  initialVertex->Connect(exitVertex, direction, normalSum);
  // A caller's function receives the initial vertex's own cutting direction in place of the chord;
  // the normal sum is the same for both.
  if (punch->_HasCallerFunction) direction = initialVertex->GetLocalCuttingDirection();
  try {
    return sShellFunction(iConfig, punch, iSupportBody, iEndingBody, initialVertex->GetVertex(),
                          initialVertex->GetContactLink(), initialVertex->GetContactVertex(), exitVertex->GetVertex(),
                          exitVertex->GetContactLink(), exitVertex->GetContactVertex(), direction, normalSum);
  } catch (const ZIMError&) {
    Trace("ZIMFilletRlmPunch::CreateJunctionShell: IMPOSSIBLE TO CREATE External SHELL ?!");
    throw;
  }
}

ZIMEndingShell ZIMFilletRlmPunch::CreateShellForPunch(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                                      ZIMBody* iSupportBody, ZIMBody* iEndingBody,
                                                      ZIMVertex* iInitialVertex, ZIMCell*, ZIMVertex*, ZIMVertex*,
                                                      ZIMCell*, ZIMVertex*, const ZIMMathVector& iFirstDirection,
                                                      const ZIMMathVector& iNormalSum) {
  ZIM_RETURN_IF_NULL(iSupportBody && iEndingBody && iInitialVertex, ZIMEndingShell());
  // With unit vectors the norm of the cross product is the sine of their angle, so the comparison
  // with the epsilon does not depend on the chord's length. A first direction (3,0,0) and a sum
  // (0,0,2) give 1 and pass; parallel vectors, or normals that cancelled out, give 0 and throw.
  const ZIMMathVector first = NormalisedOrNull(iFirstDirection);
  const ZIMMathVector normalSum = NormalisedOrNull(iNormalSum);
  if (Cross(first, normalSum).Norm() < ZIMGetTolerance(iEndingBody->GetFactory()).GetScalarEpsilon()) {
    Trace("");
    Trace("ZIMFilletRlmPunch::CreateShellForPunch: cross product NULL");
    ThrowInternalError(kCodeBadPosition);
  }
  // The plane through the initial vertex that holds the chord and the mean normal, within the support body's box; its
  // first direction becomes the plane direction of the maker.
  return ZIMPlanarRibMaker::CreatePlanarShell(iConfig, iContext, iInitialVertex->GetMathPoint(), first, normalSum, 0,
                                              false, iSupportBody, iEndingBody);
}
