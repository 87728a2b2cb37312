// The sides that a fillet ribbon keeps, its orientation along its edge chain, and a few operations on its skin.

#include <array>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMWire.h"

namespace {

/// Where the side of a support was read: the cell whose orientation in the support domain gives the side's sign.
struct SideReference {
  ZIMCell* cell = nullptr;
  int side = 0;
  bool isBumper = false;
};

/// The ways to find a cell beside a support, in the order in which each is tried over the whole ribbon.
enum SideReading : int { kFaceSupport = 1, kOtherFaceOfEdge = 2, kFirstBumper = 3 };

/// The cell beside the support that a way reads at the section, where it finds one: kFaceSupport a face support,
/// kOtherFaceOfEdge the other face of an edge support along an edge track (a section whose track on the edge is one of
/// its vertices, where the ball touches the end of the edge, tells nothing), kFirstBumper the first bumper of an edge
/// support. False, reported, when the support has no cell.
bool ReadSideReference(SideReading iReading, ZIMBlendMacroTool* iMacroTool, ZIMTopRibNuplet* iSection, int iSupport,
                       SideReference& oReference) {
  ZIMTopRibSupport* supportObject = iSection->GetSupp(iSupport);
  ZIMCell* cell = supportObject->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, false);
  if (iReading == kFaceSupport) {
    if (cell->GetDimension() == kFaceDimension) oReference = {cell, supportObject->GetOrientation(), false};
  } else if (iReading == kOtherFaceOfEdge) {
    if (cell->GetDimension() != kEdgeDimension || !ZIMCast<ZIMEdge>(iSection->GetTrack(iSupport))) return true;
    ZIMFace* kept = nullptr;
    ZIMFace* other = nullptr;
    int keptOrientation = 0;
    int otherOrientation = 0;
    GetAdjFacesOfEdgeSupport(iMacroTool, iSection, iSupport, kept, other, &keptOrientation, &otherOrientation);
    if (other) oReference = {other, otherOrientation, false};
  } else {
    if (cell->GetDimension() != kEdgeDimension || supportObject->GetNumberOfBumpers() < 1) return true;
    int orientation = 0;
    if (ZIMCell* bumper = supportObject->GetBumper(1, &orientation)) oReference = {bumper, orientation, true};
  }
  return true;
}

/// Whether a section other than the one at iIndex records the face between those supports.
bool IsRecordedByAnother(const ZIMBlendRib& iRib, int iIndex, int iLeft, int iRight, ZIMFace* iFace) {
  for (int other = 1; other <= iRib.GetSize(); ++other) {
    if (other == iIndex) continue;
    ZIMListPtrZIMFace otherFaces;
    AsBlend(iRib.GetNuplet(other))->GetFaces(iLeft, iRight, otherFaces);
    if (otherFaces.Locate(iFace) != 0) return true;
  }
  return false;
}

/// Takes the face out of the skin and removes it; one that cannot be removed stays.
void RemoveFromSkin(ZIMShell* iSkin, ZIMGeoFactory* iFactory, ZIMFace* iFace, ZIMQRXJournalList* iJournal) {
  try {
    if (iSkin->Contains(iFace)) iSkin->RemoveCell(iFace);
    iFactory->Remove(iFace, iJournal);
  } catch (const ZIMError&) {
    // The face may stay.
  }
}

}  // namespace

short ZIMBlendRib::GetSideToKeep(int iSupport) {
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  int support = iSupport;
  if (support == kFirstSurfaceLeftSupport) {
    int right = 0;
    macroTool->GetSurfBrdr(1, support, right);
  } else {
    // A guide keeps no side.
    const int type = macroTool->GetSupportType(support);
    if (!(type & kSupportRolling) || (type & kSupportGuide)) return kNoOrientation;
  }

  SideReference reference;
  for (int reading = kFaceSupport; reading <= kFirstBumper && !reference.cell; ++reading) {
    for (int index = GetStartOfRib(); index <= GetEndOfRib() && !reference.cell; ++index)
      if (!ReadSideReference(static_cast<SideReading>(reading), macroTool, GetNuplet(index), support, reference))
        return 0;
  }
  if (!reference.cell) return kNoOrientation;

  const int rank = reference.isBumper ? 1 : 0;
  ZIMDomain* domain = macroTool->GetSupportDomain(support, nullptr, rank);
  ZIMBody* body = macroTool->GetSupportBody(support, rank);
  short found = 1;
  GetGoodOrientation(reference.cell, body, domain, 1, found);
  if (reference.side == 0) ThrowInternalError(kCodeBadArgument);
  return static_cast<short>(found * reference.side);
}

short ZIMBlendRib::GetOriVsSA() {
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  // The rolling supports must all be oriented alike.
  int common = 0;
  const int nbRolling = macroTool->GetNbRollingSupp();
  for (int rank = 1; rank <= nbRolling; ++rank) {
    const int orientation = macroTool->GetSupportOrientation(macroTool->GetPosRolling(rank), 0);
    if (!IsADirection(orientation) || (common != 0 && orientation != common)) ThrowInternalError(kCodeBadArgument);
    common = orientation;
  }
  if (common == 0) ThrowInternalError(kCodeBadArgument);

  ZIMEdgeRibbon* chain = macroTool->GetSA();
  ZIM_RETURN_IF_NULL(chain, 0);
  bool inverted = chain->IsInversed();
  if (common == -1) inverted = !inverted;
  return inverted ? -1 : 1;
}

bool ZIMBlendRib::ShouldBeInvertedForSewing() {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMRibInit* init = macroTool->GetBlendInit();
  ZIM_RETURN_IF_NULL(init, false);
  return init->ShouldBeInvertedForSewing();
}

void ZIMBlendRib::CreateWiresWithCuttings(ZIMListPtrZIMDomain& ioWires) {
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  ZIMBody* body = Required(GetCreationBody());
  const int nbBefore = body->GetNbDomains();
  ZIMTopologicalOperator* topOp = Required(macroTool->GetTopologicalOperator(nullptr, nullptr));

  ZIMListPtrZIMDomain done;
  for (ZIMDomain* domain : macroTool->GetSupportDomain()) {
    if (!domain || done.Locate(domain)) continue;
    done.Append(domain);
    // A domain whose cuttings make no wire gives none.
    try {
      topOp->CreateWiresFromCuttings(body, domain, body);
    } catch (const ZIMError&) {
    }
  }
  for (int index = nbBefore + 1; index <= body->GetNbDomains(); ++index) ioWires.Append(body->GetDomain(index));
}

void ZIMBlendRib::CreateWiresWithTransEdges(ZIMListPtrZIMDomain& ioWires) {
  const int first = GetLastIn(kBackward);
  const int last = GetLastIn(kForward);
  if (first == 0 || last == 0 || first > last) return;

  ZIMBody* body = Required(GetCreationBody());
  std::array<ZIMWire*, 2> wires{};
  ZIMListPtrZIMEdge used;
  const std::array<int, 2> indices = {first, last};
  for (int end = 0; end < 2; ++end) {
    auto* section = AsBlend(GetNuplet(indices[end]));
    if (Required(section->GetTool())->GetNbRollingSupp() != 2) break;
    ZIMEdge* edge = section->ComputeTransEdge(kBothEnds[end], {1, 2}, false, nullptr, false);
    if (!edge || edge->GetDimension() != kEdgeDimension || used.Locate(edge)) continue;
    used.Append(edge);
    if (!wires[end]) wires[end] = body->CreateWire();
    wires[end]->AddCell(edge, 1);
  }
  for (ZIMWire* wire : wires) {
    if (!wire) continue;
    body->AddDomain(wire, ZIMLocation::kFull);
    ioWires.Append(wire);
  }
}

void ZIMBlendRib::RemoveFaces(int iIndex, ZIMQRXJournalList* iJournal, int iSurface) {
  ZIMGeoFactory* factory = Required(GetFactory());
  ZIMShell* shell = Required(_Skin);
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  auto* section = AsBlend(GetNuplet(iIndex));

  const int nbSurfaces = macroTool->GetNbSurface();
  for (int surface = 1; surface <= nbSurfaces; ++surface) {
    if (iSurface != 0 && surface != iSurface) continue;
    int left = 0;
    int right = 0;
    macroTool->GetSurfBrdr(surface, left, right);
    ZIMListPtrZIMFace recorded;
    section->GetFaces(left, right, recorded);
    ZIMListPtrZIMFace faces;
    for (ZIMFace* face : recorded)
      if (!faces.Locate(face)) faces.Append(face);

    for (ZIMFace* face : faces) {
      // A face that another section still records stays.
      if (!IsRecordedByAnother(*this, iIndex, left, right, face)) RemoveFromSkin(shell, factory, face, iJournal);
      section->SetFace(nullptr, left, right);
    }
  }
}
