/*
 * Writes the statistics of a run, without changing the result. In performance mode DumpStats only
 * counts healed and failed edges; otherwise it prints the failures and gaps from EvalResults and
 * goes on to DumpStats2, which measures the healed edges one by one. For a local healing,
 * GroupedTallies sorts the edges by their guide points. For a global one, a single Tally is kept,
 * and TraceGuides comments on the edges that are not sound.
 */
#include <array>
#include <optional>
#include <string>

#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/edge_gaps.h"
#include "healing/operators/model_walks.h"
#include "healing/operators/operator_helpers.h"
#include "topology/ZIMEdge.h"

namespace {

constexpr const char* kRecomputedLabel = "\n Nb Edges recalculees       = ";
constexpr const char* kSoundLabel = "\n Nb Edges recalculees et OK = ";
constexpr const char* kShareLabel = "\n           soit en %        : ";

/// What is known of the guide points of an edge.
enum Group { kNoGroup = 0, kGuidesComputed = 1, kGuidesClose = 2, kGuidesApart = 3 };

// The sound edges are part of the recomputed ones, while failures are counted apart. Dump unpacks
// the three fields by position, so their order matters.
struct Tally {
  int recomputed = 0;
  int sound = 0;
  int failed = 0;
};

// Multiplies before it divides, as integer division would otherwise turn any share below the whole
// into 0. The result is cut, not rounded: 2 of 3 on a scale of 100 gives 66. An empty total gives
// 0.
int Share(int iCount, int iTotal, int iScale) { return iTotal == 0 ? 0 : iCount * iScale / iTotal; }

/// A percentage with one decimal.
std::string FineShare(int iCount, int iTotal) {
  // Works in thousandths and splits off the last digit: 2 of 3 gives 666, written as "66.6".
  const int perMille = Share(iCount, iTotal, 1000);
  return std::to_string(perMille / 10) + "." + std::to_string(perMille % 10);
}

void DumpReducedStats(ZIMTopHealContainer& ioModel) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  // Leaves before the walk over the model, whose counts would have no reader.
  if (!out.IsActive()) return;
  int healed = 0, failed = 0;
  ForEachEdge(ioModel, [&](ZIMTopHealEdge& edge) {
    healed += edge.IsHealed();
    failed += edge.GetNbKO() == 1;
  });
  constexpr const char* kFrame = "\n--------------------    Stats reduites   ----------------------";
  out << "Mode perfo : Stats reduites!\n"
      << kFrame << kRecomputedLabel << healed << "\n Nb X KOs                   = " << failed;
  // Nothing is added when no edge was healed or failed. The wording depends on whether any was
  // healed: none healed and three failed gives the second form, with "0 Edges sur 3".
  if (healed + failed > 0) {
    out << (healed > 0 ? "\n TOPHEAL a traite " : "\n TOPHEAL aurait du traiter ") << healed << " Edges sur "
        << healed + failed;
  }
  out << kFrame << "\n";
}

bool HasTargetsAtBothEnds(ZIMTopHealEdge& ioEdge) {
  ZIMTopHealVertex* start = ZIMTopHealVertex::Cast(ioEdge.GetStartVertex());
  ZIMTopHealVertex* end = ZIMTopHealVertex::Cast(ioEdge.GetEndVertex());
  // A missing end counts as an end without a target.
  return start && end && start->HasTargetPoint() && end->HasTargetPoint();
}

struct GuideGaps {
  double start = 0;
  double end = 0;

  // Answers a value only if the gaps at both ends could be computed, so a caller never sees a pair
  // with one end left at 0.
  static std::optional<GuideGaps> Of(ZIMTopHealEdge& ioEdge) {
    GuideGaps gaps;
    if (!ioEdge.GetStartGuideGap(gaps.start) || !ioEdge.GetEndGuideGap(gaps.end)) return std::nullopt;
    return gaps;
  }
  void TraceAsWide(int iEdgeTag) const {
    ZIMQRXOutput::GetOut() << "\n              " << iEdgeTag << " : Dist pts guides > Tol : StDist = " << start
                           << " et EnDist = " << end;
  }
};

/// Says why the new curve of an edge may have left a gap.
void TraceGuides(ZIMTopHealEdge& ioEdge, double iResolution) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  const int tag = ioEdge.GetCell()->GetTag();
  if (!HasTargetsAtBothEnds(ioEdge)) out << "\nPoints guides non calcules pour arete : " << tag;
  const std::optional<GuideGaps> gaps = GuideGaps::Of(ioEdge);
  if (!gaps) out << "\nPb calcul distance pts guides pour arete : " << tag;
  // Both ends must be too wide for this message. With a resolution of 0.001, gaps of 0.0002 and
  // 0.005 are not traced here, although Classify counts them as apart.
  if (gaps && gaps->start > iResolution && gaps->end > iResolution) gaps->TraceAsWide(tag);
}

/// The edges of a local healing, by what is known of their guide points.
struct GroupedTallies {
  // Indexed by Group, with the first place for edges that fit none.
  std::array<Tally, 4> groups;
  int nbWithoutGroup = 0;

  // Targets at both ends decide the group whatever the distances are. Without them, the edge is
  // close only if both gaps lie below the resolution; with 0.001, gaps of 0.0002 and 0.005 give
  // kGuidesApart. If the gaps cannot be computed, the edge is added to nbWithoutGroup, even when
  // its targets have given it a group.
  Group Classify(ZIMTopHealEdge& ioEdge, double iResolution) {
    const Group known = HasTargetsAtBothEnds(ioEdge) ? kGuidesComputed : kNoGroup;
    const std::optional<GuideGaps> gaps = GuideGaps::Of(ioEdge);
    if (!gaps) {
      ZIMQRXOutput::GetOut() << "\nPb calcul distance pts guides pour arete " << ioEdge.GetCell()->GetTag();
      ++nbWithoutGroup;
      return known;
    }
    const bool areClose = gaps->start < iResolution && gaps->end < iResolution;
    if (!areClose) gaps->TraceAsWide(ioEdge.GetCell()->GetTag());
    return known != kNoGroup ? known : areClose ? kGuidesClose : kGuidesApart;
  }

  void Count(ZIMTopHealEdge& ioEdge, Group iGroup, bool iIsSound) {
    const auto trace = [&](const char* label) {
      ZIMQRXOutput::GetOut() << label << ioEdge.GetCell()->GetTag() << " du groupe : " << iGroup;
    };
    if (ioEdge.GetNbKO() == 1) {
      ++groups[iGroup].failed;
      trace("\nX KO pour arete ");
    }
    // An edge that failed without being healed adds to the failures only.
    if (!ioEdge.IsHealed()) return;
    ++groups[iGroup].recomputed;
    groups[iGroup].sound += iIsSound;
    if (!iIsSound) trace("\nCourbe recalculee KO pour arete ");
  }

  // Leaves out the first place, so edges in kNoGroup show up only through nbWithoutGroup.
  Tally GetTotal() const {
    Tally total;
    for (const Group group : {kGuidesComputed, kGuidesClose, kGuidesApart}) {
      total.recomputed += groups[group].recomputed;
      total.sound += groups[group].sound;
      total.failed += groups[group].failed;
    }
    return total;
  }

  void Dump(ZIMQRXOutput& ioOut) const {
    const auto dumpGroup = [&](Group group, const char* title) {
      const auto [recomputed, sound, failed] = groups[group];
      // A group without recomputed edges is not printed, even if it has failures.
      if (recomputed == 0) return;
      // Both shares refer to the edges tried. Eight recomputed, six of them sound, and two failed
      // give 80 and 60.
      ioOut << title << kRecomputedLabel << recomputed << kShareLabel << Share(recomputed, recomputed + failed, 100)
            << kSoundLabel << sound << kShareLabel << Share(sound, recomputed + failed, 100);
    };
    if (nbWithoutGroup > 0) ioOut << "\n Nb aretes sans groupe      = " << nbWithoutGroup;
    // If all recomputed edges belong to group 1, its figures would only repeat the totals printed
    // just before, so they are left out.
    if (nbWithoutGroup > 0 || GetTotal().recomputed > groups[kGuidesComputed].recomputed) {
      dumpGroup(kGuidesComputed, "\n Stats groupe 1 [pts guides calcules]");
    }
    dumpGroup(kGuidesClose, "\n Stats groupe 2 [pts guides non calcules, OK a la Tol]");
    dumpGroup(kGuidesApart, "\n Stats groupe 3 [pts guides non calcules, KO a la Tol]");
  }
};

}  // namespace

void ZIMTopHealOpeImp::DumpStats() {
  if (_PerfoMode) return DumpReducedStats(*_Container);

  // Both values are fetched before the lambda is used, so the debug file and the normal output
  // show the same figures.
  const int nbFailures = GetNbIntersectionsKO();
  const Evaluation& gaps = EvalResults();
  const auto write = [&](ZIMQRXOutput& out) {
    out << "\n"
        << kDashLine << "\n---------------------- Stats for Healing ----------------------"
        << "\n NbXKo     = " << nbFailures << "\n NbEdgGaps = " << gaps.edges.count
        << "\n EdgMaxGap = " << gaps.edges.max << "\n EdgSumGap = " << gaps.edges.sum
        << "\n NbVtxGaps = " << gaps.vertices.count << "\n VtxMaxGap = " << gaps.vertices.max
        << "\n VtxSumGap = " << gaps.vertices.sum << kDashLine << kDashLine << "\n";
  };
  if (!_DebugFilePath.empty()) {
    // Opened for appending, so the blocks of successive runs follow one another in the file.
    ZIMQRXOutput file(_DebugFilePath, ZIMOpenMode::kAppend);
    write(file);
  }
  write(ZIMQRXOutput::GetOut());
  ZIMTopHealShellEdgeGapAnalyse(GetFactory(), GetSoftwareConfiguration(), _Container->GetResultShell(),
                                _Container->GetResultBody(), false);
  DumpStats2();
}

void ZIMTopHealOpeImp::DumpStats2() {
  const double resolution = GetResolution();
  const auto isSound = [&](ZIMTopHealEdge& edge) {
    // An edge that was not healed is never measured. The comparison is strict: a gap equal to the
    // resolution does not count as sound.
    return edge.IsHealed() && AnalyseResultEdge(edge.GetHEdge(), true).GetTangentOrSnap() < resolution;
  };
  Tally total;
  GroupedTallies tallies;
  if (_Options.globalHealing) {
    // This is the sum of the failures over the edges, whereas the local branch counts the edges
    // with exactly one failure.
    total.failed = GetNbIntersectionsKO();
    ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
      if (!edge.IsHealed()) return;
      ++total.recomputed;
      // The cast to void gives both branches the same type.
      isSound(edge) ? void(++total.sound) : TraceGuides(edge, resolution);
    });
  } else {
    ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
      // Edges that were neither healed nor failed once stay out of the groups.
      if (!edge.IsHealed() && edge.GetNbKO() != 1) return;
      const Group group = tallies.Classify(edge, resolution);
      tallies.Count(edge, group, isSound(edge));
    });
    total = tallies.GetTotal();
  }

  const int nbTried = total.recomputed + total.failed;
  const int nbInvalidated = GetNbInvalidations();
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << "\n" << kDashLine << "\n-------------------- Stats for Healing 2 ----------------------";
  out << kRecomputedLabel << total.recomputed << kShareLabel << FineShare(total.recomputed, nbTried);
  out << kSoundLabel << total.sound << kShareLabel << FineShare(total.sound, nbTried);
  // Invalidated intersections are not among those tried, so they are added to the total. Five
  // invalidated and 45 tried give 5 of 50, written as "10.0".
  out << "\n Nb X invalidees            = " << nbInvalidated << kShareLabel
      << FineShare(nbInvalidated, nbInvalidated + nbTried);
  out << "\n Nb X KO                    = " << total.failed;
  out << "\n Nb X avec trou             = " << total.recomputed - total.sound;
  // After a global healing the groups are empty, and this writes nothing.
  tallies.Dump(out);
  out << kDashLine << kDashLine << "\n";
}
