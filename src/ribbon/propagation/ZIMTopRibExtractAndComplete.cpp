/*
 * Turns the stretch of a ribbon that lies outside its face into a one-section relimitation ribbon,
 * lets that ribbon complete itself, and reads from its end the cell on which to go on. Run drives
 * everything from the stored input, once, so the setters must be called before it. It makes the
 * macro tool, then the ribbon that points to it, then the section; the contact cells noted while
 * the section is made later bar vertices from extrapolation. Results go into members step by step,
 * so a run that ends early leaves the remaining ones at their defaults.
 */
#include "ribbon/propagation/ZIMTopRibExtractAndComplete.h"

#include "base/ZIMError.h"
#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/track_copies.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The skin to relimit of the temporary family: the relimiting face rides on support 1.
constexpr int kSkinToRelimit = 2;
constexpr short kInFirst = 1;

/// Each support of the pair that is out of its face, and not yet on a complementary one, moves onto the face's loop
/// extension and is in there; the others change orientation. False, reported, when a face continues onto several
/// complementary faces, which gives no single answer.
bool SwitchOutSupportsIn(ZIMRlmMacroTool& ioMacroTool, std::unique_ptr<ZIMTopRibSupport> (&ioSupports)[2],
                         bool (&oIsSwitched)[2]) {
  // Slots count from 0 and supports from 1, so slot 0 is support 1, hence the slot + 1 passed
  // below.
  for (int slot = 0; slot < 2; ++slot) {
    ZIMTopRibSupport* candidate = ioSupports[slot].get();
    // The flag of a support that only changes orientation is not written, so the caller must pass
    // both flags in as false.
    if (!(candidate->GetSolType() & kSolOut) || candidate->GetOldSuppCell()) {
      candidate->SwitchOrientation();
      continue;
    }
    ZIMListPtrZIMTopRibSupport further;
    ioMacroTool.SwitchToLoopExtension(candidate, further, slot + 1, GetDefaultLink(*candidate), nullptr, nullptr);
    ZIM_RETURN_IF_NULL(TakeNoFurtherSupport(candidate, further), false);
    candidate->SetSolType(kSolIn);
    oIsSwitched[slot] = true;
  }
  return true;
}

/// The section's track is cut on the complementary face of each support that moved onto one. True when one did.
bool SwitchCuttings(ZIMTopRibNuplet& ioSection, const bool (&iIsSwitched)[2]) {
  bool isSectionSwitched = false;
  for (int slot = 0; slot < 2; ++slot) {
    // The flag tells that the candidate moved, the old cell that the section's own support carries
    // the move; both are needed before its cutting is switched. With flags {true, false}, only
    // support 1 can be switched.
    if (!iIsSwitched[slot] || !ioSection.GetSupp(slot + 1)->GetOldSuppCell()) continue;
    ioSection.SwitchCuttingOnSupport(slot + 1, nullptr, nullptr);
    isSectionSwitched = true;
  }
  return isSectionSwitched;
}

}  // namespace

ZIMTopRibExtractAndComplete::ZIMTopRibExtractAndComplete(ZIMTopRib* iRibbon, ZIMSoftwareConfiguration* iConfig)
    : _Ribbon(iRibbon), _Config(iConfig) {}

// Defined where ZIMRlmMacroTool, ZIMRlmRib and ZIMTopRib are complete types, which the unique_ptr
// members need in order to delete them.
ZIMTopRibExtractAndComplete::~ZIMTopRibExtractAndComplete() = default;

void ZIMTopRibExtractAndComplete::SetInput(int iSupport, int iFirst, int iLast, int iDir, int iSide) {
  _Support = iSupport;
  _First = iFirst;
  _Last = iLast;
  _Dir = iDir;
  _Side = iSide;
}

void ZIMTopRibExtractAndComplete::SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace* iFaces) {
  if (iFaces) _ForbiddenFaces = *iFaces;
}

ZIMTopRib* ZIMTopRibExtractAndComplete::TakeRelimitationRibbon() {
  // The ribbon goes with its macro tool, which whoever takes it deletes after it. Without a ribbon the macro tool
  // stays, and dies with the extraction.
  if (!_RlmRib) return nullptr;
  // The pointer dropped here lives on in the ribbon, from which the caller must read it before
  // deleting the ribbon. A second call finds no ribbon and returns null.
  _RlmMacroTool.release();
  return _RlmRib.release();
}

std::unique_ptr<ZIMTopRib> ZIMTopRibExtractAndComplete::TakeCompletionRibbon() { return std::move(_CompletionRibbon); }

std::unique_ptr<ZIMRlmMacroTool> ZIMTopRibExtractAndComplete::CreateMacroTool() const {
  ZIM_RETURN_IF_NULL(_Ribbon, nullptr);
  ZIMTopRibMacroTool* macroTool = _Ribbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);

  // Both supports of the temporary family live in the domain and body of the support that ran out.
  ZIMDomain* domain = macroTool->GetSupportDomain(_Support, nullptr, 0);
  ZIMBody* body = macroTool->GetSupportBody(_Support, 0);
  const ZIMListPtrZIMDomain domains{domain, domain};
  const ZIMListPtrZIMBody bodies{body, body};

  auto relimitation = std::make_unique<ZIMRlmMacroTool>(_Config);
  relimitation->Set(_Ribbon->GetCreationBody(), kSkinToRelimit, kInFirst, &bodies, &domains, nullptr, nullptr, false);
  relimitation->SetRibTopOp(macroTool->ReadRibTopOp());
  relimitation->SetSharpEdgesMode(false);
  relimitation->SetExtrapolateOnlyCommonEdges(true);
  return relimitation;
}

std::unique_ptr<ZIMRlmRib> ZIMTopRibExtractAndComplete::CreateRib() const {
  ZIM_RETURN_IF_NULL(_RlmMacroTool, nullptr);
  auto ribbon = std::make_unique<ZIMRlmRib>(nullptr, 0);
  ribbon->SetMacroTool(_RlmMacroTool.get());
  return ribbon;
}

void ZIMTopRibExtractAndComplete::Run() {
  if (_HasRun) return;
  // Set before the work, so that a run that failed is not tried again either.
  _HasRun = true;

  _RlmMacroTool = CreateMacroTool();
  ZIM_RETURN_IF_NULL(_RlmMacroTool && _Ribbon);
  // The faces are registered before the section is made, because SwitchOutSupportsIn already moves
  // supports onto extensions through this macro tool, and Complete works with it later.
  for (ZIMFace* face : _ForbiddenFaces) _RlmMacroTool->AddFaceToAvoidForExtrRib(face);
  _RlmRib = CreateRib();
  ZIM_RETURN_IF_NULL(_RlmRib);

  // A geometric failure only means that there is no answer.
  try {
    if (!CreateAndAddOutNuplets(_Ribbon, _Support, _First, _Last, _RlmRib.get())) return;
  } catch (const ZIMError&) {
    return;
  }

  // This must come after CreateAndAddOutNuplets, which fills the two extrapolation cells, and
  // before Complete, which extrapolates.
  ForbidExtrapolationWhereRibbonMeets();
  ZIM_RETURN_IF_NULL(IsADirection(_Side));
  if (_Side == kBackward) _RlmMacroTool->InvertExtrapolVertexSearchDirection();

  try {
    bool stop = false;
    _RlmRib->Complete(_Dir, kRelimitingSupport, stop, false);
  } catch (const ZIMError&) {
    return;
  }

  ReadCompletedEnd();
}

void ZIMTopRibExtractAndComplete::ForbidExtrapolationWhereRibbonMeets() {
  // The prolongation must not start again from the cells where the ribbon already meets another face.
  ZIMListPtrZIMVertex nonExtrapolable;
  _Ribbon->GetNonExtrapolableVertices(nonExtrapolable);
  for (ZIMCell* cell : {_ExtrapolationCellAfter, _ExtrapolationCellBefore}) {
    if (auto* vertex = ZIMCast<ZIMVertex>(cell)) {
      nonExtrapolable.Append(vertex);
    } else if (auto* edge = ZIMCast<ZIMEdge>(cell)) {
      nonExtrapolable.Append(edge->GetStartVertex());
      nonExtrapolable.Append(edge->GetEndVertex());
    }
  }
  _RlmMacroTool->AddNonSharedNonExtrVertices(&nonExtrapolable);
}

void ZIMTopRibExtractAndComplete::ReadCompletedEnd() {
  _CutTrack = _RlmRib->GetNuplet(1)->GetTrack(kRelimitingSupport);
  ZIMTopRibNuplet* completed = _RlmRib->GetNuplet(_RlmRib->GetStartOfRib());
  _EndVertex = completed->GetEndVertex(_Dir, kRelimitingSupport);
  completed->GetSupContact(_Dir, ZIMTopRibPropagation::kNormal, kRelimitingSupport, &_Contact);
  _ExtrapolationContactCell = completed->GetExtrapolationContactCell(_Dir, kRelimitingSupport);

  auto* out = ToRlmOutNuplet(completed);
  ZIM_RETURN_IF_NULL(out && out->GetRlmType() == ZIMRlmNuplet::kRlmOut);
  ZIMTopRibSupport* next = out->GetNextRelimSupport(_Dir, ZIMRlmOutNuplet::kOnlyIfFinished, nullptr);
  // No finished next support is an ordinary outcome: the track, end vertex and contact are kept,
  // and the candidate stays null.
  if (!next) return;
  _CandidateCell = next->GetOldSuppCell();
  _OutSuppCell = next->GetSuppCell();
  ZIM_RETURN_IF_NULL(_OutSuppCell);

  // The candidate is already stored at this point, so a non-null candidate does not guarantee that
  // the parameter was computed.
  ZIM_RETURN_IF_NULL(ZIMCast<ZIMEdge>(_CutTrack) && _EndVertex);
  completed->GetEndParam(_Dir, kRelimitingSupport, _ParamOnCutEdge);
}

// True when a section was laid into ioRelimitation. The result is false for a track that is not an
// edge, for a first section that is in or confused on the support, for a support that is not a
// face, and when no cutting was switched to a complementary face.
bool ZIMTopRibExtractAndComplete::CreateAndAddOutNuplets(ZIMTopRib* iRibbon, int iSupport, int iFirst, int iLast,
                                                         ZIMRlmRib* ioRelimitation) {
  ZIM_RETURN_IF_NULL(iRibbon && ioRelimitation, false);
  ZIMRlmMacroTool* macroTool = ioRelimitation->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMTopRibNuplet* first = iRibbon->GetNuplet(iFirst);
  auto* track = ZIMCast<ZIMEdge>(first->GetTrack(iSupport));
  if (!track) return false;

  ZIMListPtrZIMTopRibNuplet made;
  if (!first->IsInOrConfused(iSupport)) {
    ZIMTopRibSupport* support = first->GetSupp(iSupport);
    if (support->GetDimension() != kFaceDimension) return false;

    // The relimiting side follows the face that ran out; the skin side is left to the completion.
    std::unique_ptr<ZIMTopRibSupport> supports[2] = {std::make_unique<ZIMTopRibSupport>(*support),
                                                     std::make_unique<ZIMTopRibSupport>()};
    // The list holds raw pointers to the two supports, so the changes that SwitchOutSupportsIn
    // makes in place are seen through it.
    const ZIMListPtrZIMTopRibSupport pair{supports[0].get(), supports[1].get()};
    macroTool->GetTool(pair);

    bool isSwitched[2] = {false, false};
    if (!SwitchOutSupportsIn(*macroTool, supports, isSwitched)) return false;

    ZIMTopRibTool* tool = macroTool->GetTool(pair);
    ZIMTopRibNuplet* section = tool ? tool->CreateNuplet(pair) : nullptr;
    ZIM_RETURN_IF_NULL(section, false);
    // Owned from here on, so that an exception or a section without a switched cutting frees it;
    // the release below passes it on to the list.
    std::unique_ptr<ZIMTopRibNuplet> held(section);
    section->SetTool(tool);
    if (ZIMIntRibNuplet* intersection = ToIntRibNuplet(section))
      intersection->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);
    // Comes before LayCopyOfStretch, so that the copied edge and vertices are the last ones set.
    // With iSupport 2, what the first section has on support 2 goes to support 1 here.
    section->DuplicateOutputsOnSupport(first, iSupport, kRelimitingSupport);

    LayCopyOfStretch(*iRibbon, track, *first, iLast, iSupport, *section);
    SetExtrapolationContactCells(iRibbon, iFirst, iLast, iSupport, *section);

    if (SwitchCuttings(*section, isSwitched)) made.Append(held.release());
  }

  ioRelimitation->SetList(made, 1, 1, kForward);
  return !made.IsEmpty();
}

void ZIMTopRibExtractAndComplete::LayCopyOfStretch(ZIMTopRib& iRibbon, ZIMEdge* iTrack, ZIMTopRibNuplet& iFirst,
                                                   int iLast, int iSupport, ZIMTopRibNuplet& ioSection) {
  ZIMEdge* copy = nullptr;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  // One section stands for the whole range: for sections 3 to 5, the copy runs from the start
  // vertex of section 3 to the end vertex of section 5.
  CreateTrackAndVertices(iRibbon.GetCreationBody(), iTrack, iFirst.GetEndVertex(kAtStart, iSupport),
                         iRibbon.GetNuplet(iLast)->GetEndVertex(kAtEnd, iSupport), copy, start, end);
  for (int slot = 1; slot <= 2; ++slot) {
    ioSection.SwapTrack(slot, copy);
    ioSection.SwapEndVertex(start, slot, kAtStart);
    ioSection.SwapEndVertex(end, slot, kAtEnd);
  }
}

void ZIMTopRibExtractAndComplete::SetExtrapolationContactCells(ZIMTopRib* iRibbon, int iFirst, int iLast, int iSupport,
                                                               ZIMTopRibNuplet& ioSection) {
  if (iFirst > 1)
    if (ZIMCell* cell = FindExtrapolationContactCell(iRibbon, kBackward, iFirst, iSupport))
      ioSection.SetExtrapolationContactCell(kAtStart, kRelimitingSupport, cell, false, nullptr, false);
  if (iLast < iRibbon->GetSize())
    if (ZIMCell* cell = FindExtrapolationContactCell(iRibbon, kForward, iLast, iSupport))
      ioSection.SetExtrapolationContactCell(kAtEnd, kRelimitingSupport, cell, false, nullptr, false);
}

ZIMCell* ZIMTopRibExtractAndComplete::FindExtrapolationContactCell(ZIMTopRib* iRibbon, int iDir, int iIndex,
                                                                   int iSupport) {
  ZIM_RETURN_IF_NULL(IsADirection(iDir) && iRibbon, nullptr);
  if (!iRibbon->HasIndex(iIndex + iDir)) return nullptr;

  // The first section on another face knows where the extrapolation touched it.
  ZIMCell* face = iRibbon->GetNuplet(iIndex)->GetSupp(iSupport)->GetSuppCell();
  // Skips the sections that are still on the face. From section 4 going forward, with 5 on the
  // same face and 6 on another, the index stops at 6; if all stay on the face, it runs off the
  // ribbon.
  int index = iIndex + iDir;
  while (iRibbon->HasIndex(index) && iRibbon->GetNuplet(index)->GetSupp(iSupport)->GetSuppCell() == face) index += iDir;
  if (iRibbon->HasIndex(index)) {
    // The section is asked for its end that faces back, hence -iDir. Only a cell found here is
    // noted for ForbidExtrapolationWhereRibbonMeets; a link found below is returned without being
    // noted.
    if (ZIMCell* cell = iRibbon->GetNuplet(index)->GetExtrapolationContactCell(-iDir, iSupport)) {
      (iDir == kForward ? _ExtrapolationCellAfter : _ExtrapolationCellBefore) = cell;
      return cell;
    }
  }

  // Else the link through which the track leaves the face, along the sections that stay on it.
  ZIMCell* link = iRibbon->GetNuplet(iIndex)->GetContactLinkCell(iDir, iSupport);
  // The starting section was asked at its far end; the following ones are asked at the end they
  // turn to it. The search stops at the first link or the first section on another face, and may
  // give null.
  for (index = iIndex + iDir; !link && iRibbon->HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* section = iRibbon->GetNuplet(index);
    if (section->GetSupp(iSupport)->GetSuppCell() != face) break;
    link = section->GetContactLinkCell(-iDir, iSupport);
  }
  return link;
}
