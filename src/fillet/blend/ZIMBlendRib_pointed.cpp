// Where a fillet ribbon ends in a point, and the analyses that explain to the user why a fillet stopped.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMRibInit.h"
#include "geoops/connect/ZIMConnectTool.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/small_bodies.h"

namespace {

/// The connect law whose pointed ends are errors when the fillet has no edge chain.
constexpr int kConnectToolTypeOfErrorMode = 11;
/// A link edge this much sharper than tangent still counts as smooth for the diagnosis.
constexpr double kSmoothSharpAngle = std::numbers::pi * 10.0 / 180.0;
/// The degenerate faces that explain a stop are thinner than this many resolutions.
constexpr double kSmallFaceFactor = 100.0;

/// Whether the link cell lies on the other cell, for the comparison of the link cells of a pointed end.
bool LinkLiesOn(const ZIMCell* iCell, const ZIMCell* iOther) { return iCell && iOther && iCell->LiesOn(iOther); }

}  // namespace

// ---- Pointed ends -------------------------------------------------------------------------------------------------

namespace {

/// What the rolling contacts of a section end say about a point there.
struct PointedReading {
  bool samePoint = true;
  bool linkCellsOk = true;
  bool merge = false;
  bool evaluationOk = true;
  double tolerance = 0.0;
  ZIMInlineVector<ZIMMathPoint, 4> points;

  PointedReading() {}
  PointedReading(const PointedReading&) = delete;
  PointedReading& operator=(const PointedReading&) = delete;
  ~PointedReading() {
    for (std::size_t index = _NbContacts; index > 0; --index) std::destroy_at(&_Room[index - 1].contact);
  }

  /// Makes the contact of the next rolling support, empty: the room of the others is left unset.
  ZIMSupContact& AddContact() {
    ZIMSupContact* contact = std::construct_at(&_Room[_NbContacts].contact);
    ++_NbContacts;
    return *contact;
  }
  /// Of the rolling supports, in their order, from 0.
  const ZIMSupContact& operator[](std::size_t iIndex) const { return _Room[iIndex].contact; }
  std::size_t NbContacts() const { return _NbContacts; }

 private:
  union Slot {
    Slot() {}
    ~Slot() {}
    ZIMSupContact contact;
  };
  std::array<Slot, kMaxNbSupports> _Room;
  std::size_t _NbContacts = 0;
};

/// The contacts of the rolling supports at the section's end, and what their vertices and link cells say about a point
/// there. With iVertexOnly only identical end vertices make the same point.
void ReadPointedEnd(ZIMTopRibMacroTool& iMacroTool, ZIMBlendNuplet& iSection, int iDir, bool iVertexOnly,
                    PointedReading& ioReading) {
  const int nbRolling = iMacroTool.GetNbRollingSupp();
  if (nbRolling > kMaxNbSupports) ThrowInternalError(kCodeBadSupportIndex);
  const PointedReading& contacts = ioReading;
  for (int rank = 1; rank <= nbRolling; ++rank)
    iSection.GetSupContact(iDir, ZIMTopRibPropagation::kNormal, iMacroTool.GetPosRolling(rank),
                           &ioReading.AddContact());

  const int firstSupport = iMacroTool.GetPosRolling(1);
  ZIMVertex* firstVertex = contacts[0].GetEndVertex();
  ZIMCell* firstLink = contacts[0].GetLinkCell();
  ZIMCell* linkVertex =
      (contacts[0].GetContactType() & kContactOnBorder) && ZIMCast<ZIMVertex>(firstLink) ? firstLink : nullptr;
  const bool firstOut = (iSection.GetSolTypeOnSupport(firstSupport) & kSolOut) != 0;
  ZIMDomain* firstDomain = iMacroTool.GetSupportDomain(firstSupport, nullptr, 0);

  for (int rank = 2; rank <= nbRolling; ++rank) {
    const int support = iMacroTool.GetPosRolling(rank);
    const ZIMSupContact& contact = contacts[rank - 1];
    ioReading.samePoint = ioReading.samePoint && (contact.GetEndVertex() == firstVertex ||
                                                  (linkVertex && contact.GetLinkCell() == linkVertex));
    if (contact.GetEndVertex() != firstVertex) ioReading.merge = true;
    if (iVertexOnly && ioReading.merge) ioReading.samePoint = false;

    const bool out = (iSection.GetSolTypeOnSupport(support) & kSolOut) != 0;
    if (!ioReading.linkCellsOk || (contact.GetLinkCell() != firstLink && !out && !firstOut)) {
      // The link cells differ: they agree still when one lies on the other's support.
      const ZIMCell* cellA = nullptr;
      const ZIMCell* cellB = nullptr;
      if (firstLink && !contact.GetLinkCell()) {
        cellA = firstLink;
        cellB = iSection.GetSupp(support)->GetSuppCell();
      } else if (!firstLink && contact.GetLinkCell()) {
        cellA = contact.GetLinkCell();
        cellB = iSection.GetSupp(firstSupport)->GetSuppCell();
      }
      const bool sameDomain = iMacroTool.GetSupportDomain(support, nullptr, 0) == firstDomain;
      ioReading.linkCellsOk = !(!LinkLiesOn(cellA, cellB) && sameDomain);
    }
  }
}

/// The end points of the rolling tracks, and the tolerance within which they make one point: worked out only for an
/// end whose vertices and link cells leave the question open. False when a point cannot be evaluated.
bool EvalPointedEnd(ZIMBlendRib& iRib, ZIMTopRibMacroTool& iMacroTool, ZIMBlendNuplet& iSection, int iDir,
                    PointedReading& ioReading) {
  ioReading.tolerance = ZIMGetTolerance(iRib.GetFactory()).GetResolution();
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, iRib.GetSoftwareConfiguration(), "ZIMBlendRib::CheckIfPointedBlend"))
    for (std::size_t index = 0; index < ioReading.NbContacts(); ++index)
      ioReading.tolerance = std::max(ioReading.tolerance, ioReading[index].EvalGapOnLink());

  const int nbRolling = iMacroTool.GetNbRollingSupp();
  ioReading.points.reserve(ioReading.NbContacts());
  for (int rank = 1; rank <= nbRolling; ++rank) {
    ZIMMathPoint point;
    ZIMMathVector normal;
    if (!iSection.EvalOnNuplet(iDir, iMacroTool.GetPosRolling(rank), kAskPoint, point, normal)) {
      ioReading.evaluationOk = false;
      break;
    }
    ioReading.points.push_back(point);
  }
  return ioReading.evaluationOk;
}

/// Whether the end points gather within the tolerance round their centroid.
bool GatherWithinTolerance(const PointedReading& iReading, int iNbRolling) {
  ZIMMathVector sum;
  for (const ZIMMathPoint& point : iReading.points) sum += point.AsVector();
  const ZIMMathPoint centroid = ZIMMathPoint() + sum / static_cast<double>(iNbRolling);
  double largest = 0.0;
  for (const ZIMMathPoint& point : iReading.points) largest = std::max(largest, centroid.SquareDistanceTo(point));
  return largest <= iReading.tolerance * iReading.tolerance;
}

}  // namespace

bool ZIMBlendRib::CheckIfPointedBlend(int iDir, int& ioIndex, bool iVertexOnly) {
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  const int nbRolling = macroTool->GetNbRollingSupp();
  if (nbRolling == 0) return false;
  ZIMBlendNuplet* section = AsBlend(GetNuplet(ioIndex));
  PointedReading reading;
  ReadPointedEnd(*macroTool, *section, iDir, iVertexOnly, reading);
  if (iVertexOnly) return reading.samePoint;
  reading.merge = reading.merge && reading.linkCellsOk;

  // Ends that meet at one vertex are pointed, and ends whose link cells disagree are not: only the others are measured.
  bool ended = reading.samePoint;
  if (!reading.samePoint && reading.linkCellsOk && EvalPointedEnd(*this, *macroTool, *section, iDir, reading))
    ended = GatherWithinTolerance(reading, nbRolling) && !IsPointedBeyond(iDir, ioIndex);
  if (ended) {
    UpdateLocation(iDir, ioIndex);
    SplitTrackOnNuplet(iDir, ioIndex, false, false, nullptr);
    RemoveFrom(ioIndex, iDir, true);
    if (reading.merge) MergePointedVertices(iDir, section);
  }

  if (GetTraceOption()) {
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
    out << "ZIMBlendRib::CheckIfPointedBlend returns Ended=" << ended << ", CurNuplet=" << ioIndex
        << ", Direction=" << iDir << ", LkcOk=" << reading.linkCellsOk << ", Merge=" << reading.merge << std::endl;
    Dump(out);
  }
  return ended;
}

bool ZIMBlendRib::IsPointedBeyond(int iDir, int iIndex) {
  if (iDir == 0) return false;
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  const int nbRolling = macroTool->GetNbRollingSupp();
  for (int index = iIndex + iDir; HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* beyond = GetNuplet(index);
    bool anyOutOrUndecided = false, anyIn = false;
    for (int rank = 1; rank <= nbRolling; ++rank) {
      const int type = beyond->GetSolTypeOnSupport(macroTool->GetPosRolling(rank));
      if (type & (kSolOut | kSolAny)) anyOutOrUndecided = true;
      if (type & kSolIn) anyIn = true;
    }
    if (anyOutOrUndecided || !anyIn) return false;
    int next = index;
    if (CheckIfPointedBlend(iDir, next, true)) return true;
  }
  return false;
}

void ZIMBlendRib::MergePointedVertices(int iDir, ZIMBlendNuplet* iSection) {
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  auto* blendMacroTool = ToBlendMacroTool(macroTool);
  const int firstSupport = macroTool->GetPosRolling(1);
  ZIMVertex* kept = iSection->GetEndVertex(iDir, firstSupport);
  std::vector<ZIMVertex*> merged;
  for (int support = 1; support <= iSection->GetDimension(); ++support) {
    if (support == firstSupport) continue;
    const bool rolling = (macroTool->GetSupportType(support) & kSupportRolling) != 0;
    if (!rolling && !(blendMacroTool && blendMacroTool->MergesEndVertexWhenPointed(support))) continue;
    ZIMVertex* other = iSection->GetEndVertex(iDir, support);
    if (!other || other == kept) continue;
    merged.push_back(other);
    macroTool->GetTopologicalOperator(nullptr, nullptr)->MergeVertices(kept, other);
  }
  ReportUnexpectedPoint(iDir, iSection, kept, merged);
}

void ZIMBlendRib::ReportUnexpectedPoint(int iDir, ZIMBlendNuplet* iSection, ZIMVertex* iKept,
                                        const std::vector<ZIMVertex*>& iMerged) {
  ZIMBlendTool* tool = Required(iSection->GetBlendTool());
  ZIMConnectTool* connectTool = Required(tool->GetConnectTool());
  ZIMListPtrZIMEdge macroEdges;
  ZIMRawCollint orientations;
  tool->GetMacroEdge(macroEdges, orientations);
  const bool errorMode =
      static_cast<int>(connectTool->GetType()) == kConnectToolTypeOfErrorMode && macroEdges.IsEmpty();
  if ((GetWarningMode() != kCollectWarnings && !errorMode) || !GetSkinOptions(true) || iSection->IsOnKeepEdge()) return;

  // An exit contact at one of the merged vertices foresees the point.
  ZIMListPtrZIMVertex met;
  bool expected = false;
  for (int exit = 1; exit <= tool->GetNbExitContact() && !expected; ++exit) {
    ZIMSupContacts exitContacts;
    if (!tool->GetContacts(exit, iDir, iSection, exitContacts, nullptr)) continue;
    for (const ZIMSupContact& contact : exitContacts) {
      ZIMVertex* vertex = contact.GetEndVertex();
      if (!vertex) continue;
      met.AppendIfAbsent(vertex);
      if (vertex == iKept || std::find(iMerged.begin(), iMerged.end(), vertex) != iMerged.end()) expected = true;
    }
  }
  ZIMGeoFactory* factory = Required(GetFactory());
  if (expected || !(iSection->GetLocalRadius(iDir) >= ZIMGetTolerance(factory).GetResolution())) return;
  ZIMListPtrZIMBody sectionBodies;
  iSection->CreateBodies(iDir, sectionBodies);
  if (sectionBodies.IsEmpty()) return;
  ZIMListPtrZIMBody vertexBodies;
  for (ZIMVertex* vertex : met) vertexBodies.Append(CreateBodyMonoVertex(vertex, factory));
  const ZIMQRXDiagnosis diagnosis("TopOpInUnexpectedPointedBlend_6120");
  diagnosis.SetLocation(sectionBodies, vertexBodies);
  if (errorMode) {
    const ZIMTopOpInError error("TopOpInUnexpectedPointedBlend_6120");
    error.SetDiagnosisList({diagnosis});
    error.Raise();
  }
  AppendWarning(diagnosis);
}

bool ZIMBlendRib::PointingDegeneratedNuplet(ZIMRlmRib* iRlmRib, int iDir) {
  ZIM_RETURN_IF_NULL(iRlmRib, false);
  int support = 0;
  ZIMBlendNuplet* section = GetNupletFromRelimitation(iRlmRib, iRlmRib->GetEndNupletIndex(iDir), support);
  if (!section) return false;
  if (_UnTwist && _UnTwist->IsNupletInTwist(GetNupletIndex(section))) return false;
  if (section->IsVertexTrack(support)) return true;
  ZIM_RETURN_IF_NULL(_MacroTool, false);
  for (int other = 1; other <= _MacroTool->GetNbSupports(); ++other)
    if (other != support && _MacroTool->GetSupportType(other) == kSupportRolling && section->IsVertexTrack(other))
      return true;
  return false;
}

// ---- Analyses of a failed fillet ----------------------------------------------------------------------------------

namespace {

/// Traces a platform error met while a stopping contact is examined, and throws it on.
template <class Body>
void Examined(Body iBody) {
  try {
    iBody();
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "Catch AnalyzeStoppingBlend " << std::endl;
    throw;
  }
}

/// What an analysis of a failed fillet is given, and what it fills: the bodies of the section ends that it explains and
/// of what explains them, and which contacts are explained.
struct Analysis {
  const ZIMSupContactList& contacts;
  const ZIMRawCollint& indices;
  const ZIMRawCollint& sides;
  ZIMRawCollint& done;
  ZIMListPtrZIMBody& sectionBodies;
  ZIMListPtrZIMBody& causeBodies;
};

/// Hands iExplain each contact before the first one already explained whose link edge is sharp over its length,
/// with the link's sharpness where the fillet meets it and the angle of its faces there. With iSharpHere, a link
/// that is not sharp there is passed over before its whole length is looked at. Where iExplain answers a cause, an
/// edge or a face, the section's end and then the cause are shown, and the contact is explained. False when a contact
/// is null or nothing is shown.
template <class Explain>
bool ExplainBySharpLinks(const ZIMBlendRib& iRib, ZIMTopRibMacroTool* iMacroTool, ZIMGeoFactory* iFactory,
                         bool iSharpHere, const Analysis& ioAnalysis, Explain iExplain) {
  for (int position = 1; position <= ioAnalysis.contacts.Size(); ++position) {
    if (ioAnalysis.done[position] == 1) break;
    const ZIMSupContact* contact = ioAnalysis.contacts[position].get();
    ZIM_RETURN_IF_NULL(contact, false);
    Examined([&] {
      ZIMTopSharpness sharpness, global;
      double angle = 0.0;
      if (!contact->EvalSharpnessOnLink(iMacroTool, sharpness, angle)) return;
      if (iSharpHere && sharpness.kind != kSharp) return;
      if (!contact->EvalGlobalSharpnessOfLink(iMacroTool, global) || global.kind != kSharp) return;
      ZIMCell* cause = iExplain(*contact, sharpness, angle);
      if (!cause) return;
      AsBlend(iRib.GetNuplet(ioAnalysis.indices[position]))
          ->CreateBodies(ioAnalysis.sides[position], ioAnalysis.sectionBodies);
      auto* face = ZIMCast<ZIMFace>(cause);
      ioAnalysis.causeBodies.Append(face ? CreateBodyMonoShellMonoFace(face, iFactory)
                                         : CreateBodyMonoWireMonoEdge(static_cast<ZIMEdge*>(cause), iFactory));
      ioAnalysis.done[position] = 1;
    });
  }
  return !ioAnalysis.sectionBodies.IsEmpty();
}

/// Hands iExamine each contact before the first one already explained, but for those of a section end already
/// handed, with its position, the section and the side of the end. False when a contact is null.
template <class Examine>
bool ForEachSectionEnd(const ZIMBlendRib& iRib, const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                       const ZIMRawCollint& iSides, const ZIMRawCollint& iDone, Examine iExamine) {
  std::vector<std::pair<int, int>> seen;
  for (int position = 1; position <= iContacts.Size(); ++position) {
    if (iDone[position] == 1) break;
    ZIM_RETURN_IF_NULL(iContacts[position], false);
    const int index = iIndices[position], side = iSides[position];
    if (std::find(seen.begin(), seen.end(), std::pair{index, side}) != seen.end()) continue;
    seen.emplace_back(index, side);
    iExamine(position, index, AsBlend(iRib.GetNuplet(index)), side);
  }
  return true;
}

/// What made a section pointed at its vertex, across the contact's link: an edge that the vertex bounds, with the
/// vertex; or, with the flag, the vertex alone beside another edge or at a link vertex.
void AppendPointingCauses(ZIMCell* iLink, ZIMVertex* iVertex, bool iFlag, ZIMGeoFactory* iFactory,
                          ZIMListPtrZIMBody& ioCauseBodies) {
  if (auto* edge = ZIMCast<ZIMEdge>(iLink)) {
    if (iVertex && edge->HasVertex(iVertex)) {
      ioCauseBodies.Append(CreateBodyMonoWireMonoEdge(edge, iFactory));
      ioCauseBodies.Append(CreateBodyMonoVertex(iVertex, iFactory));
    } else if (iFlag && iVertex) {
      ioCauseBodies.Append(CreateBodyMonoVertex(iVertex, iFactory));
    }
  } else if (ZIMCast<ZIMVertex>(iLink) && iFlag && iVertex) {
    ioCauseBodies.Append(CreateBodyMonoVertex(iVertex, iFactory));
  }
}

}  // namespace

bool ZIMBlendRib::AnalysisForSmallFaces(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                        const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                        ZIMListPtrZIMBody& ioSectionBodies, ZIMListPtrZIMBody& ioCauseBodies) {
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  ZIMGeoFactory* factory = Required(GetFactory());
  ZIMBody* body = GetCreationBody();
  return ExplainBySharpLinks(
      *this, macroTool, factory, true, {iContacts, iIndices, iSides, ioDone, ioSectionBodies, ioCauseBodies},
      [&](const ZIMSupContact& iContact, const ZIMTopSharpness&, double) -> ZIMCell* {
        if (iContact.GetContactType() != kContactOnBorder) return nullptr;
        auto* edge = ZIMCast<ZIMEdge>(iContact.GetLinkCell());
        auto* face = ZIMCast<ZIMFace>(iContact.GetBaseCell());
        if (!edge || !face) return nullptr;
        // The face across the link edge is too thin to hold the fillet.
        ZIMFace* across = GetAdjFace(edge, face, body, nullptr);
        if (!across || !IsFaceCanBeDegenerated(across, kSmallFaceFactor * ZIMGetTolerance(factory).GetResolution(),
                                               body, GetSoftwareConfiguration()))
          return nullptr;
        return across;
      });
}

bool ZIMBlendRib::AnalysisForPointedBlends(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                           const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                           ZIMListPtrZIMBody& ioSectionBodies, ZIMListPtrZIMBody& ioCauseBodies) {
  ZIMGeoFactory* factory = Required(GetFactory());
  for (int position = 1; position <= iContacts.Size(); ++position) {
    if (ioDone[position] == 1) break;
    const ZIMSupContact* contact = iContacts[position].get();
    ZIM_RETURN_IF_NULL(contact, false);
    ZIMBlendNuplet* section = AsBlend(GetNuplet(iIndices[position]));
    const int side = iSides[position];
    ZIMVertex* vertex = nullptr;
    bool flag = false;
    bool pointed = section->AnalyzeIfPointedBlend(side, vertex, flag);
    if (!pointed && flag) pointed = section->HasPointedRlmRib(side, vertex);
    if (!pointed) continue;

    section->CreateBodies(side, ioSectionBodies);
    if (contact->GetContactType() == kContactOnBorder)
      AppendPointingCauses(contact->GetLinkCell(), vertex, flag, factory, ioCauseBodies);
    ioDone[position] = 1;
  }
  return !ioSectionBodies.IsEmpty();
}

bool ZIMBlendRib::AnalysisForSmoothSharpEdges(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                              const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                              ZIMListPtrZIMBody& ioSectionBodies, ZIMListPtrZIMBody& ioCauseBodies) {
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  ZIMGeoFactory* factory = Required(GetFactory());
  return ExplainBySharpLinks(
      *this, macroTool, factory, false, {iContacts, iIndices, iSides, ioDone, ioSectionBodies, ioCauseBodies},
      [&](const ZIMSupContact& iContact, const ZIMTopSharpness& iSharpness, double iAngle) -> ZIMCell* {
        // Sharp over its length, but smooth, or nearly so, where the fillet meets it.
        if (iSharpness.kind != kSmooth && !(iSharpness.kind == kSharp && iAngle < kSmoothSharpAngle)) return nullptr;
        ZIMQRXOutput::GetOut() << "DiagError Angle = " << iAngle * 180.0 / std::numbers::pi << std::endl;
        return ZIMCast<ZIMEdge>(iContact.GetLinkCell());
      });
}

bool ZIMBlendRib::AnalysisForSnapping(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                      const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                      ZIMListPtrZIMBody& ioSectionBodies, ZIMListPtrZIMBody& ioCauseBodies) {
  ZIMGeoFactory* factory = Required(GetFactory());
  ZIMListPtrZIMFace snappedFaces;
  ForEachSectionEnd(*this, iContacts, iIndices, iSides, ioDone,
                    [&](int iPosition, int iIndex, ZIMBlendNuplet* iSection, int iSide) {
                      ZIMListPtrZIMFace faces;
                      if (!iSection->IsSnapped(iSide, &faces)) return;
                      iSection->CreateBodies(iSide, ioSectionBodies);
                      const int neighbour = GetAdjacentNupletIndex(-iSide, iIndex, true);
                      if (neighbour != 0 && neighbour != iIndex)
                        AsBlend(GetNuplet(neighbour))->CreateBodies(iSide, ioSectionBodies);
                      for (ZIMFace* face : faces)
                        if (face && snappedFaces.AppendIfAbsent(face))
                          ioCauseBodies.Append(CreateBodyMonoShellMonoFace(face, factory));
                      ioDone[iPosition] = 1;
                    });
  return false;
}

bool ZIMBlendRib::AnalysisForStoppedBySingularity(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                                  const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                                  ZIMListPtrZIMBody& ioSectionBodies) {
  ForEachSectionEnd(*this, iContacts, iIndices, iSides, ioDone,
                    [&](int iPosition, int, ZIMBlendNuplet* iSection, int iSide) {
                      // The error that stopped the end is the section's to give; here it only tells where.
                      std::optional<ZIMQRXInputError> error;
                      if (!iSection->IsStoppedBySingularity(iSide, error)) return;
                      iSection->CreateBodies(iSide, ioSectionBodies);
                      ioDone[iPosition] = 1;
                    });
  return false;
}
