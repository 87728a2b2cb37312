// Operations that are declared but not written yet: the levels strategy, the analysis of candidate sections and the
// covered ends of an edge-fillet initialisation.

#include "base/faults.h"
#include "fillet/operator/ZIMCoveredBumper.h"
#include "fillet/operator/ZIMFilletEdge.h"

// Levels of faces around the chain

bool ZIMFilletEdge::NonAdjacentFacesInit(bool, int) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::NonAdjacentFacesInitLow(bool, int, bool) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::NonAdjLevelsInit(TriedPairs&, Levels&, Levels&, bool) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::SearchForNewlevel(ZIMBody*, Levels&, const Levels&, bool&, bool&, ZIMListPtrZIMFace&,
                                      ZIMListPtrZIMEdge*, ZIMListPtrZIMEdge*, ZIMListPtrZIMEdge*, bool&) {
  ZIM_NOT_BUILT();
}
bool ZIMFilletEdge::TryNewNonAdjLevels(TriedPairs&, int&, int&, int&) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IdenticalSupports(const ZIMListPtrZIMCell*, const ZIMListPtrZIMCell*) { ZIM_NOT_BUILT(); }

// Analysis of candidate initial sections

int ZIMFilletEdge::RibbonAnalysis(ZIMListPtrZIMEdge&, int, ZIMListPtrZIMTopRibNuplet&, int, int, double&, double&,
                                  SolutionRange&, bool, bool, bool*, bool*) {
  ZIM_NOT_BUILT();
}
int ZIMFilletEdge::RibbonAnalysis(ZIMEdge*, int, ZIMListPtrZIMTopRibNuplet&, int, int, double&, double&, SolutionRange&,
                                  bool, bool, bool*, bool*) {
  ZIM_NOT_BUILT();
}
int ZIMFilletEdge::RibbonAnalysisLow(ZIMListPtrZIMEdge&, int, ZIMListPtrZIMTopRibNuplet&, int, int, double&, double&,
                                     SolutionRange&, bool, bool, bool*, bool*, bool) {
  ZIM_NOT_BUILT();
}
bool ZIMFilletEdge::IsInterferingWithSA(ZIMBlendNuplet*, bool, bool, bool*) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IsInterferingWithSA(ZIMListPtrZIMTopRibNuplet&, int, int, bool, bool*) { ZIM_NOT_BUILT(); }
int ZIMFilletEdge::FindValidInSolution(AnalysisState&) { ZIM_NOT_BUILT(); }
int ZIMFilletEdge::FindValidConfusedSolution(AnalysisState&) { ZIM_NOT_BUILT(); }
double ZIMFilletEdge::GetSecondDistanceTolerance(const AnalysisState&, double) const { ZIM_NOT_BUILT(); }

// Covered ends and covered bumpers

int ZIMFilletEdge::IsCovered(int, ZIMTopRib*) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IsCoveredBumper(ZIMCell*, ZIMCell*) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::AlreadyDefinedBumper(ZIMEdge*, const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::SaveBumpersForEdges(const ZIMListPtrZIMEdge*, const ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
