/*
 * Walks through the pairs of relimiting and skin support that may continue a section, on top of
 * the base enumeration. GetNextCandidate looks one combination ahead: if staying on the finished
 * face has an alternative, it stores copies of the pair and returns the alternative, then draws on
 * the copies once the base has run out. IsNewIndexValid judges a set of indices, down to keeping
 * the present supports. Below their configuration levels the base answers stand.
 */
#include "relimitation/ribbons/ZIMRlmRibNupletCand.h"

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMFace.h"

namespace {

/// The face that a relimiting support stands for: the one its loop extension replaces, else its own cell.
ZIMCell* FaceStoodFor(const ZIMTopRibSupport& iSupport) {
  // Preferring the replaced face makes a support on a loop extension compare equal to one on the
  // original face.
  if (ZIMFace* old = iSupport.GetOldSuppCell()) return old;
  return iSupport.HasSuppCell() ? iSupport.GetSuppCell() : nullptr;
}

}  // namespace

ZIMRlmRibNupletCand::ZIMRlmRibNupletCand(int iDirection, ZIMTopRibNuplet* iSection)
    : ZIMTopRibNupletCand(iDirection, iSection), _Section(ToRlmNuplet(iSection)) {
  if (!iSection) ZIMQRXnull();
}

ZIMRlmRibNupletCand::~ZIMRlmRibNupletCand() {
  _Section = nullptr;
  // These copies die with the enumeration, so a support handed out from the lists must not be used
  // after it.
  for (ZIMTopRibSupport* support : _PostponedRelimiting) delete support;
  for (ZIMTopRibSupport* support : _PostponedSkin) delete support;
}

bool ZIMRlmRibNupletCand::GetNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave) {
  const bool isFound = ZIMTopRibNupletCand::GetNextCandidate(oSupports, iSave);
  ZIM_RETURN_IF_NULL(_Section, false);
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_PropagConfCand_MinDistMultipleFreeList, _Config,
                "ZIMRlmRibNupletCand::GetNextCandidate"))
    return isFound;
  const int dimension = _Section->GetDimension();
  const int rlm = _Section->GetRlmIndex();
  const int skin = _Section->GetSkinIndex();
  if (rlm < 1 || rlm > dimension || skin < 1 || skin > dimension) return isFound;

  const auto handOut = [&](ZIMTopRibSupport* iRelimiting, ZIMTopRibSupport* iSkin) {
    if (oSupports.Size() < dimension) oSupports.Resize(dimension, nullptr);
    oSupports[rlm] = iRelimiting;
    oSupports[skin] = iSkin;
  };

  if (isFound) {
    ZIMTopRibSupport* relimiting = oSupports.Size() >= rlm ? oSupports[rlm] : nullptr;
    ZIMTopRibSupport* skinSupport = oSupports.Size() >= skin ? oSupports[skin] : nullptr;
    ZIM_RETURN_IF_NULL(relimiting && skinSupport, false);
    ZIMCell* sectionFace = FaceStoodFor(*_Section->GetSupp(rlm));
    // A candidate that stays on the face of a section whose end is finished there is tried after all the others.
    if (_Section->IsComplete(_Direction, rlm) && _Section->QueryEdgeExtrapolationDone(_Direction, rlm) &&
        FaceStoodFor(*relimiting) == sectionFace) {
      // Copied before the base moves on, since that call refills oSupports; if nothing follows,
      // the unused copies are freed here.
      auto keptRelimiting = std::make_unique<ZIMTopRibSupport>(*relimiting);
      auto keptSkin = std::make_unique<ZIMTopRibSupport>(*skinSupport);
      if (ZIMTopRibNupletCand::GetNextCandidate(oSupports, true)) {
        _PostponedRelimiting.Append(keptRelimiting.release());
        _PostponedSkin.Append(keptSkin.release());
        _PostponedUsed.Append(0);
      } else {
        // Nothing else is left: the combination itself is handed out. The enumeration still holds it unchanged.
        handOut(relimiting, skinSupport);
      }
    }
    return true;
  }

  // Each call hands out the first entry still at 0. With two put off, the flags go 0,0, then 1,0,
  // then 1,1, and the next call returns false.
  for (int postponed = 1; postponed <= _PostponedUsed.Size(); ++postponed) {
    if (_PostponedUsed[postponed] != 0) continue;
    _PostponedUsed[postponed] = 1;
    handOut(_PostponedRelimiting[postponed], _PostponedSkin[postponed]);
    return true;
  }
  return false;
}

bool ZIMRlmRibNupletCand::IsNewIndexValid() {
  const bool isValid = ZIMTopRibNupletCand::IsNewIndexValid();
  ZIM_RETURN_IF_NULL(_Section, false);
  if (!HasLevel(ZIMQRXVersionLevel_RollingEdgeCrvPln_LimitConfiguration, _Config,
                "ZIMRlmRibNupletCand::IsNewIndexValid"))
    return isValid;

  const int nbSupports = static_cast<int>(_SupCands.size());
  if (isValid) {
    // One index in range is enough: indices 0 and 1 with 2 and 1 candidates pass on support 2. If
    // none is in range, even a valid base answer must pass the tests below.
    for (int support = 1; support <= nbSupports; ++support) {
      const int index = _Index[support];
      if (index >= 1 && index <= _SupCands[support - 1].GetNbSupportCandidates()) return true;
    }
  }
  if (nbSupports < 2) return false;

  // With the candidate sets settled, keeping the supports is worth a try unless the track runs along their border.
  const ZIMTopRibSupCand& first = _SupCands[0];
  const ZIMTopRibSupCand& second = _SupCands[1];
  // Each set must be frozen or empty, and at least one frozen; two empty sets that are not frozen
  // do not count.
  const bool isSettled = (first.GetNbSupportCandidates() == 0 && second.IsFrozen()) ||
                         (second.GetNbSupportCandidates() == 0 && first.IsFrozen()) ||
                         (first.IsFrozen() && second.IsFrozen());
  if (!isSettled) return false;
  // The track on support 1 is tested against both support cells; without a track there is no
  // border to run along.
  ZIMCell* track = _Section->GetTrack(1);
  if (!track) return true;
  for (int support = 1; support <= 2; ++support) {
    ZIMTopRibSupport* sectionSupport = _Section->GetSupp(support);
    if (sectionSupport->HasSuppCell() && TopologicalBasic::IsOnBorder(track, sectionSupport->GetSuppCell()))
      return false;
  }
  return true;
}
