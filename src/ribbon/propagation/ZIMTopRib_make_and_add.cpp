// Filling an empty ribbon with one of the solutions computed on a set of supports.

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// Where the expected and the actual start of a ribbon are shown.
constexpr int kStartContactsChannel = 6;

constexpr const char* kLevelLabel = "ZIMTopRib::MakeAndAddNuplets";

/// Deletes the sections that a computation left in the array, unless they were handed on.
class SolutionsGuard {
 public:
  explicit SolutionsGuard(ZIMArrayOfNupletsLists& ioSolutions) : _Solutions(ioSolutions) {}
  SolutionsGuard(const SolutionsGuard&) = delete;
  SolutionsGuard& operator=(const SolutionsGuard&) = delete;
  ~SolutionsGuard() {
    _Solutions.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    _Solutions.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  }

 private:
  ZIMArrayOfNupletsLists& _Solutions;
};

bool BeginsConfused(const ZIMListPtrZIMTopRibNuplet& iSections) {
  return !iSections.IsEmpty() && (Required(iSections.First())->GetSolType() & kSolConfused);
}

/// Moves the solutions that begin with a confused section behind the others, the first moved ending last.
void MoveConfusedSolutionsLast(ZIMArrayOfNupletsLists& ioSolutions) {
  int lastUnmoved = ioSolutions.GetNbLists();
  for (int list = 1; list < lastUnmoved;) {
    if (!BeginsConfused(ioSolutions.GetList(list))) {
      ++list;
      continue;
    }
    ZIMListPtrZIMTopRibNuplet moved = std::move(ioSolutions.GetList(list));
    for (int next = list; next < lastUnmoved; ++next)
      ioSolutions.GetList(next) = std::move(ioSolutions.GetList(next + 1));
    ioSolutions.GetList(lastUnmoved--) = std::move(moved);
  }
}

/// The position of the first section that is the model's solution, which then takes the model's sides; 0 for none.
int FindMatchingPosition(const ZIMListPtrZIMTopRibNuplet& iSections, const ZIMTopRibNuplet& iModel) {
  for (int position = 1; position <= iSections.Size(); ++position) {
    ZIMTopRibNuplet* section = Required(iSections[position]);
    if (!section->IsSolOk(iModel, false, ZIMTopRibPropagation::kNormal, nullptr)) continue;
    section->SetSolType(&iModel);
    return position;
  }
  return 0;
}

/// For a single track on two supports: the angle between the supports' normals at the end reached.
double AngleBetweenSupports(ZIMTopRibNuplet& iSection, int iDir, int iNbSupports) {
  if (!iSection.IsSingleTrack() || iNbSupports != 2) return 0;
  ZIMMathPoint point;
  ZIMMathVector first, second;
  if (!iSection.EvalOnNuplet(iDir, 1, kAskNormal, point, first) ||
      !iSection.EvalOnNuplet(iDir, 2, kAskNormal, point, second))
    return 0;
  return first.GetAngleTo(second);
}

/// Whether the section begins, on every support, where the tool expects the ribbon to start: at the expected vertex,
/// or by it as link cell. Where no vertex is expected, a start that leaves by no link cell fits.
bool BeginsOnStartContacts(ZIMTopRibNuplet& iSection, int iDir, const ZIMSupContacts& iStarts) {
  bool fits = true;
  for (int support = 1; support <= iSection.GetDimension(); ++support) {
    const ZIMSupContact contact = iSection.GetSupContact(-iDir, support);
    const ZIMVertex* expected = support <= std::ssize(iStarts) ? iStarts[support - 1].GetEndVertex() : nullptr;
    if (expected == contact.GetEndVertex() || expected == contact.GetLinkCell()) continue;
    fits = false;
    if (const ZIMQRXActivateDebug* debug = GetTopRibDebug(kStartContactsChannel)) {
      debug->Show(contact.GetEndVertex(), ZIMTopDbgAttribut{7, 0, 7});
      debug->CheckPoint("Actual start of Rib");
    }
  }
  return fits;
}

/// Which of the two sections reach, at the end in the direction, one of the tool's exits.
struct ExitsReached {
  bool byNew = false;
  bool byChosen = false;
};

ExitsReached ReachExits(ZIMTopRibTool& iTool, int iDir, ZIMTopRibNuplet& iNew, ZIMTopRibNuplet& iChosen,
                        bool iEndVertexSuffices) {
  ExitsReached reached;
  ZIMSupContacts exits(iNew.GetDimension());
  for (int exit = 1; exit <= iTool.GetNbExitContact(); ++exit) {
    if (!iTool.GetContacts(exit, iDir, &iNew, exits)) continue;
    for (int support = 1; support <= iNew.GetDimension(); ++support) {
      const ZIMVertex* vertex = exits[support - 1].GetEndVertex();
      const ZIMSupContact ofNew = iNew.GetSupContact(iDir, support);
      const ZIMSupContact ofChosen = iChosen.GetSupContact(iDir, support);
      if ((vertex == ofNew.GetEndVertex() && vertex == ofNew.GetLinkCell()) ||
          (iEndVertexSuffices && vertex == ofNew.GetEndVertex()))
        reached.byNew = true;
      if (iEndVertexSuffices && vertex == ofChosen.GetEndVertex()) reached.byChosen = true;
    }
  }
  return reached;
}

bool IsConfusedWith(ZIMTopRibNuplet& iSection, const ZIMEdge* iEdge) {
  ZIMCell* cell = nullptr;
  return iSection.IsConfused(1, &cell) && ZIMCast<ZIMEdge>(cell) && cell == iEdge;
}

/// The choice, among the solution lists, of the section that matches the model and is to be added. The tie-break
/// between two sections that nothing else tells apart is the ribbon's own (1: the first, 2: the second).
struct MatchingSectionChoice {
  using TieBreak = std::function<int(ZIMTopRibNuplet*, ZIMTopRibNuplet*)>;

  ZIMTopRibTool& tool;
  const int dir;
  ZIMArrayOfNupletsLists& solutions;
  const ZIMEdge* edge;
  const bool withInits;
  const bool comparesAngles;
  const double angleTolerance;
  const TieBreak tieBreak;
  const int nbLists = solutions.GetNbLists();
  std::vector<double> angles = std::vector<double>(nbLists, 0.0);
  int chosenList = 0;
  int chosenPosition = 0;

  void Choose(const ZIMTopRibNuplet& iModel, int iNbSupports, bool iCheckStart);
  bool IsBetter(int iList, ZIMTopRibNuplet& iNew) const;
};

/// Goes through the lists in order and keeps, of the sections matching iModel, the best one.
void MatchingSectionChoice::Choose(const ZIMTopRibNuplet& iModel, int iNbSupports, bool iCheckStart) {
  for (int list = 1; list <= nbLists; ++list) {
    const ZIMListPtrZIMTopRibNuplet& sections = solutions.GetList(list);
    const int position = FindMatchingPosition(sections, iModel);
    if (position == 0) continue;
    ZIMTopRibNuplet& matching = *sections[position];
    angles[list - 1] = AngleBetweenSupports(matching, dir, iNbSupports);

    const ZIMSupContacts* starts = tool.GetInitContact();
    if (!starts) ThrowInternalError(kCodeBadArgument);
    if (!BeginsOnStartContacts(matching, dir, *starts) && iCheckStart) continue;

    if (chosenList == 0 || IsBetter(list, matching)) {
      chosenList = list;
      chosenPosition = position;
    }
  }
}

/// Whether the matching section of list iList is to replace the chosen one. A later solution does, unless the chosen
/// one reaches an exit that it does not, makes a clearly wider angle, or the new one starts confused with the edge.
bool MatchingSectionChoice::IsBetter(int iList, ZIMTopRibNuplet& iNew) const {
  ZIMTopRibNuplet& chosen = *solutions.GetNupletInList(chosenList, chosenPosition);
  bool triesAngles = false;
  if (tool.GetNbExitContact() >= 1) {
    const ExitsReached reached = ReachExits(tool, dir, iNew, chosen, withInits);
    if (!withInits && !reached.byNew) return false;
    if (withInits) {
      if (reached.byNew && !reached.byChosen) return true;
      if (reached.byNew && reached.byChosen && chosen.GetGeoNuplet()->GetIndexOfUsedExit() == kNoContact &&
          iNew.GetGeoNuplet()->GetIndexOfUsedExit() >= 0)
        return true;
      if (!reached.byNew && reached.byChosen) return false;
      triesAngles = !reached.byNew && !reached.byChosen;
    }
  }
  if (triesAngles && comparesAngles) {
    const double chosenAngle = angles[chosenList - 1], newAngle = angles[iList - 1];
    if (chosenAngle > newAngle && chosenAngle - newAngle > angleTolerance) return false;
  }
  if (withInits && edge) {
    if (IsConfusedWith(iNew, edge)) return false;
    if (IsConfusedWith(chosen, edge)) return true;
  }
  if (iList == nbLists && withInits) {
    const int best = tieBreak(&chosen, &iNew);
    if (best == 0 || best == 3) ThrowInternalError(kCodeImpossibleState);
    return best == 1;
  }
  return true;
}

}  // namespace

bool ZIMTopRib::MakeAndAddNuplets(int iDir, ZIMTopRibTool* iTool, const ZIMListPtrZIMTopRibSupport& iSupports,
                                  ZIMTopRibGeoNuplet* iGeoNuplet, ZIMTopRibNuplet* iModel, bool iConfusedLast,
                                  ZIMEdge* iEdge, bool iCheckStart) {
  ZIM_RETURN_IF_NULL(iTool, false);
  std::unique_ptr<ZIMTopRibNuplet> ownedModel;
  if (!iModel) {
    ownedModel.reset(iTool->CreateNuplet(iSupports));
    ZIM_RETURN_IF_NULL(ownedModel, false);
    ownedModel->SetTool(iTool);
  }
  ZIMTopRibNuplet& model = iModel ? *iModel : *ownedModel;
  if (iGeoNuplet) model.SetGeoNuplet(iGeoNuplet);

  ZIMArrayOfNupletsLists solutions;
  const SolutionsGuard guard(solutions);
  model.ComputeNuplets(iDir, solutions, nullptr);
  if (solutions.IsEmpty()) return false;
  if (iConfusedLast) MoveConfusedSolutionsLast(solutions);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool withInits = HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, config, kLevelLabel);
  const bool comparesAngles = iSupports.Size() == 2 && HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, config,
                                                                "ZIMTopRib::IntersectTrack according to Fillet_R17SP2");
  const double angleTolerance = ZIMGetTolerance(GetFactory()).GetAngularResolution();
  const auto tieBreak = [&](ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond) {
    return SelectBestNuplet(iFirst, iSecond, iTool->GetInitContact());
  };
  MatchingSectionChoice choice{*iTool, iDir, solutions, iEdge, withInits, comparesAngles, angleTolerance, tieBreak};
  choice.Choose(model, iSupports.Size(), iCheckStart);
  if (choice.chosenList == 0) return false;

  ZIMListPtrZIMTopRibNuplet& chosen = solutions.GetList(choice.chosenList);
  SetList(chosen, choice.chosenPosition, choice.chosenPosition, iDir);
  chosen.RemoveAll();
  SetLastSolNuplet(iDir, solutions, true);
  return true;
}

bool ZIMTopRib::MakeAndAddNupletWithInits(int iDir, std::span<const ZIMRibSupportInit> iInits, ZIMCell*,
                                          bool iCheckStart) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const int nbSupports = macroTool->GetNbSupports();
  if (std::ssize(iInits) != nbSupports) ThrowInternalError(kCodeBadArgument);

  std::vector<std::unique_ptr<ZIMTopRibSupport>> owned;
  ZIMListPtrZIMTopRibSupport supports;
  ZIMSupContacts contacts;
  for (const ZIMRibSupportInit& init : iInits) {
    ZIMCell* cell = init.face ? init.face : init.cell;
    auto& support =
        owned.emplace_back(std::make_unique<ZIMTopRibSupport>(cell, init.orientation, init.supportType, init.solType));
    if (init.loopExtension) support->SetLoopExtension(init.loopExtension);
    supports.Append(support.get());
    contacts.emplace_back(init.endVertex, init.linkCell, init.trackCell, cell, init.contactType);
  }
  if (const ZIMQRXActivateDebug* debug = GetTopRibDebug(kStartContactsChannel)) {
    for (const ZIMRibSupportInit& init : iInits)
      if (init.endVertex) debug->Show(init.endVertex, ZIMTopDbgAttribut{0, 7, 7});
    debug->CheckPoint("Expected start of Rib");
  }

  ZIMTopRibTool* tool = macroTool->GetTool(supports);
  ZIM_RETURN_IF_NULL(tool, false);
  tool->SetInitContact(std::move(contacts));
  const std::unique_ptr<ZIMTopRibNuplet> model(tool->CreateNuplet(supports));
  ZIM_RETURN_IF_NULL(model, false);
  model->SetTool(tool);

  try {
    return MakeAndAddNuplets(iDir, tool, supports, nullptr, model.get(), false, nullptr, iCheckStart);
  } catch (const ZIMError&) {
    // The model's tracks may be shared with the sections that were deleted.
    for (int support = 1; support <= model->GetDimension(); ++support) model->SwapTrack(support, nullptr);
    throw;
  }
}
