#include "topops/corner/ZIMTopSolution.h"

const ZIMOpeSupport* ZIMTopSolution::GetSupportSolution(int iCurve) const {
  return iCurve >= 1 && iCurve <= GetNbSupportSolutions() ? &_Supports[iCurve - 1] : nullptr;
}

bool ZIMTopSolution::GetSupportSolution(int iCurve, ZIMBody*& oCurve, int& oEdgeIndex, ZIMBody*& oTangency) const {
  const ZIMOpeSupport* support = GetSupportSolution(iCurve);
  oCurve = support ? support->GetCurve() : nullptr;
  oEdgeIndex = support ? support->GetEdgeIndex() : 0;
  oTangency = support ? support->GetTangency() : nullptr;
  return support != nullptr;
}

void ZIMTopSolution::GetAllSupportSolution(int iCurve, int& oDomain, int& oCount, std::vector<int>& oCellIndices,
                                           ZIMBody*& oBody) const {
  oCellIndices.clear();
  const ZIMOpeSupport* support = GetSupportSolution(iCurve);
  oDomain = support ? support->GetDomain() : 0;
  oCount = support ? support->GetCount() : 0;
  oBody = support ? support->GetCurve() : nullptr;
  for (int cell = 0; cell < oCount; ++cell) oCellIndices.push_back(support->GetEdgeIndex() + cell);
}

ZIMTopCornerSolution::ZIMTopCornerSolution(const ZIMTopData&, const ZIMOpeSupport& iSupport1,
                                           const ZIMOpeSupport& iSupport2, int iNbSupports, ZIMBody* iCentre)
    : _Centre(iCentre) {
  if (iNbSupports >= 1) _Supports.push_back(iSupport1);
  if (iNbSupports >= 2) _Supports.push_back(iSupport2);
}

std::unique_ptr<ZIMTopSolution> ZIMTopCornerSolution::Clone() const {
  return std::make_unique<ZIMTopCornerSolution>(*this);
}
