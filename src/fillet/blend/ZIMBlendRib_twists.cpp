// The twisted zones of a fillet ribbon, the errors that explain a twisted or failed end of the connect, and the
// sections that another ribbon of the same operation already covers.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/small_bodies.h"
#include "topops/skin_analysis.h"

namespace {

// The solution type is a bit mask, so the section counts as in as soon as the kSolIn bit is set,
// whatever other bits come with it.
bool IsIn(ZIMTopRibNuplet* iNuplet) { return (iNuplet->GetSolType(0, nullptr) & kSolIn) != 0; }

/// The twist state that a twisted end of the connect gives its section; 0 for an end that is not twisted.
int TwistStateOf(ZIMConnectEnd iEnd) {
  switch (iEnd) {
    case ZIMConnectEnd::kSurface1Twisted: return 1;
    case ZIMConnectEnd::kSurface2Twisted: return 3;
    case ZIMConnectEnd::kBothTwisted: return 2;
    case ZIMConnectEnd::kAngleUnreachable:
    case ZIMConnectEnd::kMiddleLost: return 4;
    default: return 0;
  }
}

bool IsTwistedEnd(ZIMConnectEnd iEnd) {
  return iEnd == ZIMConnectEnd::kSurface1Twisted || iEnd == ZIMConnectEnd::kSurface2Twisted ||
         iEnd == ZIMConnectEnd::kBothTwisted;
}

/// The connect piece of the section's geometric section, and the last section after it on the same piece.
ZIMConnectPiece* PieceRun(const ZIMBlendRib& iRib, int iIndex, int& oLast) {
  oLast = iIndex;
  ZIMTopRibNuplet* section = iRib.GetNuplet(iIndex);
  ZIMConnectPiece* piece = section->ReadGeoNuplet() ? AsBlend(section)->GetConnectPiece() : nullptr;
  while (piece && oLast < iRib.GetSize()) {
    ZIMTopRibNuplet* next = iRib.GetNuplet(oLast + 1);
    // The geometry is tested before AsBlend reads the piece, so a section without any ends the run
    // just as a different piece does.
    if (!next->ReadGeoNuplet() || AsBlend(next)->GetConnectPiece() != piece) break;
    ++oLast;
  }
  return piece;
}

/// The end codes of a piece, in the sense of the ribbon.
std::array<ZIMConnectEnd, 2> EndCodesOf(ZIMConnectPiece* iPiece, ZIMTopRibNuplet* iNuplet) {
  std::array<ZIMConnectEnd, 2> codes = iPiece->GetEndStatuses();
  // The piece reports its ends in its own direction. When the common track runs against the
  // ribbon, the two codes are swapped so that index 0 stands for the ribbon's start.
  if (iNuplet->GetCommonTrackOrientation() == -1) std::swap(codes[0], codes[1]);
  return codes;
}

/// Moves the ends of the ribbon, ioFirst and ioLast, inwards over the sections that stand nowhere against the parting
/// element, as long as sections are left between them.
void MoveInToLocatedEnds(const ZIMBlendRib& iRib, const ZIMTopRibMacroTool& iMacroTool, int& ioFirst, int& ioLast) {
  // One support in or of unknown position is enough to stop the move. Supports without a
  // relimitation mode have no say, so a section whose supports all lack one counts as unlocated.
  const auto unlocated = [&](int iIndex) {
    ZIMTopRibNuplet* section = iRib.GetNuplet(iIndex);
    for (int support = 1; support <= section->GetDimension(); ++support) {
      if (iMacroTool.GetSupportRelimMode(support) == ZIMTopRibMacroTool::kNoRelimMode) continue;
      if (section->GetTypeVsParting(support) & (kPartingIn | kPartingUnknown)) return false;
    }
    return true;
  };
  // With ends 1 and 6 and sections 1 and 2 unlocated, ioFirst becomes 3. If the walk reaches
  // ioLast without finding a located section, ioFirst keeps its value.
  int moved = ioFirst;
  while (moved < ioLast && unlocated(moved)) ++moved;
  if (moved > ioFirst && moved < ioLast) ioFirst = moved;
  // The second walk stops at the start already moved by the first one, so the two ends cannot
  // cross.
  moved = ioLast;
  while (moved > ioFirst && unlocated(moved)) --moved;
  if (moved < ioLast && moved > ioFirst) ioLast = moved;
}

/// The end codes, in the sense of the ribbon, of the connect pieces at both ends of the sections from ioFirst to
/// ioLast: the start of the first piece and the end of the last, or of the first piece alone when there is no other.
/// Each index moves to the far end of its piece's run. Nothing when the first section has no piece.
std::optional<std::array<ZIMConnectEnd, 2>> ReadEndCodes(const ZIMBlendRib& iRib, int& ioFirst, int& ioLast) {
  int firstRunEnd = ioFirst;
  ZIMConnectPiece* startPiece = PieceRun(iRib, ioFirst, firstRunEnd);
  if (!startPiece) return std::nullopt;
  // Both codes are taken from the first piece; the second one stands unless a piece is found at
  // the other end further down.
  std::array<ZIMConnectEnd, 2> codes = EndCodesOf(startPiece, iRib.GetNuplet(ioFirst));
  ioFirst = firstRunEnd;
  // With sections 2 to 9, one piece on 2 to 5 and another on 6 to 9, ioFirst moves to 5 and the
  // end code is read from the second piece. If the first piece runs to 9 or beyond, this block is
  // skipped and ioLast stays at 9.
  if (ioFirst < ioLast) {
    int lastRunEnd = ioLast;
    if (ZIMConnectPiece* endPiece = PieceRun(iRib, ioLast, lastRunEnd)) {
      codes[1] = EndCodesOf(endPiece, iRib.GetNuplet(ioLast))[1];
      ioLast = lastRunEnd;
    }
  }
  return codes;
}

/// The key of the input error of an end whose connect lost a side or could not reach its angle; null for other ends.
const char* LostEndKey(const std::array<ZIMConnectEnd, 2>& iCodes) {
  // The tests go in order of priority, not of position: a ribbon with kMiddleLost at its start and
  // kSide2Lost at its end gets the key for side 2. One key at most is answered for both ends.
  const auto either = [&](ZIMConnectEnd iCode) { return iCodes[0] == iCode || iCodes[1] == iCode; };
  if (either(ZIMConnectEnd::kSide1Lost)) return "TopOpInDraftRelimitation_ERR_6161";
  if (either(ZIMConnectEnd::kSide2Lost)) return "TopOpInDraftRelimitation_ERR_6162";
  if (either(ZIMConnectEnd::kAngleUnreachable) || either(ZIMConnectEnd::kMiddleLost))
    return "TopOpInDraftRelimitation_ERR_6163";
  return nullptr;
}

}  // namespace

// ---- Twisted zones ------------------------------------------------------------------------------------------------

void ZIMBlendRib::SetTwistedPart(int iFirst, int iLast, int iKind) {
  // The untwist object is made at the first twisted part, and its presence alone then makes
  // CheckIfTwisted answer true. Later parts are added to the same object, which is updated
  // beforehand only when the level test fails.
  if (!_UnTwist) {
    _UnTwist = std::make_unique<ZIMTopRibUnTwist>(this, GetSideToKeep(kFirstSurfaceLeftSupport));
  } else if (!HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, GetSoftwareConfiguration(),
                       "ZIMBlendRib::SetTwistedPart")) {
    _UnTwist->Update();
  }
  _UnTwist->AddTwistedPart(iFirst, iLast, iKind);
}

bool ZIMBlendRib::CheckIfTwisted() {
  if (_UnTwist) return true;
  // A start below 1 means there is no effective part to walk, so no section is read.
  if (GetStartOfRib() < 1) return false;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
    if (AsBlend(GetNuplet(index))->IsTwisted(nullptr)) return true;
  return false;
}

// Tells whether the section next to iIndex in direction iDir lies in a recorded twisted zone.
// oKind may be null, and it is left unwritten when the zone is 0, so the caller must set it
// beforehand if it reads it regardless of the answer.
bool ZIMBlendRib::IsNextTwisted(int iDir, int iIndex, int* oKind, int iSupport) {
  if (!_UnTwist) return false;
  int next = iIndex + iDir;
  if ((iDir == kBackward && next < GetStartOfRib()) || (iDir == kForward && next > GetEndOfRib())) {
    // On a closed ribbon the neighbour wraps round: with an effective part from 1 to 8, going
    // forward from 8 gives 1. On an open one there is no neighbour past the end.
    if (!IsClosed()) return false;
    next = iDir == kBackward ? GetEndOfRib() : GetStartOfRib();
  }
  int zone = HasIndex(next) ? _UnTwist->IsNupletInTwist(next) : 0;

  // Sections without track on the support are passed over.
  if (zone == 0 && iSupport >= 1 && HasIndex(next) && GetNuplet(next)->GetDimension() >= iSupport && next < GetSize()) {
    // The walk goes on in direction iDir until it meets a track on the support, and halts at
    // section 1 or at GetSize() at the latest. The zone is looked up again only if the walk moved
    // and the section it stopped on has a track.
    const int start = next;
    while (next > 1 && !GetNuplet(next)->GetTrack(iSupport)) {
      next += iDir;
      if (next >= GetSize()) break;
    }
    if (next != start && HasIndex(next) && GetNuplet(next)->GetTrack(iSupport)) zone = _UnTwist->IsNupletInTwist(next);
  }
  if (oKind && zone != 0) {
    ZIMSupContact* contact = nullptr;
    _UnTwist->GetTwistKindAndContact(zone, *oKind, contact);
  }
  return zone >= 1;
}

bool ZIMBlendRib::IsTwistChecked() {
  const int first = LastExported(kBackward);
  const int last = LastExported(kForward);
  // An empty or inverted range leaves nothing to check and counts as checked.
  if (first == 0 || last == 0 || first > last) return true;
  for (int index = first; index <= last; ++index) {
    ZIMTopRibGeoNuplet* geometry = GetNuplet(index)->ReadGeoNuplet();
    // One section whose surface is still unchecked makes the whole answer false; sections without
    // geometry are passed over.
    if (geometry && !static_cast<ZIMBlendGeoNuplet*>(geometry)->IsSurfaceTwistChecked()) return false;
  }
  return true;
}

void ZIMBlendRib::CreateTwistedTrack(ZIMListPtrZIMDomain& ioTracks) {
  if (_UnTwist)
    _UnTwist->CollectTwistedTracks(ioTracks);
  else
    ZIMTopRibUnTwist::CollectTwistedTracksOfRib(this, ioTracks);
}

void ZIMBlendRib::MarkTwistedNuplet(ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& /*iFaces2*/) {
  if (GetStartOfRib() < 1) return;
  // The second face list is not used; sections are marked from iFaces alone.
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) AsBlend(GetNuplet(index))->MarkIfTwisted(iFaces);
}

bool ZIMBlendRib::UnTwist(ZIMShell* iShell, ZIMQRXJournalList* iJournal, ZIMRlmBlend* iRlmBlend,
                          ZIMRawCollPV* oResult) {
  // With no twisted part recorded there is nothing to repair, which counts as success.
  if (!_UnTwist) return true;
  ZIMBlendParams* params = GetSkinOptions(true);
  ZIM_RETURN_IF_NULL(params, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // Trimming must be set on both sides to turn this off: one side in kTrim and the other in
  // another mode still gives true.
  const bool segmented = !(params->GetSegmentationMode(1) == ZIMDynSegmentationMode::kTrim &&
                           params->GetSegmentationMode(2) == ZIMDynSegmentationMode::kTrim);

  // The zones are processed before DisconnectAndSelect, whose outcome is the answer of this
  // method. Processing writes to the caller's journal, while the selection gets a private one that
  // is merged into it afterwards.
  _UnTwist->ProcessTwists(iShell, params->GetReconfigFillFunction(), params->GetInnerTwistFill() != 0, iJournal,
                          segmented);
  ZIMQRXJournalList privateJournal(config);
  const bool repaired = _UnTwist->DisconnectAndSelect(&privateJournal, iRlmBlend, oResult);
  UpdateOfficialJournalWithPrivate(
      iJournal, &privateJournal,
      !HasLevel(ZIMQRXVersionLevel_Fillet_JournalInCaseOfTwistCorrection, config, "ZIMBlendRib::UnTwist"));
  // Once set, the flag stays set, even if a later call uses no fill function.
  _UntwistFillFunctionUsed = _UntwistFillFunctionUsed || _UnTwist->IsFillFunctionUsed();
  return repaired;
}

// Turns the state of the connect at the two ends of the ribbon into an input error. A twist at
// either end takes priority over a lost side or angle, and nothing is answered when neither
// applies. Besides answering, it marks the end sections as twisted.
std::optional<ZIMTopOpInError> ZIMBlendRib::GetConnectedError(ZIMListPtrZIMQRXDiagnosis& ioDiagnoses, ZIMShell* iShell,
                                                              ZIMGeoFactory* iFactory, ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(iShell && iFactory && iJournal && _MacroTool, std::nullopt);
  int first = GetEndNupletIndex(kBackward);
  int last = GetEndNupletIndex(kForward);
  if (!HasIndex(first) || !HasIndex(last)) return std::nullopt;
  // The order matters: the ends are first moved in to located sections, then ReadEndCodes shifts
  // them to the far end of their piece's run. The marks below therefore go on those shifted
  // sections.
  MoveInToLocatedEnds(*this, *_MacroTool, first, last);
  const std::optional<std::array<ZIMConnectEnd, 2>> endCodes = ReadEndCodes(*this, first, last);
  ZIM_RETURN_IF_NULL(endCodes, std::nullopt);
  const std::array<ZIMConnectEnd, 2>& codes = *endCodes;

  // A twisted end marks its section.
  if (const int state = TwistStateOf(codes[0])) AsBlend(GetNuplet(first))->SetTwisted(state);
  if (const int state = TwistStateOf(codes[1])) AsBlend(GetNuplet(last))->SetTwisted(state);

  if (IsTwistedEnd(codes[0]) || IsTwistedEnd(codes[1])) {
    ZIMListPtrZIMFace faces;
    // The skin check is run only if some exported section has not been checked yet. Otherwise the
    // face list stays empty when it goes into MakeTwistError.
    if (!IsTwistChecked()) {
      CheckTwistedSkin(iShell, GetSoftwareConfiguration(), &faces);
      if (!faces.IsEmpty())
        for (int index = 1; index <= GetSize(); ++index) AsBlend(GetNuplet(index))->MarkIfTwisted(faces);
    }
    const ZIMError twist = MakeTwistError(iShell, faces, iFactory);
    // The error takes over the message and diagnoses of the twist; ioDiagnoses is left as it was
    // on this path, unlike on the lost-end path below.
    ZIMTopOpInError error(twist.GetMsgId(), twist.GetMsgCatalog());
    error.SetDiagnosisList(twist.GetDiagnosisList());
    return error;
  }

  const char* key = LostEndKey(codes);
  if (!key) return std::nullopt;
  const ZIMQRXDiagnosis diagnosis(key);
  ZIMListPtrZIMBody location;
  // Without a skin the diagnosis is still issued, with an empty location.
  if (_Skin) location.Append(CreateBodyMonoShell(_Skin, iFactory));
  diagnosis.SetLocation(location);
  ioDiagnoses.Append(diagnosis);
  ZIMTopOpInError error(key);
  error.SetDiagnosisList(ioDiagnoses);
  return error;
}

// ---- Redundancy with another ribbon -------------------------------------------------------------------------------

bool ZIMBlendRib::IsPartiallyRedundantWith(ZIMBlendRib* iOther) {
  ZIM_RETURN_IF_NULL(iOther && _MacroTool, false);
  // This option widens the search on this ribbon to all its sections, and narrows it on the other
  // one to its effective part. Without it, this ribbon's effective part is searched and the
  // other's bounds are passed as 0.
  const bool wholeList = _MacroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr);
  const int from = wholeList ? 1 : GetStartOfRib();
  const int to = wholeList ? GetSize() : GetEndOfRib();
  const int otherFrom = wholeList ? iOther->GetStartOfRib() : 0;
  const int otherTo = wholeList ? iOther->GetEndOfRib() : 0;
  bool contained = false;
  // The lower bound is held at 1 because the start of the effective part can be below 1.
  for (int index = std::max(from, 1); index <= to; ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if (!IsIn(section)) continue;
    ZIMTopRibNuplet* found = nullptr;
    if (!iOther->Contains(section, nullptr, kIgnoreConfusion, otherFrom, otherTo, &found, false)) continue;
    auto* partner = AsBlend(found);
    // The link is set on both sections, so each ribbon can later be asked about its redundancy.
    // When Contains finds a match but gives no section, this side is still linked to the ribbon,
    // with a null partner.
    section->SetRedundantWithRib(iOther, partner);
    if (partner) partner->SetRedundantWithRib(this, section);
    contained = true;
  }
  return contained;
}

// This is not the opposite of NoRedundancy: with five sections in, two of them redundant, both
// answer false. A ribbon with no section in is not redundant at all, so here the answer is false
// and there it is true.
bool ZIMBlendRib::IsEntirelyRedundant() {
  if (!HasNupletIn()) return false;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIMBlendNuplet* partner = nullptr;
    if (IsIn(section) && !section->GetRedundantRib(partner)) return false;
  }
  return true;
}

bool ZIMBlendRib::NoRedundancy() {
  if (!HasNupletIn()) return true;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIMBlendNuplet* partner = nullptr;
    if (IsIn(section) && section->GetRedundantRib(partner)) return false;
  }
  return true;
}

void ZIMBlendRib::CleanPartialRedundancy(ZIMBlendRib* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIMBlendNuplet* partner = nullptr;
    // Links to other ribbons are kept, and the links that iOther's sections hold back to this
    // ribbon are not touched here.
    if (IsIn(section) && section->GetRedundantRib(partner) == iOther) section->SetRedundantWithRib(nullptr, nullptr);
  }
}

void ZIMBlendRib::UpdateSpecmatchingInfoFromRedundantRib(ZIMBlendRib* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  if (GetStartOfRib() < 1) return;
  // The matched indices are gathered first and spread afterwards, so sections marked by the
  // spreading do not become origins themselves.
  ZIMRawCollint matched;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIMBlendNuplet* partner = nullptr;
    if (!IsIn(section) || section->GetRedundantRib(partner) != iOther) continue;
    // A redundant section without a partner ends the whole method here: later sections are not
    // updated and nothing is spread.
    ZIM_RETURN_IF_NULL(partner);
    section->SetIsoTopoSpecMatching(partner);
    if (partner->IsSpecMatching()) {
      section->SetSpecMatching(0.0, 0.0);
      matched.Append(index);
    }
  }
  ZIM_RETURN_IF_NULL(_MacroTool);
  if (!_MacroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr)) return;
  // The matching spreads to the neighbours in on both sides.
  for (const int origin : matched) {
    for (const int dir : kBothEnds) {
      // Each walk stops at the first section that is not in, or at the end of the effective part.
      // With origin 4 in a part from 1 to 7 and section 6 not in, sections 3, 2, 1 and 5 are
      // marked, but 7 is not reached.
      for (int index = origin + dir; IsInEffectivePart(index); index += dir) {
        ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
        if (!(section->GetGlobalSolType() & kSolIn)) break;
        section->SetSpecMatching(0.0, 0.0);
      }
    }
  }
}
