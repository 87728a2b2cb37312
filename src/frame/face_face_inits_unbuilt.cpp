// Operations that are declared but not written yet.

#include "frame/ZIMFilletFaceFace.h"
#include "frame/ZIMGenRibInit.h"

#include "base/faults.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

// The base takes the journal first and the working body second, the reverse of the order here. The
// two face lists and the integer list have no name, so nothing of them is kept; the radius, both
// bodies, both domains and the propagation type are.
ZIMFilletFaceFace::ZIMFilletFaceFace(double iRadius, ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                     const ZIMListPtrZIMFace*, ZIMBody* iBody2, ZIMDomain* iDomain2,
                                     const ZIMListPtrZIMFace*, ZIMQRXJournalList* iJournal, const ZIMRawCollint*,
                                     ZIMBody::ZIMPropagationTypePr3 iPropagation)
    : ZIMRibInit(iJournal, iWorkingBody),
      _Radius(iRadius),
      _Body1(iBody1),
      _Domain1(iDomain1),
      _Body2(iBody2),
      _Domain2(iDomain2),
      _PropagationType(iPropagation) {
  // The base and the members are already set at this point. If the macro leaves by an exception,
  // the language destroys them again but does not run the destructor of this class.
  ZIM_NOT_BUILT();
}
// A destructor is noexcept unless its declaration, a base or a member says otherwise, so an
// exception that left this body would end the program.
ZIMFilletFaceFace::~ZIMFilletFaceFace() { ZIM_NOT_BUILT(); }
// A function that answers a value must not run past its closing brace. With no return here, the
// macro must not give control back, and the same holds for the other functions below that answer a
// value.
bool ZIMFilletFaceFace::Init() { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::InitLocals(ZIMListPtr<ZIMListPtrZIMCell>&, ZIMListPtrZIMBody&, ZIMListPtrZIMDomain&,
                                   ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool ZIMFilletFaceFace::InitStep2(ZIMListPtr<ZIMListPtrZIMCell>&, int) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::PostProcessInits() { ZIM_NOT_BUILT(); }
// The two overloads differ only by the leading integer. Each has its own body, and neither
// forwards to the other.
bool ZIMFilletFaceFace::ContinuousRibbonSolution(int, ZIMBlendRib*) { ZIM_NOT_BUILT(); }
bool ZIMFilletFaceFace::ContinuousRibbonSolution(ZIMBlendRib*) { ZIM_NOT_BUILT(); }

int ZIMFilletFaceFace::RibbonAnalysis(ZIMListPtrZIMTopRibNuplet&, std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::InitsSelection(ZIMArrayOfNupletsLists&, std::vector<ZIMFaceFaceInit>&,
                                       std::vector<ZIMFaceFaceInit>&, bool*) {
  ZIM_NOT_BUILT();
}
void ZIMFilletFaceFace::UpdateInits(int, ZIMArrayOfNupletsLists&, const std::vector<ZIMFaceFaceInit>&,
                                    std::vector<ZIMFaceFaceInit>&, std::vector<ZIMFaceFaceInit>&) {
  ZIM_NOT_BUILT();
}
void ZIMFilletFaceFace::UpdateSecondInitList(std::vector<ZIMFaceFaceInit>&, const std::vector<ZIMFaceFaceInit>&,
                                             std::vector<ZIMFaceFaceInit>&, ZIMListPtrZIMTopRibNuplet&) {
  ZIM_NOT_BUILT();
}
int ZIMFilletFaceFace::GetSingleSolutionIndex(std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::SwapInitSelection(int, std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::GetBestInitSelection(std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::UpdateCurrentRib(std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::CleanAllInits(std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::CleanInits(int, std::vector<ZIMFaceFaceInit>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::UpdateStartAndEndOfInit(ZIMBlendRib*) { ZIM_NOT_BUILT(); }

bool ZIMFilletFaceFace::MultipleRibbonsAllowed() { ZIM_NOT_BUILT(); }
// Nothing is returned, so an answer can leave only through the integer reference, which this body
// does not write.
void ZIMFilletFaceFace::StillValidInitalSolution(int&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::StillValidInitalSolutionWithSpecifiedInitList(int&, std::vector<ZIMFaceFaceInit>&) {
  ZIM_NOT_BUILT();
}
ZIMTopRib* ZIMFilletFaceFace::GetNewInitialRibbon(int) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::CreateWires(ZIMListPtrZIMDomain&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::CreateWiresWithSpecifiedInitList(ZIMListPtrZIMDomain&, const std::vector<ZIMFaceFaceInit>&) {
  ZIM_NOT_BUILT();
}

void ZIMFilletFaceFace::GetSupports(ZIMListPtr<ZIMListPtrZIMCell>&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::GetListOfInitCells(ZIMListPtrZIMCell&) { ZIM_NOT_BUILT(); }
int ZIMFilletFaceFace::IsInitCell(ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::GetAllInitialBodies(ZIMListPtrZIMBody&) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::Update(ZIMQRXJournalList*) { ZIM_NOT_BUILT(); }
void ZIMFilletFaceFace::UpdateSupports(ZIMListPtrZIMBody*, ZIMBody*, ZIMListPtrZIMDomain*, ZIMListPtrZIMDomain*) {
  ZIM_NOT_BUILT();
}

// Only the working body and the journal are named, and they go to the base in swapped order. The
// three groups of body, domain and cell list, the integer list and the propagation type are
// dropped.
ZIMGenRibInit::ZIMGenRibInit(ZIMBody* iWorkingBody, ZIMBody*, ZIMDomain*, ZIMListPtrZIMCell&, ZIMBody*, ZIMDomain*,
                             ZIMListPtrZIMCell&, ZIMBody*, ZIMDomain*, ZIMListPtrZIMCell&, ZIMQRXJournalList* iJournal,
                             ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3)
    : ZIMRibInit(iJournal, iWorkingBody) {
  ZIM_NOT_BUILT();
}
ZIMGenRibInit::~ZIMGenRibInit() { ZIM_NOT_BUILT(); }
