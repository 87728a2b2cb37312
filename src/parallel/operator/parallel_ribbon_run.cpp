// One run of the ribbon engine along a wire or about a point, and the healing of the raw parallels it gives.

#include "parallel/operator/parallel_ribbon_run.h"

#include <memory>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "parallel/corner/ZIMCornerInit.h"
#include "parallel/ribbon/ZIMParallelInit.h"
#include "ribbon/utilities/error_definition.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopOperator.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topops/parallel/ZIMHealerOperator.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

constexpr std::string_view kNotComputedKey = "TopOpInParallelNotComputed_ERR_6313";

/// The status of an extremity that the healing made.
constexpr int kOlderHealedStatus = 1;
constexpr int kNewerHealedStatus = 3;

/// The initialisation that fits the input's first domain: the circle about a point at the mean of the law, or the
/// parallel of a wire. Null, after the null hook, when there is none.
std::unique_ptr<ZIMRibInit> MakeInitialisation(ZIMQRXJournalList* iJournal, ZIMBody* iResult, ZIMBody* iInput,
                                               ZIMDomain* iDomain, ZIMBody* iSupport,
                                               ZIMParallelTwistCheck iCheckCurvature, ZIMDistanceTool* iDistanceTool,
                                               std::span<ZIMLaw* const> iLaws) {
  ZIMShell* shell = ZIMSupportShellOf(iSupport);
  ZIM_RETURN_IF_NULL(shell, nullptr);
  if (ZIMVertexInVolume* point = ZIMCast<ZIMVertexInVolume>(iDomain)) {
    ZIMCompositeLaw* law = iDistanceTool ? iDistanceTool->GetLaw() : nullptr;
    ZIM_RETURN_IF_NULL(law, nullptr);
    double smallest = 0, largest = 0;
    law->GetValueRange(smallest, largest);
    return std::make_unique<ZIMCornerInit>(iJournal, iResult, iInput, point, iSupport, shell,
                                           (smallest + largest) * 0.5);
  }
  if (ZIMWire* wire = ZIMCast<ZIMWire>(iDomain)) {
    auto init =
        std::make_unique<ZIMParallelInit>(iJournal, iResult, iInput, wire, iSupport, shell, iDistanceTool, iLaws);
    init->SetCheckCurvature(iCheckCurvature);
    return init;
  }
  ZIMQRXnull();
  return nullptr;
}

/// Whether the healed extremities take the newer status.
bool KeepsTwistForLaw(short iLevel) {
  return ZIMCheckEnvOrVersion("TarvelGI01", nullptr) || iLevel >= ZIMQRXVersionLevel_Parallel_KeepTwistForLaw;
}

/// What the healing of one raw parallel makes, released in every case.
struct HealingWork {
  ZIMGeoFactory* factory = nullptr;
  ZIMTopData* data = nullptr;
  ZIMQRXJournalList* officialJournal = nullptr;
  std::shared_ptr<ZIMQRXJournalList> privateJournal;
  ZIMBody* healed = nullptr;
  ZIMBody* output = nullptr;
  ZIMBody* scratch = nullptr;
  std::unique_ptr<ZIMHealerOperator> healer;

  void ReleaseWireObjects() {
    healer.reset();
    factory->Remove(std::exchange(output, nullptr));
    factory->Remove(std::exchange(scratch, nullptr));
  }
  void RestoreJournal() {
    if (data) data->SetJournal(officialJournal);
  }
};

/// The healed wires that take the raw wire's own start and end values: S and E, from 1 in the output, 0 for none.
void ChooseCarriers(ZIMBody* iOutput, ZIMWire* iRaw, bool iNewer, ZIMBody* ioHealed, int& oStart, int& oEnd) {
  const int count = iOutput->GetNbDomains();
  oStart = oEnd = count == 1 ? 1 : 0;
  for (int index = 1; index <= count; ++index) {
    ZIMDomain* domain = iOutput->GetDomain(index);
    ioHealed->AddDomain(domain, ZIMLocation::kFull);
    ZIMWire* wire = ZIMCast<ZIMWire>(domain);
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    if (wire) wire->GetExtremities(start, end);
    if (!wire || start == end || count < 2) continue;
    if (iNewer) {
      if (oStart > 0 && oEnd > 0) continue;
      if (iRaw->GetVertexIndex(start) >= 0) oStart = index;
      if (iRaw->GetVertexIndex(end) >= 0) oEnd = index;
    } else if (oStart > 0 && oEnd > 0) {
      oStart = oEnd = index;
    } else if (oStart == 0) {
      oStart = index;
    } else {
      oEnd = index;
    }
  }
}

/// Sets the value at a place of the list, filling the places before it with 0.
void SetAt(ZIMRawCollint& ioList, int iPlace, int iValue) {
  while (ioList.Size() < iPlace) ioList.Append(0);
  ioList[iPlace] = iValue;
}

/// Heals one raw wire of a parallel into ioWork's output, whose wires join the healed body, and writes their statuses
/// from place iWritten + 1 on: the healed status at both ends, but the raw wire's own start and end statuses
/// (iStartStatus, iEndStatus, when given) at the wires that carry its ends. Answers how many wires came.
int HealWire(HealingWork& ioWork, ZIMWire* iRaw, const ZIMTopData& iHealerData, bool iNewer, int iWritten,
             const int* iStartStatus, const int* iEndStatus, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds) {
  ZIMGeoFactory* factory = ioWork.factory;
  ioWork.output = factory->CreateBody();
  ioWork.healer = std::make_unique<ZIMHealerOperator>(factory, iHealerData, ioWork.output);
  ioWork.scratch = factory->CreateBody();
  ioWork.scratch->AddDomain(iRaw, ZIMLocation::kFull);
  // Completed without freezing: the scratch body shares the raw wire, which must stay as modifiable as it was.
  ioWork.scratch->Completed(false, "HealParallelWires", iHealerData);
  ioWork.healer->SetEdgeReporting(true);
  ioWork.healer->WireHealer(iRaw, ioWork.scratch, ioWork.output);

  const int count = ioWork.output->GetNbDomains();
  const int status = iNewer ? kNewerHealedStatus : kOlderHealedStatus;
  for (int place = iWritten + 1; place <= iWritten + count; ++place) {
    SetAt(ioStarts, place, status);
    SetAt(ioEnds, place, status);
  }
  int start = 0, end = 0;
  ChooseCarriers(ioWork.output, iRaw, iNewer, ioWork.healed, start, end);
  if (start > 0 && iStartStatus) SetAt(ioStarts, iWritten + start, *iStartStatus);
  if (end > 0 && iEndStatus) SetAt(ioEnds, iWritten + end, *iEndStatus);
  return count;
}

/// Heals each wire of the raw parallel into the healed body, with the private journal when there is an official one;
/// the end statuses of the healed wires overwrite those of the raw ones from the first place on.
void HealWiresOf(HealingWork& ioWork, ZIMBody& iParallel, ZIMTopData* iData, short iLevel,
                 const ZIMRawCollint& iStartStatuses, const ZIMRawCollint& iEndStatuses, ZIMRawCollint& ioStarts,
                 ZIMRawCollint& ioEnds) {
  const int nbDomains = iParallel.GetNbDomains();
  if (ioWork.officialJournal) {
    ioWork.privateJournal = std::make_shared<ZIMQRXJournalList>(iData->GetSoftwareConfiguration());
    iData->SetJournal(ioWork.privateJournal.get());
  }
  // The new values overwrite the old ones from the first place on, as the healed wires come.
  for (int index = 1; index <= nbDomains && index <= iStartStatuses.Size(); ++index)
    ioStarts.Append(iStartStatuses[index]);
  for (int index = 1; index <= nbDomains && index <= iEndStatuses.Size(); ++index) ioEnds.Append(iEndStatuses[index]);
  const bool newer = KeepsTwistForLaw(iLevel);
  const ZIMTopData healerData = iData ? *iData : ZIMTopData();
  ioWork.healed = ioWork.factory->CreateBody();
  int written = 0;
  for (int index = 1; index <= nbDomains; ++index) {
    ZIMWire* raw = ZIMCast<ZIMWire>(iParallel.GetDomain(index));
    if (!raw || raw->GetNbCells() == 0) continue;
    const int* rawStart = index <= iStartStatuses.Size() ? &iStartStatuses[index] : nullptr;
    const int* rawEnd = index <= iEndStatuses.Size() ? &iEndStatuses[index] : nullptr;
    written += HealWire(ioWork, raw, healerData, newer, written, rawStart, rawEnd, ioStarts, ioEnds);
    ioWork.ReleaseWireObjects();
  }
  if (ioWork.privateJournal) {
    ioWork.privateJournal->Tass();
    ioWork.officialJournal->InsertJournal(ioWork.privateJournal);
  }
}

}  // namespace

void RunParallelRibbon(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iInput, ZIMBody* iSupport,
                       ZIMParallelTwistCheck iCheckCurvature, int iRunMode, ZIMDistanceTool* iDistanceTool,
                       std::span<ZIMLaw* const> iLaws, ZIMWireTopOp*& oOperator, ZIMRibInit*& oInit,
                       ZIMBody*& oResult) {
  ZIMDomain* domain = iInput && iInput->GetNbDomains() > 0 ? iInput->GetDomain(1) : nullptr;
  ZIM_RETURN_IF_NULL(domain && iData && iFactory && iSupport);
  ZIMQRXJournalList* journal = iData->GetJournal();
  ZIMSoftwareConfiguration* config = iData->GetSoftwareConfiguration();

  std::unique_ptr<ZIMWireTopOp> ribbonOperator;
  std::unique_ptr<ZIMRibInit> init;
  ZIMBody* result = nullptr;
  std::optional<ZIMError> kept;
  try {
    result = iFactory->CreateBody();
    init = MakeInitialisation(journal, result, iInput, domain, iSupport, iCheckCurvature, iDistanceTool, iLaws);
    if (!init) {
      // Nothing is built and nothing handed back.
      iFactory->Remove(result);
      return;
    }
    ribbonOperator = std::make_unique<ZIMWireTopOp>(config, iFactory, journal, result);
    ribbonOperator->Append(init.get());
    ZIMVY_NQRX::Save("ParallelRibInput", iInput, iSupport);
    ribbonOperator->Run(iRunMode);
  } catch (const ZIMError& error) {
    ribbonOperator.reset();
    init.reset();
    if (result) {
      ZIMTopOperator::CleanNewerUnused(result);
      iFactory->Remove(result);
      result = nullptr;
    }
    kept = error;
  }
  oOperator = ribbonOperator.release();
  oInit = init.release();
  oResult = result;
  if (result) ZIMTopOperator::CleanNewerUnused(result);
  if (!kept) return;
  AddErrInList(*kept, iInput);
  kept->Raise();
}

void HealParallelWires(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iPiece, ZIMBody*& ioParallel,
                       ZIMRawCollint& ioStartStatuses, ZIMRawCollint& ioEndStatuses) {
  ZIMGeoFactory* factory = iFactory ? iFactory->GetWorkingFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory);

  HealingWork work;
  work.factory = factory;
  work.data = iData;
  ZIMRawCollint starts, ends;
  try {
    short level = 0;
    if (iData) {
      work.officialJournal = iData->GetJournal();
      level = GetQRXLevel(iData->GetSoftwareConfiguration(), "ParallelExtremity");
    }
    if (ioParallel) HealWiresOf(work, *ioParallel, iData, level, ioStartStatuses, ioEndStatuses, starts, ends);
  } catch (const ZIMError& error) {
    factory->Remove(std::exchange(work.healed, nullptr));
    work.ReleaseWireObjects();
    // The data and the healer refer to the private journal until then.
    work.RestoreJournal();
    work.privateJournal.reset();
    AddErrInList(error, iPiece);
    error.Raise();
  }
  ioStartStatuses = std::move(starts);
  ioEndStatuses = std::move(ends);
  if (work.healed && work.healed->GetNbDomains() > 0) {
    factory->Remove(ioParallel);
    ioParallel = work.healed;
  } else {
    factory->Remove(work.healed);
  }
  work.RestoreJournal();
}

void AddErrInList(const ZIMError& iError, ZIMBody* iBody) {
  try {
    ZIMTopOpErrorConverter(iError);
  } catch (const ZIMError& raised) {
    if (raised.IsSameAs(iError) || !iBody) raised.Raise();
    // The converted error stands for the failure, located on the whole input.
    ZIMGeoFactory* factory = iBody->GetFactory();
    ZIMBody* location = factory->CreateBody();
    for (int index = 1; index <= iBody->GetNbDomains(); ++index)
      location->AddDomain(iBody->GetDomain(index), ZIMLocation::kFull);
    const ZIMQRXDiagnosis diagnosis(kNotComputedKey, kOperatorCatalogue);
    diagnosis.SetLocation({location});
    const ZIMTopOpInError notComputed(kNotComputedKey, kOperatorCatalogue);
    notComputed.SetDiagnosisList({diagnosis});
    notComputed.Raise();
  }
}
