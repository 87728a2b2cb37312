#include "healing/model/ZIMTopOpSmoothSector.h"

#include <algorithm>

#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "healing/model/dump_output.h"

ZIMTopOpSmoothSector::ZIMTopOpSmoothSector(ZIMTopOpContainer* iContainer, ZIMTopOpVertex* iVertex,
                                           const ZIMListPtrZIMTopOpEdge& iEdges, const ZIMListPtrZIMTopOpFace& iFaces)
    : ZIMTopOpObject(iContainer, ZIMTopOpType::kSmoothSector), _NbEdg(iEdges.Size()), _NbFac(iFaces.Size()) {
  ZIM_RETURN_IF_NULL(iVertex && _NbEdg > 0 && _NbFac > 0 && !iEdges.Contains(nullptr) && !iFaces.Contains(nullptr));
  _Vtx = iVertex;
  _EdgList = iEdges;
  _FacList = iFaces;
  if (_NbEdg == _NbFac)
    _EdgList.Append(iEdges.First());
  else if (_NbEdg > 1 && iEdges.First() == iEdges.Last())
    --_NbEdg;

  ZIMTopOpEdge *first = _EdgList.First(), *last = _EdgList[_NbEdg];
  _IsBorder = iVertex->IsFreeLinked();
  _IsFull = _IsBorder ? first->IsFreeBorder() && last->IsFreeBorder() : first == last;
  _IsComplete = _IsFull && !_IsBorder;
}

bool ZIMTopOpSmoothSector::IsSame(const ZIMListPtrZIMTopOpEdge& iEdges, const ZIMListPtrZIMTopOpFace& iFaces) const {
  ZIM_RETURN_IF_NULL(!iEdges.Contains(nullptr) && !iFaces.Contains(nullptr), false);
  return iEdges.Size() == _EdgList.Size() && iFaces.Size() == _FacList.Size() &&
         std::ranges::all_of(iEdges, [this](ZIMTopOpEdge* edge) { return _EdgList.Contains(edge); }) &&
         std::ranges::all_of(iFaces, [this](ZIMTopOpFace* face) { return _FacList.Contains(face); });
}

void ZIMTopOpSmoothSector::Dump() {
  _DumpLevel = GetDebugLevel();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  dump.Get() << "\n\n---------------------- Dump ZIMTopOpSmoothSector --------------";
  dump.PutShort(_Vtx, "\n  ************* Fatal : _Vtx = NULL");
  dump.Get() << "\n  _NbEdg      : " << _NbEdg << "\n  _NbFac      : " << _NbFac;
  dump.PutShorts(_EdgList, "_EdgList");
  dump.PutShorts(_FacList, "_FacList");
  dump.Get() << "\n  _IsBorder     : " << TrueOrFalse(_IsBorder) << "\n  _IsFull       : " << TrueOrFalse(_IsFull)
             << "\n  _IsComplete   : " << TrueOrFalse(_IsComplete);
}

void ZIMTopOpSmoothSector::DumpShort() const {
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn()) dump.Get() << "\n  Obj[" << GetObjectTag() << "]";
}
