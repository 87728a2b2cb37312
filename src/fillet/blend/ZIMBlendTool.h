#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMPooledAllocator.h"
#include "geoops/connect/connect_types.h"
#include "ribbon/model/ZIMTopRibTool.h"

class ZIMBlendGeoNuplet;
class ZIMBlendMacroTool;
class ZIMConnect;
class ZIMConnectPiece;
class ZIMConnectTool;
class ZIMEdgeRibbon;

/// The tool of one fillet ribbon, beyond the ribbon model's: the connect that its sections are computed with, the
/// geometric sections cut from the connect's pieces, the cells that two supports share, and the state of a fillet
/// that ends in a point. Each fillet variant derives its own, and gives the section law and the sections.
///
/// The macro tool is a ZIMBlendMacroTool, which owns the connect: the tool keeps only its position there. The questions
/// passed on to the macro tool report a missing one, and answer null, false or nothing. GetCommonCells answers lists
/// that stay the tool's, each at one address for the tool's life; Clear forgets which pair each answers, and a later
/// pair may reuse one.
///
/// A copy is a tool of the same macro tool, bodies and domains, with the other's previous section, connect position
/// and pointed state, and copies of its cached answers, which it owns; like a cleared tool, it has none of the other's
/// contacts. The base allows no assignment.
///
/// Where this differs from the slot forms: SaveConnect takes the connect as a std::unique_ptr; the new point of a
/// pointed end is a ZIMConnectPoint that the tool copies (null clears it), rather than the caller's array; flags are
/// bools.
class ZIMBlendTool : public ZIMTopRibTool {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendTool);

  ZIMBlendTool(ZIMBlendMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
               const ZIMListPtrZIMDomain& iDomains);
  ZIMBlendTool(const ZIMBlendTool& iOther);
  ZIMBlendTool& operator=(const ZIMBlendTool&) = delete;
  /// Deletes the cached answers.
  ~ZIMBlendTool() override;

  /// Forgets the connect, the pointed flag, the new point and the pairs of cells asked (the pointed direction stays),
  /// keeps the answers' lists for reuse, and then clears the base.
  void Clear() override;

  // ---- The macro tool's answers

  /// A missing one is reported, and gives null.
  ZIMBlendMacroTool* GetBlendMacroTool() const;
  void GetMacroEdge(ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations) const;
  ZIMEdgeRibbon* GetSA() const;
  /// ZIMBlendMacroTool::HasKeepEdge without the group.
  bool HasKeepEdge(ZIMEdge* iEdge, bool* oIsExclusive = nullptr, bool* oIsSameConvexity = nullptr) const;

  // ---- The connect

  /// The section law of the family.
  virtual ZIMConnectTool* GetConnectTool() = 0;
  /// Hands the connect to the macro tool, and remembers where it lies.
  void SaveConnect(std::unique_ptr<ZIMConnect> iConnect);
  /// The connect saved last; null before the first, after Clear, or without macro tool.
  ZIMConnect* GetConnect() const;

  // ---- Geometric sections. A new one is the caller's until a section takes it.

  /// One on the piece, with as many tracks as the tool has supports.
  virtual ZIMBlendGeoNuplet* CreateGeoNuplet(ZIMConnectPiece* iPiece, ZIMGeoFactory* iFactory);
  /// A copy that shares the piece and the tracks; null when it cannot be made.
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) override;

  // ---- How the family computes

  /// From a level on, a previous section is remembered; before it only null is, so that nothing is carried over from
  /// one step to the next.
  void SetPrevNuplet(ZIMTopRibNuplet* iSection) override;
  /// From a level on, when the previous section is twisted.
  bool MustCreateExtraNuplet() override;
  bool CutClosedEdge() override { return true; }

  // ---- Cells that two supports share, cached by the ordered pair

  /// Their common border cells; or the one that bounds the other. When there are none and bodies or domains are given,
  /// the first answer of a neighbouring face on the same surface, in place of either face. When some of the cells lie
  /// on the fillet's chain, only those, in chain order. The list stays the tool's.
  virtual ZIMListPtrZIMCell* GetCommonCells(ZIMCell* iCell1, ZIMCell* iCell2, ZIMBody* iBody1 = nullptr,
                                            ZIMDomain* iDomain1 = nullptr, ZIMBody* iBody2 = nullptr,
                                            ZIMDomain* iDomain2 = nullptr);

  // ---- A fillet that ends in a point

  void PointedBlend_SetPointed(bool iIsPointed) { _Pointed = iIsPointed; }
  bool PointedBlend_GetPointed() const { return _Pointed; }
  /// The end, -1 or +1, at which it is pointed; 0 when unknown.
  void PointedBlend_SetDirection(int iDirection) { _PointedDirection = iDirection; }
  int PointedBlend_GetDirection() const { return _PointedDirection; }
  /// The point through which the connect is started again, with the two vertices and the edge that go with it. A null
  /// point clears all four.
  void PointedBlend_SetNewPoint(const ZIMConnectPoint* iPoint, ZIMVertex* iVertex1 = nullptr,
                                ZIMVertex* iVertex2 = nullptr, ZIMEdge* iEdge = nullptr);
  /// Null when there is none. The three outputs are filled only when all three are given.
  const ZIMConnectPoint* PointedBlend_GetNewPoint(ZIMVertex** oVertex1 = nullptr, ZIMVertex** oVertex2 = nullptr,
                                                  ZIMEdge** oEdge = nullptr) const;

 protected:
  /// Refuses to carry the contacts over from a twisted section, between two levels; otherwise the base's.
  bool BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection, ZIMSupContacts& ioContacts) override;

 private:
  /// Position of the connect in the macro tool's list; 0 for none.
  int _ConnectIndex = 0;
  bool _Pointed = false;
  int _PointedDirection = 0;
  std::optional<ZIMConnectPoint> _PointedNewPoint;
  ZIMVertex* _PointedVertex1 = nullptr;
  ZIMVertex* _PointedVertex2 = nullptr;
  ZIMEdge* _PointedEdge = nullptr;
  /// The pairs asked since the last Clear; answer i belongs to pair i.
  std::vector<std::pair<ZIMCell*, ZIMCell*>, ZIMPooledAllocator<std::pair<ZIMCell*, ZIMCell*>>> _CommonCellsKeys;
  /// Never fewer than the pairs.
  std::vector<std::unique_ptr<ZIMListPtrZIMCell>, ZIMPooledAllocator<std::unique_ptr<ZIMListPtrZIMCell>>>
      _CommonCellsResults;
};
