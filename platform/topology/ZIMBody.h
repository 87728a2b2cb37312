#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "geometry/ZIMGeometry.h"
#include "math/ZIMMathBox.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMSmartBodyDuplicator;
class ZIMTopology;

/// The cells of one dimension that a body holds, to ask whether a cell is among them. Made by
/// `ZIMBody::GetCellHashTable`.
///
/// The edges and faces of a live body are asked upwards, through the live domains that use them and the cells that
/// these bound: the table costs nothing to make, answers for the body as it stands when asked, and must not outlive
/// it. The cells of the other dimensions, and those of a removed body, whose domains no longer lead up to it, are
/// listed when the table is made.
class ZIMCellHashTable {
 public:
  bool Contains(const ZIMCell* iCell) const;
  /// The same as Contains.
  bool Locate(const ZIMCell* iCell) const { return Contains(iCell); }

 private:
  friend class ZIMBody;
  ZIMCellHashTable(const ZIMBody* iBody, int iDimension, std::optional<ZIMOrderedSet<ZIMCell*>> iListed)
      : _Body(iBody), _Dimension(iDimension), _Listed(std::move(iListed)) {}

  const ZIMBody* _Body;
  int _Dimension;
  std::optional<ZIMOrderedSet<ZIMCell*>> _Listed;
};

/// An ordered list of top-level domains, which it may share with other bodies. Made by `ZIMGeoFactory::CreateBody`.
///
/// A body keeps no table of its cells, so it answers every query at any time, completed or not. A frozen body creates
/// nothing and takes no domain: it throws "TopOpIntBadTopology". Output lists are appended to.
class ZIMBody final : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kBodyType;

  explicit ZIMBody(ZIMGeoFactory* iFactory);

  /// How a selection spreads from an edge to its neighbours.
  enum class ZIMPropagationTypePr3 : std::int32_t { kMinimal = 0, kTangency = 1 };

  /// The highest dimension of its domains; 0 when it has none.
  int GetDimension() const override;
  ZIMMathBox GetBoundingBox() const;

  // New free cells

  ZIMVertex* CreateVertex(ZIMMacroPoint* iMacroPoint = nullptr);
  ZIMEdge* CreateEdge();
  /// A bounded edge, whose orientation follows the order of the two points. A null point is taken from its vertex.
  ZIMEdge* CreateEdge(ZIMEdgeCurve* iCurve, ZIMVertex* iStartVertex, ZIMPointOnEdgeCurve* iStartPoint,
                      ZIMVertex* iEndVertex, ZIMPointOnEdgeCurve* iEndPoint);
  ZIMFace* CreateFace();
  ZIMVolume* CreateVolume();

  // New free copies, on the same geometry and the same boundary cells. They take over no cutting record.

  /// With a new macro point of the same points.
  ZIMVertex* CopyVertex(const ZIMVertex* iVertex);
  ZIMEdge* CopyEdge(const ZIMEdge* iEdge);
  /// With new loops.
  ZIMFace* CopyFace(const ZIMFace* iFace);
  ZIMVolume* CopyVolume(const ZIMVolume* iVolume);
  /// With the same cells; it is not added to the body.
  ZIMDomain* CopyDomain(const ZIMDomain* iDomain);

  // New empty domains, not yet added to the body

  ZIMLoop* CreateLoop(ZIMLocation iLocation = ZIMLocation::kOuter);
  ZIMWire* CreateWire();
  ZIMShell* CreateShell(ZIMLocation iLocation = ZIMLocation::kFull);
  ZIMVertexInVolume* CreateVertexInVolume();
  ZIMLump* CreateLump();
  /// A vertex domain, a wire, a shell or a lump for 0 to 3; null otherwise.
  ZIMDomain* CreateDomain(int iDimension);

  // Top-level domains

  /// Appends and shares it; it may be empty, frozen or another body's. Does nothing when it is held already.
  void AddDomain(ZIMDomain* iDomain, ZIMLocation iLocation = ZIMLocation::kFull);
  /// The domain and its cells survive. Allowed on a frozen body.
  void RemoveDomain(ZIMDomain* iDomain);
  /// The new domain takes the place of the old one.
  void ReplaceDomain(ZIMDomain* iOld, ZIMDomain* iNew);
  int GetNbDomains() const { return static_cast<int>(_Domains.size()); }
  /// From 1, in order of adding; null out of range.
  ZIMDomain* GetDomain(int iIndex, ZIMLocation* oLocation = nullptr) const;
  /// At any depth: the shell of a lump counts.
  bool HasDomain(const ZIMDomain* iDomain) const;
  /// The top-level domains and the shells of lumps whose dimension lies between the two.
  void GetAllDomains(int iLowDimension, int iHighDimension, ZIMListPtrZIMDomain& oDomains) const;
  ZIMListPtrZIMShell GetShells() const;
  ZIMShell* GetFirstShell() const;

  // Cells in the body, each once, domain by domain

  void GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const;
  /// Answers whether a cell is one of its cells of that dimension.
  std::unique_ptr<ZIMCellHashTable> GetCellHashTable(int iDimension) const;
  ZIMListPtrZIMFace GetFaces() const;
  ZIMListPtrZIMEdge GetEdges() const;
  ZIMListPtrZIMVertex GetVertices() const;

  // Sets of cells, which need not be in the body

  /// Faces joined by edges, or edges joined by vertices, through the listed cells only: set after set, in the order
  /// of their first cell, with the size of each.
  static void GetConnectedSets(const ZIMListPtrZIMCell& iCells, ZIMListPtrZIMCell& oCells, std::vector<int>& oSizes);
  /// The edges used exactly once by the listed faces, or the vertices used exactly once by the listed edges.
  static void GetBorderCells(const ZIMListPtrZIMCell& iCells, ZIMListPtrZIMCell& oCells);
  /// Whether the cells that the domain holds, of its own dimension, have such a border cell.
  static bool HasBorderCells(const ZIMDomain* iDomain);

  // Completion; `Freeze` is that of every object

  /// Closes the open loops of its modifiable faces, clears touch marks and disconnector flags, and freezes when asked.
  /// It may be repeated, removes nothing and accepts gaps. The label is only traced.
  void Completed(bool iFreeze, const char* iLabel = nullptr, const ZIMTopData& iData = {});
  /// The modes of a journal on this body: it names faces, or it is the mode under which a trimming of a skin trims it.
  static constexpr int kFacesJournal = 0;
  static constexpr int kTrimmedJournal = 2;
  /// Which cells a journal on this body names; always kFacesJournal.
  int GetJournalMode() const { return kFacesJournal; }

  // Smart duplication

  /// A duplicator from that body into this one.
  std::unique_ptr<ZIMSmartBodyDuplicator> CreateSmartDuplicator(ZIMBody* iSource, const ZIMTopData& iData = {});
  /// The live cells and domains touched for this body, in the order of their touching.
  std::vector<ZIMTopology*> GetTouched() const;
  void ClearTouchMarks();

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  friend class ZIMSmartBodyDuplicator;
  friend class ZIMTopology;

  struct HeldDomain {
    ZIMDomain* domain;
    ZIMLocation location;
  };

  template <class T, class... Arguments>
  T* Create(Arguments... iArguments);
  void RequireModifiable() const;
  bool Holds(const ZIMDomain* iDomain) const;
  /// Counts on the boundary cells their uses by the given cells, each given cell once, and returns those used exactly
  /// once in the order of their first use. The marks are cleared on return.
  template <class Cells>
  static std::vector<ZIMCell*> CountBorderCells(const Cells& iCells);
  /// Becomes the creation body of the object and of all below it, as far as they have none of their own.
  void Claim(ZIMGeometry* ioObject) const;
  void OnRevived() override;
  void OnRemoved() override;

  std::vector<HeldDomain> _Domains;
  bool _WasJustRead = false;
  // Marks and remembered copies hold nothing, so they go by tag.
  ZIMOrderedSet<int> _TouchedTags;
  std::unordered_map<int, int> _CopyTags;
};

using ZIMVYBody = ZIMBody;
