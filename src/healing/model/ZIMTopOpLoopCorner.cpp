#include "healing/model/ZIMTopOpLoopCorner.h"

#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "healing/model/dump_output.h"

ZIMTopOpLoopCorner::ZIMTopOpLoopCorner(ZIMTopOpContainer* iContainer, ZIMTopOpVertex* iVertex, ZIMTopOpEdge* iEdge1,
                                       ZIMTopOpEdge* iEdge2, ZIMTopOpFace* iFace)
    : ZIMTopOpObject(iContainer,
                     iVertex && iEdge1 && iEdge2 && iFace ? ZIMTopOpType::kLoopCorner : ZIMTopOpType::kNone) {
  ZIM_RETURN_IF_NULL(iVertex && iEdge1 && iEdge2 && iFace);
  _Vtx = iVertex;
  _Edg1 = iEdge1;
  _Edg2 = iEdge2;
  _Fac = iFace;
  _InputPCrv1 = iEdge1->GetPCurve(iFace);
  _InputPCrv2 = iEdge2->GetPCurve(iFace);
}

ZIMTopOpVertex* ZIMTopOpLoopCorner::GetVertex() const {
  ZIM_RETURN_IF_NULL(_Vtx, nullptr);
  return _Vtx;
}

ZIMTopOpFace* ZIMTopOpLoopCorner::GetFace() const {
  ZIM_RETURN_IF_NULL(_Fac, nullptr);
  return _Fac;
}

bool ZIMTopOpLoopCorner::IsSame(const ZIMTopOpVertex* iVertex, const ZIMTopOpEdge* iEdge1, const ZIMTopOpEdge* iEdge2,
                                const ZIMTopOpFace* iFace) const {
  return _Vtx == iVertex && _Fac == iFace && (_Edg1 == iEdge1 || _Edg1 == iEdge2) &&
         (_Edg2 == iEdge1 || _Edg2 == iEdge2);
}

bool ZIMTopOpLoopCorner::AcceptsEdge(const ZIMTopOpEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return true;
}

void ZIMTopOpLoopCorner::Dump() {
  _DumpLevel = GetDebugLevel();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  dump.Get() << "\n\n---------------------- Dump ZIMTopOpLoopCorner ----------------"
             << "\n  tag objet   : " << GetObjectTag();
  dump.PutShort(_Vtx, "\n  ************* Fatal : _Vtx  = NULL");
  dump.PutShort(_Edg1, "\n  ************* Fatal : _Edg1 = NULL");
  dump.PutShort(_Edg2, "\n  ************* Fatal : _Edg2 = NULL");
  dump.PutShort(_Fac, "\n  ************* Fatal : _Fac  = NULL");
}
