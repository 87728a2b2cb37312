#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/surface_contact.h"
#include "math/ZIMMathBox.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"

namespace {

/// The crossings of the extrapolation edge ribbon with the skin's edges, in step with the sections of the ribbon where
/// they lie. They are the computation's, the tool taking copies as exits.
struct Crossings {
  ZIMContactPairs pairs;
  ZIMRawCollint indices;

  Crossings() = default;
  Crossings(const Crossings&) = delete;
  Crossings& operator=(const Crossings&) = delete;
  ~Crossings() {
    for (ZIMContactPair* pair : pairs) delete pair;
  }
  int Size() const { return pairs.Size(); }
  /// The vertex where crossing i lies (from 1).
  ZIMVertex* VertexOf(int iCrossing) const {
    const ZIMContactPair* pair = pairs[iCrossing];
    return pair && !pair->empty() ? pair->front().GetEndVertex() : nullptr;
  }
};

/// The first face of the body that the edge bounds on the surface, or null.
ZIMFace* BoundedFaceOnSurface(ZIMEdge* iEdge, ZIMBody* iBody, ZIMSurface* iSurface) {
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, bounded);
  for (ZIMFace* face : bounded)
    if (face->GetSurface() == iSurface) return face;
  return nullptr;
}

/// The skin's edges that lie on the common surface, and the face on that surface that they bound.
void FindSkinEdgesOnSurface(ZIMTopologicalOperator& iOperator, ZIMBody* iBody, ZIMFace* iSkinFace, ZIMSurface* iSurface,
                            ZIMListPtrZIMEdge& oEdges, ZIMFace*& oFace) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetAllEdges(iSkinFace, edges);
  for (ZIMEdge* edge : edges) {
    ZIMListPtrZIMCell supports;
    iOperator.GetAllCellSupports(edge, supports);
    ZIMCell* lowest = nullptr;
    for (ZIMCell* support : supports)
      if (support && (!lowest || support->GetDimension() < lowest->GetDimension())) lowest = support;
    if (auto* face = ZIMCast<ZIMFace>(lowest)) {
      if (face->GetSurface() == iSurface) {
        oEdges.Append(edge);
        oFace = face;
      }
    } else if (auto* supportEdge = ZIMCast<ZIMEdge>(lowest)) {
      ZIMEdgeCurve* curve = supportEdge->GetCurve();
      if (!curve || !curve->GetPCurve(iSurface)) continue;
      if (!oFace) oFace = BoundedFaceOnSurface(supportEdge, iBody, iSurface);
      if (oFace) oEdges.Append(edge);
    }
  }
}

/// The surface that the two support faces share, looked for when exactly one of them lies on a loop extension, or
/// through the rolling support when neither does; else null.
ZIMSurface* CommonSurfaceOfSupports(const std::array<ZIMFace*, 2>& iFaces, const std::array<ZIMFace*, 2>& iInitialFaces,
                                    ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig) {
  if ((iInitialFaces[0] != nullptr) != (iInitialFaces[1] != nullptr))
    return GetCommonSurface(iFaces.data(), iInitialFaces.data(), iBody, iConfig, false);
  if (!iInitialFaces[0] && !iInitialFaces[1]) return GetCommonSurfaceWithRollingSupport(iFaces);
  return nullptr;
}

/// Adds the crossings of the ribbon, from its end iEnd, with each edge on the face, and the sections of the ribbon
/// where they lie.
void IntersectWithEdges(ZIMRlmRib& iRibbon, int iEnd, const ZIMListPtrZIMEdge& iEdges, ZIMFace* iFace,
                        ZIMContactPairs& ioCrossings, ZIMRawCollint& ioSections) {
  for (ZIMEdge* edge : iEdges) {
    ZIMIntersectRib intersector(&iRibbon, iEnd, 1, iRibbon.GetSize(), 2, ZIMIntersectRib::kNoSelection);
    intersector.SetVsEdge(edge, ZIMIntersectRib::kAllCrossings, edge->GetStartVertex(), edge->GetEndVertex(), iFace);
    intersector.Run(ioCrossings, ioSections);
  }
}

/// Gives the tool the crossings as exit contacts. A pair has its contact on the skin's edge first: the exit takes
/// them in the order of the supports.
void SetExitContacts(ZIMTopRibTool& ioTool, int iSkin, ZIMContactPairs& ioCrossings) {
  for (ZIMContactPair* pair : ioCrossings) {
    if (!pair || pair->size() < 2) continue;
    if (iSkin != kFirstSupport) std::swap((*pair)[0], (*pair)[1]);
    ioTool.SetExitContact(*pair, true);
  }
}

/// The list of a crossing or of the selected solution: none yet, or sections of several lists qualify.
constexpr int kNoList = -1;
constexpr int kSeveralLists = -2;

/// The choice among the solutions of an out-section of the one that continues from the tool's start: it keeps that
/// solution, destroys the crossings that no solution ends at, and hands the extrapolation edge ribbon, cut at the one
/// crossing kept, to the section of that solution that ends there.
class SolutionSelection {
 public:
  SolutionSelection(ZIMRlmOutNuplet& ioSection, int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMRlmRib* ioRibbon,
                    int iRibbonEnd, short iRibbonKind, const Crossings& iCrossings)
      : _Section(ioSection),
        _Direction(iDirection),
        _Lists(ioLists),
        _Ribbon(ioRibbon),
        _RibbonEnd(iRibbonEnd),
        _RibbonKind(iRibbonKind),
        _Crossings(iCrossings),
        _Rlm(ioSection.GetRlmIndex()),
        _Tool(ioSection.GetTool()),
        _NbCrossings(iCrossings.Size()),
        _Positions(static_cast<std::size_t>(_NbCrossings) + 1, 0),
        _ListsAt(static_cast<std::size_t>(_NbCrossings) + 1, kNoList) {}

  void Run();

 private:
  /// The vertex at which the tool's initial contact ends, when that contact is topological and valid.
  ZIMVertex* StartVertex();
  /// Where the solutions end among the crossings, and which one continues from the start; false at a missing section.
  bool MatchCrossings();
  /// Records that the section at iPosition of list iList ends at iEnd; whether it is the first to end at a crossing.
  bool RecordSectionEnd(ZIMVertex* iEnd, int iList, int iPosition);
  /// Keeps the selected list alone, as the first; false when the first list is not empty to take it.
  bool KeepSelectedList();
  /// Destroys the crossings at which no kept solution ends; the one crossing at which one does, or 0 when there is
  /// none or more than one.
  int ChooseCrossing(ZIMTopologicalOperator* ioOperator);
  /// The extrapolation edge ribbon now ends at the crossing, and the receiving section holds it.
  void HandOverRibbon(int iCrossing, ZIMRlmOutNuplet& ioReceiver);

  ZIMRlmOutNuplet& _Section;
  const int _Direction;
  ZIMArrayOfNupletsLists& _Lists;
  ZIMRlmRib* _Ribbon;
  const int _RibbonEnd;
  const short _RibbonKind;
  const Crossings& _Crossings;
  const int _Rlm;
  ZIMTopRibTool* _Tool;
  const int _NbCrossings;
  /// Per crossing: the position of the last section that ends at it, and the list (from 0) of the first one.
  std::vector<int> _Positions;
  std::vector<int> _ListsAt;
  int _Selected = kNoList;
};

void SolutionSelection::Run() {
  if (!MatchCrossings()) return;
  if (_Selected >= 0 && !KeepSelectedList()) return;

  ZIMTopRibMacroTool* macroTool = _Section.GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int chosen = ChooseCrossing(macroTool->GetTopologicalOperator());
  if (chosen == 0) return;

  const int list = _Selected >= 0 ? 1 : _ListsAt[chosen] + 1;
  auto* receiver = ToRlmOutNuplet(_Lists.GetNupletInList(list, _Positions[chosen]));
  ZIM_RETURN_IF_NULL(receiver);
  if (receiver->GetRlmType() != ZIMRlmNuplet::kRlmOut) return;
  HandOverRibbon(chosen, *receiver);
}

ZIMVertex* SolutionSelection::StartVertex() {
  bool isTopological = false, isMathematical = false, isSingular = false, isValid = false;
  _Tool->GetQuality(kInitContact, isTopological, isMathematical, isSingular, isValid);
  if (!isTopological || !isValid) return nullptr;
  ZIMSupContacts contacts(static_cast<std::size_t>(_Section.GetDimension()));
  if (_Tool->GetContacts(kInitContact, _Direction, &_Section, contacts) && !contacts.empty())
    return contacts.front().GetEndVertex();
  return nullptr;
}

bool SolutionSelection::MatchCrossings() {
  ZIMVertex* startVertex = StartVertex();
  for (int list = 0; list < _Lists.GetNbLists(); ++list) {
    int startList = kNoList;
    const ZIMListPtrZIMTopRibNuplet& sections = _Lists.GetList(list + 1);
    for (int position = 1; position <= sections.Size(); ++position) {
      ZIMTopRibNuplet* section = sections[position];
      ZIM_RETURN_IF_NULL(section, false);
      if (!section->IsSolOk(_Section, false, ZIMTopRibPropagation::kNormal, nullptr)) continue;
      if (startList == kNoList && startVertex && section->GetEndVertex(-_Direction, _Rlm) == startVertex)
        startList = list;
      ZIMVertex* end = section->GetEndVertex(_Direction, _Rlm);
      const bool isFirstMatch = end && RecordSectionEnd(end, list, position);
      // A second section that qualifies, even in the same list, leaves the choice open.
      if ((isFirstMatch || !end) && startList >= 0) _Selected = _Selected == kNoList ? list : kSeveralLists;
    }
  }
  return true;
}

bool SolutionSelection::RecordSectionEnd(ZIMVertex* iEnd, int iList, int iPosition) {
  for (int crossing = 1; crossing <= _NbCrossings; ++crossing) {
    if (_Crossings.VertexOf(crossing) != iEnd) continue;
    _Positions[crossing] = iPosition;
    if (_ListsAt[crossing] == kNoList) {
      _ListsAt[crossing] = iList;
      return true;
    }
    _ListsAt[crossing] = kSeveralLists;
  }
  return false;
}

bool SolutionSelection::KeepSelectedList() {
  _Lists.CleanNuplets(_Selected + 1, false);
  if (_Selected > 0) {
    ZIM_RETURN_IF_NULL(_Lists.GetList(1).IsEmpty(), false);
    _Lists.GetList(1) = _Lists.GetList(_Selected + 1);
    _Lists.GetList(_Selected + 1).RemoveAll();
  }
  _Lists.Downsize(1);
  return true;
}

int SolutionSelection::ChooseCrossing(ZIMTopologicalOperator* ioOperator) {
  int chosen = 0;
  int nbChosen = 0;
  for (int crossing = 1; crossing <= _NbCrossings; ++crossing) {
    if (_Positions[crossing] == 0 && (_Selected < 0 || _ListsAt[crossing] < 0)) {
      if (ZIMVertex* vertex = _Crossings.VertexOf(crossing)) ioOperator->DestroyVertex(vertex);
    }
    if (_ListsAt[crossing] >= 0 && (_ListsAt[crossing] == _Selected || _Selected < 0)) {
      chosen = crossing;
      ++nbChosen;
    }
  }
  return nbChosen == 1 ? chosen : 0;
}

void SolutionSelection::HandOverRibbon(int iCrossing, ZIMRlmOutNuplet& ioReceiver) {
  int crossingSection = _Crossings.indices[iCrossing];
  ZIMTopRibNuplet* last = _Ribbon->GetNuplet(crossingSection);
  ZIM_RETURN_IF_NULL(last);
  ZIMVertex* vertex = _Crossings.VertexOf(iCrossing);
  last->SwapEndVertex(vertex, 1, _RibbonEnd);
  last->SwapEndVertex(vertex, 2, _RibbonEnd);
  _Ribbon->SplitTrackOnNuplet(_RibbonEnd, crossingSection, false, false, nullptr);
  _Ribbon->RemoveFrom(crossingSection, _RibbonEnd, true);

  const int receiverRlm = ioReceiver.GetRlmIndex();
  ZIMCell* contactCell = _Section.GetExtrapolationContactCell(-_Direction, _Rlm);
  ioReceiver.SetExtrapolationContactCell(-_Direction, receiverRlm, contactCell, true);
  _Section.SetExtrapolationContactCell(-_Direction, _Rlm, contactCell, true);
  _Section.SetExtrapolationEdgeRibbon(_Direction, _Rlm, nullptr, kAtNoEnd, kNoOrientation);
  ioReceiver.SetExtrapolationEdgeRibbon(_Direction, receiverRlm, _Ribbon, _RibbonEnd, _RibbonKind);
  ioReceiver.SetContactType(_Direction, kContactNotComputed, 1);
  ioReceiver.SetContactType(_Direction, kContactNotComputed, 2);

  // The vertex at which the extrapolation leaves the face must belong to the body.
  if (_Section.GetExtrapolationVertex(_Direction)) ZIM_RETURN_IF_NULL(_Tool->GetCreationBody());
}

/// Keeps, once the intersection has given its solutions, the one that continues from the tool's start, when an
/// extrapolation edge ribbon is recorded at the end towards which the section goes.
void SelectContinuingSolution(ZIMRlmOutNuplet& ioSection, int iDirection, ZIMArrayOfNupletsLists& ioLists,
                              const Crossings& iCrossings) {
  int ribbonEnd = 0;
  short ribbonKind = kNoOrientation;
  auto* ribbon =
      ToRlmRib(ioSection.GetExtrapolationEdgeRibbon(iDirection, ioSection.GetRlmIndex(), &ribbonEnd, &ribbonKind));
  if (!ribbon) return;
  SolutionSelection(ioSection, iDirection, ioLists, ribbon, ribbonEnd, ribbonKind, iCrossings).Run();
}

}  // namespace

// ---- Computation

void ZIMRlmOutNuplet::ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists,
                                     ZIMSupportFlags* /*oSplitFlags*/) {
  std::array<ZIMFace*, 2> faces{};
  std::array<ZIMFace*, 2> initialFaces{};
  if (!GetSupportFaces(faces, initialFaces)) return;
  ZIMTopRibTool* tool = GetTool();
  ZIMBody* body = tool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int rlm = GetRlmIndex();
  const int skin = GetSkinIndex();

  ZIMSurface* surface = CommonSurfaceOfSupports(faces, initialFaces, body, config);
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMTopologicalOperator* topOp = macroTool->GetTopologicalOperator();
  if (skin == 0) surface = nullptr;

  ZIMListPtrZIMEdge skinEdges;
  ZIMFace* bestFace = nullptr;
  if (surface) FindSkinEdgesOnSurface(*topOp, body, faces[skin - 1], surface, skinEdges, bestFace);

  Crossings crossings;
  ExtrapolateOnCommonSurface(iDirection, *tool, config, rlm, skin, bestFace, skinEdges, crossings.pairs,
                             crossings.indices);

  ZIMIntRibNuplet::ComputeNuplets(iDirection, ioLists, nullptr);

  SelectContinuingSolution(*this, iDirection, ioLists, crossings);
}

bool ZIMRlmOutNuplet::GetSupportFaces(std::array<ZIMFace*, 2>& oFaces, std::array<ZIMFace*, 2>& oInitialFaces) const {
  for (int support = 1; support <= 2; ++support) {
    ZIMTopRibSupport* held = GetSupp(support);
    ZIM_RETURN_IF_NULL(held->HasSuppCell(), false);
    oFaces[support - 1] = ZIMCast<ZIMFace>(held->GetSuppCell());
    ZIM_RETURN_IF_NULL(oFaces[support - 1], false);
    oInitialFaces[support - 1] = held->GetOldSuppCell();
  }
  return true;
}

void ZIMRlmOutNuplet::ExtrapolateOnCommonSurface(int iDirection, ZIMTopRibTool& ioTool,
                                                 ZIMSoftwareConfiguration* iConfig, int iRlm, int iSkin,
                                                 ZIMFace* iBestFace, const ZIMListPtrZIMEdge& iSkinEdges,
                                                 ZIMContactPairs& oCrossings, ZIMRawCollint& oSections) {
  const bool hasBestFaceLevel =
      HasLevel(ZIMQRXVersionLevel_Relim_BestFaceForExtrapolRibbon, iConfig, "ZIMRlmOutNuplet::ComputeNuplets");
  ZIMTopRibNuplet* previous = ioTool.GetPrevNuplet();
  if (!iBestFace || !previous) return;
  TransferRelimComplementData(iConfig, iDirection, previous, this);
  if (!GetExtrapolationContactCell(-iDirection, iRlm)) return;

  if (hasBestFaceLevel) SetBestFaceForExtrRib(iBestFace, kBestOnFace);
  ZIMRlmRib* extrapolation = nullptr;
  int extrapolationEnd = 0;
  short extrapolationKind = kNoOrientation;
  bool isOnOtherEnd = false;
  Complete(iDirection, iRlm, true, extrapolation, extrapolationEnd, extrapolationKind, isOnOtherEnd);
  ZIMTopRibSupport* next = extrapolation ? GetNextRelimSupport(iDirection, kEvenIfUnfinished) : nullptr;
  if (next && (next->GetSolType() & kSolIn))
    IntersectWithEdges(*extrapolation, extrapolationEnd, iSkinEdges, iBestFace, oCrossings, oSections);
  if (oCrossings.Size() != 0) {
    SetExitContacts(ioTool, iSkin, oCrossings);
    return;
  }
  // Forgetting the ribbon keeps its contact cell: the cells are cleared after it.
  SetExtrapolationEdgeRibbon(iDirection, iRlm, nullptr, kAtNoEnd, kNoOrientation);
  for (const int end : {iDirection, -iDirection}) SetExtrapolationContactCell(end, iRlm, nullptr, true);
  DeleteWithMacroTool(extrapolation);
  if (hasBestFaceLevel) SetBestFaceForExtrRib(iBestFace, kBestOnFace);
}
