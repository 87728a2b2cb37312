/*
 * Finds where the ribbon that traces a circle around a centre vertex can start on the support
 * shell. The setters only store points and faces, so they belong before Init, which picks a start
 * face, builds the macro tool from its orientations, hands the stored points over and looks for
 * first sections. _CurrentFace and _StartingPoints are shared state: FindStartFace may replace the
 * face, RetryOnAdjacentFaces changes both, and GiveStartingPoints passes on what they hold at that
 * moment.
 */
#include "parallel/corner/ZIMCornerInit.h"

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertexInVolume.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

// Stores u, then v; RetryOnAdjacentFaces reads the coordinates back in that order.
void AppendPoint(ZIMMathSetOfPointsND& ioPoints, const ZIMSurParam& iParam) {
  const std::array<double, 2> point = {iParam.GetParamU(), iParam.GetParamV()};
  ioPoints.Add(point);
}

}  // namespace

ZIMCornerInit::ZIMCornerInit(ZIMQRXJournalList* iJournal, ZIMBody* iResult, ZIMBody* iInput, ZIMVertexInVolume* iCentre,
                             ZIMBody* iSupport, ZIMShell* iShell, double iRadius)
    : ZIMWireInit(iJournal, iResult, iInput, iCentre, iSupport, iShell), _Radius(iRadius), _Centre(iCentre) {}

ZIMCornerInit::~ZIMCornerInit() = default;

// ---- Starting and ending points -----------------------------------------------------------------------------------

void ZIMCornerInit::SetStartingPoints(const ZIMSetOfSurParams& iPoints, const ZIMIntersectionSign*) {
  for (const ZIMSurParam& point : iPoints) AppendPoint(_StartingPoints, point);
}

void ZIMCornerInit::SetStartingPoints(const ZIMSetOfSurParams& iPoints, ZIMFace* iFace, const ZIMIntersectionSign*) {
  _CurrentFace = iFace;
  for (const ZIMSurParam& point : iPoints) AppendPoint(_StartingPoints, point);
  _SearchDone = true;
}

void ZIMCornerInit::SetEndingPoints(const ZIMSetOfSurParams& iPoints, std::span<ZIMFace* const> iFaces,
                                    const ZIMIntersectionSign* iSign) {
  // The explicit span selects the overload below; passing iPoints itself would call this one
  // again.
  SetEndingPoints(std::span<const ZIMSurParam>(iPoints), iFaces, iSign);
}

void ZIMCornerInit::SetEndingPoints(std::span<const ZIMSurParam> iPoints, std::span<ZIMFace* const> iFaces,
                                    const ZIMIntersectionSign*) {
  if (!iPoints.empty()) {
    // Too few faces end the call before anything is stored. Surplus faces are dropped: 2 points
    // with 3 faces keep the first 2.
    ZIM_RETURN_IF_NULL(iFaces.size() >= iPoints.size());
    _EndingFaces.assign(iFaces.begin(), iFaces.begin() + static_cast<std::ptrdiff_t>(iPoints.size()));
  }
  for (const ZIMSurParam& point : iPoints) AppendPoint(_EndingPoints, point);
  _SearchDone = true;
}

// ---- Initialisation ------------------------------------------------------------------------------------------------

void ZIMCornerInit::GiveStartingPoints() {
  auto* macroTool = static_cast<ZIMParallelMacroTool*>(_MacroTool.get());
  ZIM_RETURN_IF_NULL(macroTool);
  // Pairs every starting point with the present _CurrentFace, so a change of face takes effect in
  // the tool only through a new call.
  const std::vector<ZIMFace*> faces(_StartingPoints.Size(), _CurrentFace);
  macroTool->SetStartingPoints(&_StartingPoints, faces);
  // Without points of its own to stop at, the circle stops where it started.
  if (_EndingPoints.IsEmpty()) macroTool->SetEndingPoints(_StartingPoints, faces);
}

bool ZIMCornerInit::Init() {
  ZIM_RETURN_IF_NULL(_Centre, false);
  short centreOrientation = kNoOrientation;
  _CurrentCell = _Centre->GetCell(1, &centreOrientation);
  short first = kNoOrientation;
  short second = kNoOrientation;
  FindStartFace(first, second);
  if (!_CurrentFace) return false;

  // Orientations combine by product: a first orientation of 1 and a centre orientation of -1 give
  // -1. A given face that the shell holds, with starting points, has 1 as its first, which leaves
  // the centre's own.
  MakeMacroTool(first * centreOrientation, second);
  if (!_StartingPoints.IsEmpty()) GiveStartingPoints();
  if (!_EndingPoints.IsEmpty()) {
    auto* macroTool = static_cast<ZIMParallelMacroTool*>(_MacroTool.get());
    macroTool->SetEndingPoints(_EndingPoints, _EndingFaces);
  }
  _Ribs.Append(std::make_unique<ZIMParallelRib>(_MacroTool.get()));

  bool found = FirstFaceInit();
  // Without starting points there is nothing to carry to a neighbouring face, so the search goes
  // straight to OtherFacesInit.
  if (!found && !_StartingPoints.IsEmpty()) found = RetryOnAdjacentFaces();
  if (!found) found = OtherFacesInit();
  return found;
}

void ZIMCornerInit::FindStartFace(short& ioFirst, short& ioSecond) {
  // A start face that the shell does not hold is searched again.
  if (_CurrentFace) {
    short inShell = 0;
    if (_SupportShell && _SupportShell->Owns(_CurrentFace, &inShell)) {
      short onSurface = 1;
      _CurrentFace->GetSurface(&onSurface);
      ioFirst = 1;
      // A face reversed both on its surface and in the shell counts as direct: -1 * -1 = 1.
      ioSecond = static_cast<short>(onSurface * inShell);
    } else {
      _CurrentFace = nullptr;
    }
  }
  // Starting points are parameters on the given face, so that face must stay. Without them the
  // search below runs even for a face that the shell holds, and its first answer wins.
  if (_CurrentFace && !_StartingPoints.IsEmpty()) return;
  ZIMListPtrZIMCell faces;
  ZIMListPtrZIMGeometry geometries;
  ZIMRawCollint firstOrientations;
  ZIMRawCollint secondOrientations;
  FindFacesSupport(_CurrentCell, _SupportBody, _SupportShell, faces, geometries, firstOrientations, secondOrientations);
  // Each result is taken only when its list has an entry, so an empty one leaves the value set
  // above.
  if (!firstOrientations.IsEmpty()) ioFirst = static_cast<short>(firstOrientations[1]);
  if (!secondOrientations.IsEmpty()) ioSecond = static_cast<short>(secondOrientations[1]);
  if (!faces.IsEmpty()) _CurrentFace = ZIMCast<ZIMFace>(faces[1]);
}

void ZIMCornerInit::MakeMacroTool(int iCentreOrientation, int iShellOrientation) {
  ZIMBody* workingBody = GetWorkingBody();
  // The lists run in parallel: the first entries describe the centre in the wire body, the second
  // the shell in the support body.
  const ZIMListPtrZIMBody bodies = {_WireBody, _SupportBody};
  const ZIMListPtrZIMDomain domains = {_Centre, _SupportShell};
  const ZIMRawCollint orientations = {iCentreOrientation, iShellOrientation};
  const ZIMRawCollint flags = {0, -1};
  auto macroTool = std::make_unique<ZIMParallelMacroTool>(GetSoftwareConfiguration(), GetFactory(), _Radius, _Mode,
                                                          workingBody, bodies, domains, orientations, &flags);
  macroTool->SetRibInit(this);
  macroTool->SetRibTopOp(GetRibTopOp());
  // The static casts in Init and GiveStartingPoints rely on the tool stored here being a
  // ZIMParallelMacroTool.
  _MacroTool = std::move(macroTool);
}

bool ZIMCornerInit::RetryOnAdjacentFaces() {
  // Kept apart because the loop overwrites _CurrentFace, while each starting point must be
  // searched from the face it was given on.
  ZIMFace* initialFace = _CurrentFace;
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory && initialFace, false);
  bool found = false;
  for (int index = 0; index < _StartingPoints.Size() && !found; ++index) {
    const std::span<const double> point = _StartingPoints[index];
    // Copies the values out before the candidates overwrite this entry of _StartingPoints.
    const ZIMSurParam param(point[0], point[1]);
    ZIMListPtrZIMFace faces;
    std::vector<ZIMSurParam> params;
    FindAdjacentFaceFromParam(factory, GetSoftwareConfiguration(), _SupportBody, initialFace, param, faces, params,
                              factory->GetResolution());
    // The candidates are tried from the last found to the first.
    for (int candidate = faces.Size(); candidate >= 1 && !found; --candidate) {
      // Faces count from 1 and params from 0, so candidate 3 goes with params[2]; the check keeps
      // that index in range.
      ZIM_RETURN_IF_NULL(candidate <= static_cast<int>(params.size()), false);
      _CurrentFace = faces[candidate];
      const ZIMSurParam& moved = params[candidate - 1];
      const std::array<double, 2> movedPoint = {moved.GetParamU(), moved.GetParamV()};
      // The neighbour has its own parameters for the place, so point and face change together
      // before the tool is given them and the first sections are tried again.
      _StartingPoints.Set(index, movedPoint);
      GiveStartingPoints();
      found = FirstFaceInit();
    }
  }
  return found;
}
