#pragma once

#include "base/ZIMList.h"
#include "topology/topology_types.h"

/// The edges that a fillet must leave in place, and rolls on instead. Explicit ones were asked for; implicit ones were
/// found on the way. An edge is listed once.
class ZIMListOfKeepEdges {
 public:
  /// An exclusive edge is never rolled on together with another keep edge, nor accepted for having the convexity of
  /// the fillet. Two edges of one group other than 0 are not rolled on together. An edge already listed takes the new
  /// settings and becomes explicit.
  void AppendExplicit(ZIMEdge* iEdge, bool iExclusive = false, int iGroup = 0);
  void AppendImplicit(ZIMEdge* iEdge);
  void RemoveAnyImplicit();

  /// Puts the images, which may be none, in the place of an edge, with its settings.
  void Replace(ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iImages);

  bool IsEmpty() const { return _Entries.IsEmpty(); }
  int Size() const { return _Entries.Size(); }

  /// The position of an edge, from 1; 0 when it is absent.
  int Locate(const ZIMEdge* iEdge) const;
  void Read(int iPosition, ZIMEdge*& oEdge, bool& oExclusive, int& oGroup) const;
  /// Appends all the edges.
  void Read(ZIMListPtrZIMEdge& ioEdges) const;
  ZIMListPtrZIMEdge GetCopyOfEdgeList() const;

  /// Whether implicit keep edges are looked for.
  void SetImplicitMode(bool iImplicit) { _ImplicitMode = iImplicit; }
  bool GetImplicitMode() const { return _ImplicitMode; }

  /// Whether an edge is kept whatever its convexity.
  void SetEveryConvexityMode(bool iEvery) { _EveryConvexityMode = iEvery; }
  bool GetEveryConvexityMode() const { return _EveryConvexityMode; }

 private:
  struct Entry {
    ZIMEdge* edge = nullptr;
    bool implicit = false;
    bool exclusive = false;
    int group = 0;
  };

  ZIMList<Entry> _Entries;
  bool _ImplicitMode = true;
  bool _EveryConvexityMode = false;
};
