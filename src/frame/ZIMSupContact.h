#pragma once

#include <utility>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMMathVector;
class ZIMTopRibMacroTool;
struct ZIMTopSharpness;

// Contact types: bits, which are also tested by equality.

/// The track ends inside its support.
inline constexpr int kContactNoLink = 0;
/// The support's own edge or vertex serves as link cell.
inline constexpr int kContactOwnCell = 8;
/// The link cell is on the support's border.
inline constexpr int kContactOnBorder = 16;
/// Tested together with kContactOnBorder, and never produced.
inline constexpr int kContactOnOtherBorder = 32;
inline constexpr int kContactNotComputed = 128;

/// How one track of a section ends on one support. A value that holds plain pointers, any of which may be null.
class ZIMSupContact final : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSupContact);

  ZIMSupContact() = default;
  explicit ZIMSupContact(ZIMVertex* iEndVertex, ZIMCell* iLinkCell = nullptr, ZIMCell* iTrackCell = nullptr,
                         ZIMCell* iBaseCell = nullptr, int iType = kContactNoLink)
      : _EndVertex(iEndVertex), _LinkCell(iLinkCell), _TrackCell(iTrackCell), _BaseCell(iBaseCell), _Type(iType) {}
  static ZIMSupContact FromVertexAndTrack(ZIMVertex* iEndVertex, ZIMCell* iTrackCell) {
    return ZIMSupContact(iEndVertex, nullptr, iTrackCell);
  }

  /// Back to an empty contact.
  void Clear();
  /// Compares the end vertex, the three cells and the type.
  bool operator==(const ZIMSupContact& iOther) const;

  /// Where the track ends.
  ZIMVertex* GetEndVertex() const { return _EndVertex; }
  void SetEndVertex(ZIMVertex* iVertex) { _EndVertex = iVertex; }
  /// The edge or vertex through which the track leaves the support; null when it ends inside.
  ZIMCell* GetLinkCell() const { return _LinkCell; }
  /// Also resets the confused mark and the upper link cell.
  void SetLinkCell(ZIMCell* iCell) {
    _LinkCell = iCell;
    _UpperLinkCell = nullptr;
    _IsLinkConfused = false;
  }
  ZIMCell* GetTrackCell() const { return _TrackCell; }
  void SetTrackCell(ZIMCell* iCell) { _TrackCell = iCell; }
  /// The support's cell.
  ZIMCell* GetBaseCell() const { return _BaseCell; }
  void SetBaseCell(ZIMCell* iCell) { _BaseCell = iCell; }
  int GetContactType() const { return _Type; }
  void SetContactType(int iType) { _Type = iType; }
  bool IsOnBorder() const { return (_Type & kContactOnBorder) != 0; }

  /// The track runs along the link cell rather than across it.
  bool IsConfusedLinkCell() const { return _IsLinkConfused; }
  void SetLinkCellAsConfused() { _IsLinkConfused = true; }
  /// The host of the end vertex that led to the link cell, when the vertex is not recorded on that cell itself.
  ZIMCell* GetUpperLinkCell() const { return _UpperLinkCell; }
  void SetUpperLinkCell(ZIMCell* iCell) { _UpperLinkCell = iCell; }

  /// Replaces the cell wherever the contact holds it.
  void SwapCell(ZIMCell* iOld, ZIMCell* iNew);

  // Geometry at the end vertex

  /// The end vertex on that face, which may be the next support rather than the base cell. On a closed surface the
  /// value lies in the face's own range. Throws when the vertex cannot be placed on the face.
  void GetSurParam(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMSurParam& oParam) const;
  /// The same on a support, link or track edge.
  void GetCrvParam(ZIMEdge* iEdge, ZIMCrvParam& oParam) const;
  /// The angle between the track and the link edge, from 0 (tangent) to pi/2, and the normal of the two tangents, which
  /// is left alone when they are parallel. False without link edge.
  bool EvalAngleOfIncidence(double& oRadians, ZIMMathVector* oNormal = nullptr) const;
  /// The distance between the link edge's curves on its two faces; 0 without link edge.
  double EvalGapOnLink() const;
  /// The sharpness of the link edge at the contact, and over its whole length, in the macro tool's shell that holds the
  /// base cell. False unless the link is an edge of two faces.
  bool EvalSharpnessOnLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness, double& oRadians) const;
  bool EvalGlobalSharpnessOfLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness) const;
  /// Both, in that order, from one search of the link's two faces; false as EvalSharpnessOnLink is, and then oGlobal is
  /// left alone.
  bool EvalSharpnessOnAndOfLink(ZIMTopRibMacroTool* iMacroTool, ZIMTopSharpness& oSharpness, double& oRadians,
                                ZIMTopSharpness& oGlobal) const;

  // Keeping the end vertex

  /// This object, not its copies, holds the present end vertex until it dies.
  void AddRefOnEndVertex(ZIMTopRibMacroTool* iMacroTool, bool = true);
  /// Releases the end vertex, destroys it when nothing uses it, and forgets it.
  void DestroyVertex();
  /// Withdraws the cutting of the link edge by the end vertex on the base face (on every face when the base cell is not
  /// a face); its cuttings on other faces stay. Harmless when repeated, or a cell is null or destroyed.
  void UnsetCuttingOnEdgeForEV();

 private:
  /// A use of a vertex that follows a move and is neither copied nor overwritten by a copy.
  class Hold {
   public:
    Hold() = default;
    Hold(const Hold&) {}
    Hold(Hold&& ioOther) noexcept : _Vertex(std::exchange(ioOther._Vertex, nullptr)) {}
    Hold& operator=(const Hold&) { return *this; }
    Hold& operator=(Hold&& ioOther) noexcept {
      if (ioOther._Vertex) std::swap(_Vertex, ioOther._Vertex);
      return *this;
    }
    ~Hold() {
      if (_Vertex) Reset(nullptr);
    }
    void Reset(ZIMVertex* iVertex);

   private:
    ZIMVertex* _Vertex = nullptr;
  };

  ZIMVertex* _EndVertex = nullptr;
  ZIMCell* _LinkCell = nullptr;
  ZIMCell* _TrackCell = nullptr;
  ZIMCell* _BaseCell = nullptr;
  ZIMCell* _UpperLinkCell = nullptr;
  int _Type = kContactNoLink;
  bool _IsLinkConfused = false;
  Hold _Hold;
};

/// One contact per support: that of support i is at i - 1.
using ZIMSupContacts = std::vector<ZIMSupContact>;

ZIM_DECLARE_LIST(ZIMSupContact);
