// One propagation step of a ribbon, and the forgetting of the branches that steps keep for later.

#include <memory>
#include <string>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMQRXFormol.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/ZIMCell.h"

/// One step: from the end section in a direction, it tries the combinations of supports that may come next until one
/// of them continues the ribbon. A combination is tried in a *pass*, which may be repeated on the branches kept from
/// earlier steps (the last solutions), or from a new end when the ribbon already holds what lies beyond.
///
/// The working array holds what the family computes on one combination. The step owns those sections until they are
/// inserted or stored as last solutions; whatever is left in it when the step ends is deleted.
class ZIMTopRib::GrowthStep {
 public:
  GrowthStep(ZIMTopRib& iRib, int iDir, ZIMTopRibPropagation iMode)
      : _Rib(iRib),
        _MacroTool(*Required(iRib.GetMacroTool())),
        _Dir(iDir),
        _Mode(iMode),
        _Debug(GetTopRibDebug(kCandidatesChannel)),
        _EndIndex(iRib.GetEndNupletIndex(iDir)) {}
  GrowthStep(const GrowthStep&) = delete;
  GrowthStep& operator=(const GrowthStep&) = delete;

  ~GrowthStep() {
    _Working.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    _Working.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }

  /// The index of the section that now follows the former end, or 0.
  int Run();

 private:
  void InsertExtraNuplets();
  /// False when something needed is missing, and the step must answer 0 at once.
  bool RunPass();
  bool SetUpPass();
  void LockSupportGeometry();
  bool TryCombination();
  bool MakePrototype(ZIMTopRibTool* iTool);
  bool Choose();
  void MoveToNextCombination();
  void Insert();
  void EndPass();
  void ShowResult() const;

  ZIMTopRibNuplet* Prototype() const { return _PrototypeIsEnd ? _EndNuplet : _Prototype.get(); }
  bool ChoosesFromLastSolutions() const { return _Solutions == _LastSolutions; }

  ZIMTopRib& _Rib;
  ZIMTopRibMacroTool& _MacroTool;
  const int _Dir;
  const ZIMTopRibPropagation _Mode;
  ZIMQRXActivateDebug* const _Debug;

  /// The end that the passes start from. A pass may move it over sections that the ribbon already holds.
  int _EndIndex;
  ZIMTopRibNuplet* _EndNuplet = nullptr;
  int _Result = 0;
  bool _GoOn = true;
  /// The next iteration chooses among the last solutions rather than computing; they are tried once per step.
  bool _Reuse = false;
  bool _ReusedOnce = false;

  // Within a pass
  ZIMTopRibNupletCand* _Candidates = nullptr;
  ZIMListPtrZIMTopRibSupport _Supports;
  bool _HasCandidate = false;
  ZIMTopRibTool* _PreviousTool = nullptr;
  /// The section made on the combination; on the last solutions, the end section stands for it.
  std::unique_ptr<ZIMTopRibNuplet> _Prototype;
  bool _PrototypeIsEnd = false;
  ZIMArrayOfNupletsLists _Working;
  ZIMArrayOfNupletsLists* _LastSolutions = nullptr;
  /// The array that the choice reads: the working array, or the last solutions.
  ZIMArrayOfNupletsLists* _Solutions = nullptr;

  // The choice
  bool _Found = false;
  int _InsertIndex = 0;
  int _ListIndex = 0;
  int _SectionIndex = 0;
  ZIMTopRibNuplet* _Chosen = nullptr;
  ZIMJointRecord _Record;
};

int ZIMTopRib::GetNewNuplets(int iDir, ZIMTopRibPropagation iMode) { return GrowthStep(*this, iDir, iMode).Run(); }

int ZIMTopRib::GrowthStep::Run() {
  if (_Rib.CheckIfEnded(_Dir, _Mode, _EndIndex, true, false)) {
    _Rib.RemoveLastSolNuplet(_Dir);
    return 0;
  }
  if (_Mode == ZIMTopRibPropagation::kCoarse) InsertExtraNuplets();
  if (_Rib.TryAddConfusedNuplet() && _Rib.AddConfusedNuplet(_Dir, _Mode)) return _Rib.GetEndNupletIndex(_Dir);

  while (_GoOn || _Reuse)
    if (!RunPass()) return 0;

  if (_Result == 0) {
    _Rib.RemoveLastSolNuplet(_Dir);
    if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, _Rib.GetSoftwareConfiguration()))
      _Result = _Rib.AttemptSemiDegenNuplet(_Dir, _EndIndex);
  }
  ShowResult();
  return _Result;
}

/// A coarse step first puts back, beyond the end, the rest of the solution that an earlier step set aside there. They
/// join the effective part only if they match, so the passes go on from the same end section.
void ZIMTopRib::GrowthStep::InsertExtraNuplets() {
  ZIMTopRibNuplet* end = _Rib.HasIndex(_EndIndex) ? _Rib._Nuplets[_EndIndex] : nullptr;
  if (_Rib.ExtrapolWithExtraNuplets(_Dir, false) == 0 || !end) return;
  // Sections inserted towards the start renumber the list.
  _EndIndex = _Rib.GetNupletIndex(end);
}

bool ZIMTopRib::GrowthStep::RunPass() {
  if (!SetUpPass()) return false;

  // On an error the ribbon keeps what was inserted, and the sections that the step still holds die with it.
  while (!_Found && (_HasCandidate || _Reuse))
    if (!TryCombination()) return false;
  if (_Found && _Result == 0) Insert();
  EndPass();

  const bool fillsAny = _MacroTool.GetDefaultTypeSol() == kSolAny;
  if (_Result == 0 && !fillsAny)
    _Rib.GetNewNupletsInsideRibbon(_Dir, _EndNuplet, _EndIndex, _Result, _Reuse, _ReusedOnce, _GoOn, false);
  // Once a section is found there is nothing to try again.
  if (_Result != 0 || fillsAny) _GoOn = false;
  return true;
}

bool ZIMTopRib::GrowthStep::SetUpPass() {
  _EndNuplet = _Rib.GetNuplet(_EndIndex);
  _Candidates = _Rib.GetSupportCandidates(_Dir, _Mode, _EndNuplet, false);
  ZIM_RETURN_IF_NULL(_Candidates, false);
  if (_Debug) _Candidates->Show(_Debug, _Rib.GetCreationBody());
  _HasCandidate = _Candidates->GetNextCandidate(_Supports, true);
  if (_HasCandidate) LockSupportGeometry();

  CheckDirection(_Dir);
  bool ownsNuplets = false;
  _LastSolutions = &_Rib.GetLastSolNuplet(_Dir, ownsNuplets);
  _Solutions = nullptr;
  _Found = false;
  _PreviousTool = nullptr;
  _Prototype.reset();
  _PrototypeIsEnd = false;
  _Record.reset();
  return true;
}

/// The geometry of the cells that the ribbon explores must outlive the step, for sections keep referring to it.
void ZIMTopRib::GrowthStep::LockSupportGeometry() {
  if (!_Rib._Formol) _Rib._Formol = std::make_unique<ZIMQRXFormol>();
  for (const ZIMTopRibSupport* support : _Supports) {
    const ZIMCell* cell = support ? support->GetSuppCell() : nullptr;
    if (cell) _Rib._Formol->Lock(cell->GetGeometry());
  }
}

/// One iteration: the present combination, or the last solutions. False when the step must answer 0.
bool ZIMTopRib::GrowthStep::TryCombination() {
  ZIMTopRibTool* tool = _Reuse ? _PreviousTool : _MacroTool.GetTool(_Supports);
  if (_PrototypeIsEnd)
    _PrototypeIsEnd = false;
  else if (_Prototype && tool != _PreviousTool)
    _Prototype.reset();

  if (!_Reuse) {
    _PreviousTool = tool;
    if (!MakePrototype(tool)) return false;
    // The ribbon may already hold, beyond its end, a section that does for this combination.
    const ZIMTopRibPropagation mode =
        HasLevel(ZIMQRXVersionLevel_Rib_PropagCoarseEnhancement_OutsideNeutralDraft, _Rib.GetSoftwareConfiguration())
            ? _Mode
            : ZIMTopRibPropagation::kNormal;
    _Result = _Rib.AddSolIfFound(_Dir, _EndIndex, _Prototype.get(), mode);
    if (_Result == 0)
      _Result =
          _Rib.ReUseLastGeoNupletForExtrapolation(_Dir, _EndIndex, _Prototype.get(), ZIMTopRibPropagation::kNormal);
  }
  if (_Result != 0) {
    _Found = true;
    return true;
  }

  if (!_Reuse) {
    if (IsMultiFaceNotchActivated(_Rib.GetSoftwareConfiguration()) && tool) {
      const int end = _Rib.GetEndNupletIndex(_Dir);
      for (int support = 1; support <= _EndNuplet->GetDimension(); ++support)
        tool->SetInitContactIsOut(support, _Rib.TrackIsBeingOutPropagated(_Dir, end, support));
    }
    _Prototype->ComputeNuplets(_Dir, _Working, nullptr);
    _Solutions = &_Working;
  } else {
    _Solutions = _LastSolutions;
    _PrototypeIsEnd = true;
  }

  if (!Choose()) return false;
  if (!_Found) MoveToNextCombination();
  return true;
}

bool ZIMTopRib::GrowthStep::MakePrototype(ZIMTopRibTool* iTool) {
  if (!iTool) {
    _Record.reset();
    ZIM_RETURN_IF_NULL(iTool, false);
  }
  iTool->SetPrevNuplet(_EndNuplet);
  if (!_Prototype) {
    _Prototype.reset(iTool->CreateNuplet(_Supports));
    if (!_Prototype) _Record.reset();
    ZIM_RETURN_IF_NULL(_Prototype, false);
  } else {
    // The prototype of the former combination takes the supports that have changed.
    for (int support = 1; support <= _Supports.Size(); ++support)
      if (const ZIMTopRibSupport* model = _Supports[support]) _Prototype->SetSupport(support, *model);
  }
  _Prototype->SetTool(iTool);
  return true;
}

/// Takes the last of the branches that GetBestNupletListForInsertion lists, if it joins the ribbon by an ordinary
/// joint. False when the chosen section is missing.
bool ZIMTopRib::GrowthStep::Choose() {
  ZIMRibInsertionChoices choices;
  if (!_Rib.GetBestNupletListForInsertion(_Dir, _Mode, _EndIndex, Prototype(), *_Solutions, choices))
    ThrowInternalError(kCodeNoSolutionChosen);
  if (choices.IsEmpty() || choices.Last().insertIndex <= 0) return true;

  ZIMRibInsertionChoice& choice = choices.Last();
  _InsertIndex = choice.insertIndex;
  _Record = std::move(choice.record);
  _Found = true;
  _ListIndex = choice.listIndex;
  _SectionIndex = choice.sectionIndex;

  const bool isThere = _ListIndex + 1 <= _Solutions->GetNbLists() && _SectionIndex >= 1 &&
                       _SectionIndex <= _Solutions->GetNbNupletsInList(_ListIndex + 1);
  _Chosen = isThere ? _Solutions->GetNupletInList(_ListIndex + 1, _SectionIndex) : nullptr;
  if (!_Chosen) _Record.reset();
  ZIM_RETURN_IF_NULL(_Chosen, false);
  _Chosen->SetSolType(Prototype());
  return true;
}

void ZIMTopRib::GrowthStep::MoveToNextCombination() {
  _HasCandidate = _Candidates->GetNextCandidate(_Supports, true);
  if (!ChoosesFromLastSolutions()) {
    _Working.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    _Working.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
  }
  _Record.reset();
  if (!_HasCandidate && _Rib.FindOtherCandidates(_Dir, _Mode, _EndIndex)) {
    if (_Debug) _Candidates->Show(_Debug, nullptr);
    _HasCandidate = _Candidates->GetNextCandidate(_Supports, true);
  }
  _Reuse = false;
}

/// Inserts the chosen branch from the chosen section on. What lies before that section in the branch stays with it, on
/// the side it came from, for a later coarse step; the other branches become the last solutions.
void ZIMTopRib::GrowthStep::Insert() {
  ZIMListPtrZIMTopRibNuplet& branch = _Solutions->GetList(_ListIndex + 1);
  for (int position = _SectionIndex - 1; position >= 1; --position) {
    ZIMTopRibNuplet* before = std::exchange(branch[position], nullptr);
    if (!before) continue;
    if (before->GetTrack(1)) {
      _Chosen->SetExtraNuplet(-_Dir, before);
    } else {
      _Rib.CleanPrevNuplet(before);
      delete before;
    }
  }

  const int size = branch.Size();
  const bool stops = HasLevel(ZIMQRXVersionLevel_ReflectLine_Junction, _Rib.GetSoftwareConfiguration()) &&
                     _Rib.JunctionReached(_Chosen, _Rib._StartOfRib, _Rib._EndOfRib);
  // At a junction the branch is not inserted; its macro tool deletes its sections at the end.
  if (!stops) {
    int first = _SectionIndex, last = size;
    _Result = _Rib.InsertAt(_InsertIndex, _Dir, std::move(_Record), branch, first, last, false, nullptr);
  }
  if (size - _SectionIndex >= 1) _Rib.CheckContinuityInListOfNuplet(_Dir, _Result);

  branch.RemoveAll();
  if (!ChoosesFromLastSolutions()) {
    _Rib.RemoveLastSolNuplet(_Dir);
    _Rib.SetLastSolNuplet(_Dir, _Working, true);
  }
  if (_Rib.GetNbLastSolNuplets(_Dir) <= 0) _Rib.RemoveLastSolNuplet(_Dir);
  _Reuse = false;
}

void ZIMTopRib::GrowthStep::EndPass() {
  _Prototype.reset();
  _PrototypeIsEnd = false;
  _Record.reset();
  if (!ChoosesFromLastSolutions()) _Working.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
}

void ZIMTopRib::GrowthStep::ShowResult() const {
  if (!_Debug) return;
  std::string text;
  try {
    ZIMGeoFactory* factory = _Rib.GetFactory();
    const int nbSupports = _Rib.GetNuplet(_Rib._StartOfRib)->GetDimension();
    for (int support = 1; support <= nbSupports; ++support)
      ShowRibbon(factory, &_Rib, support, kNoBreak, kKeepShown, kColourDefault, &_Rib._DebugGeometry, nullptr);
    text = _Result != 0 ? "NewNuplet= " + std::to_string(_Result) : "Pas de NewNuplet";
  } catch (const ZIMError&) {
    text = "PBDebug GetNewNuplets";
  }
  _Debug->CheckPoint(text);
  if (_EndNuplet) _EndNuplet->CleanDebug();
}

void ZIMTopRib::RemoveLastSolNuplet(int iDir) {
  CheckDirection(iDir);

  if (_SharedLastSol) {
    // The solutions stored for both directions stay with the other one.
    if (iDir == kBackward) {
      if (_LastSolState.start != LastSolState::kNone) {
        _LastSol.end.StealData(_LastSol.start);
        _LastSolState.end = _LastSolState.start;
      }
      _InitLastSol.end = std::exchange(_InitLastSol.start, nullptr);
    } else if (!_LastSol.end.IsEmpty() || _InitLastSol.end) {
      ThrowInternalError(kCodeBadArgument);
    }
    _SharedLastSol = false;
    return;
  }

  _InitLastSol[iDir] = nullptr;
  const LastSolState state = _LastSolState[iDir];
  if (state == LastSolState::kNone) return;
  ZIMArrayOfNupletsLists& solutions = _LastSol[iDir];
  if (AreLastSolsIdentical()) {
    // The other direction holds the same sections, and they must not be deleted twice.
    if (_LastSol.start.IsArrayAllocationIdentical(_LastSol.end)) ThrowInternalError(kCodeBadArgument);
    solutions.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
  } else if (state == LastSolState::kNupletsOwned) {
    solutions.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    solutions.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
  } else {
    solutions.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }
}
