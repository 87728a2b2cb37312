#include "ribbon/utilities/ZIMSplineOnShell.h"

#include <utility>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/operator/hybrid_fillet_shells.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The support of the relimitation ribbon that rolls on the shell, and thus carries the track.
constexpr int kTrackSupport = 1;
/// The maker propagates the ribbon backwards from its initial section, so that its kForward end is at the start vertex.
constexpr int kPropagation = kBackward;
constexpr int kInitOrientation = 1;

/// Whether the cell is the track on the carrying support of some section of the ribbon.
bool IsTrackOf(const ZIMRlmRib& iRib, ZIMCell* iCell) {
  ZIMRawCollint indices;
  iRib.FindNupletsFromTrack(iCell, kTrackSupport, indices);
  return indices.Size() > 0;
}

}  // namespace

ZIMSplineOnShell::ZIMSplineOnShell() : _Direction(1, 0, 0) {}

ZIMSplineOnShell::~ZIMSplineOnShell() = default;

// ---- Inputs ---------------------------------------------------------------------------------------------------------

void ZIMSplineOnShell::Set(ZIMShell* iShell, ZIMBody* iFirstBody, ZIMBody* iSecondBody,
                           ZIMSoftwareConfiguration* iConfig) {
  _Shell = iShell;
  _FirstBody = iFirstBody;
  _SecondBody = iSecondBody;
  _Config = iConfig;
}

void ZIMSplineOnShell::SetStart(ZIMVertex* iVertex, ZIMMathVector* iTangent, ZIMFace* iFace, ZIMFace* iSecondFace,
                                ZIMFace* iThirdFace, ZIMCell* iCell) {
  _StartVertex = iVertex;
  _StartTangent = iTangent;
  _StartFace = iFace;
  _StartCell = iCell;
  if (!iSecondFace) return;
  _SecondStartFace = iSecondFace;
  _ThirdStartFace = iThirdFace;
  GetVertexGeometryOnFace(iVertex, iSecondFace, _StartParam);
}

void ZIMSplineOnShell::SetEnd(ZIMVertex* iVertex, ZIMMathVector* iTangent, ZIMFace* iFace, ZIMCell* iCell) {
  _EndVertex = iVertex;
  _EndTangent = iTangent;
  _EndFace = iFace;
  _EndCell = iCell;
}

void ZIMSplineOnShell::SetStartCurvature(ZIMMathVector* iCurvature) { _StartCurvature = iCurvature; }

void ZIMSplineOnShell::SetEndCurvature(ZIMMathVector* iCurvature) { _EndCurvature = iCurvature; }

void ZIMSplineOnShell::SetSize(double iSize) { _Size = iSize; }

void ZIMSplineOnShell::SetIntersectingShell(ZIMShell* iShell) { _IntersectingShell = iShell; }

void ZIMSplineOnShell::SetAux(ZIMShell* iAuxShell, ZIMFace* iAuxStartFace, ZIMFace* iAuxEndFace) {
  _AuxShell = iAuxShell;
  _AuxFace1 = iAuxStartFace;
  _AuxFace2 = iAuxEndFace;
}

// ---- Running --------------------------------------------------------------------------------------------------------

void ZIMSplineOnShell::Run(bool iAux) {
  ZIMShell* shell = iAux ? _AuxShell : _Shell;
  ZIMFace* startFace = iAux ? _AuxFace1 : _StartFace;
  ZIMFace* endFace = iAux ? _AuxFace2 : _EndFace;

  std::unique_ptr<ZIMPlanarRibMaker> maker;
  std::unique_ptr<ZIMRlmRib> rib;
  const bool makesShell = !_IntersectingShell;
  try {
    if (makesShell) MakeIntersectingShell();
    ZIM_RETURN_IF_NULL(_StartVertex && _EndVertex && _IntersectingShell);

    // Without a start tangent the cut leaves along the chord.
    const ZIMMathPoint start = _StartVertex->GetMathPoint();
    const ZIMMathPoint end = _EndVertex->GetMathPoint();
    const ZIMMathVector leaving = _StartTangent ? *_StartTangent : end - start;

    maker.reset(new ZIMPlanarRibMaker(_Config, nullptr, _FirstBody, shell, kTrackSupport, _FirstBody, leaving,
                                      kPropagation, true));
    ZIM_RETURN_IF_NULL(maker);
    SetUpMaker(*maker, leaving, startFace, endFace, makesShell);
    maker->Run(true);
    rib = maker->GetRib();
    if (rib && !TieEndsToVertices(*rib)) return;
  } catch (const ZIMError& error) {
    // A dropped error keeps the maker and leaves no ribbon; the ribbon taken already goes with it.
    if (!FilteredFlush(error)) {
      // The maker goes, and the shell it made goes with it.
      if (makesShell && maker) {
        rib.reset();
        maker.reset();
        _IntersectingShell = nullptr;
      }
      throw;
    }
    rib.reset();
  }

  if (iAux) {
    _AuxMaker = std::move(maker);
    _AuxRib = rib.release();
  } else {
    _Maker = std::move(maker);
    _Rib = rib.release();
  }
}

void ZIMSplineOnShell::SetUpMaker(ZIMPlanarRibMaker& ioMaker, const ZIMMathVector& iLeaving, ZIMFace* iStartFace,
                                  ZIMFace* iEndFace, bool iMakesShell) {
  ioMaker.SetMasterOperator(this);
  ioMaker.SetKeepCuttingOnPlane(true);
  // A shell made here goes with the maker that made it: when it is cleaned, the faces that nobody took out of the
  // shell leave the body. A shell given by the caller stays the caller's, and the auxiliary run only cuts it.
  ZIMFace* endingFace = _SecondStartFace ? _SecondStartFace : _IntersectingShell->GetFace(1);
  ioMaker.SetEndingShell(_IntersectingShell, endingFace, _StartParam, nullptr, iLeaving, _ThirdStartFace, iMakesShell);
  ioMaker.SetInit(_StartVertex, iStartFace, _StartCell, nullptr, kInitOrientation);
  ioMaker.SetExit(_EndVertex, iEndFace, _EndCell, nullptr, kContactNotComputed);
}

void ZIMSplineOnShell::MakeIntersectingShell() {
  _IntersectingShell =
      CreateHybShell(_StartVertex, _EndVertex, _StartTangent, _StartCurvature, _EndTangent, _EndCurvature, _Shell,
                     _StartFace, _EndFace, _AuxFace1, _AuxFace2, _FirstBody, _Config, _StartParam, _EndParam, _Size);
}

bool ZIMSplineOnShell::TieEndsToVertices(ZIMRlmRib& ioRib) {
  ioRib.SetStartOfRib(1);
  ioRib.SetEndOfRib(ioRib.GetSize(), kForward);
  ZIMVertex* atStart = ioRib.GetEndVertex(-kPropagation, kTrackSupport);
  ZIMVertex* atEnd = ioRib.GetEndVertex(kPropagation, kTrackSupport);

  ZIM_RETURN_IF_NULL(_FirstBody, false);
  ZIMGeoFactory* factory = _FirstBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);
  ZIMTopologicalOperator merger(factory, ZIMTopData(_Config), _FirstBody);
  const double resolution = factory->GetResolution();
  if (atStart != _StartVertex) MergeVerticesIfYouCan(&merger, _StartVertex, atStart, resolution);
  if (atEnd != _EndVertex) MergeVerticesIfYouCan(&merger, _EndVertex, atEnd, resolution);
  return true;
}

// ---- Results --------------------------------------------------------------------------------------------------------

ZIMRlmRib* ZIMSplineOnShell::RetrieveRib(int* oSupport) {
  if (oSupport) *oSupport = kTrackSupport;
  return _Rib;
}

ZIMRlmRib* ZIMSplineOnShell::RetrieveAuxRib() { return _AuxRib; }

bool ZIMSplineOnShell::IsResultOk() {
  ZIM_RETURN_IF_NULL(_Rib, false);
  return !_Rib->IsAutoIntersecting(kTrackSupport, 0, 0);
}

ZIMFace* ZIMSplineOnShell::DisconnectAndGetFace() {
  ZIM_RETURN_IF_NULL(_FirstBody && _IntersectingShell && _Rib && _AuxRib, nullptr);
  ZIMGeoFactory* factory = _FirstBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);
  ZIMTopologicalOperator disconnector(factory, ZIMTopData(_Config), _FirstBody);
  disconnector.DisconnectShell(_IntersectingShell, false);

  // The last face whose border, followed in order, is made of tracks of the two ribbons alone.
  ZIMFace* enclosed = nullptr;
  for (int position = 1; position <= _IntersectingShell->GetNbCells(); ++position) {
    auto* face = ZIMCast<ZIMFace>(_IntersectingShell->GetCell(position));
    ZIM_RETURN_IF_NULL(face, nullptr);
    std::unique_ptr<ZIMCellIterator> border = face->CreateBoundaryIterator();
    ZIM_RETURN_IF_NULL(border, nullptr);
    bool isEnclosed = true;
    while (ZIMCell* edge = border->Next()) {
      if (IsTrackOf(*_Rib, edge) || IsTrackOf(*_AuxRib, edge)) continue;
      isEnclosed = false;
      break;
    }
    if (isEnclosed) enclosed = face;
  }
  return enclosed;
}
