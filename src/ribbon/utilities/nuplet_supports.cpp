/*
 * Answers questions about the supports of sections, which are numbered from 1. The tolerant
 * comparison of two sections first runs the exact one and then accepts a face in place of one of
 * its border edges where a track is confused. The other functions stand alone: they sort the faces
 * beside an edge support, scan lists of sections, choose a default link cell or dispose of surplus
 * supports. The only state kept between calls is a debug switch, read once.
 */
#include "ribbon/utilities/nuplet_supports.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The cell that a section stands on, seen from a support: the border edge that its track runs along when it is
/// confused there.
ZIMCell* GetComparedCell(const ZIMTopRibNuplet* iSection, int iSupport, bool& ioConfused) {
  ZIMCell* edge = nullptr;
  if (iSection->IsConfused(iSupport, &edge) && edge) {
    // The flag is set but never cleared, so a caller can pass the same one for two sections and
    // learn whether either is confused.
    ioConfused = true;
    return edge;
  }
  return iSection->GetSupp(iSupport)->GetSuppCell();
}

bool IsEdgeOfFace(const ZIMCell* iEdge, const ZIMCell* iFace) {
  return iEdge->GetDimension() == kEdgeDimension && iFace->GetDimension() == kFaceDimension &&
         iEdge->IsOnBoundaryOf(iFace);
}

}  // namespace

bool NupletSupportsAreIdentical(const ZIMTopRibNuplet* iFirst, const ZIMTopRibNuplet* iSecond, bool iLoose,
                                int iIgnoredSupport) {
  // Two null pointers count as identical; a single null does not.
  if (iFirst == iSecond) return true;
  if (!iFirst || !iSecond || iFirst->GetDimension() != iSecond->GetDimension()) return false;
  for (int support = 1; support <= iFirst->GetDimension(); ++support) {
    // A number outside the supports, such as 0, ignores none.
    if (support == iIgnoredSupport) continue;
    const ZIMTopRibSupport* first = iFirst->GetSupp(support);
    const ZIMTopRibSupport* second = iSecond->GetSupp(support);
    if (first != second && !first->IsEquivalentTo(second, iLoose)) return false;
  }
  return true;
}

bool NupletSupportsAreAlmostIdentical(const ZIMTopRibNuplet* iFirst, const ZIMTopRibNuplet* iSecond, bool iLoose,
                                      int iIgnoredSupport) {
  if (NupletSupportsAreIdentical(iFirst, iSecond, iLoose, iIgnoredSupport)) return true;
  if (!iFirst || !iSecond || iFirst->GetDimension() != iSecond->GetDimension()) return false;
  for (int support = 1; support <= iFirst->GetDimension(); ++support) {
    if (support == iIgnoredSupport) continue;
    // Reset for each support, so that confusion on one does not excuse a difference on the next.
    bool confused = false;
    const ZIMCell* first = GetComparedCell(iFirst, support, confused);
    const ZIMCell* second = GetComparedCell(iSecond, support, confused);
    // Say the first section is confused along edge E of face F and the second stands on F: the
    // cells differ, but E bounds F, so the support matches. Two different faces fail even when a
    // track is confused.
    if (first == second) continue;
    // A track along a border edge stands as well on the face as on that edge.
    if (!confused || !first || !second || !(IsEdgeOfFace(first, second) || IsEdgeOfFace(second, first))) return false;
  }
  return true;
}

void GetAdjFacesOfEdgeSupport(ZIMTopRibMacroTool* iMacroTool, ZIMTopRibNuplet* iNuplet, int iSupport,
                              ZIMFace*& oKeptFace, ZIMFace*& oOtherFace, int* oKeptOrientation,
                              int* oOtherOrientation) {
  // The outputs are cleared before the first test, so an early return leaves null faces and zero
  // orientations.
  oKeptFace = nullptr;
  oOtherFace = nullptr;
  if (oKeptOrientation) *oKeptOrientation = 0;
  if (oOtherOrientation) *oOtherOrientation = 0;
  ZIM_RETURN_IF_NULL(iNuplet);

  const ZIMTopRibSupport* support = iNuplet->GetSupp(iSupport);
  const ZIMEdge* supportEdge = ZIMCast<ZIMEdge>(support->GetSuppCell());
  int trackOrientation = 1;
  const ZIMEdge* track = ZIMCast<ZIMEdge>(iNuplet->GetTrack(iSupport, &trackOrientation));
  // A support that is not an edge, or a track that is not one, is treated as a misuse by the
  // caller and throws instead of returning empty outputs.
  if (!supportEdge || !track) ThrowInternalError(kCodeBadArgument);
  // Combines the orientations of the track and of the support edge, so that reversing one of them
  // changes which face is kept.
  const int sign = track->GetOrientation() * supportEdge->GetOrientation() * trackOrientation;

  // Tested before the macro tool, which may therefore be null for a support without bumpers.
  if (support->GetNumberOfBumpers() == 0) return;
  ZIM_RETURN_IF_NULL(iMacroTool);
  const int sideToKeep = iMacroTool->GetSideToKeep(iSupport);
  for (int bumper = 1; bumper <= std::min(support->GetNumberOfBumpers(), 2); ++bumper) {
    int orientation = 0;
    ZIMFace* face = ZIMCast<ZIMFace>(support->GetBumper(bumper, &orientation));
    if (!face || !supportEdge->IsOnBoundaryOf(face)) continue;
    // A side of 1 on the face, a bumper orientation of -1 and a sign of 1 give -1, so the face is
    // kept when the side to keep is -1. If two bumpers fall in the same class, the second replaces
    // the first.
    if (supportEdge->GetSideOnFace(face) * orientation * sign == sideToKeep) {
      oKeptFace = face;
      if (oKeptOrientation) *oKeptOrientation = orientation;
    } else {
      oOtherFace = face;
      if (oOtherOrientation) *oOtherOrientation = orientation;
    }
  }
}

bool HasIsotopoMatchingSet(const ZIMListPtrZIMTopRibNuplet& iSections) {
  for (ZIMTopRibNuplet* section : iSections) {
    ZIM_RETURN_IF_NULL(section, false);
    for (int support = 1; support <= section->GetDimension(); ++support) {
      if (section->IsIsoTopoSpecMatchingSet(support)) return true;
    }
  }
  return false;
}

bool HasConnexIn(const ZIMListPtrZIMTopRibNuplet& iSections) {
  if (iSections.IsEmpty()) return true;
  ZIM_RETURN_IF_NULL(iSections.First(), false);
  // The tool of the first section decides which supports are examined for the whole list.
  const ZIMTopRibTool* tool = iSections.First()->GetTool();
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    const int support = tool->GetPosRolling(rank);
    int nbRuns = 0;
    bool inRun = false;
    for (const ZIMTopRibNuplet* section : iSections) {
      ZIM_RETURN_IF_NULL(section, false);
      const bool isIn = (section->GetSolTypeOnSupport(support) & kSolIn) != 0;
      // Counts the changes from out to in: in, in, out makes one run and passes, while in, out, in
      // makes two and fails. A support that is never in has no run and passes too.
      if (isIn && !inRun) ++nbRuns;
      inRun = isIn;
    }
    if (nbRuns >= 2) return false;
  }
  return true;
}

int IsMultiFaceNotchActivated(const ZIMSoftwareConfiguration* iConfig) {
  // Read once per process; only 1 and 2 are kept, and a kept value is itself the answer.
  static const int kSwitch = [] {
    // The environment is consulted only while debugging is active. A value such as 3 is turned
    // into 0 and leaves the decision to the version test, which is made again on each call because
    // the configuration may differ.
    const int value = ZIMMathDebug::IsActive() ? ZIMMathDebug::_integerGetEnv("ZIMBlendRibMultiFaceNotch") : 0;
    return value == 1 || value == 2 ? value : 0;
  }();
  if (kSwitch != 0) return kSwitch;
  return ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_MultiFacesNotchesLevel1, iConfig, "IsMultiFaceNotchActivated")
             ? 1
             : 0;
}

ZIMCell* GetDefaultLink(ZIMTopRibSupport& iSupport) {
  ZIMCell* cell = iSupport.GetSuppCell();
  if (auto* face = ZIMCast<ZIMFace>(cell)) {
    // A face without domains, or whose first domain has no cells, has no default link and gives
    // null.
    ZIMDomain* loop = face->GetNbDomains() > 0 ? face->GetDomain(1) : nullptr;
    return loop && loop->GetNbCells() > 0 ? loop->GetCell(1) : nullptr;
  }
  if (auto* edge = ZIMCast<ZIMEdge>(cell)) return edge->GetStartVertex();
  return nullptr;
}

bool TakeNoFurtherSupport(ZIMTopRibSupport* iMoved, ZIMListPtrZIMTopRibSupport& ioMade) {
  int nbFurther = 0;
  for (ZIMTopRibSupport* support : ioMade) {
    if (support == iMoved) continue;
    ++nbFurther;
    // The pointer stays in ioMade after the deletion, so the caller must not follow the entries
    // other than iMoved. For a list of iMoved and two others, both others are deleted and the
    // answer is false; an empty list answers true.
    delete support;
  }
  return nbFurther == 0;
}
