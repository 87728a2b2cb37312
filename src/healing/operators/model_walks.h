/*
 * Calls a visitor on the vertices, edges, faces or loop corners of a healing model, or just on the
 * vertices or edges of one type. Each walk comes down to VisitRange, which fetches objects by
 * position through a getter. Walks over one type hold the model's list updates off meanwhile,
 * since a visitor may change the type of what it visits and so shift the positions still to come.
 */
#pragma once

// Walks over the objects of a healing model.

#include "base/faults.h"
#include "healing/model/ZIMTopHealContainer.h"

/// Visits the objects from 1 to the count.
template <class Get, class Visit>
void VisitRange(int iCount, const Get& iGet, const Visit& iVisit) {
  // The count is taken before the first visit: with a count of 3, an object that the visitor adds
  // at position 4 is not reached.
  for (int position = 1; position <= iCount; ++position) {
    auto* object = iGet(position);
    // A null ends the walk, but returns from VisitRange alone, so VisitVertexList and
    // VisitEdgeList still turn updates back on.
    ZIM_RETURN_IF_NULL(object);
    iVisit(*object);
  }
}

template <class Visit>
void ForEachVertex(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitRange(
      ioModel.GetNbHVertices(), [&](int i) { return ioModel.GetHVertex(i); }, iVisit);
}

template <class Visit>
void ForEachEdge(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitRange(
      ioModel.GetNbHEdges(), [&](int i) { return ioModel.GetHEdge(i); }, iVisit);
}

template <class Visit>
void ForEachFace(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitRange(
      ioModel.GetNbHFaces(), [&](int i) { return ioModel.GetHFace(i); }, iVisit);
}

template <class Visit>
void ForEachLoopCorner(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitRange(
      ioModel.GetNbHLoopCorners(), [&](int i) { return ioModel.GetHLoopCorner(i); }, iVisit);
}

// A walk over the objects of one type visits their list as it stood: those that change type meanwhile move afterwards.

template <class Get, class Visit>
void VisitVertexList(ZIMTopHealContainer& ioModel, int iCount, const Get& iGet, const Visit& iVisit) {
  ioModel.SetHVertexListsUpdate(false);
  VisitRange(iCount, iGet, iVisit);
  // Sets true rather than the earlier value, so a visitor that starts another vertex list walk
  // would end the hold of the outer one.
  ioModel.SetHVertexListsUpdate(true);
}

template <class Get, class Visit>
void VisitEdgeList(ZIMTopHealContainer& ioModel, int iCount, const Get& iGet, const Visit& iVisit) {
  ioModel.SetHEdgeListsUpdate(false);
  VisitRange(iCount, iGet, iVisit);
  ioModel.SetHEdgeListsUpdate(true);
}

template <class Visit>
void ForEachScarVertex(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitVertexList(
      ioModel, ioModel.GetNbScarHVertices(), [&](int i) { return ioModel.GetScarHVertex(i); }, iVisit);
}

template <class Visit>
void ForEachFreeVertex(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitVertexList(
      ioModel, ioModel.GetNbFreeHVertices(), [&](int i) { return ioModel.GetFreeHVertex(i); }, iVisit);
}

template <class Visit>
void ForEachBorderVertex(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitVertexList(
      ioModel, ioModel.GetNbBordHVertices(), [&](int i) { return ioModel.GetBordHVertex(i); }, iVisit);
}

template <class Visit>
void ForEachScarEdge(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitEdgeList(
      ioModel, ioModel.GetNbScarHEdges(), [&](int i) { return ioModel.GetScarHEdge(i); }, iVisit);
}

template <class Visit>
void ForEachFrozenEdge(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  VisitEdgeList(
      ioModel, ioModel.GetNbFrozHEdges(), [&](int i) { return ioModel.GetFrozHEdge(i); }, iVisit);
}

/// The scar vertices, then the free ones.
template <class Visit>
void ForEachMovableVertex(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  ForEachScarVertex(ioModel, iVisit);
  // The free count is read after the scar walk has turned updates back on, so a vertex that the
  // visitor changed from scar to free can be visited again here.
  ForEachFreeVertex(ioModel, iVisit);
}

/// The scar edges, then the free ones.
template <class Visit>
void ForEachMovableEdge(ZIMTopHealContainer& ioModel, const Visit& iVisit) {
  ForEachScarEdge(ioModel, iVisit);
  VisitEdgeList(
      ioModel, ioModel.GetNbFreeHEdges(), [&](int i) { return ioModel.GetFreeHEdge(i); }, iVisit);
}
