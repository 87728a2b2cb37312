// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMCoveredBumper.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"

// Construction and running

ZIMFilletEdge::ZIMFilletEdge(ZIMEdgeRibbon*, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal)
    : ZIMRibInit(iJournal, iWorkingBody) {
  ZIM_NOT_BUILT();
}
// Not written yet: it must run CleanUp first.
ZIMFilletEdge::~ZIMFilletEdge() = default;
bool ZIMFilletEdge::Init() { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::RunInitialisation() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::CleanUp() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::Isolate(bool) { ZIM_NOT_BUILT(); }

// Supports

void ZIMFilletEdge::GetSupports(ZIMRibStartSlots&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::GetSupports(ZIMRibStartSlots&, ZIMRawCollint&, ZIMBlendRib*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::GetSupports(const ZIMListPtrZIMCell*, const ZIMListPtrZIMCell*, ZIMRibStartSlots&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::GetSupportsFromRib(ZIMRibStartSlots&, ZIMBlendRib*) { ZIM_NOT_BUILT(); }

// The initial edge

ZIMListPtrZIMFace& ZIMFilletEdge::GetBoundingFaces() { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::FindNextInitialEdge(int&) { ZIM_NOT_BUILT(); }
int ZIMFilletEdge::SetLeftAndRightAdjCells(ZIMCell*, ZIMCell*) { ZIM_NOT_BUILT(); }

// The request

int ZIMFilletEdge::IsInitCell(ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::GetListOfInitCells(ZIMListPtrZIMCell&) { ZIM_NOT_BUILT(); }
ZIMShell* ZIMFilletEdge::GetInitialShell() { ZIM_NOT_BUILT(); }
ZIMBody* ZIMFilletEdge::GetInitialBody() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::GetAllInitialBodies(ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::GetAllCellsToWatch(ZIMListPtrZIMCell&, ZIMBody*) { ZIM_NOT_BUILT(); }
double ZIMFilletEdge::GetRadius() { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IsEmptyBecauseOfParting() { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::HasExternalSpine() const { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::GetExternalSpine(ZIMBody*&, ZIMWire*&, ZIMListPtrZIMCell*) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IsMatching(ZIMTopRibNuplet*, ZIMEdge**, bool*) { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::IsMatching(ZIMTopRibNuplet*, int) { ZIM_NOT_BUILT(); }

// Following the body

void ZIMFilletEdge::Update(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::Update(ZIMBody*, ZIMDomain*, ZIMQRXJournalList*, ZIMCellHashTable*, ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::UpdateWithNewBody(ZIMBody*, ZIMBody*, ZIMQRXJournalList*, ZIMQRXJournalList*, ZIMQRXJournalList*) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::UpdateInputBody(ZIMBody*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::UpdateSupports(ZIMListPtrZIMBody*, ZIMBody*, ZIMListPtrZIMDomain*, ZIMListPtrZIMDomain*) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::UpdateParting(ZIMParting*) { ZIM_NOT_BUILT(); }

// Adjacent faces and adoption of candidate sections

bool ZIMFilletEdge::AdjacentFacesInit(int, ZIMBlendRib*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::SetInitSolution(ZIMArrayOfNupletsLists&, const std::vector<SolutionRange>&, int, double, double,
                                    int) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::SetInitSecondarySolution(ZIMArrayOfNupletsLists&, const std::vector<SolutionRange>&, int, double,
                                             double, bool) {
  ZIM_NOT_BUILT();
}
void ZIMFilletEdge::SetInitSecondarySolutionForBoxExtensionTrial(ZIMArrayOfNupletsLists&,
                                                                 const std::vector<SolutionRange>&) {
  ZIM_NOT_BUILT();
}
ZIMBlendRib* ZIMFilletEdge::GetSecondarySolution() { ZIM_NOT_BUILT(); }
bool ZIMFilletEdge::TryWithBoxExtension() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::SelectBestShiftedTrack(ZIMBlendRib*, int&, int&) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::LocalConfusionUpdate(ZIMBlendRib*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::UpdateIsoTopoSpecmatchings(ZIMTopRib*) { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::ForceIsoTopoSpecMatching(ZIMBlendRib*) { ZIM_NOT_BUILT(); }

// Private steps

std::unique_ptr<ZIMBlendRib> ZIMFilletEdge::MakeBlendRib() const { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::AdoptPendingSecondarySolutions() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::DeleteSecondarySolutions() { ZIM_NOT_BUILT(); }
void ZIMFilletEdge::DeleteBoxExtensionTrials() { ZIM_NOT_BUILT(); }
