#pragma once

// Displays of ribbon geometry for a developer, on the debug facility. They create display geometry in the factory and
// change nothing else; with the facility off they cost a test. Colour components run from 0 to 15.

#include <memory>
#include <string>
#include <vector>

#include "ribbon/model/ribbon_types.h"

struct ZIMTopDbgAttribut;

/// Whether a display stops at a check point of its own. After a stop, what it made is removed with kRemoveShown;
/// any other value, and any display that does not stop, appends it to the list of what is shown.
constexpr int kNoBreak = 0;
constexpr int kBreak = 1;
constexpr int kRemoveShown = 1;
constexpr int kKeepShown = 3;

/// The colour types of the displays; a colour record given to a call takes their place. Every other value shows in
/// the default colour.
constexpr int kColourDefault = 0;
/// A section in the colour of the depth of the ribbon being computed, when its tool knows it; else plum.
constexpr int kColourByDepth = 1;
constexpr int kColourTeal = 2;
constexpr int kColourCream = 3;
constexpr int kColourMagenta = 4;
constexpr int kColourGreen = 5;
constexpr int kColourWhite = 6;

/// Dumps an object and, down to that depth, what it is made of.
void DumpFamily(ZIMGeometry* iObject, ZIMQRXOutput& ioOutput, int iDepth);

/// Removes the geometry from its factory, and empties the list.
void ClearDebugGeometry(ZIMListPtrZIMGeometry& ioShown);

/// Colours and shows the geometry.
void ShowGeometry(ZIMGeometry* iGeometry, int iRed, int iGreen, int iBlue);

/// Appends a point of the edge's curve at the vertex, and shows all the list in that colour.
void ShowVertexOnEdge(ZIMGeoFactory* iFactory, ZIMVertex* iVertex, ZIMEdge* iEdge, int iBreak, int iRemove,
                      int iColourType, ZIMListPtrZIMGeometry* ioShown, const ZIMTopDbgAttribut* iColour = nullptr);

/// A point of the surface and a line along its normal, iLength long in units of the resolution, at least 1.
void ShowNormal(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurParam& iParam, int iLength, int iRed,
                int iGreen, int iBlue);

/// The boundary curves of the limits. With kBreak it stops, and with kRemoveShown then removes them; otherwise they
/// are appended to the list.
void ShowLimits(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurLimits& iLimits, int iBreak, int iRemove,
                int iColourType, const char* iText, ZIMListPtrZIMGeometry* ioShown,
                const ZIMTopDbgAttribut* iColour = nullptr);
void ShowLimits(ZIMGeoFactory* iFactory, ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, int iBreak, int iRemove,
                int iColourType, const char* iText, ZIMListPtrZIMGeometry* ioShown,
                const ZIMTopDbgAttribut* iColour = nullptr);

/// The edge on the face (or its own curve), its end points, and an arrow at its middle in the colour of the section
/// state (1 in, 2 out, 4 confused). Ends that are not iStart and iEnd are blue.
void ShowEdgeOnFace(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMEdge* iEdge, ZIMFace* iFace,
                    int iBreak, int iRemove, int iColourType, ZIMVertex* iStart, ZIMVertex* iEnd,
                    ZIMListPtrZIMGeometry* ioShown, const ZIMTopDbgAttribut* iColour, int iState, const char* iText);

/// Lines from the reference track of a section to its other tracks, at 16 places.
void ShowNupletReport(ZIMGeoFactory* iFactory, ZIMTopRibNuplet* iSection, ZIMListPtrZIMGeometry* ioShown);

/// Displays the track edge of one support. What it creates is appended to the list, unless it stops (kBreak) and then
/// removes it (kRemoveShown).
void ShowNuplet(ZIMGeoFactory* iFactory, ZIMTopRibNuplet* iSection, int iSupport, int iBreak, int iRemove,
                int iColourType, const char* iText, ZIMListPtrZIMGeometry* ioShown,
                ZIMTopDbgAttribut* iColour = nullptr);

/// The same for every section of the effective part.
void ShowRibbon(ZIMGeoFactory* iFactory, ZIMTopRib* iRibbon, int iSupport, int iBreak, int iRemove, int iColourType,
                ZIMListPtrZIMGeometry* ioShown, ZIMTopDbgAttribut* iColour = nullptr);

/// The ribbon and its end vertex in the direction: white while it is still to propagate there, else black. Without
/// iDebug, channel 18 is asked.
void ShowRibbonEndGeometry(int iDir, ZIMTopRib* iRibbon, ZIMQRXActivateDebug* iDebug = nullptr);

/// Whether the points of the vertex are within the length tolerance of its first one; the faulty ones are traced.
bool RibDbgCheckIsOK(ZIMVertex* iVertex);

/// Shows copies of geometry in a colour, optionally stopping at a check point, and undoes what it coloured and created.
///
/// Settings given to a call as -1 or null keep those stored. The copies are made in the body's factory;
/// undo mode 1 restores the colours and removes the geometry after the check point, 2 keeps them recorded until the
/// object dies. Vertex mode 1, 2 or 3 also shows an edge's start, end or both vertices; the arrow flag adds a point
/// near an edge's end.
class ZIMShowGeometry {
 public:
  ZIMShowGeometry(ZIMGeometry* iGeometry, ZIMListPtrZIMGeometry* ioShown, int iRed, int iGreen, int iBlue, int iBreak,
                  const char* iDebugName, const char* iLabel, ZIMQRXActivateDebug* iDebug, int iUndoMode,
                  int iVertexMode, int iArrow, ZIMBody* iBody, int iCurveOfEdge);
  ZIMShowGeometry(const ZIMShowGeometry&) = delete;
  ZIMShowGeometry& operator=(const ZIMShowGeometry&) = delete;
  virtual ~ZIMShowGeometry();

  /// Throws kCodeBadTopology without body, stored or given.
  virtual void Show(ZIMGeometry* iGeometry, ZIMListPtrZIMGeometry* ioShown, int iRed = -1, int iGreen = -1,
                    int iBlue = -1, int iBreak = -1, const char* iLabel = nullptr, int iUndoMode = -1,
                    int iVertexMode = -1, int iArrow = -1, ZIMBody* iBody = nullptr, int iCurveOfEdge = -1);
  virtual void SetColors(int iRed, int iGreen, int iBlue);
  virtual void GetColors(ZIMGeometry* iGeometry, int& oRed, int& oGreen, int& oBlue) const;
  virtual void AddGeometryToRemove(ZIMGeometry* iGeometry);
  virtual void AddGeometryToUnColor(ZIMGeometry* iGeometry);
  /// 1 when the geometry was coloured and shown, 0 when it cannot be shown.
  virtual int Colorize(ZIMGeometry* iGeometry);
  virtual ZIMGeometry* CreateArrowPoint(ZIMEdge* iEdge);
  virtual void RemoveGeometries();
  virtual void CreateBreakPointManager();

 private:
  struct Colour {
    ZIMGeometry* geometry;
    int red, green, blue;
  };

  void ShowVertices(ZIMEdge* iEdge);

  int _Red = 0, _Green = 0, _Blue = 0;
  int _Break = 0;
  std::string _DebugName;
  std::string _Label;
  ZIMQRXActivateDebug* _Debug = nullptr;
  std::unique_ptr<ZIMQRXActivateDebug> _OwnedDebug;
  int _UndoMode = 0;
  int _VertexMode = 0;
  int _Arrow = 0;
  ZIMBody* _Body = nullptr;
  std::vector<Colour> _ToUnColor;
  ZIMListPtrZIMGeometry _ToRemove;
};
