// The display of geometry with settings kept between calls.

#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMSurface.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr const char* kDefaultDebugName = "ZIMTopRibDbg";
constexpr const char* kDefaultLabel = "Show Geometry";
/// Undo modes: colours and copies are undone after the check point, or kept recorded until the object dies.
constexpr int kUndoAfterCheckPoint = 1;
constexpr int kUndoAtDeath = 2;
/// Vertex modes, bits: the start and the end vertex of an edge.
constexpr int kShowStartVertex = 1;
constexpr int kShowEndVertex = 2;
/// Where the arrow point stands, from the first vertex to the second.
constexpr double kArrowRatio = 0.9;

bool CanBeShown(const ZIMGeometry* iGeometry) {
  return ZIMCast<ZIMCell>(iGeometry) || ZIMCast<ZIMPoint>(iGeometry) || ZIMCast<ZIMCurve>(iGeometry) ||
         ZIMCast<ZIMSurface>(iGeometry);
}

}  // namespace

// Stores the settings, then shows the geometry at once through Show. The -1 and null arguments of
// that call mean that the stored value is kept, so the values given here are the ones used.
// Without iBody, Show throws kCodeBadTopology, even when the debug display is not active.
ZIMShowGeometry::ZIMShowGeometry(ZIMGeometry* iGeometry, ZIMListPtrZIMGeometry* ioShown, int iRed, int iGreen,
                                 int iBlue, int iBreak, const char* iDebugName, const char* iLabel,
                                 ZIMQRXActivateDebug* iDebug, int iUndoMode, int iVertexMode, int iArrow,
                                 ZIMBody* iBody, int iCurveOfEdge)
    : _Break(iBreak),
      _DebugName(iDebugName ? iDebugName : kDefaultDebugName),
      _Label(iLabel ? iLabel : kDefaultLabel),
      _Debug(iDebug),
      _UndoMode(iUndoMode),
      _VertexMode(iVertexMode),
      _Arrow(iArrow),
      _Body(iBody) {
  SetColors(iRed, iGreen, iBlue);
  // A manager is made only when a stop is asked for and the caller gave none.
  if (_Break == 1 && !_Debug) CreateBreakPointManager();
  Show(iGeometry, ioShown, -1, -1, -1, -1, nullptr, -1, -1, -1, nullptr, iCurveOfEdge);
}

// Show records its copies for removal in every undo mode, so a copy handed out through ioShown
// lasts no longer than this object, whatever the mode.
ZIMShowGeometry::~ZIMShowGeometry() {
  if (!_Body && !_ToRemove.IsEmpty()) ZIMQRXnull();
  if (_Body) RemoveGeometries();
}

void ZIMShowGeometry::Show(ZIMGeometry* iGeometry, ZIMListPtrZIMGeometry* ioShown, int iRed, int iGreen, int iBlue,
                           int iBreak, const char* iLabel, int iUndoMode, int iVertexMode, int iArrow, ZIMBody* iBody,
                           int iCurveOfEdge) {
  // A body given here replaces the stored one for later calls too.
  if (iBody) _Body = iBody;
  if (!_Body) ThrowInternalError(kCodeBadTopology);
  if (!ZIMMathDebug::IsActive() || !iGeometry) return;

  // The settings of this call only.
  const int storedBreak = _Break, storedUndo = _UndoMode, storedVertex = _VertexMode, storedArrow = _Arrow;
  if (iBreak != -1) _Break = iBreak;
  if (iUndoMode != -1) _UndoMode = iUndoMode;
  if (iVertexMode != -1) _VertexMode = iVertexMode;
  if (iArrow != -1) _Arrow = iArrow;
  // Negative values keep the current colours. The others stay for the calls that follow, since
  // only the four settings above are put back at the end.
  SetColors(iRed, iGreen, iBlue);

  ZIMGeometry* copy = nullptr;
  try {
    ZIMCloneManager cloner(_Body->GetFactory());
    cloner.Add(iGeometry);
    cloner.Run();
    copy = cloner.ReadImage(iGeometry);
  } catch (const ZIMError&) {
    // A display never stops its caller.
  }
  // When cloning fails, the original itself is coloured, and neither ioShown nor the removal list
  // receives it.
  if (copy) {
    if (ioShown) ioShown->Append(copy);
    AddGeometryToRemove(copy);
  }
  ZIMGeometry* shown = copy ? copy : iGeometry;
  if (auto* edge = ZIMCast<ZIMEdge>(shown); edge && iCurveOfEdge == 1) shown = edge->GetCurve();
  // The former colour must be read before Colorize overwrites it.
  if (_UndoMode == kUndoAfterCheckPoint || _UndoMode == kUndoAtDeath) AddGeometryToUnColor(shown);
  Colorize(shown);
  // The test is on the geometry passed in, as shown may by now be the edge's curve. The vertices
  // are therefore those of the original edge.
  if (auto* edge = ZIMCast<ZIMEdge>(iGeometry)) ShowVertices(edge);

  if (_Break == 1) {
    // The stop may have been asked for by this call alone, in which case the constructor made no
    // manager.
    if (!_Debug) CreateBreakPointManager();
    _Debug->CheckPoint(iLabel ? iLabel : _Label.c_str());
  }
  if (_UndoMode == kUndoAfterCheckPoint) {
    // Colours go back before the removal, because the recorded geometries can be the very copies
    // that RemoveGeometries takes out of their factory. Both lists are emptied whole, so what
    // earlier calls left recorded is undone here too.
    for (const Colour& former : _ToUnColor)
      ZIMQRXDebug::PutColor(former.geometry, former.red, former.green, former.blue);
    _ToUnColor.clear();
    RemoveGeometries();
  }
  _Break = storedBreak;
  _UndoMode = storedUndo;
  _VertexMode = storedVertex;
  _Arrow = storedArrow;
}

// The mode is tested bit by bit: 1 shows the start, 2 the end, 3 both. The arrow point does not
// depend on it.
void ZIMShowGeometry::ShowVertices(ZIMEdge* iEdge) {
  if (_VertexMode & kShowStartVertex) Colorize(iEdge->GetStartVertex());
  if (_VertexMode & kShowEndVertex) Colorize(iEdge->GetEndVertex());
  if (_Arrow == 1) Colorize(CreateArrowPoint(iEdge));
}

// A negative component is left as it is, while 0 is a real value: SetColors(-1, 0, -1) changes
// green alone, to 0.
void ZIMShowGeometry::SetColors(int iRed, int iGreen, int iBlue) {
  if (iRed >= 0) _Red = iRed;
  if (iGreen >= 0) _Green = iGreen;
  if (iBlue >= 0) _Blue = iBlue;
}

void ZIMShowGeometry::GetColors(ZIMGeometry* iGeometry, int& oRed, int& oGreen, int& oBlue) const {
  oRed = _Red;
  oGreen = _Green;
  oBlue = _Blue;
  if (iGeometry) ZIMQRXDebug::GetColor(iGeometry, oRed, oGreen, oBlue);
}

// A geometry is recorded once at most, so that RemoveGeometries does not remove it twice.
void ZIMShowGeometry::AddGeometryToRemove(ZIMGeometry* iGeometry) {
  if (iGeometry) _ToRemove.AppendIfAbsent(iGeometry);
}

void ZIMShowGeometry::AddGeometryToUnColor(ZIMGeometry* iGeometry) {
  if (!iGeometry) return;
  Colour former{iGeometry, 0, 0, 0};
  GetColors(iGeometry, former.red, former.green, former.blue);
  _ToUnColor.push_back(former);
}

// Answers 1 when the geometry was coloured and written out, 0 for null or a kind that CanBeShown
// refuses. Callers can therefore pass a missing curve, vertex or arrow point unchecked.
int ZIMShowGeometry::Colorize(ZIMGeometry* iGeometry) {
  if (!iGeometry || !CanBeShown(iGeometry)) return 0;
  ZIMQRXDebug::PutColor(iGeometry, _Red, _Green, _Blue);
  ZIMWriteDebugObject(_Label, iGeometry);
  return 1;
}

// The point stands nearer the second vertex, which tells the edge's direction. It is null when the
// edge lacks its curve or one of its vertices.
ZIMGeometry* ZIMShowGeometry::CreateArrowPoint(ZIMEdge* iEdge) {
  if (!iEdge || !iEdge->GetCurve() || !iEdge->GetStartVertex() || !iEdge->GetEndVertex()) return nullptr;
  ZIMCrvParam first, second;
  TopologicalBasic::GetGeometryOn(iEdge->GetStartVertex(), iEdge, first);
  TopologicalBasic::GetGeometryOn(iEdge->GetEndVertex(), iEdge, second);
  ZIMPointOnCurve* point =
      iEdge->GetFactory()->CreatePointOnCurve(iEdge->GetCurve(), ZIMCrvParam(kArrowRatio, first, second));
  AddGeometryToRemove(point);
  return point;
}

void ZIMShowGeometry::RemoveGeometries() {
  // Each geometry is removed through its own factory: copies are made in the body's, arrow points
  // in the edge's.
  for (ZIMGeometry* geometry : _ToRemove) geometry->GetFactory()->Remove(geometry);
  _ToRemove.RemoveAll();
}

void ZIMShowGeometry::CreateBreakPointManager() {
  // _OwnedDebug holds the manager's lifetime and _Debug merely points to it, so a manager given by
  // the caller is never deleted here.
  _OwnedDebug = std::make_unique<ZIMQRXActivateDebug>(_DebugName.c_str());
  _Debug = _OwnedDebug.get();
}
